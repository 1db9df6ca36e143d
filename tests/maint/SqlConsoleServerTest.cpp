#include "maint/SqlConsole.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// The console on the throw-away server, with the client role's rights; skipped without it.
TEST(SqlConsoleServer, ReadsWritesAndRunsStatementsOnTheServer) {
    const QString server = qEnvironmentVariable("LANVIK_TEST_SERVER");
    if (server.isEmpty()) {
        GTEST_SKIP() << "no test server";
    }
    TestEnv env;
    env.ctx.state.RemoteConnectionString = server;
    env.ctx.state.CurrentUser.UserId = QStringLiteral("Zur");
    env.ctx.state.CurrentUser.Credibility = 9;
    const QString connection = maint::ConsoleConnectionText(env.ctx, 1);
    ASSERT_EQ(connection, server);
    const QString password = env.ctx.settings.writePassword;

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
    const auto written =
        maint::ConsoleWrite(env.ctx, connection, password, target, QStringLiteral("新的 'x'"));
    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(written->contains(u'1')) << qPrintable(*written);
    QString value;
    ASSERT_TRUE(maint::ConsoleRead(env.ctx, connection, target, value));
    EXPECT_EQ(value, QStringLiteral("新的 'x'"));

    // The client role may not read password hashes, whatever the console is asked.
    const maint::FieldTarget hashes{QStringLiteral("用户表"), QStringLiteral("密码"), QString()};
    EXPECT_FALSE(maint::ConsoleRead(env.ctx, connection, hashes, value));
    maint::ConsoleExecute(env.ctx, connection, password,
                          QStringLiteral("Delete From 总题库 Where 发表号 = '控制台''%测试0001'"));
}
