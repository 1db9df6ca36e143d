/*
 * Exercises remote accounts against a live test server named by two environment variables: one
 * connection string for the app, and one owner connection the fixture uses to create, read and
 * delete server rows directly. Each test makes accounts with makeUser and drives the windows or
 * the remote:: functions through env.ctx. It then checks the app state, the server rows through
 * serverValue, or the local database through env.scalar. TearDown deletes every id recorded in
 * made_, along with its session and login-failure rows, and sets Zur's level back to 9.
 */
#include "app/AppInfo.h"
#include "app/Log.h"
#include "db/PostgresConnection.h"
#include "records/UserState.h"
#include "remote/FrmYcUser1.h"
#include "remote/FrmYcUserMM.h"
#include "remote/FrmYcZhuCe.h"
#include "remote/RemoteAccount.h"
#include "app/ServerApi.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Remote accounts against the throw-away server: the login and its points, the level a
// login grants, the password window's rules and rights, the profile's rights. Each test
// makes its own accounts and removes them.
class RemoteAccount : public ::testing::Test {
protected:
    // Without both variables the test is skipped before owner_ is created, which is why TearDown
    // returns early when owner_ is null.
    void SetUp() override {
        const QString client = qEnvironmentVariable("LANVIK_TEST_SERVER");
        const QString owner = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (client.isEmpty() || owner.isEmpty()) {
            GTEST_SKIP() << "no test server";
        }
        // All three connection settings point at the same server, so whichever one the login code
        // uses reaches the test database.
        env.ctx.state.RemoteConnectionString = client;
        env.ctx.state.RemoteConnectionPrimary = client;
        env.ctx.state.RemoteConnectionFallback = client;
        // A recognisable open-failure message lets the last test tell a failed connection apart
        // from a refused login.
        env.ctx.state.RemoteOpenFailMessage = QStringLiteral("fail");
        // Every test starts as the standalone user.
        env.ctx.state.CurrentUser.UserId = app::standaloneUser();
        owner_ = std::make_unique<db::PostgresConnection>(owner);
    }

    void TearDown() override {
        if (!owner_) {
            return;
        }
        // Session and failure rows for an id are removed before its user row; ids with no server
        // row still have their failure rows cleared.
        for (const QString& id : made_) {
            owner_->execNative(
                QStringLiteral("DELETE FROM lanvik.lanvik_sessions WHERE 用户号 = $1"), {id});
            owner_->execNative(
                QStringLiteral("DELETE FROM lanvik.lanvik_login_failures WHERE account = $1"),
                {id});
            owner_->execNative(QStringLiteral("DELETE FROM lanvik.用户表 WHERE 用户号 = $1"), {id});
        }
        // Runs after every test, whether or not the test changed Zur's level; two tests raise it
        // to 8.
        owner_->execNative(
            QStringLiteral("UPDATE lanvik.用户表 SET 信誉度 = 9 WHERE 用户号 = 'Zur'"), {});
    }

    // A server account with a level and points.
    void makeUser(const QString& id, const QString& password, int level, double points = 0) {
        // The level is bound as a parameter and cast to int in the SQL.
        owner_->execNative(QStringLiteral("SELECT lanvik.lanvik_add_user($1, $2, $3::int)"),
                           {id, password, level});
        // The login date is cleared so the account's next login counts as its first; the first
        // test expects no previous login date from it.
        owner_->execNative(
            QStringLiteral(
                "UPDATE lanvik.用户表 SET 积分数 = $2::float8, 登录日期 = NULL WHERE 用户号 = $1"),
            {id, points});
        // Every recorded id is deleted in TearDown.
        made_ << id;
    }

    // The column is pasted into the SQL text, so callers may pass an expression such as
    // coalesce(...); only the id is bound. The result is the first cell of the result.
    QVariant serverValue(const QString& id, const QString& column) {
        return owner_
            ->queryNative(QStringLiteral("SELECT ") + column +
                              QStringLiteral(" FROM lanvik.用户表 WHERE 用户号 = $1"),
                          {id})
            .value(0, 0);
    }

