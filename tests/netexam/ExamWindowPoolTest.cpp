/*
 * Checks the server's exam-window rules and a session through the connection pool against a live
 * server, skipping when the environment variables are unset. SetUp seeds one category drawing
 * three items from the paper pw_bank, one examinee pw1 with an empty password, and his item set,
 * all as the owner connection. The helpers then call the server as the program does: offered()
 * lists categories, login() opens a session, and items() and answer() act as the examinee. Each
 * test sets RemoteConnectionString before its first call.
 */
#include "app/ServerApi.h"
#include "db/PostgresConnection.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>

// A category's scheduled window and the connection pool, as the program calls the server:
// directly (LANVIK_TEST_SERVER) and through the pool of scripts/pg-local.sh
// (LANVIK_TEST_POOL, when PgBouncer is installed). Skipped without them.
namespace {

using remote::Caller;
using remote::LoginResult;

// Contains a quote and a percent sign; every statement binds it as $1 and never splices it into
// SQL text.
const QString category = QStringLiteral("pw定时'%");

class ExamWindowPool : public ::testing::Test {
protected:
    void SetUp() override {
        const QString owner = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (qEnvironmentVariable("LANVIK_TEST_SERVER").isEmpty() || owner.isEmpty()) {
            GTEST_SKIP() << "no test server";
        }
        env.ctx.state.RemoteOpenFailMessage = QStringLiteral("远程失败");
        owner_ = std::make_unique<db::PostgresConnection>(owner);
        // Unqualified table names below resolve in the lanvik schema first.
        owner_->execNative(QStringLiteral("SET search_path = lanvik, public"), {});
        // Clears rows left by an earlier run before seeding, so the inserts start from a known
        // state.
        removeData();
        // Three rows, pw_j1 to pw_j3, each with answer 'A' and score 1.
        sql(
            QStringLiteral("INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案, 得分数) "
                           "SELECT 'pw_j' || i, 'pw_bank', '1', 'A', 1 "
                           "FROM generate_series(1, 3) AS i"));
        // The condition string selects pw_bank, and the first count asks for 3, so items() later
        // expects exactly three keys.
        sql(QStringLiteral(
                "INSERT INTO 考类表 (考类, 条件串, 有效日, 判断题数, 单选题数, 多选题数, "
                "填空题数, 解答题数) VALUES ($1, '试卷号 = ''pw_bank''', "
                "localtimestamp + interval '10 days', 3, 0, 0, 0, 0)"),
            {category});
        // An empty password matches login(), which sends an empty QString.
        sql(QStringLiteral("INSERT INTO 考生表 (考类, 考试人, 密码, 有效日) VALUES "
                           "($1, 'pw1', '', localtimestamp + interval '10 days')"),
            {category});
        sql(QStringLiteral("SELECT lvk_generate_set(k, 'pw1') FROM 考类表 AS k WHERE 考类 = $1"),
            {category});
    }

    void TearDown() override {
        // owner_ is null when SetUp skipped before connecting, so nothing is deleted then.
        if (owner_) {
            removeData();
        }
    }

    // Every statement is limited to this category or to pw_bank, so other data on the shared
    // server stays.
    void removeData() {
        sql(QStringLiteral("DELETE FROM 考题库 WHERE 考类 = $1"), {category});
        sql(QStringLiteral("DELETE FROM 考生表 WHERE 考类 = $1"), {category});
        sql(QStringLiteral("DELETE FROM 考类表 WHERE 考类 = $1"), {category});
        sql(QStringLiteral("DELETE FROM 总题库 WHERE 试卷号 = 'pw_bank'"));
        sql(QStringLiteral("DELETE FROM lanvik_sessions WHERE 考类 = $1"), {category});
    }

    void sql(const QString& statement, const db::Params& params = {}) {
        owner_->execNative(statement, params);
    }

    // Binds category as $1 and returns the first column of the first row.
    QVariant ownerValue(const QString& statement) {
        return owner_->queryNative(statement, {category}).value(0, 0);
    }

    // Opening and closing relative to now, in the server's time ('NULL' for no bound).
    void setWindow(const char* opens, const char* closes) {
        // Both arguments are spliced into the SQL as written, so callers pass quoted interval
        // literals: '-1 minute' and '1 hour' open a minute ago and close in an hour. NULL makes
        // the sum NULL, which leaves that bound open.
        sql(QStringLiteral("UPDATE 考类表 SET 开考时间 = localtimestamp + %1::interval, "
                           "结考时间 = localtimestamp + %2::interval WHERE 考类 = $1")
                .arg(QString::fromLatin1(opens), QString::fromLatin1(closes)),
            {category});
    }

