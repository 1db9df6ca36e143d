/*
 * Tests how the client opens the remote database and saves its own server address. OpenRemote
 * chooses between the primary and fallback connection strings and writes its messages to the test
 * dialog log, and SaveOwnServer checks the host and falls back to the default strings when it
 * cannot connect. Each test builds a TestEnv and fills the connection fields of its program state,
 * mostly through useServers. Tests that need a live server read its connection string from
 * LANVIK_TEST_SERVER and skip when that is empty. The connection-window test drives FrmCnnLocal
 * through its children's object names.
 */
#include "db/ConnectionString.h"
#include "remote/FrmCnnLocal.h"
#include "remote/RemoteConnection.h"
#include "remote/Scramble.h"
#include "app/ServerApi.h"
#include "remote/ServerChoice.h"
#include "support/TestEnv.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// The throw-away server that the test command starts; tests that need it skip without it.
QString testServer() {
    return qEnvironmentVariable("LANVIK_TEST_SERVER");
}

// A loopback port nobody listens on: refused at once.
const QString deadServer = QStringLiteral(
    "Provider=sqloledb;Server=127.0.0.1\\LANVIK,1;database=QorTiKu100;Uid=qor;Pwd=x;Max Pool "
    "Size=512");

// Expected after an open in which both strings are tried and fail; fallbackFailed is expected when
// only the fallback is tried, as BothDeadTellsWhichStringFailed shows.
const QString bothFailed = QStringLiteral(
    "两个【远程数据库连接串】都无法使用? 远程服务器无法应答！ \n\n"
    "如在局域网内部，可安装【微软局域网及互联网数据补丁SQLNCLI.MSI】后再试！");
const QString fallbackFailed = QStringLiteral(
    "备用【远程数据库连接串】也无法使用? 远程服务器无法应答！\n\n"
    "如在局域网内部，可安装【微软局域网及互联网数据补丁SQLNCLI.MSI】后再试！");

// Starts the run on the primary string. RemoteOpenFailMessage is set to "fail" so that
// ExecuteRemote's own failure dialog can be told apart from OpenRemote's messages.
void useServers(TestEnv& env, const QString& primary, const QString& fallback) {
    env.ctx.state.RemoteConnectionPrimary = primary;
    env.ctx.state.RemoteConnectionFallback = fallback;
    env.ctx.state.RemoteConnectionString = primary;
    env.ctx.state.RemoteOpenFailMessage = QStringLiteral("fail");
}

}  // namespace

// The first open tries both strings and reports both failing. The second reports only the
// fallback, so after the first failure the primary is no longer tried. Exactly one dialog is shown
// per failed call.
TEST(OpenRemote, BothDeadTellsWhichStringFailed) {
    TestEnv env;
    useServers(env, deadServer, QStringLiteral("Provider=sqloledb;Server=127.0.0.1,2;Uid=a;Pwd=b"));
    EXPECT_FALSE(remote::OpenRemote(env.ctx));
    EXPECT_EQ(env.dialogs.last(), bothFailed);
    EXPECT_FALSE(remote::OpenRemote(env.ctx));
    EXPECT_EQ(env.dialogs.last(), fallbackFailed);
    EXPECT_EQ(env.dialogs.shown.size(), 2);
}

// An empty string, a key with no value, a port that is not a number and text with no keys must
// each fail without waiting. Primary and fallback are equal here, so even the first open gives the
// fallback message. A later ExecuteRemote returns -1 and shows RemoteOpenFailMessage.
TEST(OpenRemote, MalformedStringsAreRefusedWithoutHanging) {
    for (const char* text : {"", "Server=", "Provider=sqloledb;Server=host\\I,notaport;Uid=a",
                             "garbage without keys"}) {
        TestEnv env;
        useServers(env, QString::fromUtf8(text), QString::fromUtf8(text));
        EXPECT_FALSE(remote::OpenRemote(env.ctx)) << text;
        EXPECT_EQ(env.dialogs.last(), fallbackFailed) << text;
        EXPECT_EQ(remote::ExecuteRemote(env.ctx, remote::Caller::Anyone,
                                        QStringLiteral("lanvik_exam_categories")),
                  -1);
        EXPECT_EQ(env.dialogs.last(), QStringLiteral("fail"));
    }
}

