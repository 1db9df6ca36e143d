/*
 * Tests loading, balancing and saving the per-user test settings kept in the user's row of 用户表,
 * plus the drop-down lists that offer their values. The fixture's setRow writes columns straight
 * into that row, LoadTestSettings reads them into a TestSettings, and SaveTestSettings writes one
 * back, so each load case depends on the row update just before it. BalanceCounts is checked on
 * its own, with no database. The last tests follow the pass mark and the Chinese answer check from
 * a save through app::LoadUser into the current user and into how a PracticeSession scores a typed
 * answer.
 */
#include "practice/TestSettings.h"

#include "PracticeFixture.h"

namespace {

using practice::BalanceCounts;
using practice::PointsSource;
using practice::TestSettings;

using Counts = std::array<long, 4>;

class TestSettingsTest : public PracticeFixture {
protected:
    // The assignments go into the SQL text as given, so callers pass literal SQL with any quote
    // doubled; only the user number is bound.
    void setRow(const QString& assignments) {
        env.exec(u8("Update 用户表 Set ") + assignments + u8(" Where 用户号 = ?"), {user()});
    }
};

// Counts over the total are cut group by group in order: with 30 in total and 10, 15, 10, 10
// asked, single and multiple keep 10 and 15, fill in gets the 5 left and worked 0. Counts under
// the total leave the rest to single choice: 40, 30, 10, 10 of 100 sum to 90, so single becomes
// 50. A total of 3 reads as 100, 500 as 120, and negative counts as 0.
TEST_F(TestSettingsTest, LoadingDistributesTheCountsOverTheTotal) {
    const struct {
        const char* row;
        long total;
        Counts counts;
    } cases[] = {
        {"考题数 = NULL, 单选题数 = 80, 多选题数 = 20, 填空题数 = 0, 解答题数 = 0",
         100,
         {80, 20, 0, 0}},
        {"考题数 = 50, 单选题数 = 80, 多选题数 = 20, 填空题数 = 0, 解答题数 = 0",
         50,
         {50, 0, 0, 0}},
        // The shipped row: group A takes what is left.
        {"考题数 = 100, 单选题数 = 40, 多选题数 = 30, 填空题数 = 10, 解答题数 = 10",
         100,
         {50, 30, 10, 10}},
        {"考题数 = 30, 单选题数 = 10, 多选题数 = 15, 填空题数 = 10, 解答题数 = 10",
         30,
         {10, 15, 5, 0}},
        {"考题数 = 3, 单选题数 = 0, 多选题数 = 0, 填空题数 = 0, 解答题数 = 0", 100, {100, 0, 0, 0}},
        {"考题数 = 500, 单选题数 = 0, 多选题数 = 100, 填空题数 = 100, 解答题数 = 0",
         120,
         {0, 100, 20, 0}},
        {"考题数 = 20, 单选题数 = -5, 多选题数 = -1, 填空题数 = 5, 解答题数 = -9",
         20,
         {15, 0, 5, 0}},
        {"考题数 = NULL, 单选题数 = NULL, 多选题数 = NULL, 填空题数 = NULL, 解答题数 = NULL",
         100,
         {80, 20, 0, 0}},
    };
    for (const auto& c : cases) {
        setRow(u8(c.row));
        // Each load reads the row set just before it, and the row text is the failure message, so
        // a failing case names itself.
        const TestSettings s = practice::LoadTestSettings(env.ctx);
        EXPECT_EQ(s.total, c.total) << c.row;
        EXPECT_EQ(s.counts, c.counts) << c.row;
    }
}

// NULL columns fall back to 90 minutes, the Boxes source, 0.5 partial points, and 1 and 5 points
// for single choice and worked items, while the set multiple and fill-in points of 3 and 2.5 are
// kept.
TEST_F(TestSettingsTest, LoadingReadsSourcePointsAndMinutesWithTheirFallbacks) {
    setRow(
        u8("考试分钟 = NULL, 得分来源 = NULL, 得分选项 = NULL, 单选得分 = NULL, "
           "多选得分 = 3, 填空得分 = 2.5, 解答得分 = NULL, 难度 = '3', 阶段 = '1''2', 类别 = ''"));
    TestSettings s = practice::LoadTestSettings(env.ctx);
    EXPECT_EQ(s.minutes, 90);
    EXPECT_EQ(s.source, PointsSource::Boxes);
    EXPECT_FLOAT_EQ(s.partial, 0.5f);
    EXPECT_EQ(s.points, (std::array<float, 4>{1, 3, 2.5f, 5}));
    EXPECT_EQ(s.difficulty, u8("3"));
    // The SQL literal '1''2' stores 1'2, so the stage comes back with a single quote.
    EXPECT_EQ(s.stage, u8("1'2"));

    // Partial points above the multiple-choice points are cut to them; minutes below 5
    // read as 90; any source other than 1 and 2 is the questions' own points.
    setRow(u8("考试分钟 = 4, 得分来源 = 0, 得分选项 = 3.0, 多选得分 = 2"));
    s = practice::LoadTestSettings(env.ctx);
    EXPECT_EQ(s.minutes, 90);
    EXPECT_EQ(s.source, PointsSource::Questions);
    EXPECT_FLOAT_EQ(s.partial, 2.0f);
    setRow(u8("考试分钟 = 45, 得分来源 = 2"));
    s = practice::LoadTestSettings(env.ctx);
    EXPECT_EQ(s.minutes, 45);
    EXPECT_EQ(s.source, PointsSource::Standard);
}

// BalanceCounts edits the total and counts in place. Field 0 means the total changed; 1 to 4 name
// the single, multiple, fill-in and worked counts. The named count stays, cut to the total if
// larger (worked 120 of 100 becomes 100), and the next group absorbs the difference: single 30
// with fill in 10 of 100 gives multiple 100 - 30 - 10 = 60. After a total change the counts are
// spread as on loading: 80 and 20 over 50 become 50 and 0.
TEST(BalanceCounts, TheChosenCountStaysAndTheNextGroupTakesTheRest) {
    const struct {
        long total;
        Counts counts;  // after the field was set
        int field;
        long expectedTotal;
        Counts expected;
    } cases[] = {
        // Single set to 90: fill in is cut to 0, multiple takes the remainder.
        {100, {90, 20, 10, 0}, 1, 100, {90, 10, 0, 0}},
        // Worked set to 120 with a total of 100.
        {100, {60, 20, 10, 120}, 4, 100, {0, 0, 0, 100}},
        // Single lowered: multiple takes the rest.
        {100, {30, 20, 10, 0}, 1, 100, {30, 60, 10, 0}},
        // Multiple set: fill in takes the rest.
        {100, {60, 30, 10, 0}, 2, 100, {60, 30, 10, 0}},
        {100, {60, 10, 10, 0}, 2, 100, {60, 10, 30, 0}},
        // Fill in set: worked takes the rest.
        {50, {20, 20, 5, 0}, 3, 50, {20, 20, 5, 5}},
        // The total changed: single takes the rest.
        {50, {80, 20, 0, 0}, 0, 50, {50, 0, 0, 0}},
        {120, {80, 20, 0, 0}, 0, 120, {100, 20, 0, 0}},
        // Totals out of range and negative counts.
        {0, {10, 10, 0, 0}, 0, 100, {90, 10, 0, 0}},
        {300, {-5, 10, -1, 0}, 2, 120, {0, 10, 110, 0}},
    };
    for (const auto& c : cases) {
        long total = c.total;
        Counts counts = c.counts;
        // Copies are passed so the table entries stay unchanged for the failure messages.
        BalanceCounts(total, counts, c.field);
        EXPECT_EQ(total, c.expectedTotal) << c.total << " field " << c.field;
        EXPECT_EQ(counts, c.expected) << c.total << " field " << c.field;
    }
}

TEST_F(TestSettingsTest, SavingWritesTheRowAndFailsWithoutOne) {
    TestSettings s;
    s.total = 60;
    s.counts = {30, 20, 10, 0};
    s.minutes = 45;
    s.points = {1.5f, 3, 2, 0};
    s.partial = 1.1f;
    s.source = PointsSource::Standard;
    // Difficulty is stored trimmed, while the quote and percent sign in stage and paper id come
    // back as written.
    s.difficulty = u8(" 3 ");
    s.stage = u8("1'1%");
    s.category = u8("");
    // The paper id is taken from the session's current user, not from the TestSettings.
    env.ctx.state.CurrentUser.PaperId = u8("no'paper");
    ASSERT_TRUE(practice::SaveTestSettings(env.ctx, s));
    const auto row = env.db()->query(u8("Select * From 用户表 Where 用户号 = ?"), {user()});
    EXPECT_EQ(row.integer(0, u8("考题数")), 60);
    EXPECT_EQ(row.integer(0, u8("单选题数")), 30);
    EXPECT_EQ(row.integer(0, u8("多选题数")), 20);
    EXPECT_EQ(row.integer(0, u8("填空题数")), 10);
    EXPECT_EQ(row.integer(0, u8("解答题数")), 0);
    // These true/false columns are not fields of TestSettings, yet after the save they read 0
    // questions and 1 point.
    EXPECT_EQ(row.integer(0, u8("判断题数")), 0);
    EXPECT_DOUBLE_EQ(row.real(0, u8("判断得分")), 1.0);
    EXPECT_EQ(row.integer(0, u8("考试分钟")), 45);
    EXPECT_DOUBLE_EQ(row.real(0, u8("单选得分")), 1.5);
    EXPECT_DOUBLE_EQ(row.real(0, u8("多选得分")), 3.0);
    EXPECT_DOUBLE_EQ(row.real(0, u8("解答得分")), 0.0);
    EXPECT_DOUBLE_EQ(row.real(0, u8("得分选项")), 1.1);
    EXPECT_EQ(row.integer(0, u8("得分来源")), 2);
    EXPECT_EQ(row.text(0, u8("难度")), u8("3"));
    EXPECT_EQ(row.text(0, u8("阶段")), u8("1'1%"));
    EXPECT_EQ(row.text(0, u8("试卷号")), u8("no'paper"));
    // A successful save shows no dialog.
    EXPECT_TRUE(env.dialogs.shown.isEmpty());

    // Deleting the user's row is what makes the second save return false and show its one error
    // dialog.
    env.exec(u8("Delete From 用户表 Where 用户号 = ?"), {user()});
    EXPECT_FALSE(practice::SaveTestSettings(env.ctx, s));
    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown.last().text, u8("存储用户的基本信息时，出现异常！"));
    EXPECT_EQ(env.dialogs.shown.last().title, u8("出错了："));
}

