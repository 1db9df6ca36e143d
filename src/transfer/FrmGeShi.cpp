/*
 * Edits the RTF format string stored in the version table and held in ctx_.state, showing it side
 * by side as rendered text in a QTextEdit and as RTF source in a QPlainTextEdit. The two boxes are
 * kept apart until a button converts one into the other: rendered HTML is sanitised and turned
 * into an RTF body plus a header built from the tables toRtf was given, and source text is wrapped
 * as an RTF group and read back as HTML. Any text change in either box refreshes the two length
 * labels. Writing needs the write password and a confirmation, and updates the in-memory copy only
 * after the database row has changed.
 */
#include "transfer/FrmGeShi.h"

#include "app/Log.h"

#include "app/AppInfo.h"
#include "db/Error.h"
#include "question/RichTextSanitiser.h"
#include "question/RtfReader.h"
#include "question/RtfWriter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace transfer {

namespace {

QPushButton* button(const QString& name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel* label(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

}  // namespace

// Each character is encoded on its own, with a surrogate pair encoded as one unit so a character
// outside the BMP yields one number. Its bytes are joined big-endian, so bytes 0xB0 0xA1 become
// (0xB0 << 8) | 0xA1 = 45217. A lone high surrogate at the end is encoded alone, and empty text
// gives an empty string.
QString ansiCodes(const QString& text) {
    QStringEncoder encoder("GB18030");
    QStringList codes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = encoder.encode(QStringView(text).mid(i, length));
        quint64 code = 0;
        for (const char b : bytes) {
            code = (code << 8) | static_cast<unsigned char>(b);
        }
        codes << QString::number(code);
        // Together with the loop's ++i this steps past the low surrogate already encoded with its
        // pair.
        i += length - 1;
    }
    return codes.join(u' ');
}

// Iterating QChar walks UTF-16 code units, so a surrogate pair gives two numbers here where
// ansiCodes gives one.
QString utf16Codes(const QString& text) {
    QStringList codes;
    for (const QChar c : text) {
        codes << QString::number(c.unicode());
    }
    return codes.join(u' ');
}

FrmGeShi::FrmGeShi(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmGeShi"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 格式串"));
    rendered_ = new QTextEdit(this);
    rendered_->setObjectName(QStringLiteral("RichTextBox1"));
    source_ = new QPlainTextEdit(this);
    source_->setObjectName(QStringLiteral("TextBox1"));

    auto* toSource = button(QStringLiteral("dcBut取RTF"), QStringLiteral("显示 → RTF源码"), this);
    auto* toRendered = button(QStringLiteral("dcBut应用"), QStringLiteral("RTF源码 → 显示"), this);
    auto* codes = button(QStringLiteral("dcBut字符码"), QStringLiteral("字符码"), this);
    auto* write = button(QStringLiteral("dcBut写入"), QStringLiteral("写入数据库"), this);
    connect(toSource, &QPushButton::clicked, this, &FrmGeShi::copyRenderedToSource);
    connect(toRendered, &QPushButton::clicked, this, &FrmGeShi::applySourceToRendered);
    connect(codes, &QPushButton::clicked, this, &FrmGeShi::showCharacterCodes);
    connect(write, &QPushButton::clicked, this, &FrmGeShi::writeFormatString);

    auto* fonts = new QHBoxLayout;
    const std::pair<const char*, const char*> families[] = {{"dcBut宋体", "宋体"},
                                                            {"dcBut仿宋", "仿宋_GB2312"},
                                                            {"dcButTimes", "Times New Roman"},
                                                            {"dcBut楷体", "楷体_GB2312"}};
    // The family is captured by value so that each button's lambda keeps its own family after the
    // loop ends.
    for (const auto& [name, family] : families) {
        auto* b = button(QString::fromUtf8(name), QString::fromUtf8(family), this);
        const QString f = QString::fromUtf8(family);
        connect(b, &QPushButton::clicked, this, [this, f] { setSelectionFont(f); });
        fonts->addWidget(b);
    }
    fonts->addStretch(1);

    asc_ = label(QStringLiteral("LabAsc"), this);
    ascW_ = label(QStringLiteral("LabAscW"), this);
    allCount_ = label(QStringLiteral("LabZiFu1"), this);
    textCount_ = label(QStringLiteral("LabZiFu2"), this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(rendered_, 0, 0);
    layout->addWidget(source_, 0, 1);
    layout->addLayout(fonts, 1, 0);
    auto* sourceButtons = new QHBoxLayout;
    sourceButtons->addWidget(toSource);
    sourceButtons->addWidget(toRendered);
    sourceButtons->addWidget(codes);
    sourceButtons->addWidget(write);
    layout->addLayout(sourceButtons, 1, 1);
    layout->addWidget(asc_, 2, 0);
    layout->addWidget(ascW_, 2, 1);
    layout->addWidget(textCount_, 3, 0);
    layout->addWidget(allCount_, 3, 1);

    connect(source_, &QPlainTextEdit::textChanged, this, &FrmGeShi::updateCounts);
    connect(rendered_, &QTextEdit::textChanged, this, &FrmGeShi::updateCounts);

    // A blank stored string falls back to the conversion of the rendered box, which is still empty
    // here. The source is then applied so that both boxes start out agreeing, and the textChanged
    // signals fill the count labels.
    const QString stored = ctx_.state.VersionInfo.FormatString;
    source_->setPlainText(stored.trimmed().isEmpty() ? renderedAsFormatString() : stored);
    applySourceToRendered();
}

