/*
 * Fills QTableWidgets from db::Rows and reads their texts back. fillTable rebuilds the table from
 * scratch as a read-only, single-row selector, turning each value into text through shown.
 * fillEditableTable reuses it with signals blocked, then allows editing except in the named
 * columns. rowTexts and currentText read item texts by header caption or by column index.
 */
#include "ui/RowsTable.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

namespace ui {

namespace {

QString shown(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        // A day alone for dates; a time of day (a scheduled window) is shown, so that saving
        // the row back keeps it.
        const QDateTime when = value.toDateTime();
        // A value at midnight shows as the day alone; any other time adds HH:mm:ss.
        return when.toString(when.time() == QTime(0, 0) ? QStringLiteral("yyyy-MM-dd")
                                                        : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (value.typeId() == QMetaType::QByteArray) {
        // Binary values, pictures among them, show as empty cells.
        return {};
    }
    return value.toString();
}

}  // namespace

void fillTable(QTableWidget* table, const db::Rows& rows) {
    // clear also removes the header items, which are set again below.
    table->clear();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setColumnCount(static_cast<int>(rows.columns().size()));
    table->setHorizontalHeaderLabels(rows.columns());
    table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.columns().size(); ++c) {
            table->setItem(r, c, new QTableWidgetItem(shown(rows.value(r, c))));
        }
    }
    table->resizeColumnsToContents();
    // A table without rows is left without a current cell.
    if (rows.size() > 0) {
        table->setCurrentCell(0, 0);
    }
}

void fillEditableTable(QTableWidget* table, const db::Rows& rows,
                       const QStringList& readOnlyColumns) {
    // The blocker lasts the whole function, so no itemChanged or other signal reports the filling.
    const QSignalBlocker quiet(table);
    fillTable(table, rows);
    // Editing opens on a double click, the edit key or any typed key.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    for (int c = 0; c < rows.columns().size(); ++c) {
        if (!readOnlyColumns.contains(rows.columns().at(c))) {
            continue;
        }
        for (int r = 0; r < rows.size(); ++r) {
            QTableWidgetItem* item = table->item(r, c);
            // Each cell exists here because fillTable set every one.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    }
}

QHash<QString, QString> rowTexts(const QTableWidget* table, int row) {
    QHash<QString, QString> texts;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem* header = table->horizontalHeaderItem(c);
        const QTableWidgetItem* item = table->item(row, c);
        // Columns without a header item are left out and a missing cell gives ""; two columns with
        // the same caption keep the later one's text.
        if (header != nullptr) {
            texts.insert(header->text(), item != nullptr ? item->text() : QString());
        }
    }
    return texts;
}

QString currentText(const QTableWidget* table, int column) {
    const int row = table->currentRow();
    // currentRow is -1 when there is no current row.
    const QTableWidgetItem* item = row >= 0 ? table->item(row, column) : nullptr;
    return item != nullptr ? item->text() : QString();
}

}  // namespace ui
