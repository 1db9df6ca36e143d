/*
 * Tests the import/export window and the RTF format inspector through their child widgets, found
 * by object name. Each test starts with the user's own paper loaded as the current one. File
 * choices, typed texts and yes/no answers are queued on the scripted dialogs before the click that
 * asks for them, and dialogs.last() and dialogs.shown record what the windows told the user. A
 * further test checks the help page against the shipped example file.
 */
#include "TransferFixture.h"

#include "shell/FrmLogin.h"
#include "transfer/FrmDaoRuChu.h"
#include "transfer/FrmGeShi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>

namespace {

using transfer::FrmDaoRuChu;
using transfer::FrmGeShi;

class FrmDaoRuChuTest : public TransferFixture {
protected:
    void SetUp() override {
        TransferFixture::SetUp();
        app::LoadCurrentPaper(env.ctx, ownPaper());
    }

    // Each of the four check boxes as its caption plus "+" or "-", so one comparison covers both
    // the captions a mode sets and which boxes are checked.
    static QStringList flagTexts(const QWidget& w) {
        QStringList out;
        for (const char* name : {"CheckKongHang", "CheckBianHao", "CheckJieDa", "CheckGeShi"}) {
            const auto* box = child<QCheckBox>(w, name);
            out << box->text() + (box->isChecked() ? u8("+") : u8("-"));
        }
        return out;
    }
};

TEST_F(FrmDaoRuChuTest, ModesSetCaptionsFlagsAndFile) {
    FrmDaoRuChu window(env.ctx);
    EXPECT_TRUE(child<QRadioButton>(window, "OptionDaoRu")->isChecked());
    EXPECT_EQ(flagTexts(window), QStringList({u8("内容前加空行+"), u8("附带试题编号-"),
                                              u8("附带解答+"), u8("优先2*2格式-")}));
    EXPECT_EQ(child<QLabel>(window, "LabTip2")->text(),
              u8("原Txt编号可能与软件编号冲突，建议忽略原编号。"));
    EXPECT_EQ(child<QLabel>(window, "LabelYou1")->text(), u8("可向当前试卷中智能追加新试题。"));
    EXPECT_EQ(child<QPushButton>(window, "dcBut执行")->text(), u8("执行 -- 智能导入"));
    EXPECT_FALSE(child<QComboBox>(window, "Combo题数")->isVisibleTo(&window));
    EXPECT_EQ(child<QLineEdit>(window, "TxtShiJuan")->text(), u8("导入试卷"));
    EXPECT_EQ(child<QLabel>(window, "LabShiJuan")->text(), u8("0 道"));
    auto* file = child<QLineEdit>(window, "TxtWenJian");
    EXPECT_TRUE(file->text().endsWith(u8("TK100A.txt")));

    child<QRadioButton>(window, "OptionDaoChu")->click();
    EXPECT_EQ(window.mode(), FrmDaoRuChu::Mode::Export);
    EXPECT_EQ(flagTexts(window), QStringList({u8("随机导出试题+"), u8("附带试题编号+"),
                                              u8("附带解答+"), u8("输出答案项+")}));
    EXPECT_EQ(child<QLabel>(window, "LabelYou1")->text(), u8("导出"));
    EXPECT_EQ(child<QPushButton>(window, "dcBut执行")->text(), u8("执行 -- 智能导出"));
    EXPECT_TRUE(child<QComboBox>(window, "Combo题数")->isVisibleTo(&window));
    EXPECT_EQ(child<QComboBox>(window, "Combo题数")->currentText(), u8("100题"));
    EXPECT_EQ(child<QComboBox>(window, "Combo比例")->currentText(), u8(" 60%"));
    EXPECT_TRUE(file->text().endsWith(u8("TK100A.txt")));  // TXT is fine for export
    // A .doc name is replaced on every mode change: import goes back to TK100A.txt, export to
    // TK100B.rtf.
    file->setText(u8("/tmp/x.doc"));
    child<QRadioButton>(window, "OptionDaoRu")->click();
    EXPECT_TRUE(file->text().endsWith(u8("TK100A.txt")));
    file->setText(u8("/tmp/x.doc"));
    window.setMode(FrmDaoRuChu::Mode::Export);
    EXPECT_TRUE(file->text().endsWith(u8("TK100B.rtf")));

    // Queued before the browse click, which takes the next queued file as the user's choice.
    env.dialogs.files.enqueue(env.path(QStringLiteral("chosen.txt")));
    window.setMode(FrmDaoRuChu::Mode::Import);
    // Choosing a file leaves the flags as the user set them.
    child<QCheckBox>(window, "CheckJieDa")->setChecked(false);
    child<QCheckBox>(window, "CheckBianHao")->setChecked(true);
    child<QPushButton>(window, "dcBut浏览")->click();
    EXPECT_EQ(file->text(), env.path(QStringLiteral("chosen.txt")));
    EXPECT_EQ(flagTexts(window), QStringList({u8("内容前加空行+"), u8("附带试题编号+"),
                                              u8("附带解答-"), u8("优先2*2格式-")}));
    // A .doc chosen by browsing is replaced by TK100A.txt, but the flags the user set stay as they
    // were.
    env.dialogs.files.enqueue(env.path(QStringLiteral("chosen.doc")));
    child<QPushButton>(window, "dcBut浏览")->click();
    EXPECT_TRUE(file->text().endsWith(u8("TK100A.txt")));
    EXPECT_FALSE(child<QCheckBox>(window, "CheckJieDa")->isChecked());
}

TEST_F(FrmDaoRuChuTest, ImportShowsProgressAndStaysResponsive) {
    FrmDaoRuChu window(env.ctx);
    window.show();
    child<QLineEdit>(window, "TxtWenJian")->setText(generatedFile(QStringLiteral("q.txt"), 35));
    // Runs from the event loop while the import works.
    bool sawRunning = false;
    bool runDisabled = false;
    int barMaximum = 0;
    // A zero-delay timer fires only once the event loop runs, which here happens inside the click
    // while the import is still working. It therefore sees the running state.
    QTimer::singleShot(0, &window, [&] {
        sawRunning = window.running();
        runDisabled = !child<QPushButton>(window, "dcBut执行")->isEnabled();
        barMaximum = child<QProgressBar>(window, "ProgressDaoRu")->maximum();
        window.close();  // refused while running
    });
    child<QPushButton>(window, "dcBut执行")->click();
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(runDisabled);
    // The progress bar's maximum is the number of questions in the generated file.
    EXPECT_EQ(barMaximum, 35);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.running());
    EXPECT_TRUE(child<QPushButton>(window, "dcBut执行")->isEnabled());
    EXPECT_EQ(window.lastImport().outcome, transfer::ImportOutcome::Imported);
    EXPECT_EQ(questions(ownPaper()), 35);
    EXPECT_EQ(child<QLabel>(window, "LabShiJuan")->text(), u8("35 道"));
    EXPECT_EQ(env.dialogs.last(), u8("已成功导入 35 道试题！"));
}

