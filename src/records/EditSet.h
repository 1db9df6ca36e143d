#pragma once

#include "app/Context.h"
#include "db/KeysetCursor.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The record set of an editing window: one table browsed a row at a time. The ordered keys
// give the count, the position and the moves (a keyset cursor), so a paper of many thousand
// questions opens by reading its key column only. A new row waits in memory until it is
// saved or cancelled.
namespace editing {

using app::Context;

// A row as the window's boxes hold it: every column as text ("" for NULL).
using Record = QHash<QString, QString>;

// The bound value of a column's text: numbers as numbers ("" is 0), everything else as text.
QVariant storedValue(const QString& column, const QString& text);

class EditSet {
public:
    // `selectSql` selects `columns` (keyColumn among them) from `table`; its ?s take `params`.
    EditSet(Context& ctx, QString table, QString keyColumn, QStringList columns,
            const QString& selectSql, const db::Params& params = {});

    const QStringList& columns() const { return columns_; }
    // Saved rows only; the row being added is not counted.
    long recordCount() const { return cursor_.recordCount(); }
    // 1..recordCount(); recordCount() + 1 while adding; 0 without a row.
    long position() const;
    bool adding() const { return pending_.has_value(); }

    // Moves give up a row being added. Each returns whether a row is current afterwards.
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    bool moveTo(long position);
    bool moveToKey(const QString& key);

    // The current row: the new row while adding, else the saved row; empty without one.
    Record current();
    // The key of the saved row the set stands on; "" while adding or without a row.
    QString currentKey() const;

    void beginAdd(const Record& row);
    void cancelAdd();
    // Writes `row` in one statement: every column for a new row (then the set is read again
    // and stands on it), else `changed` by the current key. Throws db::Error.
    void write(const Record& row, const QStringList& changed);
    // Deletes the current saved row; the set then stands on the row that followed it, or on
    // the last. Throws db::Error.
    void removeCurrent();

private:
    Context& ctx_;
    QString table_;
    QString keyColumn_;
    QStringList columns_;
    db::KeysetCursor cursor_;
    std::optional<Record> pending_;
};

}  // namespace editing
