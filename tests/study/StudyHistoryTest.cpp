/*
 * Checks study sessions against the StudyFixture environment, whose env holds the context, a clock
 * moved by advanceSeconds, scripted dialogs and SQL helpers. Each test calls prepareStudy for a
 * mode before building a StudySession from env.ctx, judges answers, then reads back 答题记录, 错题本 and
 * 答题汇总. Advancing the clock by whole days is what brings a wrongly answered question due for
 * review.
 */
#include "records/StudySet.h"
#include "records/AnswerHistory.h"
#include "records/WrongBook.h"
#include "study/StudySession.h"
#include "study/StudyFixture.h"

#include <QStringList>

namespace {

// Two helpers: one lists a session's ids in the order shown, and one snapshots the bank's 随机数
// column.
class StudyHistory : public StudyFixture {
protected:
    // Steps through count() questions, passing the current position to next after collecting each
    // id, so the list holds one id per step.
    QStringList order(study::StudyMode mode) {
        EXPECT_TRUE(study::prepareStudy(env.ctx, mode).ready);
        study::StudySession session(env.ctx);
        QStringList ids;
        for (long i = 0; i < session.count(); ++i) {
            ids << session.question().id;
            session.next(session.position());
        }
        return ids;
    }
    // Builds one string from every 随机数 in 发表号 order, so two calls are equal only if no value
    // changed in between.
    QString randomKeys() {
        return env
            .scalar(u8("Select group_concat(随机数, ',') From (Select 随机数 From 总题库 "
                       "Order By 发表号)"))
            .toString();
    }
};

// A random run must hold the same 45 ids as the sequential one in another order, draw a new order
// each time it is prepared, and leave 随机数 as it was.
TEST_F(StudyHistory, RandomStudyShufflesTheSameQuestionsWithoutWritingTheBank) {
    const QString keysBefore = randomKeys();
    const QStringList sequential = order(study::StudyMode::Sequential);
    const QStringList first = order(study::StudyMode::Random);
    const QStringList second = order(study::StudyMode::Random);
    EXPECT_EQ(randomKeys(), keysBefore) << "随机数 must stay as it was";
    ASSERT_EQ(first.size(), 45);
    EXPECT_NE(first, sequential);
    EXPECT_NE(first, second) << "a fresh order at each start";
    QStringList a = first, b = sequential;
    a.sort();
    b.sort();
    EXPECT_EQ(a, b) << "the same questions";
}

// A typed answer in other characters than the stored one is right only with the user's
// Chinese-aware check, and is recorded as judged.
TEST_F(StudyHistory, TypedAnswersAreJudgedByTheUsersAnswerCheck) {
    ASSERT_TRUE(study::prepareStudy(env.ctx, study::StudyMode::Sequential).ready);
    // Each pass rewrites the first question's 性质 and 答案 so the typed answer differs only in its
    // characters, then expects it right only with the check on.
    for (const bool chinese : {false, true}) {
        env.ctx.state.CurrentUser.ChineseAnswerCheck = chinese;
        // The id is taken before the update, and the session built after the update must still
        // start on this question.
        const QString id = study::StudySession(env.ctx).question().id;
        env.exec(u8("Update 总题库 Set 性质 = 14, 答案 = ? Where 发表号 = ?"),
                 {u8("電腦，網絡"), id});
        study::StudySession session(env.ctx);
        ASSERT_EQ(session.question().id, id);
        const study::Verdict v = session.judge(question::OptionMarks{}, u8("电脑、网络"));
        EXPECT_EQ(v.right, chinese) << chinese;
        // The newest 答题记录 row by 主键 must record 1 with the check on and 0 with it off.
        EXPECT_EQ(env.scalar(u8("Select 答对 From 答题记录 Order By 主键 Desc Limit 1")).toInt(),
                  chinese ? 1 : 0);
    }
}

// An empty answer judged 12 clock seconds after the session starts is wrong and gives one 答题记录 row
// with 用时秒数 12 and the mode name. The question is not due for review the same day, but is due one
// day later.
TEST_F(StudyHistory, AnAnswerIsRecordedWithModeAndTimeAndAWrongOneEntersTheBook) {
    ASSERT_TRUE(study::prepareStudy(env.ctx, study::StudyMode::Difficult).ready);
    study::StudySession session(env.ctx);
    const QString id = session.question().id;
    env.clock.advanceSeconds(12);
    question::OptionMarks none{};
    const study::Verdict v = session.judge(none, QString());
    ASSERT_FALSE(v.right);
    const db::Rows rows =
        env.db()->query(u8("Select 发表号, 用户号, 答对, 用时秒数, 方式, 答题时间 From 答题记录"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.text(0, u8("发表号")), id);
    EXPECT_EQ(rows.text(0, u8("用户号")), u8("单机用户"));
    EXPECT_EQ(rows.integer(0, u8("答对")), 0);
    EXPECT_EQ(rows.integer(0, u8("用时秒数")), 12);
    EXPECT_EQ(rows.text(0, u8("方式")), u8("难点学习"));
    EXPECT_EQ(rows.text(0, u8("答题时间")), u8("2026-12-03 23:15:19"));

    // Due tomorrow: the review mode shows it then, and only it.
    EXPECT_FALSE(study::prepareStudy(env.ctx, study::StudyMode::Review).ready);
    EXPECT_EQ(env.dialogs.last(), u8("今天没有需要复习的错题。"));
    env.clock.advanceSeconds(24 * 3600);
    const study::StudyStart start = study::prepareStudy(env.ctx, study::StudyMode::Review);
    ASSERT_TRUE(start.ready);
    EXPECT_EQ(start.count, 1);
    study::StudySession review(env.ctx);
    EXPECT_EQ(review.question().id, id);
    EXPECT_TRUE(env.ctx.state.StudyCaption.startsWith(u8("错题复习  ---  ")));
}

// A self-grade on the day a question in the wrong-question book is due counts as that
// review answered right: the book moves on from where it was before the wrong answer.
TEST_F(StudyHistory, ASelfGradeOnTheDueDayIsARightReview) {
    ASSERT_TRUE(study::prepareStudy(env.ctx, study::StudyMode::Sequential).ready);
    const QString id = questionId(38);  // fill in, stored 120
    const auto book = [&](const char* column) {
        return env.scalar(u8("Select %1 From 错题本 Where 发表号 = ?").arg(u8(column)), {id});
    };
    {
        // The first answer is judged in its own scope, so this session is gone before the clock
        // moves; it puts a row due the next day into the book.
        study::StudySession session(env.ctx);
        session.next(38);
        ASSERT_EQ(session.question().id, id);
        EXPECT_TRUE(session.judge(question::OptionMarks{}, u8("12")).selfCheck);
    }
    EXPECT_EQ(book("到期日").toString(), u8("2026-12-04"));
    env.clock.advanceSeconds(24 * 3600);
    study::StudySession session(env.ctx);
    session.next(38);
    // On the due day the self-grade counts as a right review: 复习次数 becomes 1, 到期日 moves one day
    // further, 答题汇总 shows 2 answers with 1 right, and one row has 自评 set.
    const study::Verdict v = session.judge(question::OptionMarks{}, u8("一百二十"));
    ASSERT_TRUE(v.selfCheck);
    ASSERT_TRUE(session.gradeSelfRight());
    EXPECT_FALSE(session.gradeSelfRight()) << "once per answer";
    EXPECT_EQ(book("复习次数").toInt(), 1);
    EXPECT_EQ(book("到期日").toString(), u8("2026-12-05"));
    EXPECT_EQ(env.scalar(u8("Select 答对数 From 答题汇总 Where 发表号 = ?"), {id}).toInt(), 1);
    EXPECT_EQ(env.scalar(u8("Select 答题数 From 答题汇总 Where 发表号 = ?"), {id}).toInt(), 2);
    EXPECT_EQ(env.scalar(u8("Select Sum(自评) From 答题记录")).toInt(), 1);
}

// The answer self-graded is the one just given, whatever rows its sums and the
// wrong-question book added after it.
TEST_F(StudyHistory, ASelfGradeAfterOtherAnswersGradesTheAnswerJustGiven) {
    ASSERT_TRUE(study::prepareStudy(env.ctx, study::StudyMode::Sequential).ready);
    const QString id = questionId(38);  // fill in, stored 120
    // A right answer before: a history row with no row in the book.
    ASSERT_TRUE(records::RecordAnswer(env.ctx, {questionId(1), u8("单机用户"), env.clock.now(),
                                                true, 20, 60, records::answer_mode::sequential()})
                    .ok());
    // Question 1's right answer is already recorded, so the self-grade must mark only question
    // 38's row.
    study::StudySession session(env.ctx);
    session.next(38);
    ASSERT_EQ(session.question().id, id);
    ASSERT_TRUE(session.judge(question::OptionMarks{}, u8("一百二十")).selfCheck);
    ASSERT_TRUE(session.gradeSelfRight());
    EXPECT_EQ(env.scalar(u8("Select 发表号 From 答题记录 Where 自评 = 1")).toString(), id);
    EXPECT_EQ(env.scalar(u8("Select 答对 From 答题记录 Where 发表号 = ?"), {id}).toInt(), 1);
}

}  // namespace

namespace {

// The review mode on a day with due questions; run by scripts/screenshots.sh.
TEST_F(StudyHistory, ReviewScreenshots) {
    // Records five wrong answers, moves the clock a day so they fall due, and saves the review
    // view at 1366 by 768.
    const QString dir = qEnvironmentVariable("LANVIK_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    for (int number : {13, 17, 20, 28, 31}) {
        records::RecordAnswer(env.ctx, {questionId(number), u8("单机用户"), env.clock.now(), false,
                                        20, 60, records::answer_mode::sequential()});
    }
    env.clock.advanceSeconds(24 * 3600);
    ASSERT_TRUE(study::prepareStudy(env.ctx, study::StudyMode::Review).ready);
    study::FrmKuanPing view(env.ctx, 60, QSize(1366, 768));
    view.resize(1366, 768);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.grab().save(dir + u8("/review-mode.png")));
}

}  // namespace
