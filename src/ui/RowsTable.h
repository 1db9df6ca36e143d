#pragma once

#include "db/Rows.h"

#include <QHash>

class QTableWidget;

namespace ui {

// Shows the rows in the table, one column each, read-only, whole rows selected; the first
// row becomes the current one. Dates show as "yyyy-MM-dd", pictures not at all.
void fillTable(QTableWidget* table, const db::Rows& rows);
// The same with cells the user may edit, except those of the read-only columns; a date
// shows as "yyyy-MM-dd".
void fillEditableTable(QTableWidget* table, const db::Rows& rows,
                       const QStringList& readOnlyColumns);
// The texts of a row by column caption.
QHash<QString, QString> rowTexts(const QTableWidget* table, int row);
// The text in column `column` of the current row; "" without one.
QString currentText(const QTableWidget* table, int column);

}  // namespace ui