    // The login window used as the user uses it.
    void loginThroughWindow(const QString& user, const QString& password) {
        // A fresh window for each call, destroyed on return; login() is called directly rather
        // than through a button.
        remote::FrmYcZhuCe window(env.ctx);
        window.findChild<QLineEdit*>(QStringLiteral("Text用户"))->setText(user);
        window.findChild<QLineEdit*>(QStringLiteral("Text密码"))->setText(password);
        window.login();
    }

    TestEnv env;
    std::unique_ptr<db::PostgresConnection> owner_;
    QStringList made_;
};

// Starting at 41 points, the first login leaves 42 both in the app and on the server. The reopened
// window shows 43, and after its login the server holds 44. The account at 999999999 stays at that
// value after logging in.
TEST_F(RemoteAccount, ALoginAddsAPointBelowTheCapAndEachLoginOfTheRunAddsAnother) {
    makeUser(QStringLiteral("acc41"), QStringLiteral("Acc41pw"), 3, 41);
    makeUser(QStringLiteral("accmax"), QStringLiteral("AccMaxpw"), 3, 999999999);

    loginThroughWindow(QStringLiteral("acc41"), QStringLiteral("Acc41pw"));
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    EXPECT_TRUE(env.ctx.state.RemoteLoggedIn);
    EXPECT_EQ(env.ctx.state.RemoteUser.Points, 42);
    EXPECT_EQ(serverValue(QStringLiteral("acc41"), QStringLiteral("积分数")).toDouble(), 42);
    // The first login: no previous login date, the join date set now.
    EXPECT_EQ(env.ctx.state.RemoteUser.LoginDate, app::neverDate());
    EXPECT_FALSE(serverValue(QStringLiteral("acc41"), QStringLiteral("加入日期")).isNull());
    EXPECT_EQ(env.ctx.state.CurrentUser.UserId, QStringLiteral("acc41"));

    // The window opened again in the same run logs in by itself with the kept password.
    {
        remote::FrmYcZhuCe again(env.ctx);
        // With a login kept for the run, the user field is disabled.
        EXPECT_FALSE(again.findChild<QLineEdit*>(QStringLiteral("Text用户"))->isEnabled());
        EXPECT_EQ(again.findChild<QLabel*>(QStringLiteral("LabJiFen"))->text(),
                  QStringLiteral("43"));
        again.login();
    }
    EXPECT_EQ(serverValue(QStringLiteral("acc41"), QStringLiteral("积分数")).toDouble(), 44);
    EXPECT_NE(env.ctx.state.RemoteUser.LoginDate, app::neverDate());

    // Back to the standalone user, as in SetUp, before logging in as the second account.
    env.ctx.state.CurrentUser.UserId = app::standaloneUser();
    loginThroughWindow(QStringLiteral("accmax"), QStringLiteral("AccMaxpw"));
    EXPECT_EQ(env.ctx.state.RemoteUser.Points, 999999999);
    EXPECT_EQ(serverValue(QStringLiteral("accmax"), QStringLiteral("积分数")).toDouble(),
              999999999);
}

// The level of 8 is kept while RemoteLoggedIn is true; after the flag is cleared, LoadUser on the
// same id gives 6.
TEST_F(RemoteAccount, ALevelAboveSixHoldsOnlyWhileLoggedIn) {
    makeUser(QStringLiteral("acc8"), QStringLiteral("Acc8pw8"), 8);
    loginThroughWindow(QStringLiteral("acc8"), QStringLiteral("Acc8pw8"));
    EXPECT_EQ(env.ctx.state.CurrentUser.Credibility, 8);
    // The mirrored row keeps the level but no password.
    EXPECT_EQ(env.scalar(QStringLiteral("Select 信誉度 From 用户表 Where 用户号 = 'acc8'")).toInt(),
              8);
    EXPECT_EQ(
        env.scalar(QStringLiteral("Select 密码 From 用户表 Where 用户号 = 'acc8'")).toString(),
        QString());

    env.ctx.state.RemoteLoggedIn = false;
    app::LoadUser(env.ctx, QStringLiteral("acc8"));
    EXPECT_EQ(env.ctx.state.CurrentUser.Credibility, 6);
}

