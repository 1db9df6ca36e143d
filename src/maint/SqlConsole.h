#pragma once

#include "app/Context.h"

#include <QString>

#include <optional>

// The author's SQL console: read one field, write a text into one field of every selected
// row, or run any statement, on the local database or on the server. Running typed SQL is
// the console's job; the writing operations stay behind the role check and the write
// password.
namespace maint {

using app::Context;

// Table, field and condition as the author typed them; the condition is a clause such as
// "Where ( 编号 = 'x' )", or nothing.
struct FieldTarget {
    QString table;
    QString field;
    QString condition;
};

// Entry 1 of the connection choice is the server; every other entry the local database.
QString ConsoleConnectionText(const Context& ctx, int entry);

// The part of the connection text the window shows: 200 characters to the author who has
// typed the write password, 40 to anyone else.
QString ShownConnectionText(const Context& ctx, const QString& connectionText,
                            const QString& typedPassword);

// The writing operations are the author's, at credibility 9.
bool MayWriteWithConsole(const app::CurrentUserRecord& user);

// Reads the field of the first selected row into `valueText`; a selection without rows
// leaves it as it is. False when the database refuses the statement.
bool ConsoleRead(Context& ctx, const QString& connectionText, const FieldTarget& target,
                 QString& valueText);

// Writes `value` into the field of every selected row. Returns the new result line, or
// nothing when it keeps its text (the author said no). A refused role or password is
// reported in the line; a database error leaves it empty.
std::optional<QString> ConsoleWrite(Context& ctx, const QString& connectionText,
                                    const QString& typedPassword, const FieldTarget& target,
                                    const QString& value);

// Runs `statement` as it stands; results as for ConsoleWrite. A text that holds a second
// statement is refused in the line before anything is asked or run, as the engine would run
// only the first. The line counts the rows the statement itself changed, not its triggers'.
std::optional<QString> ConsoleExecute(Context& ctx, const QString& connectionText,
                                      const QString& typedPassword, const QString& statement);

// The fixed texts of the window.
QString consoleTakeOverMessage();
QString consoleTypingLine();

}  // namespace maint
