#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The columns of an exam category (考类表) as the administrator edits them: in the category
// grid, and in the admin tool's "字段=值" lines. Each value is sent to lanvik_save_category.
namespace netexam {

struct CategoryField {
    // Bound: a time of the scheduled window; "无" removes it.
    enum class Kind { Text, Integer, Real, Date, Bound };
    QString name;
    Kind kind;
};

// The grid's columns, in the order the category window shows them (考类 second, 条件串 fifth).
const QList<CategoryField>& CategoryGridFields();
// The columns lanvik_save_category takes after the old and the new name, in its order.
const QList<CategoryField>& CategorySaveFields();
// The field of that name; nullopt when 考类表 has no such editable column.
std::optional<CategoryField> CategoryFieldNamed(const QString& name);

// The value to send for a field's text: a number, a date ("yyyy-M-d", with or without
// "H:m:s") as "yyyy-MM-dd HH:mm:ss", "无" for a bound as "infinity", or the text; blank numbers and
// dates are NULL (the server keeps the stored value). nullopt when the text is not of the field's
// kind.
std::optional<QVariant> CategoryFieldValue(const CategoryField& field, const QString& text);

}  // namespace netexam
