/*
 * Tests the paper editor window against the fixture's database. Each test opens a window through
 * open(), drives it by clicking named child widgets or calling its public methods, and queues
 * Yes/No answers in the fixture before the click that asks. It then checks the dialogs the fixture
 * recorded and the rows left in the paper and question tables. The tests cover adding with key and
 * name checks, a delete that needs three confirmations, renumbering, normalisation rights, handing
 * standalone papers to a registered user, making a paper current, and showing another owner's
 * paper read-only.
 */
#include "editing/FrmShiJuanEdit.h"

#include "EditingFixture.h"

#include <QPushButton>

#include <memory>

namespace {

using editing::FrmShiJuanEdit;

class FrmShiJuanEditTest : public EditingFixture {
protected:
    // Builds the window on the fixture context with a paper target, which defaults to an empty id
    // in browse mode. It is shown so that checks such as isVisible after a close mean something;
    // the caller owns the window and drops it with the unique_ptr.
    std::unique_ptr<FrmShiJuanEdit> open(
        const QString& paperId = QString(),
        app::EditTarget::Mode mode = app::EditTarget::Mode::Browse) {
        auto w = std::make_unique<FrmShiJuanEdit>(env.ctx, app::EditTarget::paper(paperId, mode));
        w->show();
        return w;
    }
    // Field boxes are named "txtFields" followed by their column, so line(w, "编号") finds the box
    // bound to that column. The name is converted to UTF-8 because child looks widgets up by a
    // const char* object name.
    static QLineEdit* line(FrmShiJuanEdit& w, const char* column) {
        return child<QLineEdit>(w, (QStringLiteral("txtFields") + u8(column)).toUtf8().constData());
    }
    static void click(FrmShiJuanEdit& w, const char* name) { clickOn(child<QWidget>(w, name)); }
    // Runs a scalar query with one bound value and returns it as a number; the tests use it for
    // count(*) checks.
    qint64 count(const char* sql, const QString& value) {
        return env.scalar(u8(sql), {value}).toLongLong();
    }

