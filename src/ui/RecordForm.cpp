/*
 * Binds the boxes of editing windows to record columns. RecordForm keeps line edits, code combos
 * and rich boxes in hashes keyed by column name. show copies a record into them, collect writes
 * them back over a base record, and setEditing switches them between locked and editable. Each box
 * is added read-only or disabled, so a form stays inert until setEditing(true).
 */
#include "ui/RecordForm.h"

#include "ui/RichTextBox.h"

#include <QHash>
#include <QLineEdit>

namespace ui {

namespace {

// Enough for a code and the start of its name.
constexpr int kCodeComboChars = 6;

}  // namespace

QString FieldCaption(const QString& column) {
    static const QHash<QString, QString> captions{
        {QStringLiteral("用户号"), QStringLiteral("作者")},
        {QStringLiteral("发表号"), QStringLiteral("试题编号")},
        {QStringLiteral("编号"), QStringLiteral("试卷编号")},
        {QStringLiteral("名称"), QStringLiteral("试卷名称")},
        {QStringLiteral("排序"), QStringLiteral("顺序号")},
        {QStringLiteral("问题"), QStringLiteral("题目内容")},
        {QStringLiteral("解答"), QStringLiteral("解析")},
        {QStringLiteral("问TXT"), QStringLiteral("纯文本")},
        {QStringLiteral("图片"), QStringLiteral("题目图片")},
        {QStringLiteral("图片2"), QStringLiteral("解析图片")},
        {QStringLiteral("答题数"), QStringLiteral("答题次数")},
        {QStringLiteral("答对数"), QStringLiteral("答对次数")},
        {QStringLiteral("上传数"), QStringLiteral("上传次数")},
        {QStringLiteral("下载数"), QStringLiteral("下载次数")},
        {QStringLiteral("答题秒数"), QStringLiteral("答题限时(秒)")},
        {QStringLiteral("得分数"), QStringLiteral("分值")},
        {QStringLiteral("位置"), QStringLiteral("地区")},
        {QStringLiteral("性质"), QStringLiteral("题型")},
        {QStringLiteral("父关联"), QStringLiteral("上级关联")},
        {QStringLiteral("位关联"), QStringLiteral("位置关联")},
        {QStringLiteral("修改否"), QStringLiteral("可修改")},
        {QStringLiteral("未审题数"), QStringLiteral("未审核题数")},
        {QStringLiteral("总分钟数"), QStringLiteral("考试时长(分钟)")},
        {QStringLiteral("总得分数"), QStringLiteral("总分")},
    };
    // Any two-character column starting with 选 is an option column, so 选A is captioned 选项A.
    if (column.size() == 2 && column.startsWith(u'选')) {
        return QStringLiteral("选项") + column.mid(1);
    }
    // Columns without an entry are captioned with their own name.
    return captions.value(column, column);
}

CodeCombo::CodeCombo(const app::ListTable& list, QWidget* parent) : QComboBox(parent) {
    // Long names widen the open list, not the window.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(kCodeComboChars);
    // The empty first entry, with empty data, stands for no code; code() returns "" while it is
    // chosen.
    addItem(QString(), QString());
    // Only the first Count entries are listed, and never more than Codes holds; a missing name
    // gives an empty one through value().
    const qsizetype n = qMin(static_cast<qsizetype>(list.Count), list.Codes.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Empty codes are skipped, so they cannot duplicate the blank first entry.
        if (!list.Codes.at(i).isEmpty()) {
            addItem(list.Codes.at(i) + QStringLiteral(" ") + list.Names.value(i), list.Codes.at(i));
        }
    }
}

// Matches on the item data, the bare code. A code the list lacks is added as an entry showing only
// the code, so it survives a show and collect; a second call with the same code finds that entry
// instead of adding another.
void CodeCombo::setCode(const QString& code) {
    int index = findData(code);
    if (index < 0) {
        addItem(code, code);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

QString CodeCombo::code() const {
    return currentData().toString();
}

QLineEdit* RecordForm::addLine(const QString& column, QWidget* parent, bool editable) {
    auto* box = new QLineEdit(parent);
    // Named "txtFields" plus the column, for example txtFields名称.
    box->setObjectName(QStringLiteral("txtFields") + column);
    box->setReadOnly(true);
    // A second box for the same column replaces the first in the hash.
    lines_.insert(column, box);
    if (editable) {
        editableLines_.append(column);
    }
    return box;
}

void RecordForm::addCode(const QString& column, CodeCombo* combo) {
    combo->setObjectName(QStringLiteral("Combo") + column);
    combo->setEnabled(false);
    codes_.insert(column, combo);
}

void RecordForm::addRich(const QString& column, RichTextBox* box) {
    box->setReadOnly(true);
    riches_.insert(column, box);
}

void RecordForm::show(const editing::Record& record) {
    for (auto it = lines_.cbegin(); it != lines_.cend(); ++it) {
        it.value()->setText(record.value(it.key()));
        // The cursor goes to the start so that a long value shows its beginning.
        it.value()->setCursorPosition(0);
    }
    for (auto it = codes_.cbegin(); it != codes_.cend(); ++it) {
        // Signals are blocked so that filling the combo is not taken as a change by the user.
        const QSignalBlocker quiet(it.value());
        it.value()->setCode(record.value(it.key()));
    }
    for (auto it = riches_.cbegin(); it != riches_.cend(); ++it) {
        it.value()->setStored(record.value(it.key()));
    }
}

editing::Record RecordForm::collect(const editing::Record& base) const {
    // Starting from base keeps columns without a box; every bound column, read-only ones included,
    // is overwritten with what its box holds.
    editing::Record record = base;
    for (auto it = lines_.cbegin(); it != lines_.cend(); ++it) {
        record.insert(it.key(), it.value()->text());
    }
    for (auto it = codes_.cbegin(); it != codes_.cend(); ++it) {
        record.insert(it.key(), it.value()->code());
    }
    for (auto it = riches_.cbegin(); it != riches_.cend(); ++it) {
        record.insert(it.key(), it.value()->stored());
    }
    return record;
}

// Only lines added as editable are unlocked, while all combos and rich boxes follow on; editing_
// is kept for setLineEditable.
void RecordForm::setEditing(bool on) {
    editing_ = on;
    for (const QString& column : editableLines_) {
        lines_.value(column)->setReadOnly(!on);
    }
    for (CodeCombo* combo : codes_) {
        combo->setEnabled(on);
    }
    for (RichTextBox* box : riches_) {
        box->setReadOnly(!on);
    }
}

void RecordForm::setLineEditable(const QString& column, bool on) {
    if (QLineEdit* box = lines_.value(column)) {
        // Writable only when on and the form is editing; an unknown column gives a null box and is
        // ignored, and the next setEditing resets the box from editableLines_.
        box->setReadOnly(!(on && editing_));
    }
}

}  // namespace ui
