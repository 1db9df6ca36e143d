/*
 * Generates and maintains a user's practice test in 考题库. BuildPracticeTest opens one timed
 * connection and one transaction and hands them to Generation::run. That run checks the study
 * range, clears the old items, draws each type group at random with drawRowIds, inserts the drawn
 * rows with insertOn, sets their points and commits. The *On helpers hold the SQL and run on
 * whatever connection they are given, so the single-step public functions reuse them, each on its
 * own timed connection. Functions that change 用户表 set CurrentUser.UsedMinutes and ExamItemId to
 * match, and only once the write has succeeded.
 */
#include "practice/PracticeBuild.h"

#include "app/Attempt.h"

#include "app/DatabaseMessage.h"
#include "app/Text.h"
#include "db/Error.h"
#include "db/Rows.h"
#include "db/Sql.h"
#include "question/ExamItem.h"
#include "question/QuestionType.h"
#include "records/StudySet.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <optional>

namespace practice {

namespace {

// Set by openTimed as the command timeout of every connection opened in this file, so a locked or
// slow database makes a statement fail after 15 seconds.
constexpr int kCommandTimeoutSeconds = 15;

// The question types of each group of a practice test: true/false items count as single
// choice.
QString groupTypes(int group) {
    using question::TypeGroup;
    // Group 0 draws both true/false and single choice, and 1 and 2 map to their own types. Any
    // other number, such as 3 but also 7, falls to worked questions.
    switch (group) {
        case 0:
            return question::TypeCondition({TypeGroup::TrueFalse, TypeGroup::Single});
        case 1:
            return question::TypeCondition({TypeGroup::Multiple});
        case 2:
            return question::TypeCondition({TypeGroup::FillIn});
        default:
            return question::TypeCondition({TypeGroup::Worked});
    }
}

// Indexed by group number, so a failed insert, or a failed commit after a group ran, names that
// group in its message.
const char* const kGroupFailures[kGroupCount] = {
    "生成模拟考试试卷（单选题）时出现异常！",
    "生成模拟考试试卷（多选题）时出现异常！",
    "生成模拟考试试卷（填空题）时出现异常！",
    "生成模拟考试试卷（解答题）时出现异常！",
};

// Runs body through app::attempt with the practice log and keeps only whether it succeeded; the
// error itself never reaches the caller.
template <typename Body>
bool attempt(const char* operation, Body&& body) {
    return app::attempt(app::log::practice(), operation, std::forward<Body>(body)).ok();
}

// Each call opens a fresh connection. The single-step functions use *openTimed(ctx) inside one
// expression, so their connection lasts only for that call's statements.
db::ConnectionPtr openTimed(Context& ctx) {
    db::ConnectionPtr connection = ctx.openLocal();
    connection->setTimeoutSeconds(kCommandTimeoutSeconds);
    return connection;
}

// ---- the statements, on the caller's connection ----------------------------------------------

void clearOn(db::Connection& c, const QString& userId) {
    // Both statements run on the caller's connection. Inside Generation they share its
    // transaction, so a later failure rolls the deletion back as well.
    c.exec(QStringLiteral("Delete From 考题库 Where ( 考试人 = ? )"), {userId});
    c.exec(QStringLiteral("Update 用户表 Set 已用分钟 = 0, 考题号 = ''  Where ( 用户号 = ? )"),
           {userId});
}

// `count` row ids of the questions `where` selects, drawn at random in memory: only the ids
// are read and nothing in 总题库 is written (a partial Fisher-Yates shuffle).
QList<qint64> drawRowIds(db::Connection& c, const QString& where, long count, app::Random& random) {
    // All ids matching `where` are read, whatever the count asked for; only the first n are kept
    // after the shuffle.
    const db::Rows rows = c.query(QStringLiteral("Select rowid From 总题库 ") + where);
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        ids.append(rows.value(i, 0).toLongLong());
    }
    // n is the clamped count, limited by what matched. Asking 200 of 50 matching rows gives
    // min(120, 50) = 50; asking 0 gives 0 and an empty list.
    const qsizetype n = std::min<qsizetype>(ClampItemCount(count), ids.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype left = ids.size() - i;
        // Picks j at random from i..size-1; the min keeps j in range should uniform() return 1.0.
        // With 5 ids and i = 0, left is 5 and j is 0..4. After n swaps, the first n slots hold a
        // random sample in random order.
        const auto j = i + std::min(left - 1, static_cast<qsizetype>(random.uniform() *
                                                                     static_cast<double>(left)));
        ids.swapItemsAt(i, j);
    }
    ids.resize(n);
    return ids;
}

// "In (…) Order By Case rowid When … End": the drawn rows in the drawn order, so that 主键
// keeps the random order inside a group. The ids are numbers read from the database.
QString drawnRows(const QList<qint64>& ids) {
    QStringList list;
    QString order = QStringLiteral(" Order By Case rowid");
    for (qsizetype i = 0; i < ids.size(); ++i) {
        list << QString::number(ids[i]);
        // For ids {42, 7, 19} this gives " Where rowid In (42,7,19) Order By Case rowid When 42
        // Then 0 When 7 Then 1 When 19 Then 2 End". insertOn only calls this with a non-empty
        // list.
        order += QStringLiteral(" When %1 Then %2").arg(ids[i]).arg(i);
    }
    return QStringLiteral(" Where rowid In (") + list.join(u',') + u')' + order +
           QStringLiteral(" End");
}

// Returns how many questions were drawn.
long insertOn(db::Connection& c, const QString& userId, const QString& now, const QString& where,
              long count, app::Random& random) {
    // The column list and the select list must keep the same length and order, since each 考题库
    // column takes the value at the same position. The two ? are bound to userId and then now.
    const QString columns = QStringLiteral(
        "发表号,考类,考试人,性质,正确答案,考试回答,答题秒数,得分数,考试得分,考试时间,标记人,附加");
    const QString selectList = QStringLiteral(
        "发表号,'无' as 考类,? as 考试人,性质,答案 as 正确答案,'' as 考试回答,答题秒数,得分数,"
        "0 as 考试得分,? as 考试时间,'' as 标记人,'' as 附加");
    const QList<qint64> ids = drawRowIds(c, where, count, random);
    // With nothing drawn, no insert runs, but the marker update below still runs and the function
    // returns 0.
    if (!ids.isEmpty()) {
        c.exec(QStringLiteral("Insert Into 考题库 ( ") + columns + QStringLiteral(" ) Select ") +
                   selectList + QStringLiteral(" From 总题库") + drawnRows(ids),
               {userId, now});
    }
    // Sets the running-test marker and restarts the minutes for every group inserted, even one
    // that drew nothing; the user id is trimmed before binding.
    c.exec(QStringLiteral("Update 用户表 Set 已用分钟 = 0, 考题号 = ?  Where ( 用户号 = ? )"),
           {PracticeMarker(), text::trimSpaces(userId)});
    return static_cast<long>(ids.size());
}

void pointsOn(db::Connection& c, const QString& where, float points) {
    // The points pass through ShortestDecimal, so 1.1f is stored as 1.1 and not as
    // 1.100000023841858.
    c.exec(QStringLiteral("Update 考题库 Set 得分数 = ? ") + where, {ShortestDecimal(points)});
}

void markerOn(db::Connection& c, const QString& userId, const QString& marker) {
    c.exec(QStringLiteral("Update 用户表 Set 考题号 = ?  Where ( 用户号 = ? )"), {marker, userId});
}

QString nowText(const Context& ctx) {
    return db::dateTimeText(ctx.clock.now());
}

// Standard ignores the boxes. Otherwise each typed value of 0 or less is replaced by the group's
// standard points: boxes {0, 3, 2, -1} become {1, 3, 2, 5}.
std::array<float, kGroupCount> planPoints(const PracticePlan& plan) {
    if (plan.source == PointsSource::Standard) {
        return kStandardPoints;
    }
    std::array<float, kGroupCount> points = plan.boxes;
    for (int g = 0; g < kGroupCount; ++g) {
        if (points[static_cast<size_t>(g)] <= 0) {
            points[static_cast<size_t>(g)] = kStandardPoints[static_cast<size_t>(g)];
        }
    }
    return points;
}

// The generation steps on one connection inside one transaction.
class Generation {
public:
    // Holds only references, so the connection, transaction and plan must outlive the object, as
    // they do in BuildPracticeTest around a single run() call. The user id is copied once.
    Generation(Context& ctx, db::Connection& connection, db::Transaction& transaction,
               const PracticePlan& plan)
        : ctx_(ctx),
          c_(connection),
          transaction_(transaction),
          plan_(plan),
          user_(ctx.state.CurrentUser.UserId) {}

