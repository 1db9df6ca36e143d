/*
 * Builds the keys of papers and questions from the owner's id, a compressed date-and-hour stamp
 * and a sequence number, and checks each candidate against the local database until one is free.
 * NewPaperId and NewQuestionId start counting just past the rows that already carry the prefix or
 * paper, then probe upward. ObtainQuestionKey falls back to NewFallbackQuestionId, whose sequence
 * lives in ProgramState (LastFallbackStamp, FallbackSeq) and restarts with each new second.
 * RenameQuestionKey moves one question to a new key together with the rows that point at it, in
 * one transaction, and keeps the current user's question id in step.
 */
#include "records/RecordIds.h"

#include "app/Log.h"

#include "app/Text.h"
#include "records/Access.h"
#include "records/LocalSchema.h"
#include "db/Sql.h"

#include <QThread>

#include <algorithm>
#include <exception>

namespace records {

namespace {

constexpr int maxPapersPerHour = 99;
constexpr long maxQuestionsPerPaper = 9999;
constexpr long maxFallbackSeq = 99;

// Rows of a SELECT; a database error counts as no row, so that a candidate is taken rather
// than no key given at all.
qint64 countRows(app::Context& ctx, const QString& sql, const db::Params& params = {}) {
    try {
        return ctx.openLocal()->count(sql, params);
    } catch (const std::exception& error) {
        app::log::caught(app::log::records(), "countRows", error);
        return 0;
    }
}

QString minuteSecond(const QDateTime& now) {
    return now.toString(QStringLiteral("mmss"));
}

}  // namespace

// Only one or two characters, all ASCII digits, are compressed; "3a", "123" and "" all give "Z".
QString CompressDigit(const QString& number) {
    const bool digits =
        (number.size() == 1 || number.size() == 2) &&
        std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        return QStringLiteral("Z");
    }
    const int value = number.toInt();
    // Each value maps to one character: "07" gives '7', "17" gives 'A' + 7 = 'H', "24" gives 'P'
    // and "33" gives 'Y'.
    if (value <= 9) {
        return QString(QChar(u'0' + value));
    }
    if (value <= 23) {
        return QString(QChar(u'A' + (value - 10)));
    }
    // O is left out: it reads like a zero.
    if (value <= 33) {
        return QString(QChar(u'P' + (value - 24)));
    }
    return QStringLiteral("Z");
}

QString StampPrefix(const QString& userId, const QDateTime& now) {
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    // Only the century, day, month and hour are compressed; the two year digits stay as they are.
    // For 2026-12-03 23:xx: "20" gives K, "26" stays, "12" gives C, "03" gives 3 and "23" gives N,
    // so the stamp is K26C3N.
    return text::left(text::trimSpaces(userId), 8) + CompressDigit(stamp.mid(0, 2)) +
           stamp.mid(2, 2) + CompressDigit(stamp.mid(4, 2)) + CompressDigit(stamp.mid(6, 2)) +
           CompressDigit(stamp.mid(8, 2));
}

QString NewPaperId(app::Context& ctx, const QString& userId) {
    const QString prefix = StampPrefix(userId, ctx.clock.now());
    // Counting the rows that already have the prefix skips the numbers most likely taken. With
    // three papers this hour, probing starts at prefix + "04". With 99 or more, the loop never
    // runs and the message is shown.
    const qint64 start =
        1 + countRows(ctx, QStringLiteral("Select 编号 From 试卷库 Where ( ") +
                               db::sql::likePrefix(QStringLiteral("编号"), prefix) +
                               QStringLiteral(" )"));
    for (qint64 n = start; n <= maxPapersPerHour; ++n) {
        const QString candidate = prefix + text::zeroPadded(static_cast<long>(n), 2);
        if (countRows(ctx, QStringLiteral("Select 编号 From 试卷库 Where ( 编号=? )"),
                      {candidate}) == 0) {
            return candidate;
        }
    }
    ctx.dialogs.message(QStringLiteral("每小时最多可发布99套试卷，请过后再发布！"),
                        QStringLiteral("试卷数超标："));
    return {};
}

