// A new practice test over a database that cannot be opened or refuses the draw: the
// database's message, not "the study range is empty".

#include "practice/FrmSetKS.h"

#include "app/DatabaseMessage.h"
#include "db/ConnectionString.h"
#include "practice/FrmKaoShi.h"

#include "PracticeFixture.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <functional>

namespace {

const QString emptyRange = u8("设定的学习范围中，无试题。请重新设置！");

class NewTestDatabaseErrorTest : public PracticeFixture {};

TEST_F(NewTestDatabaseErrorTest, ADatabaseThatCannotBeOpenedSaysSo) {
    const struct {
        const char* name;
        std::function<void(app::Context&)> spoil;
        const char* says;
    } cases[] = {
        {"missing file",
         [](app::Context& ctx) {
             ASSERT_TRUE(
                 QFile::rename(ctx.state.DatabasePath, ctx.state.DatabasePath + u8(".gone")));
         },
         "程序目录下的数据库文件已损坏或缺少安装环境?\n请检查《"},
        {"wrong password",
         [](app::Context& ctx) {
             ctx.state.DatabasePassword = u8("不是这个");
             ctx.state.LocalConnectionString =
                 db::localConnectionString(ctx.state.DatabasePath, ctx.state.DatabasePassword);
         },
         "数据库密码不正确，无法打开《"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv own;
        app::resetProgramState(own.ctx);
        app::LoadUser(own.ctx, user());
        own.ctx.closeConnections();
        c.spoil(own.ctx);
        practice::PracticePlan plan;
        plan.counts = {2, 2, 2, 2};
        EXPECT_FALSE(practice::BuildPracticeTest(own.ctx, plan));
        ASSERT_EQ(own.dialogs.shown.size(), 1);
        EXPECT_EQ(own.dialogs.last(), app::unusableDatabaseMessage(own.ctx));
        EXPECT_TRUE(own.dialogs.last().startsWith(u8(c.says))) << own.dialogs.last().toStdString();
        EXPECT_NE(own.dialogs.last(), emptyRange);
    }
}

// The settings are saved, then the engine cannot read the study range to draw from: the
// new-test button gives the database's message, and the settings window stays.
TEST_F(NewTestDatabaseErrorTest, TheNewTestButtonGivesTheDatabasesMessage) {
    ASSERT_TRUE(build({3, 0, 0, 0}));
    // The draw reads the range without writing it, so the bank is taken away instead of a
    // write refused.
    env.exec(u8("Alter Table 总题库 Rename To 总题库_gone"));
    practice::FrmSetKS settings(env.ctx, practice::FrmSetKS::Mode::Test);
    settings.show();
    bool opened = false;
    settings.testRunner = [&](practice::FrmKaoShi&) { opened = true; };
    env.dialogs.shown.clear();

    clickOn(child<QPushButton>(settings, "dcBut新模拟"));

    EXPECT_FALSE(opened);
    EXPECT_TRUE(settings.isVisible());
    EXPECT_EQ(env.dialogs.last(), app::unusableDatabaseMessage(env.ctx));
    EXPECT_EQ(items(), 3) << "the previous test stays";
}

}  // namespace