TEST_F(FrmDaoRuChuTest, ExportWritesTheChosenFile) {
    // Exports from the sample paper, made the user's paper and loaded as the current one.
    env.ctx.state.CurrentUser.PaperId = samplePaperId();
    app::LoadCurrentPaper(env.ctx, samplePaperId());
    FrmDaoRuChu window(env.ctx, FrmDaoRuChu::Mode::Export);
    const QString path = env.path(QStringLiteral("out.txt"));
    child<QLineEdit>(window, "TxtWenJian")->setText(path);
    // The item text starts with a space, the way the combo writes it, as in " 60%".
    child<QComboBox>(window, "Combo题数")->setCurrentText(u8(" 20题"));
    child<QCheckBox>(window, "CheckKongHang")->setChecked(false);
    child<QPushButton>(window, "dcBut执行")->click();
    EXPECT_TRUE(window.lastExport().written);
    EXPECT_EQ(window.lastExport().count, 20);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(env.dialogs.last(), u8("成功导出了 20 道试题。 OK ！"));
}

TEST_F(FrmDaoRuChuTest, ExampleFileIsSavedWhereChosen) {
    FrmDaoRuChu window(env.ctx);
    auto* button = child<QPushButton>(window, "dcBut示例文件");
    auto* file = child<QLineEdit>(window, "TxtWenJian");
    const QString before = file->text();

    // Cancelled: nothing happens. A folder that is not there: reported, the box unchanged.
    button->click();
    env.dialogs.files.enqueue(env.path(QStringLiteral("missing/example.txt")));
    button->click();
    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown[0].title, u8("保存失败！"));
    EXPECT_EQ(file->text(), before);

    // A name without an extension gets ".txt"; the copy is the shipped file, in the box.
    env.dialogs.files.enqueue(env.path(QStringLiteral("example")));
    button->click();
    const QString saved = env.path(QStringLiteral("example.txt"));
    // The box may show native separators, so it is compared in "/" form.
    EXPECT_EQ(QDir::fromNativeSeparators(file->text()), saved);
    EXPECT_EQ(env.dialogs.shown.last().title, u8("示例文件"));
    QFile copy(saved);
    QFile shipped(transfer::ExampleQuestionFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), shipped.readAll());

    child<QRadioButton>(window, "OptionDaoChu")->click();
    // The example button is hidden in export mode.
    EXPECT_FALSE(button->isVisibleTo(&window));
}

// The help shows the example file in full; it must be the file the program hands out.
TEST(ExampleQuestionFile, HelpShowsTheShippedFile) {
    QFile help(QStringLiteral(":/ui/resources/help.html"));
    QFile shipped(transfer::ExampleQuestionFile());
    ASSERT_TRUE(help.open(QIODevice::ReadOnly));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(help.readAll());
    const qsizetype tag = html.indexOf(QStringLiteral("<pre id=\"example-file\""));
    ASSERT_GE(tag, 0);
    // The search for '>' starts at the tag, so it finds the end of the opening tag with its
    // attributes; the content starts after it.
    const qsizetype start = html.indexOf(u'>', tag) + 1;
    const qsizetype end = html.indexOf(QStringLiteral("</pre>"), start);
    // Also fails when no closing tag follows, because indexOf then returns -1.
    ASSERT_GT(end, start);
    // The example holds no < > &, so the HTML shows it as it stands.
    EXPECT_EQ(html.mid(start, end - start), QString::fromUtf8(shipped.readAll()));
}

