/*
 * Tests the practice-test build against the sample paper: how many items each of the four question
 * groups yields, which points they carry, what messages a shortfall or an empty range leaves, and
 * that a failing step leaves the previous test untouched. The fixture's build helper runs
 * BuildPracticeTest with a plan of four counts, and items, pointsOf and groupItems read the
 * candidate's rows of 考题库 back afterwards. Triggers that abort a statement make single steps of
 * the build fail on purpose.
 */
#include "practice/PracticeBuild.h"

#include "records/SyntheticBank.h"
#include "records/StudySet.h"

#include "PracticeFixture.h"

namespace {

using practice::PointsSource;

// The four 性质 sets the build draws as separate groups, in the order of the plan's counts; each is
// appended to the fixture's where clause, so it starts with And.
const char* const kGroupA = "And 性质 In ('1','2','3','4','5','6','7')";
const char* const kGroupB = "And 性质 In ('8','9','10','11','12','13')";
const char* const kGroupC = "And 性质 = '14'";
const char* const kGroupD = "And 性质 = '15'";

class PracticeBuildTest : public PracticeFixture {
protected:
    // Counts per group in the same order as the plan's counts, so a result compares directly with
    // the counts asked for.
    std::array<long, 4> groupItems() {
        return {items(u8(kGroupA)), items(u8(kGroupB)), items(u8(kGroupC)), items(u8(kGroupD))};
    }
    // Takes max, so it gives one value per group only when every item of the group carries the
    // same points, as the build gives them.
    double pointsOf(const char* group) {
        return env
            .scalar(u8("Select max(得分数) From 考题库 Where 考试人 = ? ") + u8(group), {user()})
            .toDouble();
    }
    // A trigger that makes the statement fail; returns its name.
    QString failOn(const char* event, const char* condition = "") {
        // A running number keeps trigger names apart, so several refusing triggers can exist at
        // once and each can be dropped alone.
        const QString name = QStringLiteral("refuse%1").arg(++triggers_);
        // Raise(Abort) makes SQLite fail the statement that fired the trigger; the condition, if
        // given, sits before Begin as a When clause limiting which rows refuse.
        env.exec(u8("Create Trigger ") + name + u8(" ") + u8(event) + u8(" On 考题库 ") +
                 u8(condition) + u8(" Begin Select Raise(Abort, 'refused'); End"));
        return name;
    }
    int triggers_ = 0;
};

TEST_F(PracticeBuildTest, DrawsEachGroupFromTheCurrentPaper) {
    // A non-zero 已用分钟 beforehand shows that the build resets the used minutes to 0.
    env.exec(u8("Update 用户表 Set 已用分钟 = 17 Where 用户号 = ?"), {user()});
    ASSERT_TRUE(build({5, 3, 2, 1}));
    EXPECT_EQ(groupItems(), (std::array<long, 4>{5, 3, 2, 1}));
    EXPECT_EQ(items(), 11);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    // Every item starts unanswered, unmarked and without points obtained, with the
    // question's answer copied.
    const auto rows = env.db()->query(
        u8("Select 考题库.*, 总题库.答案 As 问题答案, 总题库.试卷号 As 试卷 From 考题库 "
           "Join 总题库 On 考题库.发表号 = 总题库.发表号 Where 考试人 = ?"),
        {user()});
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.text(i, u8("试卷")), samplePaperId());
        EXPECT_EQ(rows.text(i, u8("正确答案")), rows.text(i, u8("问题答案")));
        EXPECT_EQ(rows.text(i, u8("考试回答")), QString());
        EXPECT_EQ(rows.text(i, u8("标记人")), QString());
        EXPECT_EQ(rows.text(i, u8("考类")), u8("无"));
        EXPECT_EQ(rows.real(i, u8("考试得分")), 0.0);
        EXPECT_EQ(rows.text(i, u8("考试时间")), u8("2026-12-03 23:15:07"));
    }
    // The standard points per group are 1, 2, 2 and 5.
    EXPECT_EQ(pointsOf(kGroupA), 1.0);
    EXPECT_EQ(pointsOf(kGroupB), 2.0);
    EXPECT_EQ(pointsOf(kGroupC), 2.0);
    EXPECT_EQ(pointsOf(kGroupD), 5.0);
    // The build sets the test marker 模拟考试 and zeroes the minutes both in 用户表 and in the loaded
    // user state.
    EXPECT_EQ(userColumn("考题号").toString(), u8("模拟考试"));
    EXPECT_EQ(userColumn("已用分钟").toInt(), 0);
    EXPECT_EQ(env.ctx.state.CurrentUser.ExamItemId, u8("模拟考试"));
    EXPECT_EQ(env.ctx.state.CurrentUser.UsedMinutes, 0);
    EXPECT_FALSE(env.dialogs.busyNow);

    // The next test replaces this one.
    ASSERT_TRUE(build({0, 0, 0, 4}));
    // A second build removes the first test's items instead of adding to them: only group D's 4
    // remain.
    EXPECT_EQ(groupItems(), (std::array<long, 4>{0, 0, 0, 4}));
}

