#pragma once

#include "app/Context.h"

#include <QString>

// The local schema's table and column names. Callers pass tables and columns as
// identifiers; anything else is refused before it reaches SQL.
namespace records {

bool IsLocalTable(const QString& table);
bool IsLocalColumn(const QString& table, const QString& column);
// `table` itself; throws db::Error when it is not a local table.
QString CheckedTable(const QString& table);
// `column` itself; throws db::Error when it is not a column of `table`.
QString CheckedColumn(const QString& table, const QString& column);

// Whether `table` has a row whose `column` equals `value`; false also when the names are
// not the schema's or the database fails.
bool RecordExists(app::Context& ctx, const QString& table, const QString& column,
                  const QString& value);

}  // namespace records