QString FrmGeShi::renderedAsFormatString() const {
    richtext::RtfTables tables;
    // The header is read from tables only after toRtf has been called with them, so it is built
    // after the body is.
    const QString body = richtext::toRtf(richtext::sanitize(rendered_->toHtml()), tables);
    return tables.documentHeader() + body;
}

void FrmGeShi::copyRenderedToSource() {
    source_->setPlainText(renderedAsFormatString());
}

void FrmGeShi::applySourceToRendered() {
    // The stored string carries neither the opening "{\rtf1 " nor the closing brace, so both are
    // added before parsing.
    rendered_->setHtml(
        richtext::fromRtf(QStringLiteral("{\\rtf1 ") + source_->toPlainText() + u'}'));
}

void FrmGeShi::setSelectionFont(const QString& family) {
    QTextCharFormat format;
    format.setFontFamilies({family});
    // Only the font family is merged, so bold, size and the other attributes of the text are kept.
    rendered_->mergeCurrentCharFormat(format);
}

void FrmGeShi::showCharacterCodes() {
    // The rendered box's selection wins and the source box's is used only when the first is empty.
    // QTextCursor reports paragraph breaks inside a selection as U+2029, so they show as 8233.
    QString selected = rendered_->textCursor().selectedText();
    if (selected.isEmpty()) {
        selected = source_->textCursor().selectedText();
    }
    asc_->setText(QStringLiteral("Asc值：") + ansiCodes(selected));
    ascW_->setText(QStringLiteral("AscW值：") + utf16Codes(selected));
}

void FrmGeShi::updateCounts() {
    // Both counts are UTF-16 lengths: the first of the whole RTF source, the second of the visible
    // text alone.
    allCount_->setText(QStringLiteral("所有字符数：%1 个").arg(source_->toPlainText().size()));
    textCount_->setText(QStringLiteral("有效txt字符：%1 个").arg(rendered_->toPlainText().size()));
}

bool FrmGeShi::writeFormatString() {
    QString password;
    // A cancelled prompt and a wrong password both return false without any message.
    if (!ctx_.dialogs.askPassword(QStringLiteral("必须输入[写入操作]的密码。"), password,
                                  QStringLiteral("输入密码")) ||
        password != ctx_.settings.writePassword) {
        return false;
    }
    if (!ctx_.dialogs.askYesNo(QStringLiteral("是否将TXT信息存为数据库的Psys格式串？"),
                               QStringLiteral("是否保存？"))) {
        return false;
    }
    const QString format = source_->toPlainText();
    try {
        const qint64 changed = ctx_.openLocal()->exec(
            QStringLiteral("Update 版本表 Set 格式串 = ? Where ( 软件ID='QorTiKu100' )"), {format});
        // An update that touches no row is handled like a database error, so the user sees the
        // failure message and the stored copy stays unchanged.
        if (changed < 1) {
            throw db::Error(QStringLiteral("no version row"));
        }
    } catch (const db::Error& error) {
        app::log::caught(app::log::transfer(), "writeFormatString", error);
        ctx_.dialogs.message(QStringLiteral("写入[Psys格式串]失败！"));
        return false;
    }
    // The context copy changes only after the database accepted the value, so the two stay equal.
    ctx_.state.VersionInfo.FormatString = format;
    ctx_.dialogs.message(QStringLiteral("写入[Psys格式串] OK！"));
    return true;
}

}  // namespace transfer