TEST_F(FrmDaoRuChuTest, MainWindowOpensImportAndFormatInspector) {
    study::FrmLogin login(env.ctx);
    QStringList opened;
    // Records each dialog by object name instead of running it, so the test sees which window a
    // click opens.
    login.dialogRunner = [&opened](QDialog& dialog) { opened << dialog.objectName(); };
    auto* button = child<QPushButton>(login, "dcBut导入试题");
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(opened, QStringList({u8("FrmDaoRuChu")}));

    opened.clear();
    // Clicking the user label opens the inspector only after a user id is set; before that nothing
    // opens.
    const auto click = [&login] { clickOn(child<QLabel>(login, "Lab用户")); };
    click();
    EXPECT_TRUE(opened.isEmpty());
    env.ctx.state.CurrentUser.UserId = u8("Qor");
    click();
    EXPECT_EQ(opened, QStringList({u8("FrmGeShi")}));
}

TEST_F(FrmDaoRuChuTest, FormatInspector) {
    // With the stored string cleared, the inspector starts from its own default RTF text.
    env.ctx.state.VersionInfo.FormatString.clear();
    FrmGeShi window(env.ctx);
    auto* source = child<QPlainTextEdit>(window, "TextBox1");
    auto* rendered = child<QTextEdit>(window, "RichTextBox1");
    EXPECT_TRUE(source->toPlainText().startsWith(u8("\\ansi\\ansicpg936")));

    source->setPlainText(u8("\\ansi\\ansicpg936 {\\b \\'d6\\'d0}\\u25991?"));
    child<QPushButton>(window, "dcBut应用")->click();
    EXPECT_EQ(rendered->toPlainText(), u8("中文"));
    EXPECT_EQ(child<QLabel>(window, "LabZiFu2")->text(), u8("有效txt字符：2 个"));
    EXPECT_EQ(child<QLabel>(window, "LabZiFu1")->text(),
              u8("所有字符数：%1 个").arg(source->toPlainText().size()));

    QTextCursor cursor = rendered->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    rendered->setTextCursor(cursor);
    child<QPushButton>(window, "dcBut字符码")->click();
    EXPECT_EQ(child<QLabel>(window, "LabAsc")->text(), u8("Asc值：54992"));
    EXPECT_EQ(child<QLabel>(window, "LabAscW")->text(), u8("AscW值：20013"));
    // After the font button, the taken RTF puts the bold run in font \f1 and writes the font's
    // name in the font table as codepage escapes.
    child<QPushButton>(window, "dcBut楷体")->click();
    child<QPushButton>(window, "dcBut取RTF")->click();
    const QString rtf = source->toPlainText();
    EXPECT_TRUE(rtf.contains(u8("{\\b\\f1 \\u20013?}"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(u8("\\'bf\\'ac\\'cc\\'e5_GB2312"))) << rtf.toStdString();

    // Writing back: a wrong password does nothing, the right one asks and writes.
    const auto stored = [this] {
        return env.scalar(u8("Select 格式串 From 版本表 Where 软件ID = 'QorTiKu100'")).toString();
    };
    // This entry differs from the accepted one only in letter case; it is refused and nothing is
    // written.
    env.dialogs.texts.enqueue(u8("pkd418"));
    EXPECT_FALSE(window.writeFormatString());
    EXPECT_EQ(env.dialogs.last(), u8("必须输入[写入操作]的密码。"));
    EXPECT_EQ(stored(), u8(""));
    env.dialogs.texts.enqueue(u8("Pkd418"));
    // The right password, but the confirmation is answered no, so still nothing is written.
    env.dialogs.answers.enqueue(false);
    EXPECT_FALSE(window.writeFormatString());
    EXPECT_EQ(env.dialogs.last(), u8("是否将TXT信息存为数据库的Psys格式串？"));
    EXPECT_EQ(stored(), u8(""));
    // With no answer queued the confirmation goes through. The string is then written both to the
    // table and to the loaded version info.
    env.dialogs.texts.enqueue(u8("Pkd418"));
    EXPECT_TRUE(window.writeFormatString());
    EXPECT_EQ(env.dialogs.last(), u8("写入[Psys格式串] OK！"));
    EXPECT_EQ(stored(), rtf);
    EXPECT_EQ(env.ctx.state.VersionInfo.FormatString, rtf);

    // The write password is a setting.
    env.ctx.settings.writePassword = u8("other");
    env.dialogs.texts.enqueue(u8("Pkd418"));
    EXPECT_FALSE(window.writeFormatString());
}

}  // namespace