// With a dead primary and a live fallback, the first open switches RemoteConnectionString to the
// fallback without any dialog. It also reads the server's program version and time.
TEST(OpenRemote, DeadPrimaryFallsBackForTheRestOfTheRun) {
    if (testServer().isEmpty()) {
        GTEST_SKIP() << "no test server";
    }
    TestEnv env;
    useServers(env, deadServer, testServer());
    EXPECT_TRUE(remote::IsOnline(env.ctx));
    ASSERT_TRUE(remote::OpenRemote(env.ctx));
    EXPECT_EQ(env.ctx.state.RemoteConnectionString, testServer());
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    EXPECT_GT(env.ctx.state.ServerVerVb6, 0.0f);
    EXPECT_TRUE(env.ctx.state.ServerNow.isValid());
    // Later operations run on the fallback without probing the primary again.
    EXPECT_TRUE(remote::OpenRemote(env.ctx));
    // Logging out an unknown session is not an error (0). An unknown function gives -1 and the
    // "fail" dialog.
    EXPECT_EQ(
        remote::ExecuteRemote(env.ctx, remote::Caller::Anyone, QStringLiteral("lanvik_logout"),
                              {QStringLiteral("no such session")}),
        0);
    EXPECT_EQ(
        remote::ExecuteRemote(env.ctx, remote::Caller::Anyone, QStringLiteral("no_such_function")),
        -1);
    EXPECT_EQ(env.dialogs.last(), QStringLiteral("fail"));
}

// Blank input and input that carries connection-string syntax are both refused with a message. The
// current connection string stays as it was.
TEST(ServerChoice, OwnAddressMustBeAHost) {
    TestEnv env;
    useServers(env, deadServer, deadServer);
    EXPECT_FALSE(remote::SaveOwnServer(env.ctx, QStringLiteral("   ")));
    EXPECT_EQ(env.dialogs.last(), QStringLiteral("服务器地址不能为空，请正确设置！"));
    EXPECT_FALSE(remote::SaveOwnServer(env.ctx, QStringLiteral("db;Uid=postgres")));
    EXPECT_EQ(env.dialogs.last(), QStringLiteral("服务器地址只能是主机名或IP地址，请正确设置！"));
    EXPECT_EQ(env.ctx.state.RemoteConnectionString, deadServer);
}

// Port 1 makes the own server unreachable. The default strings come back from the scrambled
// VersionInfo fields, which are unscrambled with the same key used here. The remote login is
// dropped and credibility goes from 9 to 6.
TEST(ServerChoice, UnreachableOwnServerFallsBackToTheDefault) {
    TestEnv env;
    env.ctx.settings.serverPort = 1;
    env.ctx.state.VersionInfo.SqlDatabase = remote::Scramble(QStringLiteral("primary"), 61843);
    env.ctx.state.VersionInfo.SqlAddress = remote::Scramble(QStringLiteral("fallback"), 61843);
    env.ctx.state.RemoteLoggedIn = true;
    env.ctx.state.CurrentUser.Credibility = 9;
    EXPECT_FALSE(remote::SaveOwnServer(env.ctx, QStringLiteral("127.0.0.1")));
    EXPECT_EQ(env.dialogs.shown.last().title, QStringLiteral("Error!"));
    EXPECT_EQ(env.ctx.state.RemoteConnectionString, QStringLiteral("primary"));
    EXPECT_EQ(env.ctx.state.RemoteConnectionFallback, QStringLiteral("fallback"));
    EXPECT_FALSE(env.ctx.state.RemoteLoggedIn);
    EXPECT_EQ(env.ctx.state.CurrentUser.Credibility, 6);
}

TEST(ServerChoice, WindowSavesAReachableOwnServer) {
    if (testServer().isEmpty()) {
        GTEST_SKIP() << "no test server";
    }
    TestEnv env;
    const db::ConnectionString parts(testServer());
    const QString server = parts.value(QStringLiteral("Server"));
    env.ctx.settings.serverPort = server.section(u',', 1).toInt();
    env.ctx.settings.serverUser = parts.value(QStringLiteral("Uid"));
    env.ctx.state.VersionInfo.ScrambledServerPassword =
        remote::Scramble(parts.value(QStringLiteral("Pwd")), 61843);
    env.ctx.state.VersionInfo.OwnServerAddress = QStringLiteral("old.example");

    remote::FrmCnnLocal window(env.ctx);
    auto* address = window.findChild<QLineEdit*>(QStringLiteral("TextFwq"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), QStringLiteral("old.example"));
    window.findChild<QRadioButton*>(QStringLiteral("OptionFwq_1"))->setChecked(true);
    EXPECT_EQ(address->text(), QStringLiteral("使用互联网默认服务器网址"));
    window.findChild<QRadioButton*>(QStringLiteral("OptionFwq_0"))->setChecked(true);
    address->setText(QStringLiteral(" 127.0.0.1 "));
    window.findChild<QPushButton*>(QStringLiteral("dcButSave"))->click();

    EXPECT_EQ(env.dialogs.shown.last().title, QStringLiteral("OK.OK.OK"));
    EXPECT_TRUE(
        env.ctx.state.RemoteConnectionString.contains(QStringLiteral("Server=127.0.0.1\\")));
    EXPECT_EQ(env.ctx.state.RemoteConnectionFallback, env.ctx.state.RemoteConnectionString);
    EXPECT_EQ(env.scalar(QStringLiteral("SELECT 原版说明 FROM 版本表")).toString(),
              QStringLiteral("127.0.0.1"));
}
