/*
 * Tests client sessions on the throw-away server. An expired session is renewed without a dialog,
 * repeated wrong passwords lead to a delay rather than a lockout, and choosing another server
 * clears the tokens. SetUp points the current, primary and fallback strings at the client string.
 * It keeps an owner connection for editing the server's session and login-failure tables directly.
 */
#include "db/PostgresConnection.h"
#include "remote/RemoteConnection.h"
#include "app/ServerApi.h"
#include "remote/ServerChoice.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using remote::Caller;
using remote::LoginResult;

// Sessions against the throw-away server: the user never sees a renewal, a delay is told
// apart from a wrong password, and another server forgets the tokens.
class ServerSession : public ::testing::Test {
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
    }

    // Ends every live session of `user` on the server, as an expiry would.
    void expireSessions(const QString& user) {
        // Marks every session row of the user as expired one second ago, using the server's native
        // $1 placeholder.
        owner_->execNative(QStringLiteral("UPDATE lanvik.lanvik_sessions SET expires = now() - "
                                          "interval '1 second' WHERE 用户号 = $1"),
                           {user});
    }

    TestEnv env;
    std::unique_ptr<db::PostgresConnection> owner_;
};

TEST_F(ServerSession, AnExpiredSessionIsRenewedWithoutTheUserSeeingIt) {
    const LoginResult login =
        remote::OpenUserSession(env.ctx, QStringLiteral("Zur"), QStringLiteral("ZurTest9"));
    ASSERT_EQ(login.kind, LoginResult::Kind::Accepted);
    const QString first = env.ctx.state.RemoteSession;
    EXPECT_EQ(first.size(), 32);
    EXPECT_FALSE(login.row.hasColumn(QStringLiteral("密码")));

    expireSessions(QStringLiteral("Zur"));
    // The predicate treats an empty result as a refusal. After expiry the first call is refused,
    // the session is renewed and the call is repeated. The caller gets one row and a new token,
    // and no dialog is shown.
    const db::Rows own = remote::CallServer(
        env.ctx, Caller::User, QStringLiteral("lanvik_load_user"), {QStringLiteral("Zur")},
        [](const db::Rows& rows) { return rows.isEmpty(); });
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.text(0, QStringLiteral("用户号")), QStringLiteral("Zur"));
    EXPECT_NE(env.ctx.state.RemoteSession, first);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());

    // The same through the statement runner, whose refusal value is -1.
    expireSessions(QStringLiteral("Zur"));
    // refusedWhen(-2) marks -2 as the refusal value. After the silent renewal, the unknown paper
    // gives -1.
    EXPECT_EQ(remote::ExecuteRemote(env.ctx, Caller::User, QStringLiteral("tongji_shijuan"),
                                    {QStringLiteral("no such paper")}, remote::refusedWhen(-2)),
              -1);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

TEST_F(ServerSession, WrongPasswordsAreRefusedThenDelayedButNeverLockedOut) {
    // Clears earlier failures of ceshi3 so the count starts at zero.
    owner_->execNative(QStringLiteral("DELETE FROM lanvik.lanvik_login_failures "
                                      "WHERE kind = 'user' AND account = 'ceshi3'"),
                       {});
    LoginResult result;
    for (int i = 0; i < 5; ++i) {
        result = remote::OpenUserSession(env.ctx, QStringLiteral("ceshi3"), QStringLiteral("x"));
        EXPECT_EQ(result.kind, LoginResult::Kind::Refused) << i;
    }
    // A sixth wrong password is still Refused. Only the right password then reports Delayed, with
    // a wait of at least one second and no session.
    result = remote::OpenUserSession(env.ctx, QStringLiteral("ceshi3"), QStringLiteral("x"));
    EXPECT_EQ(result.kind, LoginResult::Kind::Refused);
    result = remote::OpenUserSession(env.ctx, QStringLiteral("ceshi3"), QStringLiteral("Ceshi3pw"));
    EXPECT_EQ(result.kind, LoginResult::Kind::Delayed);
    EXPECT_GE(result.waitSeconds, 1);
    EXPECT_TRUE(env.ctx.state.RemoteSession.isEmpty());

    // An administrator clears the delay; the right password works at once.
    ASSERT_EQ(
        remote::OpenUserSession(env.ctx, QStringLiteral("Qor"), QStringLiteral("QorTest9")).kind,
        LoginResult::Kind::Accepted);
    EXPECT_EQ(
        remote::ExecuteRemote(env.ctx, Caller::User, QStringLiteral("lanvik_clear_login_delay"),
                              {QStringLiteral("ceshi3")}),
        1);
    EXPECT_EQ(
        remote::OpenUserSession(env.ctx, QStringLiteral("ceshi3"), QStringLiteral("Ceshi3pw")).kind,
        LoginResult::Kind::Accepted);
    EXPECT_EQ(env.ctx.state.RemoteSessionUser, QStringLiteral("ceshi3"));
}

TEST_F(ServerSession, AnotherServerForgetsBothTokens) {
    ASSERT_EQ(
        remote::OpenUserSession(env.ctx, QStringLiteral("Zur"), QStringLiteral("ZurTest9")).kind,
        LoginResult::Kind::Accepted);
    env.ctx.state.ExamSession = QStringLiteral("token");
    // Saving the default server empties the user session, its password and the examinee token.
    remote::SaveDefaultServer(env.ctx);
    EXPECT_TRUE(env.ctx.state.RemoteSession.isEmpty());
    EXPECT_TRUE(env.ctx.state.RemoteSessionPassword.isEmpty());
    EXPECT_TRUE(env.ctx.state.ExamSession.isEmpty());
}

}  // namespace
