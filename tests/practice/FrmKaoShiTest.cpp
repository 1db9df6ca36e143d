/*
 * Drives the exam window through a fixture that builds a test with a chosen number of items per
 * question group, opens the window and reads back columns of the item, user and question tables.
 * Each test clicks buttons and option labels, presses keys and advances the fixed clock with tick.
 * It then checks both the widgets and the stored columns, so saving, scoring, sealing, submitting
 * and review are each seen from the database side. Dialog answers are queued on the scripted
 * dialogs before the click that asks, and the shown messages are read back after it.
 */
#include "practice/FrmKaoShi.h"

#include "KaoShiFixture.h"

#include <QFrame>

namespace {

using practice::ExamItem;
using ui::ItemGrid;

// Adds per-question counters and a snapshot of the grid colours to the shared fixture.
class FrmKaoShiTest : public KaoShiFixture {
protected:
    struct Stats {
        long right;
        long attempts;
    };
    // Reads the right and attempt counters of one question from the first returned row, so the id
    // is expected to match one row.
    Stats stats(const QString& questionId) {
        const auto rows =
            env.db()->query(u8("Select 答对数, 答题数 From 总题库 Where 发表号 = ?"), {questionId});
        return {static_cast<long>(rows.integer(0, u8("答对数"))),
                static_cast<long>(rows.integer(0, u8("答题数")))};
    }
    // Takes colours for items 1 to itemCount only, leaving out grid buttons that have no item.
    static std::vector<int> colours(const Window& w) {
        std::vector<int> out;
        for (int i = 1; i <= w.itemCount(); ++i) {
            out.push_back(w.grid().colourOf(i));
        }
        return out;
    }
};

TEST_F(FrmKaoShiTest, AnsweredMarkedSealedResumedSubmittedAndReviewed) {
    // Every fill-in question wants "120", so the typed full-width answer below is right.
    env.exec(u8("Update 总题库 Set 答案 = '120' Where 性质 = '14'"));
    // Group counts 3, 2, 1 and 1 give the seven items checked below.
    ASSERT_TRUE(build({3, 2, 1, 1}));
    auto w = open();
    ASSERT_EQ(w->itemCount(), 7);
    EXPECT_FALSE(w->reviewMode());
    EXPECT_TRUE(w->timerRunning());
    EXPECT_EQ(w->windowTitle(), u8("Lanvik综合培训系统 --- 当前试卷集 ：《 ") +
                                    env.ctx.state.CurrentPaper.Name + u8(" 》"));
    // A fresh test shows the full 90 minutes both as time left and as the limit.
    EXPECT_EQ(text(*w, "labTime1"), u8("90"));
    EXPECT_EQ(text(*w, "labTime2"), u8("90"));
    EXPECT_EQ(button(*w, "dcButTiJiao")->text(), u8("提交试卷"));
    // Every grid button past the item count stays disabled and uncoloured.
    for (int i = 1; i <= ItemGrid::kButtons; ++i) {
        EXPECT_EQ(button(*w, QStringLiteral("dcButton%1").arg(i).toUtf8().constData())->isEnabled(),
                  i <= 7);
        EXPECT_EQ(w->grid().colourOf(i), i <= 7 ? ItemGrid::Plain : ItemGrid::NoItem);
    }
    // Type groups in order: three true/false or single choice, two multiple, fill in, worked.
    std::vector<int> types;
    for (int i = 1; i <= 7; ++i) {
        // Visiting every item reads its type; MoveFirst then returns to item 1 for the steps
        // below.
        w->GoToItem(i);
        types.push_back(w->current()->type);
    }
    // Sorted types plus these bounds show the group order: item 3 is at most type 7, item 6 is
    // type 14 and item 7 type 15.
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    EXPECT_LE(types[2], 7);
    EXPECT_EQ(types[5], 14);
    EXPECT_EQ(types[6], 15);
    w->MoveFirst();

    // 1: the right option, answered by one click and saved at once.
    const ExamItem first = *w->current();
    // Counters are taken before the click, so the checks below see one more attempt and one more
    // right answer.
    const Stats before = stats(first.questionId);
    clickOn(letter(*w, first.answer.at(0)));
    EXPECT_EQ(w->currentItem(), 2);
    EXPECT_EQ(w->grid().colourOf(1), ItemGrid::Answered);
    EXPECT_EQ(itemColumn(1, "考试回答").toString(), first.answer);
    EXPECT_EQ(itemColumn(1, "考试得分").toDouble(), 1.0);
    // The answer time comes from the fixture's fixed clock.
    EXPECT_EQ(itemColumn(1, "考试时间").toString(), u8("2026-12-03 23:15:07"));
    EXPECT_EQ(stats(first.questionId).attempts, before.attempts + 1);
    EXPECT_EQ(stats(first.questionId).right, before.right + 1);
    // 2: a wrong option.
    const QChar wrong = wrongLetter(*w);
    clickOn(letter(*w, wrong));
    EXPECT_EQ(itemColumn(2, "考试回答").toString(), QString(wrong));
    EXPECT_EQ(itemColumn(2, "考试得分").toDouble(), 0.0);
    // 3: marked for later.
    EXPECT_EQ(button(*w, "CmdBiaoJi")->text(), u8("标记 3"));
    clickOn(button(*w, "CmdBiaoJi"));
    EXPECT_EQ(w->grid().colourOf(3), ItemGrid::Marked);
    EXPECT_EQ(itemColumn(3, "标记人").toString(), user());

    // Thirty minutes pass, then the test is sealed (after changing the mind once).
    for (int minute = 0; minute < 30; ++minute) {
        tick(*w, 60);
    }
    EXPECT_EQ(text(*w, "labTime1"), u8("60"));
    EXPECT_EQ(userColumn("已用分钟").toInt(), 30);
    // The first seal question is answered no and the window stays, the second yes and it hides.
    env.dialogs.answers.enqueue(false);
    clickOn(button(*w, "dcButMyExit"));
    EXPECT_EQ(env.dialogs.shown.last().text, u8("确认是否要封卷，等有时间再测试？"));
    EXPECT_EQ(env.dialogs.shown.last().title, u8("封卷："));
    EXPECT_TRUE(w->isVisible());
    env.dialogs.answers.enqueue(true);
    clickOn(button(*w, "dcButMyExit"));
    EXPECT_FALSE(w->isVisible());
    w.reset();
    // Sealing keeps the test marker in the user row, so opening again resumes the same test.
    EXPECT_EQ(userColumn("考题号").toString(), u8("模拟考试"));

    // Reopened: the time left, the answers and the mark are there.
    w = open();
    // The limit still reads 90 while the time left keeps the 30 minutes already used.
    EXPECT_EQ(text(*w, "labTime1"), u8("60"));
    EXPECT_EQ(text(*w, "labTime2"), u8("90"));
    EXPECT_EQ(colours(*w), (std::vector<int>{ItemGrid::Answered, ItemGrid::Answered,
                                             ItemGrid::Marked, ItemGrid::Plain, ItemGrid::Plain,
                                             ItemGrid::Plain, ItemGrid::Plain}));
    // Reopening lands on item 1, showing its saved answer and a mark on the chosen option, whose
    // index is the letter's offset from A.
    EXPECT_EQ(text(*w, "lblLabels14"), first.answer);
    EXPECT_TRUE(w->panel().markShown(first.answer.at(0).unicode() - u'A'));

    // 4: every right option, then the answer button (unless the last click answered).
    clickOn(button(*w, "dcButton4"));
    EXPECT_EQ(w->currentItem(), 4);
    clickLetters(*w, w->current()->answer);
    if (w->currentItem() == 4) {
        clickOn(button(*w, "ButHuiDa"));
    }
    // A complete multiple-choice answer is worth two points.
    EXPECT_EQ(itemColumn(4, "考试得分").toDouble(), 2.0);
    // 5: one right option of several: half a point of partial credit.
    ASSERT_EQ(w->currentItem(), 5);
    clickOn(letter(*w, w->current()->answer.at(0)));
    clickOn(button(*w, "ButHuiDa"));
    EXPECT_EQ(itemColumn(5, "考试得分").toDouble(), 0.5);
    // 6: typed in full-width digits and comma, answered with Enter.
    ASSERT_EQ(w->currentItem(), 6);
    // The full-width digits become ASCII and the comma is dropped, so the typed text is stored as
    // 120 and matches the answer set at the start.
    child<QLineEdit>(*w, "TextHuiDa")->setText(u8("１２，０"));
    pressKey(w.get(), Qt::Key_Return);
    EXPECT_EQ(itemColumn(6, "考试回答").toString(), u8("120"));
    EXPECT_EQ(itemColumn(6, "考试得分").toDouble(), 2.0);
    // 7: a wrong worked answer; the last item moves on to the first.
    ASSERT_EQ(w->currentItem(), 7);
    // A worked answer that does not match the stored one scores nothing.
    child<QLineEdit>(*w, "TextHuiDa")->setText(u8("不会"));
    clickOn(button(*w, "ButHuiDa"));
    EXPECT_EQ(env.dialogs.last(), u8("已经到达了数据库尾部！将自动跳转到第一题。"));
    EXPECT_EQ(w->currentItem(), 1);

    // Submitting: not yet (item 3 is still open and marked), then yes.
    env.dialogs.answers.enqueue(false);
    clickOn(button(*w, "dcButTiJiao"));
    EXPECT_EQ(env.dialogs.shown.last().text, u8("还有 1 道题未答，1 道题已标记。\n\n"
                                                "请确认是否【提交所有回案】，完成本次模拟测试？"));
    EXPECT_EQ(env.dialogs.shown.last().title, u8("要交卷吗？"));
    EXPECT_FALSE(w->reviewMode());
    env.dialogs.answers.enqueue(true);
    clickOn(button(*w, "dcButTiJiao"));
    // Scores 1 + 0 + 0 + 2 + 0.5 + 2 + 0 make 5.5 of 3×1 + 2×2 + 2 + 5 = 14, and 5.5 / 14 × 100
    // gives 39.29.
    const QString result =
        u8("考试得分：【 5.50 分 】，总分：【 14.00 分 】。\n\n"
           "----> 百分制成绩为：【 39.29 分 】。");
    ASSERT_NE(resultWindow(*w), nullptr);
    EXPECT_EQ(text(*resultWindow(*w), "LabDeFen"), result);
    EXPECT_EQ(resultWindow(*w)->windowTitle(), u8("考试成绩"));
    resultWindow(*w)->close();
    // Closing the result leaves review mode: the exit caption changes and the test marker is
    // cleared both in the row and in memory.
    EXPECT_TRUE(w->reviewMode());
    EXPECT_EQ(button(*w, "dcButMyExit")->text(), u8("退出"));
    EXPECT_EQ(userColumn("考题号").toString(), QString());
    EXPECT_EQ(env.ctx.state.CurrentUser.ExamItemId, QString());
    // In review, unanswered item 3 and half-credit item 5 both show as wrong.
    EXPECT_EQ(colours(*w),
              (std::vector<int>{ItemGrid::Right, ItemGrid::Wrong, ItemGrid::Wrong, ItemGrid::Right,
                                ItemGrid::Wrong, ItemGrid::Right, ItemGrid::Wrong}));

    // Review of item 2: the right option "√", the chosen wrong one "Χ"; clicks change nothing.
    w->GoToItem(2);
    // Option indexes are letter offsets from A.
    const int chosen = wrong.unicode() - u'A';
    const int right = w->current()->answer.at(0).unicode() - u'A';
    EXPECT_TRUE(w->panel().markShown(chosen));
    EXPECT_EQ(w->panel().markCaption(chosen), u8("Χ"));
    EXPECT_TRUE(w->panel().markShown(right));
    EXPECT_EQ(w->panel().markCaption(right), u8("√"));
    EXPECT_EQ(text(*w, "LabDaAn"), u8("正确答案：") + w->current()->answer);
    // In review a click on an option keeps the marks and stores nothing.
    clickOn(letter(*w, QChar(u'A' + right)));
    EXPECT_TRUE(w->panel().markShown(right));
    EXPECT_EQ(itemColumn(2, "考试回答").toString(), QString(wrong));
    // The answer button moves on; the submit button shows the result again.
    clickOn(button(*w, "ButHuiDa"));
    EXPECT_EQ(w->currentItem(), 3);
    // The dialog count is kept to show below that leaving a review asks nothing.
    const qsizetype shown = env.dialogs.shown.size();
    // Running deferred deletes destroys the closed result window, so resultWindow is null before
    // the submit button opens a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(resultWindow(*w), nullptr);
    clickOn(button(*w, "dcButTiJiao"));
    ASSERT_NE(resultWindow(*w), nullptr);
    EXPECT_EQ(text(*resultWindow(*w), "LabDeFen"), result);
    resultWindow(*w)->close();
    clickOn(button(*w, "dcButMyExit"));
    EXPECT_EQ(env.dialogs.shown.size(), shown);  // leaving a review asks nothing
    EXPECT_FALSE(w->isVisible());

    // Opened again: a review, without a clock.
    w = open();
    EXPECT_TRUE(w->reviewMode());
    EXPECT_FALSE(w->timerRunning());
    // Item 4 keeps its right colour in the reopened review.
    EXPECT_EQ(colours(*w)[3], ItemGrid::Right);
}

TEST_F(FrmKaoShiTest, TheTimeLimitSubmitsByItself) {
    ASSERT_TRUE(build({2, 0, 0, 0}));
    auto w = open();
    // Fifty-nine one-second ticks stay under a minute, so nothing is counted; the 60th adds the
    // first minute and stores it.
    for (int second = 1; second < 60; ++second) {
        tick(*w, 1);
    }
    EXPECT_EQ(env.ctx.state.CurrentUser.UsedMinutes, 0);
    tick(*w, 1);
    EXPECT_EQ(env.ctx.state.CurrentUser.UsedMinutes, 1);
    EXPECT_EQ(userColumn("已用分钟").toInt(), 1);
    EXPECT_EQ(text(*w, "labTime1"), u8("89"));
    // This brings the total to 60 + 88×60 + 59 = 5399 seconds, 89 whole minutes, so 1 minute is
    // left and no message has been shown.
    tick(*w, 88 * 60 + 59);
    EXPECT_EQ(text(*w, "labTime1"), u8("1"));
    EXPECT_FALSE(w->reviewMode());
    EXPECT_TRUE(env.dialogs.shown.isEmpty());

    tick(*w, 1);  // minute 90 of 90
    EXPECT_TRUE(w->reviewMode());
    EXPECT_FALSE(w->timerRunning());
    // The forced submit shows exactly one message plus the result: two unanswered single items
    // give 0 of 2.
    ASSERT_EQ(env.dialogs.shown.size(), 1);
    ASSERT_NE(resultWindow(*w), nullptr);
    EXPECT_EQ(text(*resultWindow(*w), "LabDeFen"),
              u8("考试得分：【 0.00 分 】，总分：【 2.00 分 】。\n\n"
                 "----> 百分制成绩为：【 0.00 分 】。"));
    EXPECT_EQ(text(*resultWindow(*w), "LabYongShi"), u8("用时：90 分钟（考试时间 90 分钟）"));
    EXPECT_EQ(env.dialogs.shown[0].text, u8("考试时间已用完，已完成强制交卷！"));
    EXPECT_EQ(userColumn("已用分钟").toInt(), 90);
    EXPECT_EQ(userColumn("考题号").toString(), QString());
    EXPECT_EQ(w->grid().colourOf(1), ItemGrid::Wrong);
    // Ten more minutes after the submit add no minutes and no messages, since the clock has
    // stopped.
    tick(*w, 600);
    EXPECT_EQ(userColumn("已用分钟").toInt(), 90);
    EXPECT_EQ(env.dialogs.shown.size(), 1);
}

TEST_F(FrmKaoShiTest, ASubmissionThatCannotBeWrittenIsNotReportedAsDone) {
    ASSERT_TRUE(build({2, 0, 0, 0}));
    auto w = open();
    const QString marker = userColumn("考题号").toString();
    ASSERT_FALSE(marker.isEmpty());
    // The trigger aborts any update of the user's test marker, so the submit cannot clear it.
    env.exec(
        u8("Create Trigger locked Before Update Of 考题号 On 用户表 "
           "Begin Select Raise(Abort, 'locked'); End"));
    // The submit is confirmed, then fails: the window stays in the running test and the marker is
    // kept.
    env.dialogs.answers.enqueue(true);
    clickOn(child<QPushButton>(*w, "dcButTiJiao"));
    EXPECT_FALSE(w->reviewMode());
    EXPECT_EQ(env.dialogs.last(), u8("交卷时出错了，试卷没有提交！请稍后再交卷。"));
    EXPECT_EQ(userColumn("考题号").toString(), marker);

    // At the time limit it is tried again each minute until it goes through.
    tick(*w, 90 * 60);
    EXPECT_FALSE(w->reviewMode());
    EXPECT_TRUE(w->timerRunning());
    env.exec(u8("Drop Trigger locked"));
    // With the trigger gone, the next minute's retry goes through.
    tick(*w, 60);
    EXPECT_TRUE(w->reviewMode());
    EXPECT_FALSE(w->timerRunning());
    EXPECT_EQ(env.dialogs.last(), u8("考试时间已用完，已完成强制交卷！"));
    EXPECT_EQ(userColumn("考题号").toString(), QString());
}

TEST_F(FrmKaoShiTest, OptionClicksAnswerByTheTypeRule) {
    // Twenty-three items of the first group and ten of the second, so item 1 is true/false and
    // items 24 on are multiple choice.
    ASSERT_TRUE(build({23, 10, 0, 0}));
    auto w = open();
    // Item 1 is a true/false item: A and B only, one click answers.
    ASSERT_EQ(w->current()->type, 1);
    // Index 1 is B; C, at index 2, is hidden for true/false.
    EXPECT_TRUE(w->panel().optionShown(1));
    EXPECT_FALSE(w->panel().optionShown(2));
    clickOn(letter(*w, u'B'));
    EXPECT_EQ(itemColumn(1, "考试回答").toString(), u8("B"));
    // Back on it, B is marked; a click on A leaves two marks and saves nothing ...
    pressKey(w.get(), Qt::Key_Home);
    EXPECT_TRUE(w->panel().markShown(1));
    // With a mark already there, another option adds a mark instead of answering.
    clickOn(letter(*w, u'A'));
    EXPECT_EQ(w->currentItem(), 1);
    EXPECT_EQ(w->panel().markedLetters(), u8("AB"));
    EXPECT_EQ(itemColumn(1, "考试回答").toString(), u8("B"));
    // ... until the answer button saves "AB", which is never right.
    clickOn(button(*w, "ButHuiDa"));
    EXPECT_EQ(itemColumn(1, "考试回答").toString(), u8("AB"));
    EXPECT_EQ(itemColumn(1, "考试得分").toDouble(), 0.0);

    // A multiple-choice item with five options is answered when all five are chosen.
    w->GoToItem(24);
    ASSERT_EQ(w->current()->type, 8);
    clickLetters(*w, u8("ABCD"));
    EXPECT_EQ(w->currentItem(), 24);
    EXPECT_EQ(itemColumn(24, "考试回答").toString(), QString());
    clickOn(letter(*w, u'E'));
    EXPECT_EQ(w->currentItem(), 25);
    EXPECT_EQ(itemColumn(24, "考试回答").toString(), u8("ABCDE"));
    // Four options: four marks answer.
    w->GoToItem(27);
    // Type 9 has four options with E hidden; clicks in the order DCBA are stored sorted as ABCD.
    ASSERT_EQ(w->current()->type, 9);
    EXPECT_FALSE(w->panel().optionShown(4));
    clickLetters(*w, u8("DCBA"));
    EXPECT_EQ(itemColumn(27, "考试回答").toString(), u8("ABCD"));
    EXPECT_EQ(w->currentItem(), 28);
    // A mark clicked again is taken back.
    clickLetters(*w, u8("AA"));
    EXPECT_EQ(w->panel().markCount(), 0);
}

TEST_F(FrmKaoShiTest, AFourOptionItemHidesALeftoverFifthOption) {
    // Every four-option question keeps an E text, as when it was changed from a five-option
    // code; the five-option ones have their own E text in the sample paper.
    env.exec(
        u8("Update 总题库 Set 选E = '旧的第五项' "
           "Where 性质 In ('3', '5', '7', '9', '11', '13')"));
    ASSERT_TRUE(build({23, 10, 0, 0}));
    auto w = open();
    int four = 0;
    int five = 0;
    // The trace names the item and type of any failing check.
    for (int n = 1; n <= w->itemCount(); ++n) {
        w->GoToItem(n);
        const int type = w->current()->type;
        SCOPED_TRACE(testing::Message() << "item " << n << " type " << type);
        if (type < 2) {
            continue;  // true/false: A and B only
        }
        // Odd types have four options and even types five, so D, index 3, always shows, while E,
        // index 4, shows only for even types, in the panel and as its label.
        const bool fourOptions = type % 2 == 1;
        four += fourOptions ? 1 : 0;
        five += fourOptions ? 0 : 1;
        EXPECT_TRUE(w->panel().optionShown(3));
        EXPECT_EQ(w->panel().optionShown(4), !fourOptions);
        EXPECT_EQ(letter(*w, u'E')->isVisibleTo(w.get()), !fourOptions);
    }
    // Both counts above zero prove the built range held both kinds.
    EXPECT_GT(four, 0);
    EXPECT_GT(five, 0);
}

TEST_F(FrmKaoShiTest, ReviewMarksRightAndWrongOptions) {
    // Items made by hand: a right single choice, an unanswered one, and "AB" for "AC".
    env.exec(u8("Update 总题库 Set 答案 = 'AC' Where 发表号 = ?"), {samplePaperId() + u8("0033")});
    // The given answers A, empty and AB go to questions 12, 13 and 33. Each id is the paper id
    // followed by the number padded to four digits.
    const struct {
        int question;
        const char* given;
    } rows[] = {{12, "A"}, {13, ""}, {33, "AB"}};
    for (const auto& r : rows) {
        env.exec(u8("Insert Into 考题库 (发表号, 考试人, 性质, 考试回答, 得分数, 考试得分) "
                    "Select 发表号, ?, 性质, ?, 1, 0 From 总题库 Where 发表号 = ?"),
                 {user(), u8(r.given),
                  samplePaperId() + QStringLiteral("%1").arg(r.question, 4, 10, QLatin1Char('0'))});
    }
    // An empty test marker makes the window open these items as a review.
    env.exec(u8("Update 用户表 Set 考题号 = '' Where 用户号 = ?"), {user()});
    auto w = open();
    ASSERT_TRUE(w->reviewMode());
    // The item with no answer counts as wrong in review.
    EXPECT_EQ(colours(*w), (std::vector<int>{ItemGrid::Right, ItemGrid::Wrong, ItemGrid::Wrong}));
    w->GoToItem(3);
    // For answer AC and given AB: A is right and chosen (√), B chosen and wrong (Χ), C right but
    // not chosen (√), and D and E are hidden.
    const struct {
        bool shown;
        const char* caption;
    } marks[] = {{true, "√"}, {true, "Χ"}, {true, "√"}, {false, "√"}, {false, "√"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w->panel().markShown(i), marks[i].shown) << i;
        EXPECT_EQ(w->panel().markCaption(i), u8(marks[i].caption)) << i;
    }
    w->GoToItem(2);  // unanswered: only the right option
    EXPECT_EQ(w->panel().markedLetters(), u8("D"));

    // The same items in a running test show what was chosen.
    env.exec(u8("Update 用户表 Set 考题号 = '模拟考试' Where 用户号 = ?"), {user()});
    w = open();
    EXPECT_EQ(colours(*w),
              (std::vector<int>{ItemGrid::Answered, ItemGrid::Plain, ItemGrid::Answered}));
    w->GoToItem(3);
    // In a running test the marks show the given AB, not the right answer.
    EXPECT_EQ(w->panel().markedLetters(), u8("AB"));
    EXPECT_EQ(w->panel().markCaption(1), u8("√"));
}

TEST_F(FrmKaoShiTest, OnlyTheItemsExamineeMayAnswer) {
    ASSERT_TRUE(build({2, 0, 0, 0}));
    auto w = open();
    // Changing the user id in memory makes item 1 belong to another user, so the answer is refused
    // and nothing is stored or coloured.
    env.ctx.state.CurrentUser.UserId = u8("li");
    clickOn(letter(*w, w->current()->answer.at(0)));
    EXPECT_EQ(env.dialogs.last(), u8("你不能回答{其它用户}保存的测试题！"));
    EXPECT_EQ(w->currentItem(), 1);
    EXPECT_EQ(itemColumn(1, "考试回答").toString(), QString());
    EXPECT_EQ(w->grid().colourOf(1), ItemGrid::Plain);
    // Marking does not ask whose item it is.
    clickOn(button(*w, "CmdBiaoJi"));
    // The mark stores the user id held in memory.
    EXPECT_EQ(itemColumn(1, "标记人").toString(), u8("li"));
}

TEST_F(FrmKaoShiTest, ATestWithoutItemsOpensDisabled) {
    // No paper id in memory or in the row, with the test marker set, leaves nothing to select, so
    // the window opens with a message and no items.
    env.ctx.state.CurrentUser.PaperId.clear();
    env.exec(u8("Update 用户表 Set 考题号 = '模拟考试', 试卷号 = '' Where 用户号 = ?"), {user()});
    auto w = open();
    EXPECT_EQ(env.dialogs.last(),
              u8("根据您设置的条件，【考题库】中无相关试题，请重新设置测试条件！"));
    EXPECT_EQ(w->windowTitle(), u8("Lanvik综合培训系统 --- 根据用户自定义的选择条件进行模拟测试"));
    EXPECT_EQ(w->itemCount(), 0);
    // Grid buttons 1, 60 and 120 are sampled.
    for (int i : {1, 60, 120}) {
        EXPECT_FALSE(
            button(*w, QStringLiteral("dcButton%1").arg(i).toUtf8().constData())->isEnabled());
        EXPECT_EQ(w->grid().colourOf(i), ItemGrid::NoItem);
    }
    EXPECT_FALSE(button(*w, "dcButTiJiao")->isEnabled());
    EXPECT_EQ(button(*w, "dcButMyExit")->text(), u8("退出"));
    EXPECT_FALSE(button(*w, "cmdNext")->isVisible());
    EXPECT_FALSE(button(*w, "CmdBiaoJi")->isVisible());
    EXPECT_FALSE(button(*w, "ButHuiDa")->isEnabled());
    EXPECT_FALSE(button(*w, "dcButEdit")->isEnabled());
    EXPECT_FALSE(w->timerRunning());
    // Keys and a tick do nothing in an empty test: the one message stays the only one.
    pressKey(w.get(), Qt::Key_Return);
    pressKey(w.get(), Qt::Key_End);
    w->Tick();
    EXPECT_EQ(env.dialogs.shown.size(), 1);
    clickOn(button(*w, "dcButMyExit"));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(FrmKaoShiTest, KeysAndButtonsMoveBetweenItems) {
    ASSERT_TRUE(build({3, 2, 0, 0}));
    auto w = open();
    // Each move starts where the last one ended: End to 5, Home to 1, PageUp at 1 stays, PageDown
    // to 2, Ctrl+PageDown to 5, PageUp to 4 and Ctrl+PageUp to 1.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } moves[] = {
        {Qt::Key_End, Qt::NoModifier, 5},           {Qt::Key_Home, Qt::NoModifier, 1},
        {Qt::Key_PageUp, Qt::NoModifier, 1},        {Qt::Key_PageDown, Qt::NoModifier, 2},
        {Qt::Key_PageDown, Qt::ControlModifier, 5}, {Qt::Key_PageUp, Qt::NoModifier, 4},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
    };
    for (const auto& m : moves) {
        pressKey(w.get(), m.key, m.modifiers);
        EXPECT_EQ(w->currentItem(), m.expected) << m.key;
    }
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    // PageDown on the last item wraps to the first with a message.
    pressKey(w.get(), Qt::Key_End);
    pressKey(w.get(), Qt::Key_PageDown);
    EXPECT_EQ(env.dialogs.last(), u8("已经到达了数据库尾部！将自动跳转到第一题。"));
    EXPECT_EQ(w->currentItem(), 1);
    const struct {
        const char* button;
        int expected;
    } clicks[] = {
        {"cmdLast", 5}, {"cmdPrevious", 4}, {"cmdFirst", 1}, {"cmdNext", 2}, {"dcButton3", 3}};
    for (const auto& c : clicks) {
        clickOn(button(*w, c.button));
        EXPECT_EQ(w->currentItem(), c.expected) << c.button;
        // lblLabels11 shows the current item number.
        EXPECT_EQ(text(*w, "lblLabels11"), QString::number(c.expected));
    }
    // Enter answers a multiple-choice item with the options chosen so far.
    w->GoToItem(4);
    // Item 4 is in the second group; one mark plus Enter stores A and moves on to item 5.
    clickOn(letter(*w, u'A'));
    pressKey(w.get(), Qt::Key_Enter);
    EXPECT_EQ(itemColumn(4, "考试回答").toString(), u8("A"));
    EXPECT_EQ(w->currentItem(), 5);
}

TEST_F(FrmKaoShiTest, EditButtonAndTechnicalFieldsFollowTheRole) {
    ASSERT_TRUE(build({1, 0, 0, 0}));
    auto w = open();
    // The sample questions are Qor's: an ordinary user may not edit them.
    EXPECT_FALSE(button(*w, "dcButEdit")->isVisible());
    EXPECT_FALSE(child<QLabel>(*w, "lblLabels9")->isVisible());

    // Credibility 8 shows the edit button, but only while a remote login is set in memory.
    env.exec(u8("Update 用户表 Set 信誉度 = 8 Where 用户号 = ?"), {user()});
    env.ctx.state.RemoteLoggedIn = true;  // high credibility stays only while logged in
    w = open();
    EXPECT_TRUE(button(*w, "dcButEdit")->isVisible());
    EXPECT_FALSE(button(*w, "dcButEdit")->isEnabled());  // no editor yet
    auto* frame = child<QFrame>(*w, "FrameYC");
    EXPECT_FALSE(frame->isVisible());
    // Clicking lblLabels9 shows the hidden frame with the answer and the user.
    clickOn(child<QLabel>(*w, "lblLabels9"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(text(*w, "lblLabels18"), w->current()->answer);
    EXPECT_EQ(text(*w, "lblLabels15"), user());

    QString opened;
    w = open();
    // With an editor callback set after opening, ShowItem enables the edit button. The click then
    // passes the question id and hides the window without ending the test.
    w->openEditor = [&opened](const QString& id) { opened = id; };
    w->ShowItem();
    ASSERT_TRUE(button(*w, "dcButEdit")->isEnabled());
    const QString id = w->current()->questionId;
    clickOn(button(*w, "dcButEdit"));
    EXPECT_EQ(opened, id);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(userColumn("考题号").toString(), u8("模拟考试"));  // the test goes on later
}

}  // namespace