TEST_F(PracticeBuildTest, SmallGroupsGiveWhatTheyHaveBigCountsAreCut) {
    // The sample paper has 23 true/false and single-choice questions and no knowledge item
    // ever enters a test.
    ASSERT_TRUE(build({80, 500, 0, 0}));
    // Group A asks 80 and gets its 23; group B asks 500, is cut to 120 and gets its 10; the
    // message reports the cut count of 120, not the 500 asked, and 23 + 10 = 33 drawn.
    EXPECT_EQ(groupItems(), (std::array<long, 4>{23, 10, 0, 0}));
    // Items of 性质 '0' never enter, even when a group falls short.
    EXPECT_EQ(items(u8("And 性质 = '0'")), 0);
    // The shortage is told, group by group, with what was drawn.
    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.last(), u8("判断题和单选题：要求 80 道，题库中只有 23 道符合条件的题；\n"
                                     "多选题：要求 120 道，题库中只有 10 道符合条件的题；\n\n"
                                     "本次共抽取 33 道题。"));

    // A bank larger than a test: at most 120 items of one group.
    env.ctx.state.CurrentUser.PaperId.clear();
    {
        // Without a current paper the build draws from the whole bank, so 400 generated questions
        // make group A large enough to hit the cap.
        db::local::SyntheticBankOptions bank;
        bank.questions = 400;
        bank.papers = 4;
        db::local::addSyntheticBank(*env.db(), bank);
    }
    ASSERT_TRUE(build({500, 0, 0, 0}));
    EXPECT_EQ(items(), 120);
    // ClampItemCount keeps a count in 0..120: negatives become 0, 121 becomes 120.
    EXPECT_EQ(practice::ClampItemCount(-3), 0);
    EXPECT_EQ(practice::ClampItemCount(0), 0);
    EXPECT_EQ(practice::ClampItemCount(7), 7);
    EXPECT_EQ(practice::ClampItemCount(121), 120);
}

TEST_F(PracticeBuildTest, FiltersApplyOnlyWithoutACurrentPaper) {
    // Stage "2" and its children; the sample paper has questions of stages 1x, 2x and 3x.
    env.ctx.state.CurrentUser.StageFilter = u8("2");
    ASSERT_TRUE(build({120, 120, 120, 120}));
    // With the paper set, the stage filter is ignored and every drawable question of the paper
    // comes in.
    EXPECT_EQ(items(), 42);  // the paper wins over the filter
    env.ctx.state.CurrentUser.PaperId.clear();
    ASSERT_TRUE(build({120, 120, 120, 120}));
    // The expected count is every bank question whose stage starts with 2, knowledge items
    // excluded; asking 120 per group lets the whole range through.
    const long staged = env.scalar(u8("Select count(*) From 总题库 Where 阶段 Like '2%' And "
                                      "性质 <> '0'"))
                            .toLongLong();
    EXPECT_GT(staged, 0);
    EXPECT_EQ(items(), staged);
    // Each drawn item's question really has such a stage, not only the right number of items.
    EXPECT_EQ(items(u8("And 发表号 In (Select 发表号 From 总题库 Where 阶段 Like '2%')")), staged);
}

