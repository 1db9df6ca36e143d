/*
 * Base fixture for examinee-side exam tests. SetUp reads two connection strings from the
 * environment, points the program context at the client one, and opens a separate owner connection
 * that writes and reads the test rows directly. Each test first runs removeData and then addData,
 * so rows left by an interrupted run are cleared before the inserts; TearDown removes them again.
 * The sql, ownerValue, examineeColumn and itemColumn helpers go through the owner connection,
 * while logIn, cutLine and mendLine act on the context that the code under test uses.
 */
#pragma once

#include "app/ServerApi.h"
#include "db/PostgresConnection.h"
#include "support/TestEnv.h"
#include "support/WindowEvents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <memory>

// An exam on the throw-away server (scripts/pg-local.sh) for the examinee's side: one valid
// category of 90 minutes, an expired one, examinees with their sets written by the owner.
// Skipped without the server.
class ExamFixture : public ::testing::Test {
protected:
    // The names carry a single quote and CJK characters. Every statement here passes them as $n
    // parameters and never splices them into the SQL text.
    static QString category() { return QStringLiteral("ew考类'A"); }
    static QString expired() { return QStringLiteral("ew过期"); }
    // With a password and a set of five items; without details yet.
    static QString examinee() { return QStringLiteral("ew'01"); }
    static QString password() { return QStringLiteral("246810"); }
    // Without a set; with details complete and no password.
    static QString emptySet() { return QStringLiteral("ew02"); }
    // Finished already.
    static QString finished() { return QStringLiteral("ew03"); }

    void SetUp() override {
        const QString client = qEnvironmentVariable("LANVIK_TEST_SERVER");
        const QString owner = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (client.isEmpty() || owner.isEmpty()) {
            // GTEST_SKIP leaves owner_ null, so TearDown touches nothing on a skipped test.
            GTEST_SKIP() << "no test server";
        }
        client_ = client;
        // Dialogs that report a failed open show this text, which tests compare against.
        env.ctx.state.RemoteConnectionString = client;
        env.ctx.state.RemoteOpenFailMessage = u8("远程失败");
        owner_ = std::make_unique<db::PostgresConnection>(owner);
        // Unqualified table names then resolve in schema lanvik first.
        sql(QStringLiteral("SET search_path = lanvik, public"));
        // Removing first keeps inserts from colliding with rows left over from an earlier run.
        removeData();
        addData();
    }

    void TearDown() override {
        if (owner_) {
            removeData();
        }
    }

    // Items 1..5: true/false "A" 1 point, single choice "C" 1 point (with a picture),
    // multiple choice "ABD" 2 points, fill-in "120" 2 points, written "答" 5 points.
    void addData() {
        sql(
            u8("INSERT INTO 总题库 (发表号, 试卷号, 性质, 问题, 选A, 选B, 选C, 选D, 答案, 解答, "
               "得分数, 图片, 位图) VALUES "
               "('ew_1', 'ew_bank', '1', '判断', '对', '错', '', '', 'A', '解答一', 1, '', NULL), "
               "('ew_2', 'ew_bank', '2', '单选', '甲', '乙', '丙', '丁', 'C', '解答二', 1, "
               "'p.png', '\\x89504e470d0a1a0a0000000d49484452'::bytea), "
               "('ew_3', 'ew_bank', '8', '多选', '甲', '乙', '丙', '丁', 'ABD', '解答三', 2, '', "
               "NULL), "
               "('ew_4', 'ew_bank', '14', '填空', '', '', '', '', '120', '解答四', 2, '', NULL), "
               "('ew_5', 'ew_bank', '15', '解答', '', '', '', '', '答', '解答五', 5, '', NULL)"));
        // The valid category expires ten days from now. The expired one's date is midnight today,
        // which has already passed. Both select the five ew_bank items.
        sql(u8("INSERT INTO 考类表 (考类, 条件串, 有效日, 总分钟数, 多选半分, 多选题分) VALUES "
               "($1, '试卷号 = ''ew_bank''', localtimestamp + interval '10 days', 90, 0.5, 2), "
               "($2, '试卷号 = ''ew_bank''', date_trunc('day', localtimestamp), 90, 0.5, 2)"),
            {category(), expired()});
        addExaminee(category(), examinee(), password(), {}, 5, 0);
        addExaminee(category(), emptySet(), {}, {u8("李四"), u8("销售部"), u8("13800000")}, 0, 0);
        addExaminee(category(), finished(), {}, {u8("王五"), u8("财务部"), u8("13900000")}, 5, 1);
        // The same examinee name also exists under the expired category, with no set.
        addExaminee(expired(), examinee(), {}, {}, 0, 0);
        // Item n of the set is bank item 'ew_' || n. Its type, right answer and points are copied,
        // so 顺序号 1..5 follow the order listed above. emptySet gets no rows.
        for (const QString& who : {examinee(), finished()}) {
            sql(u8("INSERT INTO 考题库 (考类, 考试人, 顺序号, 发表号, 性质, 正确答案, 得分数) "
                   "SELECT $1, $2, n, 'ew_' || n, q.性质, q.答案, q.得分数 "
                   "FROM generate_series(1, 5) AS n JOIN 总题库 q ON q.发表号 = 'ew_' || n"),
                {category(), who});
        }
        // Items 1 and 2 of the finished examinee hold the right answer and full points; item 1's
        // stored answer is therefore "A".
        sql(u8("UPDATE 考题库 SET 考试回答 = 正确答案, 考试得分 = 得分数 "
               "WHERE 考类 = $1 AND 考试人 = $2 AND 顺序号 <= 2"),
            {category(), finished()});
    }