    const QString paper = u8("单机用户K26C3N01");
};

TEST_F(FrmShiJuanEditTest, AddsAndSavesAPaperWithItsChecks) {
    // Opening in AddPaper mode starts a new row with the proposed key, an order of 2 and a
    // creation date, and disables Add while the row is being added.
    auto w = open(samplePaperId(), app::EditTarget::Mode::AddPaper);
    EXPECT_TRUE(w->set().adding());
    EXPECT_EQ(line(*w, "编号")->text(), paper);
    EXPECT_EQ(line(*w, "排序")->text(), u8("2"));
    EXPECT_EQ(line(*w, "新建日期")->text(), u8("2026-12-03"));
    EXPECT_FALSE(child<QPushButton>(*w, "cmdAdd")->isEnabled());
    // The cases run in order on the same window, so the five refusals must each leave the row
    // still being added for the next try. A key is refused when it is under eight characters after
    // trimming (seven, four and zero here), a name when it is under five (" 电工基 " trims to three),
    // and a key when another paper already uses it. Only the last case saves.
    const struct {
        const char* key;
        const char* name;
        const char* message;
    } cases[] = {
        {"单机用户K26", "电工基础练习", "自动生成的试卷编号至少需要八个字符！"},
        {"  单机用户  ", "电工基础练习", "自动生成的试卷编号至少需要八个字符！"},
        {"        ", "电工基础练习", "自动生成的试卷编号至少需要八个字符！"},
        {"单机用户K26C3N01", " 电工基 ", "试卷名称至少需要输入五个字符！"},
        {"qork26c1801", "电工基础练习",
         "试卷编号[qork26c1801]已被另一套试卷使用，请修改编号后再保存！"},
        {"单机用户K26C3N01", "电工基础练习", "已经成功保存数据！"},
    };
    for (const auto& c : cases) {
        line(*w, "编号")->setText(u8(c.key));
        line(*w, "名称")->setText(u8(c.name));
        click(*w, "cmdUpdate");
        EXPECT_EQ(env.dialogs.last(), u8(c.message));
    }
    // After the save the window stops adding, the user owns exactly one paper with the typed name,
    // and the record counter reads 2.
    EXPECT_FALSE(w->set().adding());
    EXPECT_EQ(count("Select count(*) From 试卷库 Where 用户号 = ?", user()), 1);
    EXPECT_EQ(env.scalar(u8("Select 名称 From 试卷库 Where 编号 = ?"), {paper}).toString(),
              u8("电工基础练习"));
    EXPECT_EQ(child<QLabel>(*w, "LabJiLu")->text(), u8("2"));
    EXPECT_TRUE(line(*w, "编号")->isReadOnly()) << "a saved paper keeps its key";
}

TEST_F(FrmShiJuanEditTest, DeletingNeedsThreeYes) {
    // For each case a fresh window is opened and the recorded dialogs are cleared. A No at any of
    // the three confirmations stops the delete, so the questions, the paper row and the practice
    // row all survive. Only three Yes remove them and close the window, and the third dialog
    // carries the last-confirmation title.
    const struct {
        QList<bool> answers;
        bool deleted;
    } cases[] = {{{false}, false},
                 {{true, false}, false},
                 {{true, true, false}, false},
                 {{true, true, true}, true}};
    makePaper(paper, user(), {10, 20});
    practiceItem();
    for (const auto& c : cases) {
        auto w = open(paper);
        env.dialogs.shown.clear();
        for (bool answer : c.answers) {
            env.dialogs.answers.enqueue(answer);
        }
        click(*w, "cmdDelete");
        EXPECT_EQ(env.dialogs.shown.first().title, u8("删除试卷！"));
        EXPECT_EQ(questionsOf(paper), c.deleted ? 0 : 2);
        EXPECT_EQ(count("Select count(*) From 试卷库 Where 编号 = ?", paper), c.deleted ? 0 : 1);
        EXPECT_EQ(count("Select count(*) From 考题库 Where 考试人 > ?", QString()),
                  c.deleted ? 0 : 1);
        EXPECT_EQ(w->isVisible(), !c.deleted);
        if (c.deleted) {
            EXPECT_EQ(env.dialogs.shown.at(2).title, u8("最后一次确认！"));
            EXPECT_EQ(env.dialogs.last(),
                      u8("已成功删除当前试卷及有关试题！提示：可用压缩数据库功能缩减存储空间！"));
        }
    }
}

TEST_F(FrmShiJuanEditTest, RenumbersAtStepsOfTen) {
    // The three questions are ordered 5, 5 and 40 with keys 1 to 3. The update moves key 2 to key
    // 0, so renumbering sorts them as key 0 (5), key 1 (5) and key 3 (40) and gives them 10, 20
    // and 30.
    makePaper(paper, user(), {5, 5, 40});
    // The second question sorts first among the two fives once its key is smaller.
    env.exec(u8("Update 总题库 Set 发表号 = ? Where 发表号 = ?"),
             {questionKey(paper, 0), questionKey(paper, 2)});
    auto w = open(paper);
    // The first click is answered No and must leave key 1 at order 5. The second click has no
    // answer queued and renumbers the questions.
    env.dialogs.answers.enqueue(false);
    click(*w, "CommYouHua");
    EXPECT_EQ(column("排序", questionKey(paper, 1)).toInt(), 5);
    click(*w, "CommYouHua");
    EXPECT_EQ(env.dialogs.shown.last().text,
              u8("已经成功优化 3 道试题，此后在试题修改时可内插顺序号。"));
    EXPECT_EQ(column("排序", questionKey(paper, 0)).toInt(), 10);
    EXPECT_EQ(column("排序", questionKey(paper, 1)).toInt(), 20);
    EXPECT_EQ(column("排序", questionKey(paper, 3)).toInt(), 30);

    // A refused update is not reported as done, and changes nothing.
    env.exec(
        u8("Create Trigger locked Before Update Of 排序 On 总题库 "
           "Begin Select Raise(Abort, 'locked'); End"));
    click(*w, "CommYouHua");
    EXPECT_EQ(env.dialogs.shown.last().text, u8("优化顺序号时出错了，试题的顺序号没有改变！"));
    EXPECT_EQ(column("排序", questionKey(paper, 1)).toInt(), 20);
}

TEST_F(FrmShiJuanEditTest, NormalisingIsForZurAndCredibilityEight) {
    makePaper(paper, user(), {10, 20}, u8("9"));
    env.exec(u8("Update 总题库 Set 性质 = '3' Where 试卷号 = ?"), {paper});
    const struct {
        const char* user;
        int credibility;
        bool enabled;
        const char* message;
    } cases[] = {
        {"单机用户", 5, false, "权力不足！无法操作。"},
        {"Zur", 5, true, "权力不足！无法操作。"},
        {"Zur", 6, true, "已完成 2 道试题的[参数归一化]。"},
        {"li", 8, true, "已完成 2 道试题的[参数归一化]。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        env.ctx.state.CurrentUser.UserId = u8(c.user);
        env.ctx.state.CurrentUser.Credibility = c.credibility;
        auto w = open(paper);
        auto* type = child<QPushButton>(*w, "ComGuiYiHua4");
        EXPECT_EQ(type->isEnabled(), c.enabled);
        w->NormaliseParameter(4);
        EXPECT_EQ(env.dialogs.last(), u8(c.message));
    }
    EXPECT_EQ(count("Select count(*) From 总题库 Where 性质 = '9' And 试卷号 = ?", paper), 2);
    // A No at the second question changes nothing.
    env.exec(u8("Update 总题库 Set 性质 = '3' Where 试卷号 = ?"), {paper});
    // Yes then No: the run stops at the confirmation titled as checked below, and no question
    // reaches '9'.
    env.dialogs.answers.enqueue(true);
    env.dialogs.answers.enqueue(false);
    auto w = open(paper);
    w->NormaliseParameter(4);
    EXPECT_EQ(env.dialogs.shown.last().title, u8("是否将参数归一化？"));
    EXPECT_EQ(count("Select count(*) From 总题库 Where 性质 = '9' And 试卷号 = ?", paper), 0);
}

TEST_F(FrmShiJuanEditTest, StandaloneHandOverRewritesKeysInAllThreeColumns) {
    // As the standalone user the hand-over button is hidden. The test then registers a second user
    // at credibility 1 and loads it, which makes the button available on a new window.
    makePaper(paper, user(), {10, 20});
    auto w = open(paper);
    EXPECT_FALSE(child<QPushButton>(*w, "dcBut单机试题")->isVisibleTo(w.get()))
        << "not offered to the standalone user";

    env.exec(u8("Insert Into 用户表 (用户号, 信誉度) Values ('li', 1)"));
    app::LoadUser(env.ctx, u8("li"));
    w = open(paper);
    // Yes then No: the second confirmation is declined and the paper keeps both questions under
    // its old key.
    env.dialogs.answers.enqueue(true);
    env.dialogs.answers.enqueue(false);
    click(*w, "dcBut单机试题");
    EXPECT_EQ(env.dialogs.shown.last().title, u8("再次确定："));
    EXPECT_EQ(questionsOf(paper), 2);

    env.dialogs.shown.clear();
    // With no answers queued the hand-over runs. The first dialog asks whether to give all
    // standalone questions to the registered user, and the last one summarises one paper and two
    // questions changed.
    click(*w, "dcBut单机试题");
    EXPECT_EQ(env.dialogs.shown.first().text,
              u8("要把本地[单机用户]的所有试题，都划归给注册用户[li]吗？"));
    EXPECT_EQ(env.dialogs.last(), u8("单机用户的试卷数为：1 套；　　试题数为：2 道\n"
                                     "改变试卷权属：1 -- 1 ；　改变试题权属：2"));
    // The adopted key replaces the standalone prefix of the paper key with the registered user's
    // id. The questions follow it, no question key keeps the old prefix, and question 2 exists
    // under the new paper's key.
    const QString adopted = u8("liK26C3N01");
    EXPECT_EQ(count("Select count(*) From 试卷库 Where 编号 = ? And 用户号 = 'li'", adopted), 1);
    EXPECT_EQ(questionsOf(adopted), 2);
    EXPECT_EQ(count("Select count(*) From 总题库 Where 发表号 like ?", u8("单机用户%")), 0);
    EXPECT_TRUE(column("发表号", questionKey(adopted, 2)).isValid());
}

TEST_F(FrmShiJuanEditTest, MakesThePaperCurrentAndCloses) {
    makePaper(paper, user(), {10});
    auto w = open(paper);
    // Com默认ID closes the window and stores the paper as current in three places: the user state,
    // the current paper state and the 用户表 row of the user.
    click(*w, "Com默认ID");
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(env.ctx.state.CurrentUser.PaperId, paper);
    EXPECT_EQ(env.ctx.state.CurrentPaper.Id, paper);
    EXPECT_EQ(env.scalar(u8("Select 试卷号 From 用户表 Where 用户号 = ?"), {user()}).toString(),
              paper);
}

TEST_F(FrmShiJuanEditTest, OthersPapersAreShownButNotChanged) {
    // The sample paper belongs to another user. It is shown with its key, but saving, renumbering
    // and normalising are disabled and the name is read-only. DeletePaper, called directly, is
    // refused with a message and all 45 questions remain.
    auto w = open(samplePaperId());
    EXPECT_EQ(line(*w, "编号")->text(), samplePaperId());
    EXPECT_FALSE(child<QPushButton>(*w, "cmdUpdate")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*w, "CommYouHua")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(*w, "ComGuiYiHua1")->isEnabled());
    EXPECT_TRUE(line(*w, "名称")->isReadOnly());
    w->DeletePaper();
    EXPECT_EQ(env.dialogs.last(), u8("这是别人的试卷，你无权删除此试卷！"));
    EXPECT_EQ(questionsOf(samplePaperId()), 45);
}

}  // namespace