    // True only if the category appears in the list the server gives any caller.
    bool offered() {
        const db::Rows rows =
            remote::CallServer(env.ctx, Caller::Anyone, QStringLiteral("lanvik_exam_categories"));
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.text(i, QStringLiteral("考类")) == category) {
                return true;
            }
        }
        return false;
    }

    LoginResult login() {
        return remote::OpenExamSession(env.ctx, category, QStringLiteral("pw1"), QString());
    }

    int answer(int item, const QString& text) {
        // Returns the first column as an int: 1 for a stored answer, -4 once the window has
        // closed.
        return remote::CallServer(env.ctx, Caller::Examinee, QStringLiteral("lanvik_exam_answer"),
                                  {item, text}, remote::refusedWhen(-1))
            .value(0, 0)
            .toInt();
    }

    // Keys from the first column, in the order the server returns them.
    QList<int> items() {
        const db::Rows rows =
            remote::CallServer(env.ctx, Caller::Examinee, QStringLiteral("lanvik_exam_items"));
        QList<int> keys;
        for (int i = 0; i < rows.size(); ++i) {
            keys << rows.value(i, 0).toInt();
        }
        return keys;
    }

    TestEnv env;
    std::unique_ptr<db::PostgresConnection> owner_;
};

TEST_F(ExamWindowPool, TheWindowDecidesOfferLoginAndAnswersAndItsCloseEndsTheExam) {
    env.ctx.state.RemoteConnectionString = qEnvironmentVariable("LANVIK_TEST_SERVER");
    setWindow("'1 hour'", "'2 hours'");
    EXPECT_FALSE(offered());
    const LoginResult early = login();
    EXPECT_EQ(early.kind, LoginResult::Kind::Refused);
    EXPECT_EQ(early.row.integer(0, QStringLiteral("结果")), 3);

    setWindow("'-1 minute'", "'1 hour'");
    EXPECT_TRUE(offered());
    ASSERT_EQ(login().kind, LoginResult::Kind::Accepted);
    const QList<int> keys = items();
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(answer(keys.at(0), QStringLiteral("A")), 1);
    EXPECT_EQ(answer(keys.at(1), QStringLiteral("B")), 1);

    // The closing time has come: the next answer is refused and ends the exam with the two
    // answers received.
    sql(QStringLiteral("UPDATE 考生表 SET 登录次数 = 1 WHERE 考类 = $1"), {category});
    // The window closed a second ago: offer, answer and login are all refused from here on.
    setWindow("'-2 hours'", "'-1 second'");
    EXPECT_FALSE(offered());
    EXPECT_EQ(answer(keys.at(2), QStringLiteral("A")), -4);
    // Only two answers arrived: A matches the stored answer and B does not. That gives finished 1,
    // right 1, total 3.
    EXPECT_EQ(
        ownerValue(QStringLiteral("SELECT 考毕否 || ':' || 总对数 || ':' || 总题数 FROM 考生表 "
                                  "WHERE 考类 = $1"))
            .toString(),
        QStringLiteral("1:1:3"));
    EXPECT_EQ(login().row.integer(0, QStringLiteral("结果")), 3);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

// Through the pool every call may meet another server connection: the texts the program
// sends again and again must not rely on statements prepared on one of them, and no
// startup option may reach the pool.
TEST_F(ExamWindowPool, AnExamineeLogsInAndAnswersThroughThePool) {
    const QString pool = qEnvironmentVariable("LANVIK_TEST_POOL");
    if (pool.isEmpty()) {
        GTEST_SKIP() << "no pool (PgBouncer not installed)";
    }
    env.ctx.state.RemoteConnectionString = pool;
    EXPECT_TRUE(offered());
    ASSERT_EQ(login().kind, LoginResult::Kind::Accepted);
    const QList<int> keys = items();
    ASSERT_EQ(keys.size(), 3);
    // Fifteen answers over possibly different pooled connections. Round 4 is even, so the last
    // answers are all A, which gives 总对数 3 and "AAA".
    for (int round = 0; round < 5; ++round) {
        for (int key : keys) {
            EXPECT_EQ(answer(key, round % 2 == 0 ? QStringLiteral("A") : QStringLiteral("B")), 1);
        }
    }
    const QString report =
        remote::CallServer(env.ctx, Caller::Examinee, QStringLiteral("lanvik_exam_submit"))
            .value(0, 0)
            .toString();
    EXPECT_TRUE(report.contains(QStringLiteral("总对数：3"))) << report.toStdString();
    EXPECT_EQ(
        ownerValue(QStringLiteral("SELECT string_agg(考试回答, '' ORDER BY 顺序号) FROM 考题库 "
                                  "WHERE 考类 = $1"))
            .toString(),
        QStringLiteral("AAA"));
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

}  // namespace
