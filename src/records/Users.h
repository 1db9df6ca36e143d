#pragma once

#include "app/Context.h"
#include "app/Outcome.h"

#include <QString>

// Local user rows (用户表) and what they own.
namespace records {

// Passwords are checked by the server and never stored locally: the row's 密码 is emptied
// and, for the current user, the new password is kept in memory for this run. NotFound
// without a row.
app::Outcome SetUserPassword(app::Context& ctx, const QString& userId, const QString& password);

// The user's current paper, in the database file at `databasePath`; NotFound without a row.
app::Outcome SetUserPaper(app::Context& ctx, const QString& databasePath, const QString& password,
                          const QString& userId, const QString& paperId);
// The current user's minutes used in the running practice test.
app::Outcome SaveUsedMinutes(app::Context& ctx, long minutes);

// Papers and questions owned by `userId`; 0 on a database error.
long CountUserPapers(app::Context& ctx, const QString& userId);
long CountUserQuestions(app::Context& ctx, const QString& userId);

// Gives the standalone user's papers and questions to `newUser`, rewriting the keys that
// carry the standalone user's name (and the references to them in 用户表 and 考题库); all or
// nothing. Refused for an empty name.
app::Outcome AdoptStandaloneRecords(app::Context& ctx, const QString& newUser);

}  // namespace records
