#pragma once

#include "app/ProgramState.h"
#include "records/EditSet.h"

#include <QComboBox>
#include <QHash>
#include <QList>
#include <QString>

class QLineEdit;

namespace ui {

class RichTextBox;

// A drop-down of one list table (location, stage, …) that holds a code: the entries show
// "code name"; a stored code that the list lacks is kept as an entry of its own.
class CodeCombo : public QComboBox {
    Q_OBJECT
public:
    CodeCombo(const app::ListTable& list, QWidget* parent = nullptr);
    void setCode(const QString& code);
    QString code() const;
};

// The words a box of `column` is labelled with in the editing windows (the column's own name
// where that already says it).
QString FieldCaption(const QString& column);

// The boxes of an editing window bound to the columns of its record: shows a record and
// collects the boxes back into one.
class RecordForm {
public:
    // `editable` says whether the box may be changed in the edit state.
    QLineEdit* addLine(const QString& column, QWidget* parent, bool editable = true);
    void addCode(const QString& column, CodeCombo* combo);
    void addRich(const QString& column, RichTextBox* box);

    void show(const editing::Record& record);
    // The record with the boxes' contents over `base`.
    editing::Record collect(const editing::Record& base) const;
    void setEditing(bool on);
    // A box that is otherwise fixed, editable while `on` (the key of a new row).
    void setLineEditable(const QString& column, bool on);

    QLineEdit* line(const QString& column) const { return lines_.value(column); }
    CodeCombo* code(const QString& column) const { return codes_.value(column); }
    RichTextBox* rich(const QString& column) const { return riches_.value(column); }

private:
    QHash<QString, QLineEdit*> lines_;
    QList<QString> editableLines_;
    QHash<QString, CodeCombo*> codes_;
    QHash<QString, RichTextBox*> riches_;
    bool editing_ = false;
};

}  // namespace ui
