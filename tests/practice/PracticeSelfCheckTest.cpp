#include "KaoShiFixture.h"

#include "practice/PracticeBuild.h"
#include "practice/ResultReport.h"
#include "records/AnswerHistory.h"

// A typed answer marked wrong that the candidate counts right in the review of a submitted
// test: offered only when the settings ask for it.
namespace {

class PracticeSelfCheckTest : public KaoShiFixture {
protected:
    // Items: 1..3 choosing one (1 point each), 4..5 multiple (2), 6 fill in (2), 7 worked (5).
    // Answered: 1 right, 2 wrong, 6 right ("120"), 7 written differently from "3600000".
    std::unique_ptr<Window> submittedTest() {
        env.exec(u8("Update 总题库 Set 答案 = '120' Where 性质 = '14'"));
        env.exec(u8("Update 总题库 Set 答案 = '3600000' Where 性质 = '15'"));
        EXPECT_TRUE(build({3, 2, 1, 1}));
        auto w = open();
        clickOn(letter(*w, w->current()->answer.at(0)));
        clickOn(letter(*w, wrongLetter(*w)));
        w->GoToItem(6);
        child<QLineEdit>(*w, "TextHuiDa")->setText(u8("120"));
        clickOn(button(*w, "ButHuiDa"));
        child<QLineEdit>(*w, "TextHuiDa")->setText(u8("三百六十万"));
        clickOn(button(*w, "ButHuiDa"));
        env.dialogs.answers.enqueue(true);
        clickOn(button(*w, "dcButTiJiao"));
        if (practice::FrmChengJi* r = resultWindow(*w)) {
            r->close();
        }
        return w;
    }
    QPushButton* selfRight(const Window& w) { return button(w, "dcButZiPing"); }
    // Whether "我答对了" shows on each of the test's items.
    std::vector<bool> offered(Window& w) {
        std::vector<bool> out;
        for (int i = 1; i <= 7; ++i) {
            w.GoToItem(i);
            out.push_back(selfRight(w)->isVisibleTo(&w));
        }
        return out;
    }
    double testScore() { return env.scalar(u8("Select 考试得分 From 考试记录")).toDouble(); }
    QString typeLines(Window& w) {
        clickOn(button(w, "dcButTiJiao"));
        // The newest: one closed before is deleted only later.
        const auto windows = w.findChildren<practice::FrmChengJi*>();
        practice::FrmChengJi* r = windows.isEmpty() ? nullptr : windows.last();
        EXPECT_NE(r, nullptr);
        const QString lines = r == nullptr ? QString() : text(*r, "LabTiXing");
        if (r != nullptr) {
            r->close();
        }
        return lines;
    }
};

TEST_F(PracticeSelfCheckTest, OffByDefaultTheReviewOffersNoSelfCheck) {
    EXPECT_FALSE(app::Settings{}.practiceSelfCheck);
    env.ctx.settings.practiceSelfCheck = false;
    auto w = submittedTest();
    ASSERT_TRUE(w->reviewMode());
    EXPECT_EQ(offered(*w), std::vector<bool>(7, false));
    EXPECT_EQ(testScore(), 3);
    EXPECT_EQ(w->grid().colourOf(7), ui::ItemGrid::Wrong);
}

TEST_F(PracticeSelfCheckTest, ATypedItemCountedRightChangesScoreGridHistoryAndTestRecord) {
    env.ctx.settings.practiceSelfCheck = true;
    auto w = submittedTest();
    ASSERT_TRUE(w->reviewMode());
    // Only the worked item marked wrong: not a wrong choice, not a right typed answer.
    EXPECT_EQ(offered(*w), (std::vector<bool>{false, false, false, false, false, false, true}));
    EXPECT_EQ(testScore(), 3);
    EXPECT_TRUE(typeLines(*w).contains(u8("解答题：答对 0 / 1 题，得分 0.00 / 5.00")));

    w->GoToItem(7);
    const QString questionId = w->current()->questionId;
    clickOn(selfRight(*w));

    EXPECT_FALSE(selfRight(*w)->isVisibleTo(w.get()));
    EXPECT_EQ(w->grid().colourOf(7), ui::ItemGrid::Right);
    EXPECT_EQ(testScore(), 8);
    EXPECT_EQ(itemColumn(7, "考试得分").toDouble(), 5);
    const QString lines = typeLines(*w);
    EXPECT_TRUE(lines.contains(u8("解答题：答对 1 / 1 题，得分 5.00 / 5.00")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(u8("填空题：答对 1 / 1 题，得分 2.00 / 2.00")));
    const auto history =
        env.db()->query(u8("Select 答对, 自评 From 答题记录 Where 发表号 = ? And 方式 = ?"),
                        {questionId, records::answer_mode::practice()});
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history.value(0, 0).toInt(), 1);
    EXPECT_EQ(history.value(0, 1).toInt(), 1);
    // Other answers keep their own marks.
    EXPECT_EQ(env.scalar(u8("Select count(*) From 答题记录 Where 自评 = 1")).toInt(), 1);

    // Counted once; the next retake leaves it out as a right item.
    EXPECT_EQ(offered(*w), std::vector<bool>(7, false));
    EXPECT_EQ(testScore(), 8);
    EXPECT_EQ(practice::RetakeWrongItems(env.ctx), 4);
}

}  // namespace
