#pragma once

#include "app/Context.h"
#include "app/Outcome.h"

#include <QString>

// The five list tables (列位置 … 列难度): reading them into the program state and looking
// up their entries.
namespace records {

using app::ListKind;

// The display name of a code: "" without a row, " " for a row without a name.
QString ListName(app::Context& ctx, ListKind list, const QString& code);

// Rows in use (用否 = true) of the list table in the database file at `databasePath`; 0 on
// any error.
long CountListRows(app::Context& ctx, const QString& databasePath, ListKind list,
                   const QString& password);
// Fills the arrays of `table` (sized by the caller) in display order; NotFound when the
// table has fewer rows than the arrays: the entries read so far stay.
app::Outcome LoadListTable(app::Context& ctx, const QString& databasePath, ListKind list,
                           const QString& password, app::ListTable& table);
// All five tables of the program's database into the program state, each sized to its rows
// in use; a table that cannot be read keeps one empty entry.
void LoadListTables(app::Context& ctx);

// Index in the table's arrays of the first entry in use with this code (exactly) or this
// name (both trimmed); -1 when none.
int ListIndexOfCode(const app::ProgramState& state, ListKind list, const QString& code);
int ListIndexOfName(const app::ProgramState& state, ListKind list, const QString& name);

}  // namespace records