// Each list is checked by size and by its first, tenth (index 9) and last entry. The extra checks
// show where the step widens, e.g. group counts go from 12 at index 11 to 15 at index 12, and
// partial points reach 1.5 at index 11.
TEST(SettingsEntries, TheDropDownLists) {
    const struct {
        QStringList entries;
        int size;
        const char* first;
        const char* tenth;
        const char* last;
    } lists[] = {
        {practice::TotalCountEntries(), 24, "5 道", "50 道", "120 道"},
        {practice::GroupCountEntries(), 34, "0 道", "9 道", "120 道"},
        {practice::MinuteEntries(), 33, "5 分钟", "50 分钟", "240 分钟"},
        {practice::PointEntries(), 29, "0.5 分", "7 分", "30 分"},
        {practice::PartialEntries(), 18, "0.0 分", "0.9 分", "6.0 分"},
    };
    for (const auto& l : lists) {
        ASSERT_EQ(l.entries.size(), l.size) << l.first;
        EXPECT_EQ(l.entries.first(), u8(l.first));
        EXPECT_EQ(l.entries.at(9), u8(l.tenth));
        EXPECT_EQ(l.entries.last(), u8(l.last));
    }
    EXPECT_EQ(practice::GroupCountEntries().at(11), u8("12 道"));
    EXPECT_EQ(practice::GroupCountEntries().at(12), u8("15 道"));
    EXPECT_EQ(practice::MinuteEntries().at(30), u8("180 分钟"));
    EXPECT_EQ(practice::PartialEntries().at(11), u8("1.5 分"));
}

}  // namespace