TEST_F(PracticeBuildTest, PointsFromTheBoxesTheStandardOrTheQuestions) {
    // Bank points for group B differ from its standard 2, so the Questions source can be told
    // apart from Standard.
    env.exec(u8("Update 总题库 Set 得分数 = 2.5 Where 性质 In ('8','9','10','11','12','13')"));
    practice::PracticePlan plan;
    plan.counts = {2, 2, 2, 2};
    plan.source = PointsSource::Boxes;
    plan.boxes = {0, -1, 3.5f, 0.5f};  // 0 or less: the group's standard points
    ASSERT_TRUE(practice::BuildPracticeTest(env.ctx, plan));
    // Boxes 0 and -1 fall back to the standard 1 and 2; 3.5 and 0.5 are taken as given.
    EXPECT_EQ(pointsOf(kGroupA), 1.0);
    EXPECT_EQ(pointsOf(kGroupB), 2.0);
    EXPECT_EQ(pointsOf(kGroupC), 3.5);
    EXPECT_EQ(pointsOf(kGroupD), 0.5);

    plan.source = PointsSource::Questions;
    ASSERT_TRUE(practice::BuildPracticeTest(env.ctx, plan));
    // The Questions source copies each question's own 得分数, so group B gets 2.5 and no item differs
    // from its bank row.
    EXPECT_EQ(pointsOf(kGroupB), 2.5);
    EXPECT_EQ(env.scalar(u8("Select count(*) From 考题库 Join 总题库 On 考题库.发表号 = "
                            "总题库.发表号 Where 考题库.得分数 <> 总题库.得分数"))
                  .toInt(),
              0);
}

TEST_F(PracticeBuildTest, NothingToDrawLeavesMessages) {
    ASSERT_TRUE(build({3, 0, 0, 0}));
    // A study range without questions: nothing changes.
    env.ctx.state.CurrentUser.PaperId = u8("no'such%");
    EXPECT_FALSE(build({3, 3, 3, 3}));
    EXPECT_EQ(env.dialogs.last(), u8("设定的学习范围中，无试题。请重新设置！"));
    EXPECT_EQ(items(), 3);
    EXPECT_EQ(userColumn("考题号").toString(), u8("模拟考试"));

    // All counts 0: the old test is cleared and no new one made.
    env.ctx.state.CurrentUser.PaperId = samplePaperId();
    // All counts 0 differ from an empty range: the old test is cleared, the marker is emptied in
    // both table and state, and the busy indicator is off again.
    EXPECT_FALSE(build({0, 0, 0, 0}));
    EXPECT_EQ(env.dialogs.last(),
              u8("按你设定的题型条件，无对应考试数据。\n\n请重新设置各题型的试题数！"));
    EXPECT_EQ(items(), 0);
    EXPECT_EQ(userColumn("考题号").toString(), QString());
    EXPECT_EQ(env.ctx.state.CurrentUser.ExamItemId, QString());
    EXPECT_FALSE(env.dialogs.busyNow);
}

TEST_F(PracticeBuildTest, AFailureKeepsThePreviousTest) {
    ASSERT_TRUE(build({3, 0, 0, 0}));
    // Answers 'A' on the old items let each case check that the old rows themselves survive, not
    // fresh ones.
    env.exec(u8("Update 考题库 Set 考试回答 = 'A' Where 考试人 = ?"), {user()});
    env.ctx.state.CurrentUser.ExamItemId = u8("模拟考试");
    const struct {
        const char* event;
        const char* condition;
        const char* message;
    } cases[] = {
        {"Before Delete", "", "清除原有的模拟考题时出现异常！"},
        {"Before Insert", "When New.性质 In ('1','2','3','4','5','6','7')",
         "生成模拟考试试卷（单选题）时出现异常！"},
        {"Before Insert", "When New.性质 In ('8','9','10','11','12','13')",
         "生成模拟考试试卷（多选题）时出现异常！"},
        {"Before Insert", "When New.性质 = '14'", "生成模拟考试试卷（填空题）时出现异常！"},
        {"Before Insert", "When New.性质 = '15'", "生成模拟考试试卷（解答题）时出现异常！"},
    };
    for (const auto& c : cases) {
        // One trigger at a time, dropped at the end of the case, so only the named step fails: the
        // delete of the old test or the insert of one group. Each failure leaves the 3 answered
        // items and the marker as they were.
        const QString trigger = failOn(c.event, c.condition);
        EXPECT_FALSE(build({2, 2, 2, 2})) << c.condition;
        EXPECT_EQ(env.dialogs.last(), u8(c.message));
        EXPECT_EQ(items(u8("And 考试回答 = 'A'")), 3) << c.condition;
        EXPECT_EQ(items(), 3) << c.condition;
        EXPECT_EQ(userColumn("考题号").toString(), u8("模拟考试"));
        EXPECT_FALSE(env.dialogs.busyNow);
        env.exec(u8("Drop Trigger ") + trigger);
    }
}

