/*
 * Tests version comparison, the author tools of the version window, and base-data sync against the
 * throw-away server. CompareVersions is checked through a table of cases, and the FrmFar test uses
 * only local state. The BaseDataSync fixture makes the local version row and one list entry differ
 * from the server's, then loads VersionInfo. Its owner connection seeds and reads server rows, and
 * TearDown removes the seeded 'zz-sync' row.
 */
#include "app/AppInfo.h"
#include "db/PostgresConnection.h"
#include "records/UserState.h"
#include "remote/FrmFar.h"
#include "remote/RemoteAccount.h"
#include "remote/VersionSync.h"
#include "support/TestEnv.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

using remote::CompareVersions;
using remote::SyncResult;

const QString kTooFar = QStringLiteral(
    "无法升级：因本地数据库版本与远程版本相差太大了！数据库格式不同？\n"
    "请先升级主程序文件，必须覆盖旧的数据库文件后，再来升级本地数据库！");

// Each case gives program, server program, local base data and server base data. Same program with
// 2.1 against 2.15 (same whole version) allows the upgrade, and 2.1 against 3.0 gives kTooFar.
// Equal versions are up to date. A newer server program (1.6) blocks the upgrade until the program
// is upgraded. A server version of 0 means no connection.
TEST(VersionStatus, BaseDataIsUpgradedOnlyWithinTheSameWholeVersion) {
    struct Case {
        float program, serverProgram, local, server;
        bool update;
        QString baseData;
    } cases[] = {
        {1.5f, 1.5f, 2.1f, 2.15f, true,
         QStringLiteral("远程数据库中有较新版本了，可以升级本地基础参数数据库。")},
        {1.5f, 1.5f, 2.1f, 3.0f, false, kTooFar},
        {1.5f, 1.5f, 2.1f, 2.1f, false, QStringLiteral("本地基础数据库已经是最新的版本了，OK！")},
        {1.5f, 1.6f, 2.1f, 2.15f, false,
         QStringLiteral("无法升级本地基础数据库。请先升级主程序文件，再升级本地数据库！")},
        {1.5f, 0, 2.1f, 0, false,
         QStringLiteral("未能连接远程服务器，无法升级本地基础参数数据库！")},
    };
    for (const Case& c : cases) {
        const auto status = CompareVersions(c.program, c.serverProgram, c.local, c.server);
        // Failures are labelled with the server base-data version of the case.
        EXPECT_EQ(status.update, c.update) << c.server;
        EXPECT_EQ(status.baseDataText, c.baseData) << c.server;
    }
    // Offline, the program text says the latest version is unknown, and both the upgrade page and
    // the web search are set. A local program newer than the server's gets a warning, and equal
    // programs show no upgrade page.
    const auto offline = CompareVersions(1.5f, 0, 2.1f, 0);
    EXPECT_EQ(offline.programText,
              QStringLiteral("未能连接远程服务器，无法获知主程序的最新版本！"));
    EXPECT_TRUE(offline.upgradePage && offline.webSearch);
    EXPECT_EQ(CompareVersions(1.6f, 1.5f, 2, 2).programText,
              QStringLiteral("请留意：本地主程序版本比远程的还要新！！！"));
    EXPECT_FALSE(CompareVersions(1.5f, 1.5f, 2, 2).upgradePage);
}

// The window with author "Zur" below level 9: the tools are shown, the writing ones refused.
TEST(VersionWindow, AuthorToolsAreZursAndTheWritingOnesNeedLevelNine) {
    // Qor at level 9 does not see FrameAuthor and cannot update. Zur at level 8 sees the frame,
    // but each of tools 5, 6 and 7 is refused with one message, three in all. The version row
    // stays the same, which is checked through the 本次人 || 本机计数 concatenation.
    TestEnv env;
    env.ctx.state.CurrentUser.UserId = QStringLiteral("Qor");
    env.ctx.state.CurrentUser.Credibility = 9;
    {
        remote::FrmFar window(env.ctx);
        EXPECT_FALSE(
            window.findChild<QGroupBox*>(QStringLiteral("FrameAuthor"))->isVisibleTo(&window));
        EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("dcButUpdate"))->isEnabled());
    }
    env.ctx.state.CurrentUser.UserId = QStringLiteral("Zur");
    env.ctx.state.CurrentUser.Credibility = 8;
    remote::FrmFar window(env.ctx);
    EXPECT_TRUE(window.findChild<QGroupBox*>(QStringLiteral("FrameAuthor"))->isVisibleTo(&window));
    const QString before =
        env.scalar(QStringLiteral("Select 本次人 || 本机计数 From 版本表")).toString();
    for (int tool : {5, 6, 7}) {
        window.runAuthorTool(tool);
        EXPECT_EQ(env.dialogs.last(), QStringLiteral("需要特殊权限！")) << tool;
    }
    EXPECT_EQ(env.dialogs.shown.size(), 3);
    EXPECT_EQ(env.scalar(QStringLiteral("Select 本次人 || 本机计数 From 版本表")).toString(),
              before);
}

// The base-data sync against the throw-away server.
class BaseDataSync : public ::testing::Test {
protected:
    void SetUp() override {
        const QString client = qEnvironmentVariable("LANVIK_TEST_SERVER");
        const QString owner = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (client.isEmpty() || owner.isEmpty()) {
            GTEST_SKIP() << "no test server";
        }
        env.ctx.state.RemoteConnectionString = client;
        env.ctx.state.RemoteConnectionPrimary = client;
        env.ctx.state.RemoteConnectionFallback = client;
        env.ctx.state.RemoteOpenFailMessage = QStringLiteral("fail");
        owner_ = std::make_unique<db::PostgresConnection>(owner);
        // The local data differs from the server's: an older version, a renamed entry.
        env.exec(QStringLiteral("Update 版本表 Set 新版号 = 2.1, 备注 = 'local'"));
        env.exec(QStringLiteral(
            "Update 列位置 Set 名称 = '本地改过' Where 排序 = (Select Min(排序) From 列位置)"));
        ASSERT_TRUE(app::LoadVersionInfo(env.ctx));
    }