// A wrong password for an existing account and any password for an unknown one give the same
// dialog text. After seven failures in all, even the right password gets the too-many-failures
// message.
TEST_F(RemoteAccount, FailedLoginsLookAlikeThenTheServerMakesThemWait) {
    makeUser(QStringLiteral("accbad"), QStringLiteral("Accbadpw"), 3);
    loginThroughWindow(QStringLiteral("accbad"), QStringLiteral("wrongpw"));
    loginThroughWindow(QStringLiteral("accnobody"), QStringLiteral("wrongpw"));
    // accnobody has no server row, but it is recorded so TearDown clears the failure rows logged
    // for it.
    made_ << QStringLiteral("accnobody");
    ASSERT_EQ(env.dialogs.shown.size(), 2);
    EXPECT_EQ(env.dialogs.shown.at(0).text, env.dialogs.shown.at(1).text);
    EXPECT_EQ(env.dialogs.last(), QStringLiteral("没有此用户！可能你输入的注册信息有误?"));
    EXPECT_FALSE(env.ctx.state.RemoteLoggedIn);

    for (int i = 0; i < 6; ++i) {
        loginThroughWindow(QStringLiteral("accbad"), QStringLiteral("wrongpw"));
    }
    loginThroughWindow(QStringLiteral("accbad"), QStringLiteral("Accbadpw"));
    EXPECT_TRUE(env.dialogs.last().startsWith(QStringLiteral("登录失败次数过多")));
    EXPECT_FALSE(env.ctx.state.RemoteLoggedIn);
}

