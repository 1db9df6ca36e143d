/*
 * Runs the maintenance console's execute, write and read functions against a live test server
 * named by LANVIK_TEST_SERVER, and is skipped when that variable is unset. A real session comes
 * from the server's login function. The test seeds a row with ConsoleExecute, overwrites one field
 * with ConsoleWrite and reads it back with ConsoleRead. It then checks that the user table's
 * password column is refused and that a forged session gets no statement run. The seed row is
 * deleted before and after, so a rerun starts clean.
 */
#include "db/PostgresConnection.h"
#include "maint/SqlConsole.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// The console on the throw-away server, through the console function with Zur's session;
// skipped without it.
TEST(SqlConsoleServer, ReadsWritesAndRunsStatementsOnTheServer) {
    const QString server = qEnvironmentVariable("LANVIK_TEST_SERVER");
    if (server.isEmpty()) {
        GTEST_SKIP() << "no test server";
    }
    TestEnv env;
    env.ctx.state.RemoteConnectionString = server;
    env.ctx.state.CurrentUser.UserId = QStringLiteral("Zur");
    env.ctx.state.CurrentUser.Credibility = 9;
    // The session token is the first row's 会话 column of lanvik_login's result; an empty token
    // stops the test here.
    env.ctx.state.RemoteSession =
        db::PostgresConnection(server)
            .callFunction(QStringLiteral("lanvik_login"),
                          {QStringLiteral("Zur"), QStringLiteral("ZurTest9")})
            .value(0, QStringLiteral("会话"))
            .toString();
    ASSERT_FALSE(env.ctx.state.RemoteSession.isEmpty());
    // With 1 as its second argument, the console's connection text is expected to be the server
    // string itself.
    const QString connection = maint::ConsoleConnectionText(env.ctx, 1);
    ASSERT_EQ(connection, server);
    const QString password = env.ctx.settings.writePassword;

    // Deleting first clears a row left by an interrupted run, so the insert below cannot collide.
    // The key holds a doubled quote, which SQL reads as one quote, and a %.
    ASSERT_TRUE(maint::ConsoleExecute(
                    env.ctx, connection, password,
                    QStringLiteral("Delete From 总题库 Where 发表号 = '控制台''%测试0001'"))
                    .has_value());
    ASSERT_TRUE(
        maint::ConsoleExecute(env.ctx, connection, password,
                              QStringLiteral("Insert Into 总题库 (发表号, 试卷号, 问题) Values "
                                             "('控制台''%测试0001', 'x', '旧')"))
            .has_value());
    const maint::FieldTarget target{QStringLiteral("总题库"), QStringLiteral("问题"),
                                    QStringLiteral("Where ( 发表号 = '控制台''%测试0001' )")};
    // The new value contains a single quote, so reading it back unchanged shows that ConsoleWrite
    // quotes it.
    const auto written =
        maint::ConsoleWrite(env.ctx, connection, password, target, QStringLiteral("新的 'x'"));
    ASSERT_TRUE(written.has_value());
    // The returned text is only required to contain a '1', as in a count of one changed row.
    EXPECT_TRUE(written->contains(u'1')) << qPrintable(*written);
    QString value;
    ASSERT_TRUE(maint::ConsoleRead(env.ctx, connection, target, value));
    EXPECT_EQ(value, QStringLiteral("新的 'x'"));

    // No password hash, whatever the console is asked; no statement without the session.
    const maint::FieldTarget hashes{QStringLiteral("用户表"), QStringLiteral("密码"), QString()};
    // The read is refused for this column even with an empty where clause.
    EXPECT_FALSE(maint::ConsoleRead(env.ctx, connection, hashes, value));
    const QString session = env.ctx.state.RemoteSession;
    env.ctx.state.RemoteSession = QStringLiteral("forged");
    // A forged session yields an engaged but empty result, not nullopt, and the row stays.
    EXPECT_EQ(maint::ConsoleExecute(
                  env.ctx, connection, password,
                  QStringLiteral("Delete From 总题库 Where 发表号 = '控制台''%测试0001'")),
              QString());
    // The session is restored so the final cleanup delete is accepted; its result is not checked.
    env.ctx.state.RemoteSession = session;
    maint::ConsoleExecute(env.ctx, connection, password,
                          QStringLiteral("Delete From 总题库 Where 发表号 = '控制台''%测试0001'"));
}
