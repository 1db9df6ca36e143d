#pragma once

#include "app/Context.h"
#include "app/Outcome.h"

#include <QString>

// The answer counters of questions (答题数, 答对数).
namespace records {

// `table` is a table with answer statistics (总题库); `where` a condition text
// ("Where ( … )") or blank. NotFound when the selection is empty.
app::Outcome ClearAnswerStats(app::Context& ctx, const QString& table, const QString& where);
// Counts one answer, and one right answer when `correct`, in the database file at
// `databasePath`.
app::Outcome UpdateAnswerStats(app::Context& ctx, const QString& databasePath,
                               const QString& password, const QString& table,
                               const QString& questionId, bool correct);
// Sets the counters of a question to 5 answers, none right.
app::Outcome ResetQuestionStats(app::Context& ctx, const QString& questionId);

}  // namespace records
