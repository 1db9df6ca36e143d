/*
 * Drives the compaction window through each of its two method buttons, one per parameter. A
 * success shows one dialog with that method's done text and closes the window. A missing database
 * shows the failure advice and closes it. A connection still held by the test gets an error dialog
 * and can still read the data. click shows the window and presses the button by object name, and
 * the checks then read the dialog recorder and the database.
 */
#include "maint/FrmSuoJian.h"

#include "maint/Compaction.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The advice shown on failure. It is compared whole, so its line breaks matter.
const QString kFailure =
    u8("要优化Lanvik数据库，需退出本程序，释放数据库的使用权。\n\n"
       "再启动Lanvik软件，直接进入[优化数据]模块，进行数据优化。\n\n"
       "如多次出现错误，请运行独立的《优化数据库》专用程序。");

struct Button {
    const char* name;
    const char* done;
};

class FrmSuoJianTest : public ::testing::TestWithParam<Button> {
protected:
    // Shows the window and clicks the button of the method under test.
    void click(maint::FrmSuoJian& window) {
        window.show();
        auto* button = window.findChild<QPushButton*>(u8(GetParam().name));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    TestEnv env;
};

TEST_P(FrmSuoJianTest, CompactsTheProgramsDatabaseAndCloses) {
    // An idle connection of the program itself must not stand in the way.
    const qint64 mottos = env.scalar(u8("Select Count(*) From 格言表")).toLongLong();
    env.exec(u8("Delete From 总题库"));
    maint::FrmSuoJian window(env.ctx);
    EXPECT_EQ(window.directory(), env.ctx.state.AppDir);
    // The directory keeps its trailing slash, which is why the database path is formed by plain
    // concatenation.
    EXPECT_TRUE(window.directory().endsWith(u'/'));
    EXPECT_EQ(window.databasePath(), env.ctx.state.AppDir + u8("Marnel.mdb"));

    click(window);

    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown[0].text, u8(GetParam().done));
    EXPECT_EQ(env.dialogs.shown[0].title, u8("已完成压缩及优化！"));
    // No busy indicator may be left on once the result dialog has been shown.
    EXPECT_FALSE(env.dialogs.busyNow);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(QFileInfo::exists(maint::compactTempPath(env.ctx.state.DatabasePath)));
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 格言表")).toLongLong(), mottos);
}

TEST_P(FrmSuoJianTest, ReportsAFailureAndCloses) {
    env.ctx.closeConnections();
    // The connections are closed first so the file can be removed, leaving the window with no
    // database at all.
    ASSERT_TRUE(QFile::remove(env.ctx.state.DatabasePath));
    maint::FrmSuoJian window(env.ctx);

    click(window);

    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown[0].text, kFailure);
    EXPECT_EQ(env.dialogs.shown[0].title, u8("请注意：出错了！"));
    EXPECT_FALSE(env.dialogs.busyNow);
    EXPECT_FALSE(window.isVisible());
}

// A connection that someone still holds keeps the file in use: nothing is replaced.
TEST_P(FrmSuoJianTest, ADatabaseInUseIsLeftAsItIs) {
    // The held connection has already read from the file. After the error dialog it still reads
    // all 60 mottos.
    const db::ConnectionPtr held = env.db();
    held->query(u8("Select Count(*) From 格言表"));
    maint::FrmSuoJian window(env.ctx);

    click(window);

    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown[0].title, u8("请注意：出错了！"));
    EXPECT_EQ(held->scalar(u8("Select Count(*) From 格言表")).toInt(), 60);
}

INSTANTIATE_TEST_SUITE_P(Methods, FrmSuoJianTest,
                         ::testing::Values(Button{"dcButYa01", "方法一：Ok Ok Ok ！"},
                                           Button{"dcButYa02", "方法二：Ok Ok Ok ！"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