    void TearDown() override {
        // owner_ is still null when SetUp skipped before creating it.
        if (owner_) {
            owner_->execNative(QStringLiteral("DELETE FROM lanvik.列难度 WHERE 编号 = 'zz-sync'"),
                               {});
        }
    }

    // Every local list and the version row, as one text.
    QString localSnapshot() {
        // One text per table: its name, row count, then every value followed by '|'. Order By 1
        // keeps the row order the same between snapshots.
        QString all;
        for (const QString& table :
             {QStringLiteral("列位置"), QStringLiteral("列阶段"), QStringLiteral("列类别"),
              QStringLiteral("列性质"), QStringLiteral("列难度"), QStringLiteral("版本表")}) {
            const db::Rows rows = env.db()->query(QStringLiteral("Select * From ") + table +
                                                  QStringLiteral(" Order By 1"));
            all += table + QString::number(rows.size());
            for (int i = 0; i < rows.size(); ++i) {
                for (const QVariant& v : rows.row(i)) {
                    all += v.toString() + u'|';
                }
            }
        }
        return all;
    }

    TestEnv env;
    std::unique_ptr<db::PostgresConnection> owner_;
};

TEST_F(BaseDataSync, TheServersListsAndVersionReplaceTheLocalOnesTogether) {
    // Seeds a new server row. The progress callback keeps the last done count, which must reach
    // kSyncSteps. The seeded row must arrive locally, the local rename must be gone, and
    // NewVersion must equal the server's version.
    owner_->execNative(QStringLiteral("INSERT INTO lanvik.列难度 (编号, 名称, 排序, 用否) "
                                      "VALUES ('zz-sync', '同步测试', 999, true)"),
                       {});
    int steps = 0;
    EXPECT_EQ(remote::SyncBaseData(env.ctx, [&](int done, int) { steps = done; }),
              SyncResult::Done);
    EXPECT_EQ(steps, remote::kSyncSteps);
    EXPECT_EQ(
        env.scalar(QStringLiteral("Select 名称 From 列难度 Where 编号 = 'zz-sync'")).toString(),
        QStringLiteral("同步测试"));
    EXPECT_EQ(
        env.scalar(QStringLiteral("Select Count(*) From 列位置 Where 名称 = '本地改过'")).toInt(),
        0);
    const float serverVersion =
        owner_->queryNative(QStringLiteral("SELECT 新版号 FROM lanvik.版本表"), {})
            .value(0, 0)
            .toFloat();
    EXPECT_FLOAT_EQ(env.ctx.state.VersionInfo.NewVersion, serverVersion);
}

TEST_F(BaseDataSync, AServerLostInTheMiddleLeavesEveryLocalListAndTheVersionRow) {
    const QString before = localSnapshot();
    // Opening the server connection here and passing it to SyncBaseData makes its backend pid
    // known. At progress step 2 the owner ends that backend. The result must be ListsFailed, every
    // local list and the version row must match the snapshot, and NewVersion must stay 2.1.
    db::ConnectionPtr server = env.ctx.openRemote();
    const QVariant pid = server->scalar(QStringLiteral("select pg_backend_pid()"));
    const SyncResult result = remote::SyncBaseData(
        env.ctx,
        [&](int done, int) {
            if (done == 2) {
                owner_->execNative(QStringLiteral("SELECT pg_terminate_backend($1::int)"), {pid});
            }
        },
        server);
    EXPECT_EQ(result, SyncResult::ListsFailed);
    EXPECT_EQ(localSnapshot(), before);
    EXPECT_FLOAT_EQ(env.ctx.state.VersionInfo.NewVersion, 2.1f) << "the version row in memory";
}

TEST_F(BaseDataSync, OnlyTheAuthorOfLevelNinePublishesTheVersionRow) {
    // Saves the server's remark, sets it to 'server' and restores it at the end. Qor's publish is
    // refused and leaves 'server'. Zur's publish succeeds and copies the local remark 'local'.
    // RemoteLogin returns 1 on success.
    const QString remark = owner_->queryNative(QStringLiteral("SELECT 备注 FROM lanvik.版本表"), {})
                               .value(0, 0)
                               .toString();
    owner_->execNative(QStringLiteral("UPDATE lanvik.版本表 SET 备注 = 'server'"), {});
    ASSERT_EQ(remote::RemoteLogin(env.ctx, QStringLiteral("Qor"), QStringLiteral("QorTest9")), 1);
    EXPECT_FALSE(remote::PublishVersionTable(env.ctx));
    EXPECT_EQ(owner_->queryNative(QStringLiteral("SELECT 备注 FROM lanvik.版本表"), {}).value(0, 0),
              QStringLiteral("server"));
    ASSERT_EQ(remote::RemoteLogin(env.ctx, QStringLiteral("Zur"), QStringLiteral("ZurTest9")), 1);
    EXPECT_TRUE(remote::PublishVersionTable(env.ctx));
    EXPECT_EQ(owner_->queryNative(QStringLiteral("SELECT 备注 FROM lanvik.版本表"), {}).value(0, 0),
              QStringLiteral("local"));
    owner_->execNative(QStringLiteral("UPDATE lanvik.版本表 SET 备注 = $1"), {remark});
}

}  // namespace
