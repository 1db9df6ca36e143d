#include "KaoShiFixture.h"

#include "practice/ResultReport.h"

// The result of a submitted test, with numbers a candidate can check by hand.
namespace {

class ResultWindowTest : public KaoShiFixture {};

TEST_F(ResultWindowTest, TheResultShowsScorePassMarkTypesAndTime) {
    // Fill in wants "120"; the worked answer gets an explanation to read in the review.
    env.exec(u8("Update 总题库 Set 答案 = '120' Where 性质 = '14'"));
    env.exec(u8("Update 总题库 Set 解答 = '先算出总数，再求比例。' Where 性质 = '15'"));
    env.exec(u8("Update 用户表 Set 及格分 = 30 Where 用户号 = ?"), {user()});
    ASSERT_TRUE(build({3, 2, 1, 1}));
    auto w = open();
    // 1 right (1 point), 2 wrong, 3 open; 4 right (2), 5 open; 6 right (2), 7 marked.
    clickOn(letter(*w, w->current()->answer.at(0)));
    clickOn(letter(*w, wrongLetter(*w)));
    w->GoToItem(4);
    clickLetters(*w, w->current()->answer);
    if (w->currentItem() == 4) {
        clickOn(button(*w, "ButHuiDa"));
    }
    w->GoToItem(6);
    child<QLineEdit>(*w, "TextHuiDa")->setText(u8("120"));
    clickOn(button(*w, "ButHuiDa"));
    clickOn(button(*w, "CmdBiaoJi"));
    for (int minute = 0; minute < 25; ++minute) {
        tick(*w, 60);
    }

    env.dialogs.answers.enqueue(false);
    clickOn(button(*w, "dcButTiJiao"));
    EXPECT_EQ(env.dialogs.last(), u8("还有 3 道题未答，1 道题已标记。\n\n"
                                     "请确认是否【提交所有回案】，完成本次模拟测试？"));
    EXPECT_EQ(resultWindow(*w), nullptr);
    env.dialogs.answers.enqueue(true);
    clickOn(button(*w, "dcButTiJiao"));
    practice::FrmChengJi* r = resultWindow(*w);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isVisible());
    // 5 of 14 points: 35.71 on the hundred-point scale, over the pass mark of 30.
    EXPECT_EQ(text(*r, "LabDeFen"), u8("考试得分：【 5.00 分 】，总分：【 14.00 分 】。\n\n"
                                       "----> 百分制成绩为：【 35.71 分 】。"));
    EXPECT_EQ(text(*r, "LabBaiFen"), u8("百分制成绩：35.71 分"));
    EXPECT_EQ(text(*r, "LabJiGe"), u8("及格分：【 30 分 】，本次测试【合格】。"));
    const QStringList types = text(*r, "LabTiXing").split(u'\n');
    const QString singles = question::GroupName(w->current()->type);
    EXPECT_TRUE(types.contains(u8("多选题：答对 1 / 2 题，得分 2.00 / 4.00")))
        << types.join(u8(" | ")).toStdString();
    EXPECT_TRUE(types.contains(u8("填空题：答对 1 / 1 题，得分 2.00 / 2.00")));
    EXPECT_TRUE(types.contains(u8("解答题：答对 0 / 1 题，得分 0.00 / 5.00")));
    EXPECT_TRUE(types.contains(u8("未答：3 题")));
    EXPECT_EQ(text(*r, "LabYongShi"), u8("用时：25 分钟（考试时间 90 分钟）"));
    r->close();

    // The review explains an item that has an explanation.
    w->GoToItem(7);
    auto* explanation = child<QLabel>(*w, "LabJieDa");
    EXPECT_TRUE(explanation->isVisibleTo(w.get()));
    EXPECT_TRUE(explanation->text().contains(u8("先算出总数，再求比例。")));
}

TEST_F(ResultWindowTest, TheSummaryCountsRightItemsPerTypeAndThePassMark) {
    ASSERT_TRUE(build({3, 0, 0, 0}));
    practice::PracticeSession session(env.ctx);
    ASSERT_EQ(session.count(), 3);
    session.answer(1, session.item(1).answer);
    session.answer(2, session.item(2).answer);
    // 2 of 3 points: 66.67; the verdict at the pass mark's edge.
    const struct {
        double passMark;
        bool passed;
    } marks[] = {{60, true}, {66, true}, {67, false}, {100, false}};
    for (const auto& m : marks) {
        const practice::ResultSummary s = practice::SummariseResult(session, m.passMark, 7, 90);
        EXPECT_EQ(s.passed, m.passed) << m.passMark;
        EXPECT_NEAR(s.percent, 200.0 / 3, 1e-9);
        EXPECT_EQ(s.unanswered, 1);
        int right = 0;
        int count = 0;
        for (const auto& g : s.groups) {
            right += g.right;
            count += g.count;
        }
        EXPECT_EQ(right, 2);
        EXPECT_EQ(count, 3);
    }
    // Points that add up to nothing count as 100, as the score text does.
    env.exec(u8("Update 考题库 Set 得分数 = 0, 考试得分 = 0"));
    practice::PracticeSession zero(env.ctx);
    const practice::ResultSummary s = practice::SummariseResult(zero, 60, 0, 90);
    EXPECT_EQ(s.total, 100);
    EXPECT_EQ(s.percent, 0);
    EXPECT_FALSE(s.passed);
    EXPECT_EQ(practice::OpenItemsText(0, 0), QString());
    EXPECT_EQ(practice::OpenItemsText(0, 2), u8("还有 2 道题已标记。"));
}

}  // namespace
