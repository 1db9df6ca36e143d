/*
 * Loads the current user's practice items once, then serves the test window. answer() and mark()
 * write to the database before they change the in-memory ExamItem. answer() also records an
 * answer-history row, and keeps its handles in kept_ so gradeSelfRight can later turn that row
 * into a self-graded right answer. recordResult stores the submitted score and keeps its key, so a
 * later self-grade can update it. startClock and tick turn elapsed seconds into whole minutes,
 * saved to CurrentUser.UsedMinutes.
 */
#include "practice/PracticeSession.h"

#include "app/Log.h"

#include "app/Text.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "db/Rows.h"
#include "practice/PracticeBuild.h"
#include "question/QuestionType.h"
#include "records/AnswerHistory.h"
#include "records/Users.h"

namespace practice {

namespace {

constexpr int kSecondsPerMinute = 60;

}  // namespace

PracticeSession::PracticeSession(Context& ctx)
    : ctx_(ctx),
      mode_(text::isSet(ctx.state.CurrentUser.ExamItemId) ? Mode::Testing : Mode::Review) {
    // A database error is logged and swallowed, leaving an empty session; count() is then 0, so
    // leavingAsks() is false.
    try {
        items_ = ReadExamItems(ctx.openLocal()->query(ItemSql(), {ctx.state.CurrentUser.UserId}));
    } catch (const db::Error& error) {
        app::log::caught(app::log::practice(), "PracticeSession", error);
        items_.clear();
    }
}

QString PracticeSession::ItemSql() {
    // Top 120 matches kMaxTestItems. The left join keeps an item whose 总题库 row is gone, with blank
    // question fields. Rows are ordered by Abs(性质), then by 主键, which follows the drawn order.
    return QStringLiteral(
        "Select Top 120 考题库.主键 as 主键,考题库.考类 as 考类,总题库.发表号 as 发表号,"
        "考题库.考试人 as 考试人,考题库.考试回答 as 考试回答,考题库.考试得分 as 考试得分,"
        "考题库.考试时间 as 考试时间,考题库.标记人 as 标记人,考题库.附加 as 附加,"
        "总题库.用户号 as 用户号,总题库.表情号 as 表情号,总题库.信誉度 as 信誉度,"
        "总题库.位置 as 位置,总题库.阶段 as 阶段,总题库.类别 as 类别,总题库.性质 as 性质,"
        "总题库.难度 as 难度,总题库.试卷号 as 试卷号,总题库.问题 as 问题,总题库.选A as 选A,"
        "总题库.选B as 选B,总题库.选C as 选C,总题库.选D as 选D,总题库.选E as 选E,"
        "总题库.图片 as 图片,总题库.答案 as 答案,总题库.解答 as 解答,总题库.图片2 as 图片2,"
        "总题库.虚拟金 as 虚拟金,总题库.答对数 as 答对数,总题库.答题数 as 答题数,"
        "考题库.得分数 as 得分数 from 考题库 left join 总题库 on 考题库.发表号=总题库.发表号  "
        "where ( 考题库.考试人 = ? ) Order By Abs(总题库.性质),考题库.主键 Asc ");
}

AnswerScore PracticeSession::answer(int number, const QString& given) {
    // number is 1-based and not checked here. The score is worked out before any write, so a
    // database throw leaves the item untouched.
    ExamItem& it = items_[number - 1];
    const AnswerScore score =
        question::ScoreAnswer(it.type, given, it.answer, it.points,
                              ctx_.state.CurrentUser.ScoreOption, answerComparison());
    const QString now = db::dateTimeText(ctx_.clock.now());
    {
        const db::ConnectionPtr c = ctx_.openLocal();
        db::Transaction transaction(*c);
        c->exec(QStringLiteral("Update 考题库 Set 考试回答 = ?, 标记人 = '', 考试得分 = ?, "
                               "考试时间 = ? Where ( 主键 = ? )"),
                {given, ShortestDecimal(score.points), now, it.key});
        c->exec(QStringLiteral("Update 总题库 Set 答题数 = coalesce(答题数, 0) + 1, "
                               "答对数 = coalesce(答对数, 0) + ? Where ( 发表号 = ? )"),
                {score.right ? 1 : 0, it.questionId});
        const QDateTime at = ctx_.clock.now();
        // Time counts only when this item is the one last passed to shown(); answering any other
        // item records 0 seconds.
        const int seconds = shownNumber_ == number && shownAt_.isValid()
                                ? static_cast<int>(shownAt_.secsTo(at))
                                : 0;
        const records::AnswerEvent event{it.questionId,
                                         ctx_.state.CurrentUser.UserId,
                                         at,
                                         score.right,
                                         seconds,
                                         question::DefaultTypeSeconds(it.type),
                                         records::answer_mode::practice()};
        const records::RecordedAnswer recorded = records::RecordAnswerKeptOn(*c, event);
        // The four writes commit together; if one throws, nothing below runs and the in-memory
        // item stays as it was.
        transaction.commit();
        // Stored per item number and replaced when the item is answered again, so only the latest
        // answer can be self-graded.
        kept_[number] = Kept{event, recorded};
    }
    it.givenAnswer = given;
    it.marker.clear();
    it.scoreGot = score.points;
    it.testTime = now;
    it.attempts += 1;
    it.right += score.right ? 1 : 0;
    return score;
}

question::AnswerComparison PracticeSession::answerComparison() const {
    return ctx_.state.CurrentUser.ChineseAnswerCheck ? question::AnswerComparison::Chinese
                                                     : question::AnswerComparison::Exact;
}

void PracticeSession::shown(int number) {
    shownNumber_ = number;
    shownAt_ = ctx_.clock.now();
}

bool PracticeSession::recordResult() {
    const Totals t = totals();
    // Cleared first, so a failed write leaves 0 and a later gradeSelfRight skips the result
    // update.
    resultKey_ = 0;
    return records::RecordTestResult(ctx_,
                                     {ctx_.state.CurrentUser.UserId, ctx_.clock.now(), t.score,
                                      t.total, ctx_.state.CurrentUser.PassMark, count()},
                                     &resultKey_)
        .ok();
}

bool PracticeSession::selfGradable(int number) const {
    if (!reviewing() || number < 1 || number > count() || !kept_.contains(number)) {
        return false;
    }
    const ExamItem& it = item(number);
    return question::IsTyped(it.type) && it.answered() && !it.isRight(answerComparison());
}

bool PracticeSession::gradeSelfRight(int number) {
    if (!selfGradable(number)) {
        return false;
    }
    ExamItem& it = items_[number - 1];
    const Kept& kept = kept_.at(number);
    // The new test score: with a score of 40 where this item got 0 of its 5 points, the result row
    // gets 40 - 0 + 5 = 45.
    const double score = totals().score - it.scoreGot + it.points;
    try {
        const db::ConnectionPtr c = ctx_.openLocal();
        db::Transaction transaction(*c);
        if (!records::SelfGradeRightOn(*c, kept.event, kept.recorded).ok()) {
            return false;
        }
        c->exec(QStringLiteral("Update 考题库 Set 考试得分 = ?, 附加 = ? Where ( 主键 = ? )"),
                {ShortestDecimal(it.points), SelfGradedMark(), it.key});
        if (resultKey_ > 0) {
            records::UpdateTestScoreOn(*c, resultKey_, score);
        }
        transaction.commit();
    } catch (const db::Error& error) {
        app::log::caught(app::log::practice(), "gradeSelfRight", error);
        return false;
    }
    it.scoreGot = it.points;
    it.extra = SelfGradedMark();
    it.right += 1;
    // Removing the entry makes selfGradable false for this item, so it cannot be counted right
    // twice.
    kept_.erase(number);
    return true;
}

void PracticeSession::mark(int number) {
    ExamItem& it = items_[number - 1];
    const QString user = ctx_.state.CurrentUser.UserId;
    // Runs without a transaction; the in-memory mark is set only if exec returned without
    // throwing.
    ctx_.openLocal()->exec(QStringLiteral("Update 考题库 Set 标记人 = ? Where ( 主键 = ? )"),
                           {user, it.key});
    it.marker = user;
}

PracticeSession::Totals PracticeSession::totals() const {
    Totals t;
    for (const ExamItem& it : items_) {
        t.total += static_cast<double>(it.points);
        t.score += static_cast<double>(it.scoreGot);
    }
    return t;
}

QString ResultText(double score, double total) {
    // A score of 45 out of 90 gives a percentage of 50.00. A total of 0 or less becomes 100, so
    // the division never divides by zero.
    if (total <= 0) {
        total = 100;
    }
    return QStringLiteral("考试得分：【 ") + text::formatFixed(score, 2) +
           QStringLiteral(" 分 】，总分：【 ") + text::formatFixed(total, 2) +
           QStringLiteral(" 分 】。\n\n----> 百分制成绩为：【 ") +
           text::formatFixed(score / total * 100, 2) + QStringLiteral(" 分 】。");
}

long PracticeSession::minutesAllowed() const {
    return ctx_.state.CurrentUser.TestMinutes;
}

long PracticeSession::minutesLeft() const {
    const app::CurrentUserRecord& user = ctx_.state.CurrentUser;
    return user.TestMinutes - user.UsedMinutes;
}

void PracticeSession::startClock(const QDateTime& now) {
    seconds_ = 0;
    lastTick_ = now;
}

PracticeSession::Tick PracticeSession::tick(const QDateTime& now) {
    Tick result;
    const qint64 ms = lastTick_.msecsTo(now);
    if (ms < 0) {
        // The clock was set back: count from here.
        lastTick_ = now;
        return result;
    }
    app::CurrentUserRecord& user = ctx_.state.CurrentUser;
    // Advances lastTick_ one second per step, so any fraction of a second carries into the next
    // tick. From lastTick_ = t with seconds_ at 58 and now = t + 3.7 s, there are three steps. The
    // second step ends a minute (UsedMinutes +1, saved), seconds_ ends at 1, and lastTick_ ends at
    // t + 3 s.
    for (qint64 elapsed = ms / 1000; elapsed > 0; --elapsed) {
        lastTick_ = lastTick_.addSecs(1);
        if (++seconds_ < kSecondsPerMinute) {
            continue;
        }
        seconds_ = 0;
        user.UsedMinutes += 1;
        records::SaveUsedMinutes(ctx_, user.UsedMinutes);
        result.minutes += 1;
        if (user.UsedMinutes >= user.TestMinutes) {
            result.timeUp = true;
            break;
        }
    }
    return result;
}

}  // namespace practice