namespace {

// A new user reads a pass mark of 60; a saved 75 comes back from LoadTestSettings and, through
// app::LoadUser, in CurrentUser.PassMark.
TEST_F(TestSettingsTest, ThePassMarkIsSavedAndAStrayValueReadsAs60) {
    practice::TestSettings s = practice::LoadTestSettings(env.ctx);
    EXPECT_EQ(s.passMark, 60) << "a new user";
    s.passMark = 75;
    ASSERT_TRUE(practice::SaveTestSettings(env.ctx, s));
    EXPECT_EQ(practice::LoadTestSettings(env.ctx).passMark, 75);
    app::LoadUser(env.ctx, user());
    EXPECT_DOUBLE_EQ(env.ctx.state.CurrentUser.PassMark, 75.0);
    // Stored values: NULL, 0, -5 and 101 read as 60, the ends 1 and 100 are kept, and 59.6 reads
    // as 60.
    const struct {
        QVariant stored;
        int read;
    } cases[] = {{QVariant(), 60}, {0, 60}, {-5, 60}, {101, 60}, {100, 100}, {1, 1}, {59.6, 60}};
    for (const auto& c : cases) {
        env.exec(u8("Update 用户表 Set 及格分 = ? Where 用户号 = ?"), {c.stored, user()});
        EXPECT_EQ(practice::LoadTestSettings(env.ctx).passMark, c.read)
            << c.stored.toString().toStdString();
    }
}

}  // namespace