    // The range is counted before anything is deleted, so an empty range leaves the old test in
    // place. Clearing and every group insert then share the transaction, and the commit is the
    // only point where the old test is lost.
    bool run() {
        qint64 inRange = 0;
        if (!attempt("CountRange", [&] {
                inRange = c_.count(QStringLiteral("Select 发表号 From 总题库 ") +
                                   study::WhereClause(ctx_));
            })) {
            // The database failed, not the range.
            return fail(app::unusableDatabaseMessage(ctx_));
        }
        if (inRange < 1) {
            return fail(QStringLiteral("设定的学习范围中，无试题。请重新设置！"));
        }
        app::BusyPointer busy(ctx_.dialogs);
        if (!attempt("ClearPracticeTest", [&] { clearOn(c_, user_); })) {
            busy.release();
            return fail(QStringLiteral("清除原有的模拟考题时出现异常！"));
        }
        const QString condition = study::FilterCondition(ctx_);
        const QString now = nowText(ctx_);
        // Groups asked for 0 or fewer are skipped. Only groups that ran set lastGroup_, which
        // picks the message if the commit fails.
        for (int g = 0; g < kGroupCount; ++g) {
            const long count = plan_.counts[static_cast<size_t>(g)];
            if (count <= 0) {
                continue;
            }
            lastGroup_ = g;
            if (!attempt("InsertPracticeItems", [&] {
                    drawn_[static_cast<size_t>(g)] =
                        insertOn(c_, user_, now, GroupWhere(g, condition), count, ctx_.random);
                })) {
                busy.release();
                return fail(QString::fromUtf8(kGroupFailures[g]));
            }
            // Set after each successful insert, even one that drew nothing, because insertOn has
            // already written this marker to 用户表 in the transaction.
            marker_ = PracticeMarker();
        }
        qint64 items = 0;
        // The result is not checked: an error leaves items at 0, which takes the no-data branch
        // below.
        attempt("CountPracticeItems", [&] {
            items = c_.count(
                QStringLiteral("Select 发表号,考试人 From 考题库 Where ( 考试人 = ? )"), {user_});
        });
        if (items < 1) {
            // The old test is gone either way: the user asked for a new one.
            if (!commit()) {
                busy.release();
                return fail(QStringLiteral("清除原有的模拟考题时出现异常！"));
            }
            busy.release();
            ctx_.dialogs.message(
                QStringLiteral("按你设定的题型条件，无对应考试数据。\n\n"
                               "请重新设置各题型的试题数！"));
            return false;
        }
        // With Questions, the 得分数 copied from 总题库 stays. Otherwise all four groups are updated,
        // and a group with no items matches no rows.
        if (plan_.source != PointsSource::Questions) {
            const auto points = planPoints(plan_);
            for (int g = 0; g < kGroupCount; ++g) {
                attempt("SetItemPoints", [&] {
                    pointsOn(c_, GroupPointsWhere(g, user_), points[static_cast<size_t>(g)]);
                });
            }
        }
        // A failed commit rolls everything back. lastGroup_ is -1 only when no group ran, and then
        // the message names the clearing step.
        if (!commit()) {
            busy.release();
            return fail(lastGroup_ < 0 ? QStringLiteral("清除原有的模拟考题时出现异常！")
                                       : QString::fromUtf8(kGroupFailures[lastGroup_]));
        }
        busy.release();
        // Fewer questions than asked for: say so rather than open a shorter test silently.
        const QString shortage = DrawnCountText(plan_.counts, drawn_);
        if (!shortage.isEmpty()) {
            ctx_.dialogs.message(shortage);
        }
        return true;
    }

private:
    bool fail(const QString& message) {
        ctx_.dialogs.message(message);
        return false;
    }

