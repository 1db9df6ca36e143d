// Adding a question when no free key turns up: the clock stands still, so the time-stamp
// key and all 100 fallback keys of its second stay taken.

#include "editing/FrmTianJia.h"

#include "EditingFixture.h"

#include <QPushButton>

#include <memory>

namespace {

class QuestionKeyTest : public EditingFixture {};

TEST_F(QuestionKeyTest, NoFreeKeySaysSoAndAddsNothing) {
    // An 8-character paper: its question keys are time stamps (2026-12-03 23:15:07).
    const QString paper = u8("12345678");
    makePaper(paper, user(), {10});
    const QString stamp = u8("单机用户K26C3N1507");
    env.exec(u8("Insert Into 总题库 (发表号, 试卷号) Values (?, ?)"), {stamp, paper});
    env.exec(u8("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
                "INSERT INTO 总题库 (发表号, 试卷号) SELECT ? || printf('%02d', i), ? FROM n"),
             {stamp, paper});
    ASSERT_EQ(questionsOf(paper), 102);
    usePaper(paper);
    auto w = std::make_unique<editing::FrmTianJia>(env.ctx);
    w->show();
    env.dialogs.shown.clear();

    clickOn(child<QPushButton>(*w, "cmdAdd"));

    EXPECT_EQ(env.dialogs.texts_shown(),
              QStringList{u8("暂时找不到空闲的试题编号，试题没有添加。请稍等片刻后再试一次！")});
    EXPECT_FALSE(w->set().adding());
    EXPECT_FALSE(w->editing());
    EXPECT_EQ(questionsOf(paper), 102);
}

}  // namespace
