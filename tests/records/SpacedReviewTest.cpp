/*
 * Tests the SM-2 scheduling functions review and qualityOf, then the wrong-answer book built on
 * RecordAnswer. A wrong answer puts the question in the book, due the next day. Right answers
 * given on the due day move it along the SM-2 intervals, and the third such answer removes it. A
 * wrong answer at any time starts it over. The WrongBook fixture always answers the same question,
 * with 60 allowed seconds and the review mode, for the current user. The user must be set before
 * the first answer.
 */
#include "records/AnswerHistory.h"
#include "records/Sm2.h"
#include "records/WrongBook.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using records::sm2::State;

// One row of the table-driven SM-2 test. qualities are fed to review in order, and intervals and
// easiness are checked after each call.
struct Sm2Case {
    const char* name;
    std::vector<int> qualities;
    std::vector<int> intervals;  // after each review
    double easiness;             // after the last
};

// The intervals follow I(1) = 1, I(2) = 6, I(n) = I(n-1) * EF rounded up, and EF moves by
// 0.1 - (5 - q) * (0.08 + (5 - q) * 0.02): +0.1 for q = 5, 0 for 4, -0.14 for 3.
TEST(Sm2, IntervalsAndEasinessFollowThePublishedRules) {
    // Worked case for always 3: EF goes 2.36, 2.22, 2.08, and the third interval is 6 × 2.08 =
    // 12.48, rounded up to 13. This shows the interval uses the EF already updated by that review.
    // For always 4, 15 × 2.5 = 37.5 gives 38. In the floor case, EF would drop below 1.3 at the
    // ninth review and is held there.
    const Sm2Case cases[] = {
        {"always 4 keeps EF 2.5", {4, 4, 4, 4, 4}, {1, 6, 15, 38, 95}, 2.5},
        {"always 5 raises EF", {5, 5, 5}, {1, 6, 17}, 2.8},
        {"always 3 lowers EF", {3, 3, 3}, {1, 6, 13}, 2.08},
        {"a failure restarts, EF kept", {4, 4, 4, 1}, {1, 6, 15, 1}, 2.5},
        {"after a failure I(1), I(2) again", {5, 1, 4, 4}, {1, 1, 1, 6}, 2.6},
        {"quality 0 is a failure", {4, 0}, {1, 1}, 2.5},
        {"EF never below 1.3",
         {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         {1, 6, 13, 26, 47, 79, 121, 167, 218, 284},
         1.3},
    };
    for (const Sm2Case& c : cases) {
        // A default State is the start of the schedule: review 1 gives interval 1, as every case
        // shows.
        State s;
        std::vector<int> got;
        for (int q : c.qualities) {
            s = records::sm2::review(s, q);
            got.push_back(s.intervalDays);
        }
        EXPECT_EQ(got, c.intervals) << c.name;
        EXPECT_NEAR(s.easiness, c.easiness, 1e-9) << c.name;
    }
}

// Any wrong answer gives quality 1, whatever the time. A right answer within half the allowed time
// gives 5 (30 of 60), within the allowed time gives 4, and over it gives 3. With 0 seconds
// allowed, a right answer always gives 4.
TEST(Sm2, AnswerQualityFromOutcomeAndTime) {
    const struct {
        bool right;
        int seconds, allowed, quality;
    } cases[] = {
        {false, 5, 60, 1}, {false, 0, 0, 1},  {true, 30, 60, 5}, {true, 31, 60, 4},
        {true, 60, 60, 4}, {true, 61, 60, 3}, {true, 500, 0, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(records::sm2::qualityOf(c.right, c.seconds, c.allowed), c.quality)
            << c.right << ' ' << c.seconds << '/' << c.allowed;
    }
}

class WrongBook : public ::testing::Test {
protected:
    QString user() const { return env.ctx.state.CurrentUser.UserId; }
    // The ASSERT inside a void helper ends only the helper, not the test, when recording fails.
    void answer(const QDate& day, bool right, int seconds = 10) {
        ASSERT_TRUE(
            records::RecordAnswer(env.ctx, {question, user(), QDateTime(day, QTime(9, 0)), right,
                                            seconds, 60, records::answer_mode::review()})
                .ok());
    }
    long due(const QDate& day) { return records::DueCount(env.ctx, user(), day); }

    TestEnv env;
    const QString question = QStringLiteral("QorK26C18010012");
    const QDate day0{2026, 12, 3};
};

TEST_F(WrongBook, WrongAnswerIsDueTheNextDayAndLeavesAfterThreeRightReviews) {
    // user() reads the program state, so the user must be set before the first answer.
    env.ctx.state.CurrentUser.UserId = QStringLiteral("单机用户");
    answer(day0, false);
    EXPECT_EQ(due(day0), 0) << "not due on the day it was answered wrong";
    EXPECT_EQ(due(day0.addDays(1)), 1);

    // The first right review on the due day sets interval 1, so the next due day is day 2. The
    // right review on day 2 sets interval 6, so the next due day is day 8.
    answer(day0.addDays(1), true);  // I(1) = 1
    EXPECT_EQ(due(day0.addDays(1)), 0);
    EXPECT_EQ(due(day0.addDays(2)), 1);
    answer(day0.addDays(2), true);  // I(2) = 6
    EXPECT_EQ(due(day0.addDays(7)), 0);
    EXPECT_EQ(due(day0.addDays(8)), 1);
    EXPECT_EQ(records::BookSize(env.ctx, user()), 1);
    // The third consecutive right review removes the entry, so nothing is due even far ahead.
    answer(day0.addDays(8), true);  // third right review: mastered
    EXPECT_EQ(due(day0.addDays(400)), 0);
    EXPECT_EQ(records::BookSize(env.ctx, user()), 0);
}

TEST_F(WrongBook, RightBeforeTheDueDayChangesNothingAndWrongBringsItBack) {
    env.ctx.state.CurrentUser.UserId = QStringLiteral("单机用户");
    answer(day0, false);
    answer(day0.addDays(1), true);
    answer(day0.addDays(2), true);  // due day 8 now
    // Day 3 is before the due day 8, so this answer leaves the schedule unchanged, as the next two
    // checks show.
    answer(day0.addDays(3), true);  // early: no effect
    EXPECT_EQ(due(day0.addDays(7)), 0);
    EXPECT_EQ(due(day0.addDays(8)), 1);
    answer(day0.addDays(4), false);  // wrong at any time: back to the start
    EXPECT_EQ(due(day0.addDays(5)), 1);
    // The wrong answer on day 4 resets repetitions to 0 and makes the question due the following
    // day.
    const auto entry = records::ReadBookEntryOn(*env.db(), user(), question);
    EXPECT_EQ(entry.state.repetitions, 0);
    EXPECT_EQ(entry.due, day0.addDays(5));
}

TEST_F(WrongBook, RightAnswersOfQuestionsNotInTheBookAddNothingAndUsersAreApart) {
    env.ctx.state.CurrentUser.UserId = QStringLiteral("单机用户");
    // A right answer to a question that is not in the book does not add it.
    answer(day0, true);
    EXPECT_EQ(records::BookSize(env.ctx, user()), 0);
    answer(day0, false);
    // Counts are kept per user: another user sees nothing due for the current user's wrong answer.
    EXPECT_EQ(records::DueCount(env.ctx, QStringLiteral("张三"), day0.addDays(1)), 0);
    EXPECT_EQ(due(day0.addDays(1)), 1);
}

TEST_F(WrongBook, EveryAnswerIsKeptInTheHistoryAndTheSums) {
    env.ctx.state.CurrentUser.UserId = QStringLiteral("单机用户");
    answer(day0, false, 20);
    answer(day0, true, 10);
    answer(day0.addDays(1), true, -5);  // a clock set back counts no time
    EXPECT_EQ(env.scalar(QStringLiteral("Select Count(*) From 答题记录")).toInt(), 3);
    EXPECT_EQ(env.scalar(QStringLiteral("Select Sum(答对) From 答题记录")).toInt(), 2);
    EXPECT_EQ(env.scalar(QStringLiteral("Select 方式 From 答题记录 Where 主键 = 1")).toString(),
              QStringLiteral("错题复习"));
    // Summary for the question: three answers, two right, and 20 + 10 + 0 = 30 seconds, because
    // the negative time counts as zero.
    EXPECT_EQ(env.scalar(QStringLiteral("Select 答题数 || '/' || 答对数 || '/' || 总秒数 From "
                                        "答题汇总 Where 发表号 = ?"),
                         {question})
                  .toString(),
              QStringLiteral("3/2/30"));
    // Only the two answers from the first day go into that day's counts.
    EXPECT_EQ(env.scalar(QStringLiteral("Select 答题数 || '/' || 答对数 From 答题日计 Where "
                                        "日期 = '2026-12-03'"))
                  .toString(),
              QStringLiteral("2/1"));
}

}  // namespace