    // CurrentUser changes only after the commit succeeded. marker_ stays empty when no group was
    // inserted, which matches the 考题号 that clearOn wrote.
    bool commit() {
        if (!attempt("CommitPracticeTest", [&] { transaction_.commit(); })) {
            return false;
        }
        ctx_.state.CurrentUser.UsedMinutes = 0;
        ctx_.state.CurrentUser.ExamItemId = marker_;
        return true;
    }

    Context& ctx_;
    db::Connection& c_;
    db::Transaction& transaction_;
    const PracticePlan& plan_;
    const QString user_;
    QString marker_;
    int lastGroup_ = -1;
    std::array<long, kGroupCount> drawn_{};
};

}  // namespace

QString PracticeMarker() {
    return QStringLiteral("模拟考试");
}

// With asked {10, 0, 5, 200} and drawn {10, 0, 3, 120}, only the fill-in group is listed (5
// wanted, 3 found). The 200 clamps to 120, which was met, and the closing line gives the total,
// 133.
QString DrawnCountText(const std::array<long, kGroupCount>& asked,
                       const std::array<long, kGroupCount>& drawn) {
    static const char* const names[kGroupCount] = {"判断题和单选题", "多选题", "填空题", "解答题"};
    QStringList lines;
    long total = 0;
    for (size_t g = 0; g < asked.size(); ++g) {
        total += drawn[g];
        const long wanted = ClampItemCount(asked[g]);
        if (drawn[g] < wanted) {
            lines << QStringLiteral("%1：要求 %2 道，题库中只有 %3 道符合条件的题；")
                         .arg(QString::fromUtf8(names[g]))
                         .arg(wanted)
                         .arg(drawn[g]);
        }
    }
    if (lines.isEmpty()) {
        return QString();
    }
    return lines.join(u'\n') + QStringLiteral("\n\n本次共抽取 %1 道题。").arg(total);
}