#include "practice/PracticeSession.h"

namespace {

// The option is off for a new user, saved with the settings, and decides how a practice
// test scores a typed answer written in other characters than the stored one.
TEST_F(TestSettingsTest, TheChineseAnswerCheckIsSavedAndScoresTypedAnswers) {
    // The flag is read from the row into TestSettings and, through LoadUser, into CurrentUser.
    practice::TestSettings s = practice::LoadTestSettings(env.ctx);
    EXPECT_FALSE(s.chineseAnswerCheck) << "a new user checks exactly";
    EXPECT_FALSE(env.ctx.state.CurrentUser.ChineseAnswerCheck);

    // Counts {0, 0, 1, 0} build a test with one fill-in item, so item 1 is that item.
    ASSERT_TRUE(build({0, 0, 1, 0}));  // one fill-in item
    // scoreOf reloads the user so CurrentUser.ChineseAnswerCheck matches the row, overwrites the
    // item's stored answer with a traditional, full-width-bracket form, then opens a second
    // session that reads the item after the update before scoring the given text.
    const auto scoreOf = [this](const QString& given) {
        app::LoadUser(env.ctx, user());
        practice::PracticeSession session(env.ctx);
        EXPECT_EQ(session.count(), 1);
        env.exec(u8("Update 总题库 Set 答案 = ? Where 发表号 = ?"),
                 {u8("後來（一）"), session.item(1).questionId});
        practice::PracticeSession reread(env.ctx);
        return reread.answer(1, given).points;
    };
    EXPECT_FLOAT_EQ(scoreOf(u8("后来(一)")), 0.0f) << "off: the exact comparison";

    s.chineseAnswerCheck = true;
    ASSERT_TRUE(practice::SaveTestSettings(env.ctx, s));
    EXPECT_TRUE(practice::LoadTestSettings(env.ctx).chineseAnswerCheck);
    // The column 中文判题 holds the flag as 1.
    EXPECT_EQ(env.scalar(u8("Select 中文判题 From 用户表 Where 用户号 = ?"), {user()}).toInt(), 1);
    const float points = scoreOf(u8("后来(一)"));
    EXPECT_GT(points, 0.0f) << "on: simplified and ASCII brackets match";
    EXPECT_TRUE(env.ctx.state.CurrentUser.ChineseAnswerCheck);
    EXPECT_FLOAT_EQ(scoreOf(u8("以后")), 0.0f) << "on: a different answer stays wrong";

    // Saving with the flag off brings back the exact comparison for the same typed answer.
    s.chineseAnswerCheck = false;
    ASSERT_TRUE(practice::SaveTestSettings(env.ctx, s));
    EXPECT_FLOAT_EQ(scoreOf(u8("后来(一)")), 0.0f) << "off again";
}

}  // namespace
