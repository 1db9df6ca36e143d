/*
 * Records answers. recordAll appends the 答题记录 row, adds the answer to the per-question, per-day
 * and per-group sums and moves the question in the wrong-question book, in that order, on one
 * connection. The public functions wrap this in a transaction of their own only when the caller
 * has none open. RecordAnswerKeptOn also reads the book entry from before the answer; selfGradeOn
 * later restores it to undo the wrong answer's effect before applying the answer as right. Test
 * results go to 考试记录 separately.
 */
#include "records/AnswerHistory.h"

#include "db/Rows.h"
#include "records/Access.h"
#include "records/WrongBook.h"

#include <QStringList>

#include <algorithm>

namespace records {

namespace {

// The columns of 总题库 whose values 答题分类 sums by (its 维度).
const QStringList& groupColumns() {
    // Each name is used both as the column read from 总题库 and as the stored 维度 text.
    static const QStringList columns{QStringLiteral("试卷号"), QStringLiteral("性质"),
                                     QStringLiteral("类别")};
    return columns;
}

// The new row's 主键.
qint64 appendHistory(db::Connection& c, const AnswerEvent& e, int seconds) {
    c.exec(QStringLiteral("INSERT INTO 答题记录 (发表号, 用户号, 答题时间, 答对, 用时秒数, 方式) "
                          "VALUES (?, ?, ?, ?, ?, ?)"),
           {e.questionId, e.userId, db::dateTimeText(e.at), e.right ? 1 : 0, seconds, e.mode});
    // last_insert_rowid is per connection, so it must run on c right after the INSERT.
    return c.scalar(QStringLiteral("Select last_insert_rowid()")).toLongLong();
}

void addToSums(db::Connection& c, const AnswerEvent& e, int seconds) {
    const int right = e.right ? 1 : 0;
    // Upserts: the first answer for a key inserts counts of 1, its right flag and its seconds;
    // later answers add to them.
    c.exec(QStringLiteral("INSERT INTO 答题汇总 (用户号, 发表号, 答题数, 答对数, 总秒数) "
                          "VALUES (?, ?, 1, ?, ?) ON CONFLICT (用户号, 发表号) DO UPDATE SET "
                          "答题数 = 答题数 + 1, 答对数 = 答对数 + excluded.答对数, "
                          "总秒数 = 总秒数 + excluded.总秒数"),
           {e.userId, e.questionId, right, seconds});
    c.exec(QStringLiteral("INSERT INTO 答题日计 (用户号, 日期, 答题数, 答对数, 总秒数) "
                          "VALUES (?, ?, 1, ?, ?) ON CONFLICT (用户号, 日期) DO UPDATE SET "
                          "答题数 = 答题数 + 1, 答对数 = 答对数 + excluded.答对数, "
                          "总秒数 = 总秒数 + excluded.总秒数"),
           {e.userId, db::dateText(e.at.date()), right, seconds});
    // When the question is not in 总题库, the SELECT yields no row and nothing is added for that
    // dimension; a NULL value is counted under ''.
    for (const QString& column : groupColumns()) {
        // The column names are this file's own; the values are bound.
        c.exec(QStringLiteral("INSERT INTO 答题分类 (用户号, 维度, 编号, 答题数, 答对数, 总秒数) "
                              "Select ?, '%1', coalesce(%1, ''), 1, ?, ? From 总题库 Where "
                              "( 发表号 = ? ) ON CONFLICT (用户号, 维度, 编号) DO UPDATE SET "
                              "答题数 = 答题数 + 1, 答对数 = 答对数 + excluded.答对数, "
                              "总秒数 = 总秒数 + excluded.总秒数")
                   .arg(column),
               {e.userId, right, seconds, e.questionId});
    }
}

// The history row's 主键: the sums and the book insert rows of their own after it.
qint64 recordAll(db::Connection& c, const AnswerEvent& e) {
    // A clock set back gives no negative time.
    const int seconds = std::max(0, e.seconds);
    // The history row is inserted first, so its key is the one last_insert_rowid reads, before the
    // upserts insert rows of their own.
    const qint64 key = appendHistory(c, e, seconds);
    addToSums(c, e, seconds);
    // The book's quality comes from the clamped seconds and the question's allowed time.
    ApplyAnswerToBookOn(c, e.userId, e.questionId, e.at.date(),
                        sm2::qualityOf(e.right, seconds, e.secondsAllowed));
    return key;
}

// One more right answer in every sum the answer went into.
void addRightToSums(db::Connection& c, const AnswerEvent& e) {
    c.exec(QStringLiteral(
               "Update 答题汇总 Set 答对数 = 答对数 + 1 Where ( 用户号 = ? And 发表号 = ? )"),
           {e.userId, e.questionId});
    c.exec(
        QStringLiteral("Update 答题日计 Set 答对数 = 答对数 + 1 Where ( 用户号 = ? And 日期 = ? )"),
        {e.userId, db::dateText(e.at.date())});
    for (const QString& column : groupColumns()) {
        c.exec(QStringLiteral("Update 答题分类 Set 答对数 = 答对数 + 1 Where ( 用户号 = ? And "
                              "维度 = '%1' And 编号 = (Select coalesce(%1, '') From 总题库 "
                              "Where 发表号 = ?) )")
                   .arg(column),
               {e.userId, e.questionId});
    }
    // Capped at 答题数, so the right count never passes the answer count.
    c.exec(
        QStringLiteral("Update 总题库 Set 答对数 = min(答对数 + 1, 答题数) Where ( 发表号 = ? )"),
        {e.questionId});
}

app::Outcome selfGradeOn(db::Connection& c, const AnswerEvent& e, const RecordedAnswer& r) {
    // Matching on 答对 = 0 and the question means a second self-grade, or a row of another question,
    // updates no row. It then returns NotFound before the sums or the book are touched.
    const qint64 changed = c.exec(QStringLiteral("Update 答题记录 Set 答对 = 1, 自评 = 1 Where "
                                                 "( 主键 = ? And 答对 = 0 And 发表号 = ? )"),
                                  {r.key, e.questionId});
    if (changed == 0) {
        return changedRows(0, "SelfGradeRight");
    }
    addRightToSums(c, e);
    // The book as it was before the wrong answer, then the answer as a right one.
    RestoreBookEntryOn(c, e.userId, e.questionId, r.bookBefore);
    const int seconds = std::max(0, e.seconds);
    ApplyAnswerToBookOn(c, e.userId, e.questionId, e.at.date(),
                        sm2::qualityOf(true, seconds, e.secondsAllowed));
    return app::Outcome::done();
}

}  // namespace

RecordedAnswer RecordAnswerKeptOn(db::Connection& c, const AnswerEvent& event) {
    // An open transaction of the caller is joined; otherwise this one commits the book read and
    // all writes together.
    const bool own = !c.inTransaction();
    std::optional<db::Transaction> transaction;
    if (own) {
        transaction.emplace(c);
    }
    RecordedAnswer out;
    // Read before recordAll changes the entry; it is what selfGradeOn later restores.
    out.bookBefore = ReadBookEntryOn(c, event.userId, event.questionId);
    out.key = recordAll(c, event);
    if (own) {
        transaction->commit();
    }
    return out;
}

std::optional<RecordedAnswer> RecordAnswerKept(app::Context& ctx, const AnswerEvent& event) {
    return attemptValue("RecordAnswer", std::optional<RecordedAnswer>(), [&] {
        return std::optional<RecordedAnswer>(RecordAnswerKeptOn(*ctx.openLocal(), event));
    });
}

app::Outcome SelfGradeRightOn(db::Connection& connection, const AnswerEvent& event,
                              const RecordedAnswer& recorded) {
    return selfGradeOn(connection, event, recorded);
}

app::Outcome SelfGradeRight(app::Context& ctx, const AnswerEvent& event,
                            const RecordedAnswer& recorded) {
    return attempt("SelfGradeRight", [&] {
        db::ConnectionPtr c = ctx.openLocal();
        db::Transaction transaction(*c);
        const app::Outcome outcome = selfGradeOn(*c, event, recorded);
        // A NotFound outcome leaves the transaction uncommitted.
        if (outcome.ok()) {
            transaction.commit();
        }
        return outcome;
    });
}

void RecordAnswerOn(db::Connection& connection, const AnswerEvent& event) {
    if (connection.inTransaction()) {
        recordAll(connection, event);
        return;
    }
    db::Transaction transaction(connection);
    recordAll(connection, event);
    transaction.commit();
}

app::Outcome RecordAnswer(app::Context& ctx, const AnswerEvent& event) {
    return attempt("RecordAnswer", [&] { RecordAnswerOn(*ctx.openLocal(), event); });
}

app::Outcome RecordTestResult(app::Context& ctx, const TestResult& r, qint64* key) {
    return attempt("RecordTestResult", [&] {
        const db::ConnectionPtr c = ctx.openLocal();
        // No transaction: a single INSERT, then last_insert_rowid on the same connection.
        c->exec(
            QStringLiteral("INSERT INTO 考试记录 (用户号, 交卷时间, 考试得分, 总分, 及格分, 题数) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {r.userId, db::dateTimeText(r.submittedAt), r.score, r.total, r.passMark, r.items});
        if (key != nullptr) {
            *key = c->scalar(QStringLiteral("Select last_insert_rowid()")).toLongLong();
        }
    });
}

void UpdateTestScoreOn(db::Connection& connection, qint64 key, double score) {
    // A key with no row changes nothing and reports nothing.
    connection.exec(QStringLiteral("Update 考试记录 Set 考试得分 = ? Where ( 主键 = ? )"),
                    {score, key});
}

}  // namespace records