TEST_F(RemoteAccount, ThePasswordWindowCleansTheNewPasswordAndTheServerDecidesWhoResets) {
    makeUser(QStringLiteral("accpw"), QStringLiteral("Accpwold"), 3);
    makeUser(QStringLiteral("accother"), QStringLiteral("Accother"), 3);
    loginThroughWindow(QStringLiteral("accpw"), QStringLiteral("Accpwold"));
    {
        remote::FrmYcUserMM window(env.ctx);
        EXPECT_FALSE(window.findChild<QLineEdit*>(QStringLiteral("TextUser"))->isEnabled());
        window.findChild<QLineEdit*>(QStringLiteral("TextMiMa"))
            ->setText(QStringLiteral("Accpwold"));
        window.findChild<QLineEdit*>(QStringLiteral("TextNew1"))
            ->setText(QStringLiteral("new pw'1"));
        window.findChild<QLineEdit*>(QStringLiteral("TextNew2"))->setText(QStringLiteral("newpw1"));
        // TextNew1 held "new pw'1" and TextNew2 "newpw1". The change succeeds, and TextNew1
        // afterwards reads newpw1, so the space and apostrophe were stripped and the result
        // matches TextNew2.
        EXPECT_TRUE(window.changePassword());
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("TextNew1"))->text(),
                  QStringLiteral("newpw1"));
    }
    EXPECT_EQ(env.dialogs.last(),
              QStringLiteral("远程用户已经存在，您成功修改了用户的远程登陆密码。"));
    // RemoteLogin returns 1 when the new password is accepted, while the local mirror row still
    // holds an empty password.
    EXPECT_EQ(remote::RemoteLogin(env.ctx, QStringLiteral("accpw"), QStringLiteral("newpw1")), 1);
    EXPECT_EQ(
        env.scalar(QStringLiteral("Select 密码 From 用户表 Where 用户号 = 'accpw'")).toString(),
        QString());

    // An ordinary user cannot set another user's password without the old one.
    EXPECT_EQ(remote::ChangeRemotePassword(env.ctx, QStringLiteral("accother"),
                                           QStringLiteral("guessed"), QStringLiteral("taken1")),
              1);
    EXPECT_EQ(remote::ChangeRemotePassword(env.ctx, QStringLiteral("accnone"),
                                           QStringLiteral("guessed"), QStringLiteral("taken1")),
              0);
    // "Zur" of level 8 may, with any old password; his session proves who he is.
    owner_->execNative(QStringLiteral("UPDATE lanvik.用户表 SET 信誉度 = 8 WHERE 用户号 = 'Zur'"),
                       {});
    // Zur's server level was raised to 8 just before; CompleteRemoteLogin brings it into the
    // current user, and the window then enables TextUser.
    ASSERT_EQ(remote::RemoteLogin(env.ctx, QStringLiteral("Zur"), QStringLiteral("ZurTest9")), 1);
    remote::CompleteRemoteLogin(env.ctx);
    EXPECT_EQ(env.ctx.state.CurrentUser.Credibility, 8);
    {
        remote::FrmYcUserMM window(env.ctx);
        auto* user = window.findChild<QLineEdit*>(QStringLiteral("TextUser"));
        EXPECT_TRUE(user->isEnabled());
        // The spaces around the id are deliberate; the later login as accother with Reset99 shows
        // the trimmed id is the one that was changed.
        user->setText(QStringLiteral(" accother "));
        window.findChild<QLineEdit*>(QStringLiteral("TextMiMa"))
            ->setText(QStringLiteral("anything"));
        window.findChild<QLineEdit*>(QStringLiteral("TextNew1"))
            ->setText(QStringLiteral("Reset99"));
        window.findChild<QLineEdit*>(QStringLiteral("TextNew2"))
            ->setText(QStringLiteral("Reset99"));
        EXPECT_TRUE(window.changePassword());
    }
    EXPECT_EQ(remote::RemoteLogin(env.ctx, QStringLiteral("accother"), QStringLiteral("Reset99")),
              1);
}

// After the login from 5 points the window shows 6, and 信誉度 is disabled. Of the three fields typed
// in, only the address reaches the server; 信誉度 stays 3 and 虚拟金 stays empty.
TEST_F(RemoteAccount, AnOrdinaryUserCannotRaiseHisOwnLevelGoldOrPoints) {
    makeUser(QStringLiteral("accprof"), QStringLiteral("Accprofpw"), 3, 5);
    loginThroughWindow(QStringLiteral("accprof"), QStringLiteral("Accprofpw"));
    remote::FrmYcUser1 window(env.ctx);
    EXPECT_FALSE(window.field(QStringLiteral("信誉度"))->isEnabled());
    EXPECT_EQ(window.field(QStringLiteral("积分数"))->text(), QStringLiteral("6"));
    window.field(QStringLiteral("信誉度"))->setText(QStringLiteral("9"));
    window.field(QStringLiteral("虚拟金"))->setText(QStringLiteral("500"));
    window.field(QStringLiteral("地址"))->setText(QStringLiteral("海边路1号"));
    EXPECT_TRUE(window.save());
    EXPECT_EQ(serverValue(QStringLiteral("accprof"), QStringLiteral("信誉度")).toInt(), 3);
    EXPECT_EQ(serverValue(QStringLiteral("accprof"), QStringLiteral("coalesce(虚拟金, 0)")).toInt(),
              0);
    EXPECT_EQ(serverValue(QStringLiteral("accprof"), QStringLiteral("地址")).toString(),
              QStringLiteral("海边路1号"));

    // A bad number changes nothing on the server.
    window.field(QStringLiteral("地址"))->setText(QStringLiteral("别处"));
    // An unparsable number in 下载数 makes save() return false with the date-or-number dialog, and
    // the address typed for the same save is not written.
    window.field(QStringLiteral("下载数"))->setText(QStringLiteral("x1"));
    EXPECT_FALSE(window.save());
    EXPECT_EQ(env.dialogs.last(), QStringLiteral("日期型数据或数字出现异常！请修改！"));
    EXPECT_EQ(serverValue(QStringLiteral("accprof"), QStringLiteral("地址")).toString(),
              QStringLiteral("海边路1号"));
}

