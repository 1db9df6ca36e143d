/*
 * Keeps each user's wrong-question book in 错题本 and answers queries about it. ApplyAnswerToBookOn
 * reads the entry, decides whether the answer counts, runs sm2::review, and then writes, removes
 * or leaves the entry. ReadBookEntryOn and RestoreBookEntryOn let a caller save an entry before an
 * answer and put it back afterwards. The counts and the due condition select rows by user and due
 * date.
 */
#include "records/WrongBook.h"

#include "db/Rows.h"
#include "db/Sql.h"
#include "records/Access.h"

namespace records {

namespace {

void removeEntry(db::Connection& c, const QString& userId, const QString& questionId) {
    c.exec(QStringLiteral("Delete From 错题本 Where ( 用户号 = ? And 发表号 = ? )"),
           {userId, questionId});
}

// Inserts a new question. For an existing (用户号, 发表号) row only the review state and due day change,
// so 加入时间 keeps the day the question first entered the book.
void writeEntry(db::Connection& c, const QString& userId, const QString& questionId,
                const sm2::State& state, const QDate& due, const QDate& day) {
    c.exec(QStringLiteral(
               "INSERT INTO 错题本 (用户号, 发表号, 复习次数, 间隔天数, 易度, 到期日, 加入时间) "
               "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (用户号, 发表号) DO UPDATE SET "
               "复习次数 = excluded.复习次数, 间隔天数 = excluded.间隔天数, 易度 = excluded.易度, "
               "到期日 = excluded.到期日"),
           {userId, questionId, state.repetitions, state.intervalDays, state.easiness,
            db::dateText(due), db::dateText(day)});
}

}  // namespace

BookEntry ReadBookEntryOn(db::Connection& connection, const QString& userId,
                          const QString& questionId) {
    const db::Rows rows =
        connection.query(QStringLiteral("Select 复习次数, 间隔天数, 易度, 到期日 From 错题本 "
                                        "Where ( 用户号 = ? And 发表号 = ? )"),
                         {userId, questionId});
    BookEntry entry;
    // A question not in the book gives present false, a default state and an invalid due date.
    if (rows.isEmpty()) {
        return entry;
    }
    entry.present = true;
    entry.state.repetitions = static_cast<int>(rows.integer(0, QStringLiteral("复习次数")));
    entry.state.intervalDays = static_cast<int>(rows.integer(0, QStringLiteral("间隔天数")));
    entry.state.easiness = rows.value(0, QStringLiteral("易度")).toDouble();
    entry.due = QDate::fromString(rows.text(0, QStringLiteral("到期日")), Qt::ISODate);
    return entry;
}

void RestoreBookEntryOn(db::Connection& connection, const QString& userId,
                        const QString& questionId, const BookEntry& entry) {
    if (!entry.present) {
        removeEntry(connection, userId, questionId);
        return;
    }
    // Only an existing row is updated, so an entry removed in the meantime is not inserted again.
    connection.exec(
        QStringLiteral("Update 错题本 Set 复习次数 = ?, 间隔天数 = ?, 易度 = ?, 到期日 = ? "
                       "Where ( 用户号 = ? And 发表号 = ? )"),
        {entry.state.repetitions, entry.state.intervalDays, entry.state.easiness,
         db::dateText(entry.due), userId, questionId});
}

void ApplyAnswerToBookOn(db::Connection& connection, const QString& userId,
                         const QString& questionId, const QDate& day, int quality) {
    const BookEntry entry = ReadBookEntryOn(connection, userId, questionId);
    const bool right = quality >= 3;
    // Quality 3 or more counts as right. A right answer on a question not in the book, or one
    // before its due day, changes nothing.
    if (right && (!entry.present || day < entry.due)) {
        return;
    }
    // Only a wrong answer reaches here for a question not in the book, and it starts from the
    // default state.
    const sm2::State next = sm2::review(entry.present ? entry.state : sm2::State{}, quality);
    // Once a right review brings repetitions to kMasteredAfter (3) or more, the question leaves
    // the book.
    if (right && next.repetitions >= kMasteredAfter) {
        removeEntry(connection, userId, questionId);
        return;
    }
    writeEntry(connection, userId, questionId, next, day.addDays(next.intervalDays), day);
}

QString DueCondition(const QString& userId, const QDate& day) {
    // The values are quoted into the text because the condition is spliced into other queries. The
    // spaces around it let callers concatenate it directly.
    return QStringLiteral(" 发表号 In (Select 发表号 From 错题本 Where ( 用户号 = ") +
           db::sql::quote(userId) + QStringLiteral(" And 到期日 <= ") +
           db::sql::quote(db::dateText(day)) + QStringLiteral(" )) ");
}

long DueCount(app::Context& ctx, const QString& userId, const QDate& day) {
    return attemptValue("DueCount", 0L, [&] {
        // The join counts only entries whose question is still in 总题库, while BookSize counts every
        // entry of the user.
        return static_cast<long>(
            ctx.openLocal()
                ->scalar(QStringLiteral("Select Count(*) From 错题本 Inner Join 总题库 On "
                                        "错题本.发表号 = 总题库.发表号 Where ( 错题本.用户号 = ? "
                                        "And 错题本.到期日 <= ? )"),
                         {userId, db::dateText(day)})
                .toLongLong());
    });
}

long BookSize(app::Context& ctx, const QString& userId) {
    return attemptValue("BookSize", 0L, [&] {
        return static_cast<long>(
            ctx.openLocal()
                ->scalar(QStringLiteral("Select Count(*) From 错题本 Where ( 用户号 = ? )"),
                         {userId})
                .toLongLong());
    });
}

}  // namespace records