long ClampItemCount(long count) {
    if (count < 1) {
        return 0;
    }
    return count > kMaxTestItems ? kMaxTestItems : count;
}

// A blank condition gives " Where <types> "; otherwise the result is " Where ( <condition> and
// <types> ) ".
QString GroupWhere(int group, const QString& condition) {
    if (!text::isSet(condition)) {
        return QStringLiteral(" Where ") + groupTypes(group) + u' ';
    }
    return QStringLiteral(" Where ( ") + condition + QStringLiteral(" and ") + groupTypes(group) +
           QStringLiteral(" ) ");
}

// The user id is quoted into the text rather than bound, because pointsOn takes the where clause
// as plain text.
QString GroupPointsWhere(int group, const QString& userId) {
    return QStringLiteral(" Where (考试人=") + db::sql::quote(userId) + QStringLiteral(" and ") +
           groupTypes(group) + u')';
}

// to_chars for a float writes the shortest digits that read back as the same float. The last
// buffer byte is kept for the terminator strtod needs, so 0.1f becomes "0.1" and then the double
// 0.1.
double ShortestDecimal(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

// No Transaction is used here. CurrentUser is reset only when both statements ran without error.
bool ClearPracticeTest(Context& ctx) {
    const QString user = ctx.state.CurrentUser.UserId;
    const bool ok = attempt("ClearPracticeTest", [&] { clearOn(*openTimed(ctx), user); });
    if (ok) {
        ctx.state.CurrentUser.UsedMinutes = 0;
        ctx.state.CurrentUser.ExamItemId.clear();
    }
    return ok;
}

bool InsertPracticeItems(Context& ctx, const QString& where, long count) {
    const QString user = ctx.state.CurrentUser.UserId;
    const bool ok = attempt("InsertPracticeItems", [&] {
        // The number drawn is discarded: success means only that no error occurred, even if
        // nothing matched.
        insertOn(*openTimed(ctx), user, nowText(ctx), where, count, ctx.random);
    });
    if (ok) {
        ctx.state.CurrentUser.UsedMinutes = 0;
        ctx.state.CurrentUser.ExamItemId = PracticeMarker();
    }
    return ok;
}

long RetakeWrongItems(Context& ctx) {
    const QString user = ctx.state.CurrentUser.UserId;
    long kept = -1;
    // An error anywhere leaves kept at -1, with the transaction rolled back. Example: 10 items
    // with 6 right, 1 self-graded and 3 wrong or blank leave kept = 3.
    attempt("RetakeWrongItems", [&] {
        const db::ConnectionPtr c = openTimed(ctx);
        db::Transaction transaction(*c);
        // Items answered right, or counted right by the candidate, are done with.
        c->exec(QStringLiteral("Delete From 考题库 Where ( 考试人 = ? And 考试回答 > '' And "
                               "( 考试回答 = 正确答案 Or 附加 = ? ) )"),
                {user, SelfGradedMark()});
        kept = static_cast<long>(
            c->count(QStringLiteral("Select 主键 From 考题库 Where ( 考试人 = ? )"), {user}));
        if (kept < 1) {
            return;  // rolled back: the reviewed test stays as it was
        }
        // The remaining items become a fresh test with answers, scores and marks cleared and 考试时间
        // set to now; their 得分数 and 正确答案 stay as generated.
        c->exec(QStringLiteral("Update 考题库 Set 考试回答 = '', 考试得分 = 0, 标记人 = '', "
                               "考试时间 = ? Where ( 考试人 = ? )"),
                {nowText(ctx), user});
        c->exec(QStringLiteral("Update 用户表 Set 已用分钟 = 0, 考题号 = ?  Where ( 用户号 = ? )"),
                {PracticeMarker(), user});
        transaction.commit();
    });
    // Only a committed retake (kept > 0) touches CurrentUser; 0 and -1 leave it as it was.
    if (kept > 0) {
        ctx.state.CurrentUser.UsedMinutes = 0;
        ctx.state.CurrentUser.ExamItemId = PracticeMarker();
    }
    return kept;
}

bool SetItemPoints(Context& ctx, const QString& where, float points) {
    return attempt("SetItemPoints", [&] { pointsOn(*openTimed(ctx), where, points); });
}

bool SetTestMarker(Context& ctx, const QString& marker) {
    const QString user = ctx.state.CurrentUser.UserId;
    const bool ok = attempt("SetTestMarker", [&] { markerOn(*openTimed(ctx), user, marker); });
    if (ok) {
        ctx.state.CurrentUser.ExamItemId = marker;
    }
    return ok;
}

bool BuildPracticeTest(Context& ctx, const PracticePlan& plan) {
    db::ConnectionPtr connection;
    std::optional<db::Transaction> transaction;
    // The transaction sits in an optional so that it can be created inside attempt and still
    // outlive the lambda. A failure here means no connection or transaction could be started.
    if (!attempt("BuildPracticeTest", [&] {
            connection = openTimed(ctx);
            transaction.emplace(*connection);
        })) {
        ctx.dialogs.message(app::unusableDatabaseMessage(ctx));
        return false;
    }
    const bool ready = Generation(ctx, *connection, *transaction, plan).run();
    // A transaction that was not committed is rolled back here, before the connection goes
    // back to the pool.
    transaction.reset();
    return ready;
}

}  // namespace practice