QString NewQuestionId(app::Context& ctx, const QString& userId, const QString& paperId) {
    const QString paper = text::trimSpaces(paperId);
    // Keys made by NewPaperId are at most 8 characters of user id plus 7 of stamp plus 2 digits. A
    // trimmed id outside 9..16 characters is not treated as a paper key.
    if (paper.size() < 9 || paper.size() > 16) {
        // Not one of our paper keys: a time stamp has to do.
        const QDateTime now = ctx.clock.now();
        return StampPrefix(userId, now) + minuteSecond(now);
    }
    // As with papers, probing starts past the paper's current question count: a paper holding 12
    // questions first tries paper + "0013".
    const qint64 start =
        1 + countRows(ctx, QStringLiteral("Select 发表号 From 总题库 Where ( 试卷号=? )"), {paper});
    for (qint64 n = start;; ++n) {
        if (n > maxQuestionsPerPaper) {
            ctx.dialogs.message(
                QStringLiteral("每套试卷中最多可发布9999道试题，请更换试卷后再发布！"),
                QStringLiteral("试题数超标："));
            return {};
        }
        const QString candidate = paper + text::zeroPadded(static_cast<long>(n), 4);
        if (countRows(ctx, QStringLiteral("Select 发表号 From 总题库 Where ( 发表号=? )"),
                      {candidate}) == 0) {
            return candidate;
        }
    }
}

QString NewFallbackQuestionId(app::Context& ctx, const QString& userId) {
    const QDateTime now = ctx.clock.now();
    const QString stamp = StampPrefix(userId, now) + minuteSecond(now);
    app::ProgramState& state = ctx.state;
    // A new second restarts the sequence at 00. Within one second, each call adds one until 99,
    // after which the same key repeats until the stamp changes.
    if (stamp != state.LastFallbackStamp) {
        state.LastFallbackStamp = stamp;
        state.FallbackSeq = 0;
    } else if (state.FallbackSeq < maxFallbackSeq) {
        ++state.FallbackSeq;
    }
    return stamp + text::zeroPadded(state.FallbackSeq, 2);
}

QString ObtainQuestionKey(app::Context& ctx, const QString& paperId) {
    // A time-stamp key is the same for every question of one second and the fallback keys
    // run out after 100 in one second; then only the clock moving on gives a free key.
    constexpr int maxAttempts = 400;
    constexpr unsigned long pauseMs = 10;
    const QString& user = ctx.state.CurrentUser.UserId;
    const QString table = QStringLiteral("总题库");
    const QString column = QStringLiteral("发表号");
    QString key = NewQuestionId(ctx, user, paperId);
    // Sleeping only once the sequence sits at 99 lets the clock reach the next second. Up to 400
    // pauses of 10 ms bound the wait at about 4 seconds. An empty paper key, for example at the
    // 9999 limit, also moves straight to the fallback.
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        if (text::isSet(key) && !RecordExists(ctx, table, column, key)) {
            return key;
        }
        if (ctx.state.FallbackSeq >= maxFallbackSeq) {
            QThread::msleep(pauseMs);
        }
        key = NewFallbackQuestionId(ctx, user);
    }
    return {};
}

app::Outcome RenameQuestionKey(app::Context& ctx, const QString& oldId, const QString& newId) {
    const app::Outcome renamed = attempt("RenameQuestionKey", [&] {
        const db::ConnectionPtr connection = ctx.openLocal();
        db::Transaction transaction(*connection);
        // The question itself is renamed first. When no row has `oldId`, the method returns before
        // any referring table is touched.
        const qint64 changed = connection->exec(
            QStringLiteral("Update 总题库 Set 发表号 = ? Where ( 发表号 = ? )"), {newId, oldId});
        if (changed == 0) {
            return changedRows(0, "RenameQuestionKey");
        }
        for (const QString& sql :
             {QStringLiteral("Update 用户表 Set 总题号 = ? Where ( 总题号 = ? )"),
              QStringLiteral("Update 考题库 Set 发表号 = ? Where ( 发表号 = ? )"),
              QStringLiteral("Update 导出库 Set 发表号 = ? Where ( 发表号 = ? )")}) {
            connection->exec(sql, {newId, oldId});
        }
        transaction.commit();
        return app::Outcome::done();
    });
    // The in-memory current question follows only a successful rename, matched without regard to
    // case like the stored keys.
    if (renamed && ctx.state.CurrentUser.QuestionId.compare(oldId, Qt::CaseInsensitive) == 0) {
        ctx.state.CurrentUser.QuestionId = newId;
    }
    return renamed;
}

}  // namespace records
