#pragma once

#include <QString>

namespace db {

enum class Backend { Sqlite, Postgres };

// Statements are written in the one dialect used throughout the program (Select Top n,
// [name], Rnd(x), Newid(), true/false, Abs(<text column>), unpadded date literals such as
// '2010-1-1', ? placeholders) and translated here for the engine that runs them.
QString translate(const QString& sql, Backend backend);

// The statement without a trailing top-level ORDER BY (when it has no LIMIT after it), for
// counting a result without sorting it.
QString withoutOrderBy(const QString& sql);

}  // namespace db

namespace db {

// True when the text holds a statement after the ';' that ends its first one, by the same
// scanning rules as translate (literals, quoted and bracketed names and comments hide a
// ';'). A trailing ';' with only blanks, comments or further ';' after it is one statement,
// and a CREATE TRIGGER body's ';' end nothing before its END (as sqlite3_complete reads it).
bool holdsSeveralStatements(const QString& sql);

}  // namespace db
