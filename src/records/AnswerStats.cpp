/*
 * Keeps the answer counters of questions: it clears them over a selection, counts one answer in a
 * given database file, and sets one question back to fixed counts. The table name goes through
 * CheckedTable, so a name outside the local schema throws before any SQL runs, and attempt turns
 * the work into an Outcome.
 */
#include "records/AnswerStats.h"

#include "app/Text.h"
#include "records/Access.h"
#include "records/LocalSchema.h"

namespace records {

app::Outcome ClearAnswerStats(app::Context& ctx, const QString& table, const QString& where) {
    return attempt("ClearAnswerStats", [&] {
        QString sql = QStringLiteral("update ") + CheckedTable(table) +
                      QStringLiteral(" set 答题数 = 0, 答对数 = 0 ");
        // `where` is appended exactly as given, so it must carry its own Where; a blank one
        // updates every row of the table.
        if (text::isSet(where)) {
            sql += where + u' ';
        }
        // An empty selection counts as a failure, as callers expect.
        return changedRows(ctx.openLocal()->exec(sql), "ClearAnswerStats");
    });
}

app::Outcome UpdateAnswerStats(app::Context& ctx, const QString& databasePath,
                               const QString& password, const QString& table,
                               const QString& questionId, bool correct) {
    return attempt("UpdateAnswerStats", [&] {
        // coalesce lets a NULL counter start from 0, so a first answer gives 1 rather than NULL.
        QString sql = QStringLiteral("update ") + CheckedTable(table) +
                      QStringLiteral(" set 答题数 = coalesce(答题数, 0) + 1");
        if (correct) {
            sql += QStringLiteral(", 答对数 = coalesce(答对数, 0) + 1");
        }
        sql += QStringLiteral(" where ( 发表号=? )");
        return changedRows(openDirect(ctx, databasePath, password)->exec(sql, {questionId}),
                           "UpdateAnswerStats");
    });
}

app::Outcome ResetQuestionStats(app::Context& ctx, const QString& questionId) {
    return attempt("ResetQuestionStats", [&] {
        ctx.openLocal()->exec(
            QStringLiteral("Update 总题库 Set 答对数=0, 答题数=5 Where ( 发表号 = ? )"),
            {questionId});
    });
}

}  // namespace records
