/*
 * Checks the pass verdict text, the print and retake buttons of a submitted test, its HTML report
 * and its PDF output.
 */
#include "practice/ResultReport.h"

#include "KaoShiFixture.h"

#include <QFile>

namespace {

class ResultPrint : public KaoShiFixture {};

TEST(PassText, SaysWhetherThePercentReachesThePassMark) {
    const struct {
        double score, total, pass;
        const char* text;
    } cases[] = {
        {60, 100, 60, "及格分：【 60 分 】，本次测试【合格】。"},
        {59.5, 100, 60, "及格分：【 60 分 】，本次测试【不合格】。"},
        {18, 30, 60, "及格分：【 60 分 】，本次测试【合格】。"},
        {50, 0, 60, "及格分：【 60 分 】，本次测试【不合格】。"},  // total 0 counts as 100
        {70, 100, 75, "及格分：【 75 分 】，本次测试【不合格】。"},
    };
    for (const auto& c : cases) {
        // The verdict compares the percentage with the pass mark: 18 of 30 is 60% and passes; a
        // total of 0 counts as 100, so 50 fails.
        EXPECT_EQ(practice::PassText(c.score, c.total, c.pass), QString::fromUtf8(c.text))
            << c.score << '/' << c.total;
    }
}

TEST_F(ResultPrint, ReviewedTestShowsThePassMarkAndPrintsToPdf) {
    ASSERT_TRUE(build({3, 1, 0, 0}));
    auto w = open();
    EXPECT_FALSE(button(*w, "dcBut打印成绩")->isVisible()) << "only once submitted";
    w->Answer();  // nothing marked: answers "" (wrong)
    w->SubmitClicked();
    EXPECT_TRUE(button(*w, "dcBut打印成绩")->isVisible());
    EXPECT_TRUE(button(*w, "dcBut重做错题")->isVisible());
    EXPECT_EQ(text(*w, "LabPass"), u8("及格分：【 60 分 】，本次测试【不合格】。"));

    // The report: the score, each item with given and correct answers.
    practice::PracticeSession session(env.ctx);
    const QString html = practice::ResultReportHtml(session, u8("模拟测试"), 60);
    EXPECT_TRUE(html.contains(u8("考试得分：【 0.00 分 】")));
    // One 正确答案 per item: 3 + 1 drawn.
    EXPECT_EQ(html.count(u8("正确答案：")), 4);
    EXPECT_TRUE(html.contains(u8("你的回答：<b>（未答）</b>")));

    const QString pdf = env.path(u8("成绩.pdf"));
    ASSERT_TRUE(w->printResultToPdf(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with %PDF.
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

TEST_F(ResultPrint, RetakeButtonStartsATestOfTheWrongItems) {
    ASSERT_TRUE(build({4, 0, 0, 0}));
    auto w = open();
    // Item 1 right, the rest unanswered.
    clickLetters(*w, w->current()->answer);
    w->SubmitClicked();
    button(*w, "dcBut重做错题")->click();
    // Item 1 was answered right, so 3 of the 4 items stay for the retake, and the window returns
    // to a running test.
    EXPECT_EQ(items(), 3);
    EXPECT_EQ(button(*w, "dcButTiJiao")->text(), u8("提交试卷")) << "a running test again";
    EXPECT_FALSE(button(*w, "dcBut重做错题")->isVisible());
}

}  // namespace