TEST_F(RemoteAccount, AProfileAdministratorLooksUpAndSavesAnotherUser) {
    makeUser(QStringLiteral("accdone"), QStringLiteral("Accdonepw"), 2);
    // Zur logs in through the remote functions without the window, at the level the server holds
    // for him, which TearDown sets to 9.
    ASSERT_EQ(remote::RemoteLogin(env.ctx, QStringLiteral("Zur"), QStringLiteral("ZurTest9")), 1);
    remote::CompleteRemoteLogin(env.ctx);
    remote::FrmYcUser1 window(env.ctx);
    window.field(QStringLiteral("用户号"))->setText(QStringLiteral("accdone"));
    window.lookUpUser();
    EXPECT_EQ(window.field(QStringLiteral("信誉度"))->text(), QStringLiteral("2"));
    // The server gives no password hash with any row.
    const auto profile = remote::LoadRemoteProfile(env.ctx, QStringLiteral("accdone"));
    ASSERT_TRUE(profile.has_value());
    EXPECT_FALSE(profile->hasColumn(QStringLiteral("密码")));
    window.field(QStringLiteral("信誉度"))->setText(QStringLiteral("5"));
    EXPECT_TRUE(window.save());
    EXPECT_EQ(serverValue(QStringLiteral("accdone"), QStringLiteral("信誉度")).toInt(), 5);
}

TEST_F(RemoteAccount, NoPasswordReachesTheLocalDatabaseOrTheLog) {
    // The log goes to a file in a temporary directory. The test runs a login, a password change, a
    // failed login and a login against an unreachable server, then searches the file for all three
    // passwords.
    QTemporaryDir logDir;
    ASSERT_TRUE(app::log::startFile(logDir.path()));
    makeUser(QStringLiteral("accsec"), QStringLiteral("SecretPw7"), 3);
    loginThroughWindow(QStringLiteral("accsec"), QStringLiteral("SecretPw7"));
    remote::ChangeRemotePassword(env.ctx, QStringLiteral("accsec"), QStringLiteral("SecretPw7"),
                                 QStringLiteral("Secret2nd"));
    loginThroughWindow(QStringLiteral("accsec"), QStringLiteral("WrongPw77"));
    // A failing server is logged with its cause only.
    env.ctx.state.RemoteConnectionString =
        QStringLiteral("Provider=sqloledb;Server=127.0.0.1\\X,1;database=QorTiKu100;Uid=u;Pwd=p");
    loginThroughWindow(QStringLiteral("accsec"), QStringLiteral("Secret2nd"));
    EXPECT_EQ(env.dialogs.last(), QStringLiteral("fail"));
    // The file log is stopped before the file is read.
    app::log::stopFile();

    QFile log(logDir.filePath(QStringLiteral("lanvik.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    // A non-empty log shows that logging ran, so the absence checks below mean something.
    EXPECT_FALSE(written.isEmpty());
    for (const QString& secret :
         {QStringLiteral("SecretPw7"), QStringLiteral("Secret2nd"), QStringLiteral("WrongPw77")}) {
        EXPECT_FALSE(written.contains(secret)) << secret.toStdString();
    }
    // No local 用户表 row may hold a non-empty 密码 after all these steps.
    EXPECT_EQ(env.scalar(QStringLiteral("Select Count(*) From 用户表 Where 密码 <> ''")).toInt(),
              0);
}

}  // namespace