TEST_F(PracticeBuildTest, SingleOperationsKeepTheStateInStep) {
    // A user whose id needs quoting.
    env.exec(u8("Insert Into 用户表 (用户号) Values (?)"), {u8("o'neil")});
    env.ctx.state.CurrentUser.UserId = u8("o'neil");
    // GroupWhere takes a zero-based group index: 1 gives 性质 8 to 13 combined with the current
    // filter, here the sample paper's id; 2 without a filter gives 性质 14 alone.
    const QString where = practice::GroupWhere(1, study::FilterCondition(env.ctx));
    EXPECT_EQ(where, u8(" Where (  试卷号 = 'QorK26C1801' and ( 性质 = '8' or 性质 = '9' or "
                        "性质 = '10' or 性质 = '11' or 性质 = '12' or 性质 = '13' ) ) "));
    EXPECT_EQ(practice::GroupWhere(2, QString()), u8(" Where ( 性质 = '14' ) "));
    // InsertPracticeItems on its own also sets the test marker in the state.
    EXPECT_TRUE(practice::InsertPracticeItems(env.ctx, where, 4));
    EXPECT_EQ(env.ctx.state.CurrentUser.ExamItemId, u8("模拟考试"));
    EXPECT_EQ(
        env.scalar(u8("Select count(*) From 考题库 Where 考试人 = ?"), {u8("o'neil")}).toInt(), 4);
    EXPECT_TRUE(
        practice::SetItemPoints(env.ctx, practice::GroupPointsWhere(1, u8("o'neil")), 1.1f));
    EXPECT_EQ(env.scalar(u8("Select min(得分数) From 考题库 Where 考试人 = ?"), {u8("o'neil")})
                  .toDouble(),
              1.1);
    EXPECT_TRUE(practice::SetTestMarker(env.ctx, QString()));
    EXPECT_EQ(env.ctx.state.CurrentUser.ExamItemId, QString());
    env.ctx.state.CurrentUser.UsedMinutes = 5;
    // A successful clear resets UsedMinutes; the refusal below shows a failed clear leaves it at
    // 5.
    EXPECT_TRUE(practice::ClearPracticeTest(env.ctx));
    EXPECT_EQ(env.ctx.state.CurrentUser.UsedMinutes, 0);
    EXPECT_EQ(
        env.scalar(u8("Select count(*) From 考题库 Where 考试人 = ?"), {u8("o'neil")}).toInt(), 0);
    // The standalone user's items are not touched by another user's.
    EXPECT_EQ(items(), 0);

    // One group-B item gives the refusing update trigger a row to fire on.
    env.exec(u8("Insert Into 考题库 (考试人, 性质) Values (?, '8')"), {u8("o'neil")});
    failOn("Before Update");
    EXPECT_FALSE(practice::SetItemPoints(env.ctx, practice::GroupPointsWhere(1, u8("o'neil")), 2));
    // The doubled quote matches o'neil in SQL, so only that user's deletes refuse.
    failOn("Before Delete", "When Old.考试人 = 'o''neil'");
    env.ctx.state.CurrentUser.UsedMinutes = 5;
    EXPECT_FALSE(practice::ClearPracticeTest(env.ctx));
    EXPECT_EQ(env.ctx.state.CurrentUser.UsedMinutes, 5);
}

}  // namespace
