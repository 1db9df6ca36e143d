/*
 * Checks the current-paper operations against a test database. HasCurrentPaper treats an empty id
 * and a single space as no paper. ChooseCurrentPaper writes the id into the user's 用户表 row and
 * loads that paper into ctx.state. LoadPaperKeepingChoice loads a paper without touching the
 * user's own choice.
 */
#include "records/CurrentPaper.h"

#include "records/UserState.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(CurrentPaper, ExistsWhenItsIdReachesTwoSpaces) {
    EXPECT_TRUE(records::HasCurrentPaper(QStringLiteral("P1")));
    EXPECT_FALSE(records::HasCurrentPaper(QStringLiteral(" ")));
    EXPECT_FALSE(records::HasCurrentPaper(QString()));
}

TEST(CurrentPaper, ChoosingWritesRecountsAndLoadsThePaper) {
    TestEnv env;
    app::Context& ctx = env.ctx;
    const QString user = QString::fromUtf8("单机用户");
    app::LoadUser(ctx, user);
    // Zeroing 总题数 first means a positive TotalCount afterwards must come from a recount made while
    // choosing.
    env.exec(QStringLiteral("Update 试卷库 Set 总题数 = 0 Where 编号 = ?"), {samplePaperId()});
    ASSERT_TRUE(records::ChooseCurrentPaper(ctx, samplePaperId()));
    EXPECT_EQ(ctx.state.CurrentUser.PaperId, samplePaperId());
    EXPECT_EQ(ctx.state.CurrentPaper.Id, samplePaperId());
    EXPECT_EQ(
        env.scalar(QStringLiteral("Select 试卷号 From 用户表 Where 用户号 = ?"), {user}).toString(),
        samplePaperId());
    EXPECT_GT(ctx.state.CurrentPaper.TotalCount, 0) << "recounted before loading";

    // No paper.
    ASSERT_TRUE(records::ChooseCurrentPaper(ctx, QString()));
    EXPECT_EQ(ctx.state.CurrentUser.PaperId, QString());
    EXPECT_EQ(ctx.state.CurrentPaper.Id, QString());

    // A refused write (no row of the user): nothing is current in memory.
    ASSERT_TRUE(records::ChooseCurrentPaper(ctx, samplePaperId()));
    env.exec(QStringLiteral("Delete From 用户表 Where 用户号 = ?"), {user});
    // With the user's row deleted the write is refused, so the call returns false and both
    // in-memory ids end empty instead of keeping the earlier choice.
    EXPECT_FALSE(records::ChooseCurrentPaper(ctx, samplePaperId()));
    EXPECT_EQ(ctx.state.CurrentUser.PaperId, QString());
    EXPECT_EQ(ctx.state.CurrentPaper.Id, QString());
}

TEST(CurrentPaper, LookingAtAPaperKeepsTheChoice) {
    TestEnv env;
    app::Context& ctx = env.ctx;
    // A distinct id here shows that only CurrentPaper changes.
    ctx.state.CurrentUser.PaperId = QStringLiteral("own");
    EXPECT_TRUE(records::LoadPaperKeepingChoice(ctx, samplePaperId()));
    EXPECT_EQ(ctx.state.CurrentPaper.Id, samplePaperId());
    EXPECT_EQ(ctx.state.CurrentUser.PaperId, QStringLiteral("own"));
}

}  // namespace
