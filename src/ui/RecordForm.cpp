#include "ui/RecordForm.h"

#include "ui/RichTextBox.h"

#include <QLineEdit>

namespace ui {

CodeCombo::CodeCombo(const app::ListTable& list, QWidget* parent) : QComboBox(parent) {
    addItem(QString(), QString());
    const qsizetype n = qMin(static_cast<qsizetype>(list.Count), list.Codes.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (!list.Codes.at(i).isEmpty()) {
            addItem(list.Codes.at(i) + QStringLiteral(" ") + list.Names.value(i), list.Codes.at(i));
        }
    }
}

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
    box->setObjectName(QStringLiteral("txtFields") + column);
    box->setReadOnly(true);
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
        it.value()->setCursorPosition(0);
    }
    for (auto it = codes_.cbegin(); it != codes_.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setCode(record.value(it.key()));
    }
    for (auto it = riches_.cbegin(); it != riches_.cend(); ++it) {
        it.value()->setStored(record.value(it.key()));
    }
}

editing::Record RecordForm::collect(const editing::Record& base) const {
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
        box->setReadOnly(!(on && editing_));
    }
}

}  // namespace ui
