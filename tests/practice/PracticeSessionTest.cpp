#include "practice/PracticeSession.h"

#include "records/UserState.h"

#include "PracticeFixture.h"

namespace {

TEST(ResultText, TwoDecimalsAndHundredForNoPoints) {
    EXPECT_EQ(practice::ResultText(5.5, 14),
              u8("考试得分：【 5.50 分 】，总分：【 14.00 分 】。\n\n"
                 "----> 百分制成绩为：【 39.29 分 】。"));
    // Items without points: the total counts as 100, the percentage is the score itself.
    EXPECT_EQ(practice::ResultText(0, 0), u8("考试得分：【 0.00 分 】，总分：【 100.00 分 】。\n\n"
                                             "----> 百分制成绩为：【 0.00 分 】。"));
}

using practice::PracticeSession;

class PracticeSessionTest : public PracticeFixture {
protected:
    std::unique_ptr<PracticeSession> start() {
        app::LoadUser(env.ctx, user());
        return std::make_unique<PracticeSession>(env.ctx);
    }
};

TEST_F(PracticeSessionTest, ARunningTestIsTestedThenReviewed) {
    ASSERT_TRUE(build({2, 0, 0, 0}));
    auto s = start();
    EXPECT_EQ(s->mode(), PracticeSession::Mode::Testing);
    EXPECT_TRUE(s->leavingAsks());
    s->submitted();
    EXPECT_TRUE(s->reviewing());
    EXPECT_FALSE(s->leavingAsks());

    // Without a test marker the test is there for review.
    env.exec(u8("Update 用户表 Set 考题号 = '' Where 用户号 = ?"), {user()});
    s = start();
    EXPECT_TRUE(s->reviewing());
    EXPECT_EQ(s->count(), 2);
}

TEST_F(PracticeSessionTest, TheClockCountsWholeMinutesUpToTheTimeAllowed) {
    ASSERT_TRUE(build({2, 0, 0, 0}));
    auto s = start();
    ASSERT_EQ(s->minutesAllowed(), 90);
    const QDateTime t0 = env.clock.now();
    s->startClock(t0);
    const struct {
        int at;  // seconds after the start
        int minutes;
        bool timeUp;
        long left;
    } ticks[] = {
        {59, 0, false, 90},  {60, 1, false, 89},
        {60, 0, false, 89},  {30, 0, false, 89},  // a clock set back counts from there
        {150, 2, false, 87}, {175, 0, false, 87},
        {5420, 87, true, 0},  // minute 90 ends at 5370; the 50 seconds after it wait
        {5420, 0, false, 0}, {5430, 1, true, -1},  // past the limit every minute is time up again
    };
    for (const auto& t : ticks) {
        const PracticeSession::Tick tick = s->tick(t0.addSecs(t.at));
        EXPECT_EQ(tick.minutes, t.minutes) << t.at;
        EXPECT_EQ(tick.timeUp, t.timeUp) << t.at;
        EXPECT_EQ(s->minutesLeft(), t.left) << t.at;
    }
    EXPECT_EQ(userColumn("已用分钟").toInt(), 91);
}

}  // namespace
