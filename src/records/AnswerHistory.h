#pragma once

#include "app/Context.h"
#include "app/Outcome.h"
#include "db/Connection.h"
#include "records/WrongBook.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The history of every answer a user gives, in the study view and in practice tests, and
// what follows from it: the per-question and per-day sums the statistics read, and the
// user's wrong-question book (records/WrongBook.h).
namespace records {

// The study or test mode an answer was given in, as stored in 答题记录.方式.
namespace answer_mode {
inline QString sequential() {
    return QStringLiteral("顺序学习");
}
inline QString difficult() {
    return QStringLiteral("难点学习");
}
inline QString random() {
    return QStringLiteral("随机学习");
}
inline QString review() {
    return QStringLiteral("错题复习");
}
inline QString practice() {
    return QStringLiteral("模拟测试");
}
}  // namespace answer_mode

struct AnswerEvent {
    QString questionId;  // 发表号
    QString userId;
    QDateTime at;
    bool right = false;
    int seconds = 0;         // seconds the answer took
    int secondsAllowed = 0;  // the question's time (答题秒数); 0 when it has none
    QString mode;
};

// Appends the answer to 答题记录, adds it to 答题汇总, 答题日计 and 答题分类 (by the question's
// paper, type and category at this moment) and moves the question in
// the user's wrong-question book, all on the caller's connection and inside the caller's
// transaction when one is open (otherwise in one of its own). Throws db::Error.
void RecordAnswerOn(db::Connection& connection, const AnswerEvent& event);
// The same on the local database; NotFound never, a database error as its outcome.
app::Outcome RecordAnswer(app::Context& ctx, const AnswerEvent& event);

// What a later self-grade needs of an answer just recorded.
struct RecordedAnswer {
    qint64 key = 0;        // 答题记录.主键
    BookEntry bookBefore;  // the user's wrong-question book entry before the answer
};
// RecordAnswer, keeping what a self-grade needs; nullopt on a database error.
std::optional<RecordedAnswer> RecordAnswerKept(app::Context& ctx, const AnswerEvent& event);
// RecordAnswerOn, keeping what a self-grade needs. Throws db::Error.
RecordedAnswer RecordAnswerKeptOn(db::Connection& connection, const AnswerEvent& event);

// The user says a typed answer that was marked wrong is right: its 答题记录 row gets 答对 1
// and 自评 1, the sums and 总题库.答对数 count it right, and the wrong-question book is as
// if the answer had been right. `event` is the one recorded. NotFound when the row is gone
// or already right; nothing is changed then.
app::Outcome SelfGradeRight(app::Context& ctx, const AnswerEvent& event,
                            const RecordedAnswer& recorded);
// The same on the caller's connection and inside the caller's transaction; throws db::Error.
app::Outcome SelfGradeRightOn(db::Connection& connection, const AnswerEvent& event,
                              const RecordedAnswer& recorded);

struct TestResult {
    QString userId;
    QDateTime submittedAt;
    double score = 0;
    double total = 0;
    double passMark = 60;  // on the hundred-point scale
    int items = 0;
};
// One row of 考试记录 for a submitted practice test; `key`, when given, gets its 主键.
app::Outcome RecordTestResult(app::Context& ctx, const TestResult& result, qint64* key = nullptr);
// The score of the 考试记录 row `key` after an item of the test was graded again. Throws
// db::Error.
void UpdateTestScoreOn(db::Connection& connection, qint64 key, double score);

}  // namespace records
