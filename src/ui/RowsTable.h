#pragma once

#include "db/Rows.h"

class QTableWidget;

namespace ui {

// Shows the rows in the table, one column each, read-only, whole rows selected; the first
// row becomes the current one. Dates show as "yyyy-MM-dd", pictures not at all.
void fillTable(QTableWidget* table, const db::Rows& rows);
// The text in column `column` of the current row; "" without one.
QString currentText(const QTableWidget* table, int column);

}  // namespace ui