    struct Details {
        QString name, department, phone;
    };
    void addExaminee(const QString& cat, const QString& who, const QString& pw, const Details& d,
                     int items, int done) {
        // An empty password is stored as an empty string; any other is hashed with crypt and a
        // bcrypt salt of cost 4. done fills both 考毕否 and 登录次数.
        sql(u8("INSERT INTO 考生表 (考类, 考试人, 密码, 姓名, 部门, 电话, 有效日, 总题数, "
               "考试分钟, "
               "考毕否, 登录次数) VALUES ($1, $2, CASE WHEN $3 = '' THEN '' ELSE "
               "crypt($3, gen_salt('bf', 4)) END, $4, $5, $6, localtimestamp + interval '10 days', "
               "$7::integer, 90, $8::integer, $8::integer)"),
            {cat, who, pw, d.name, d.department, d.phone, items, done});
    }

    // Dependent rows go before the categories and the bank. lanvik_login_failures is emptied in
    // full, not just for these examinees.
    void removeData() {
        for (const QString& c : {category(), expired()}) {
            sql(u8("DELETE FROM 考题库 WHERE 考类 = $1"), {c});
            sql(u8("DELETE FROM 考生表 WHERE 考类 = $1"), {c});
            sql(u8("DELETE FROM 考类表 WHERE 考类 = $1"), {c});
        }
        sql(u8("DELETE FROM 总题库 WHERE 试卷号 = 'ew_bank'"));
        sql(u8("DELETE FROM lanvik_login_failures"));
    }

    void sql(const QString& statement, const db::Params& params = {}) {
        owner_->execNative(statement, params);
    }
    QVariant ownerValue(const QString& statement, const db::Params& params = {}) {
        return owner_->queryNative(statement, params).value(0, 0);
    }
    // The column name is pasted into the SQL text, so it must be a fixed identifier. The row is
    // looked up under category() only.
    QVariant examineeColumn(const QString& who, const char* column) {
        return ownerValue(
            u8("SELECT ") + u8(column) + u8(" FROM 考生表 WHERE 考类 = $1 AND 考试人 = $2"),
            {category(), who});
    }
    QVariant itemColumn(const QString& who, int number, const char* column) {
        return ownerValue(u8("SELECT ") + u8(column) +
                              u8(" FROM 考题库 WHERE 考类 = $1 AND 考试人 = $2 AND 顺序号 = $3"),
                          {category(), who, number});
    }

    // ASSERT_EQ here returns only from this helper, not from the calling test.
    void logIn(const QString& who, const QString& pw) {
        ASSERT_EQ(remote::OpenExamSession(env.ctx, category(), who, pw).kind,
                  remote::LoginResult::Kind::Accepted);
    }

    // The line to the server is cut (nothing listens at the port) and mended.
    void cutLine() {
        // Every ",digits;" becomes ",9;". For example, "…\LANVIK,5432;…" turns into
        // "…\LANVIK,9;…". Closing the connections makes the next call reconnect with the changed
        // string.
        env.ctx.state.RemoteConnectionString = QString(client_).replace(
            QRegularExpression(QStringLiteral(",\\d+;")), QStringLiteral(",9;"));
        env.ctx.closeConnections();
    }
    void mendLine() {
        env.ctx.state.RemoteConnectionString = client_;
        env.ctx.closeConnections();
    }

    // Lets an exam window's calls to the server come back (it sends on a thread of its own).
    template <typename Window>
    static void settle(const Window& w) {
        QElapsedTimer waited;
        waited.start();
        // Waits at most 60 s in all, and at most 100 ms per processEvents call. The check below
        // fails if the window is still busy.
        while (w.lineBusy() && waited.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        EXPECT_FALSE(w.lineBusy());
    }

    TestEnv env;
    // Kept so that mendLine can restore the original string after cutLine.
    QString client_;
    std::unique_ptr<db::PostgresConnection> owner_;
};
