#pragma once

#include "app/Context.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Small shared operations on the local database. Each opens its own connection, traps every
// database error and reports it by its result; none shows a message.
namespace records {

using app::Context;
using app::ListKind;

// Passwords are checked by the server and never stored locally: the row's 密码 is emptied
// and, for the current user, the new password is kept in memory for this run.
bool SetUserPassword(Context& ctx, const QString& userId, const QString& password);

QString PaperOwner(Context& ctx, const QString& paperId);
// 2000-01-01 when there is no row or no date.
QDateTime PaperReviewDate(Context& ctx, const QString& paperId);

// The display name of a code: "" without a row, " " for a row without a name.
QString ListName(Context& ctx, ListKind list, const QString& code);

// `table` is a table with answer statistics (总题库); `where` a condition text
// ("Where ( … )") or blank. False when the selection is empty.
bool ClearAnswerStats(Context& ctx, const QString& table, const QString& where);

// Rows in use (用否 = true); 0 on any error.
long CountListRows(Context& ctx, const QString& databasePath, ListKind list,
                   const QString& password);
// Fills the arrays of `table` (sized by the caller) in display order; false when the table
// has fewer rows than the arrays, the entries read so far stay.
bool LoadListTable(Context& ctx, const QString& databasePath, ListKind list,
                   const QString& password, app::ListTable& table);

bool RecordExists(Context& ctx, const QString& table, const QString& column, const QString& value);

bool UpdateAnswerStats(Context& ctx, const QString& databasePath, const QString& password,
                       const QString& table, const QString& questionId, bool correct);
bool SetUserPaper(Context& ctx, const QString& databasePath, const QString& password,
                  const QString& userId, const QString& paperId);
bool SaveUsedMinutes(Context& ctx, long minutes);

void LoadPaperList(Context& ctx);
bool RecountPaper(Context& ctx, const QString& paperId);
bool RecountAllPapers(Context& ctx);
long CountUserPapers(Context& ctx, const QString& userId);
long CountUserQuestions(Context& ctx, const QString& userId);
// Gives the standalone user's papers and questions to `newUser`, rewriting the keys that
// carry the standalone user's name (and the references to them in 用户表 and 考题库); all or
// nothing. False when nothing was changed.
bool AdoptStandaloneRecords(Context& ctx, const QString& newUser);
long RenumberPaper(Context& ctx, const QString& paperId);
// The same, with nothing where the database refused the update (the update is one statement:
// then no question changed).
std::optional<long> TryRenumberPaper(Context& ctx, const QString& paperId);
QString MottoText(Context& ctx, long number);
bool ResetQuestionStats(Context& ctx, const QString& questionId);

// The local schema's table and column names. Callers pass tables and columns as
// identifiers; anything else is refused before it reaches SQL.
bool IsLocalTable(const QString& table);
bool IsLocalColumn(const QString& table, const QString& column);

int ListIndexOfCode(const app::ProgramState& state, ListKind list, const QString& code);
int ListIndexOfName(const app::ProgramState& state, ListKind list, const QString& name);

}  // namespace records
