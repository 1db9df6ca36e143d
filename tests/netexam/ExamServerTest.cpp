/*
 * Tests the exam functions of netexam against a live server: loading categories and examinees,
 * generating and deleting sets, ranking, counting questions by condition, issuing passwords and
 * submitting. SetUp deletes earlier rows and writes fresh ones through a separate owner
 * connection. The calls under test go through env.ctx with the client string after the test logs
 * in. Failures are checked through return values and through the dialogs recorded in env.dialogs.
 */
#include "app/ServerApi.h"
#include "db/PostgresConnection.h"
#include "netexam/ExamServer.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <memory>

// The exam operations against the throw-away server (scripts/pg-local.sh), as an exam
// administrator and as the examinee; skipped without it. Names carry quotes and '%' on
// purpose: they must reach the server as values and match only themselves.
namespace {

using app::ExamGroup;
using remote::Caller;
using remote::LoginResult;

const QString category = QStringLiteral("nx考类'%");
const QString first = QStringLiteral("nx'01%");
const QString second = QStringLiteral("nx02");
// This name is inserted twice under the category, so lookups by it find two rows.
const QString twice = QStringLiteral("nxdup");

class ExamServer : public ::testing::Test {
protected:
    void SetUp() override {
        const QString client = qEnvironmentVariable("LANVIK_TEST_SERVER");
        const QString owner = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (client.isEmpty() || owner.isEmpty()) {
            GTEST_SKIP() << "no test server";
        }
        env.ctx.state.RemoteConnectionString = client;
        env.ctx.state.RemoteOpenFailMessage = QStringLiteral("远程失败");
        owner_ = std::make_unique<db::PostgresConnection>(owner);
        owner_->execNative(QStringLiteral("SET search_path = lanvik, public"), {});
        removeData();
        addData();
    }

    void TearDown() override {
        if (owner_) {
            removeData();
        }
    }

    // A bank of 10 true/false, 3 single-choice and 4 multiple-choice questions; the
    // category asks for 5, 20 and 4 of them.
    void addData() {
        // Ten true/false items nx_j01..nx_j10, each with answer A and worth 1 point.
        sql(
            QStringLiteral("INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案, 得分数) "
                           "SELECT 'nx_j' || lpad(i::text, 2, '0'), 'nx_bank', '1', 'A', 1 "
                           "FROM generate_series(1, 10) AS i"));
        // Types 2, 3 and 4 are one single-choice item each, and types 8 to 11 are multiple-choice
        // items worth 2 points. The bank holds 17 items in all.
        sql(QStringLiteral(
            "INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案, 得分数) VALUES "
            "('nx_s1', 'nx_bank', '2', 'C', 1), ('nx_s2', 'nx_bank', '3', 'C', 1), "
            "('nx_s3', 'nx_bank', '4', 'C', 1), ('nx_m1', 'nx_bank', '8', 'ABD', 2), "
            "('nx_m2', 'nx_bank', '9', 'ABD', 2), ('nx_m3', 'nx_bank', '10', 'ABD', 2), "
            "('nx_m4', 'nx_bank', '11', 'ABD', 2)"));
        sql(QStringLiteral(
                "INSERT INTO 考类表 (考类, 条件串, 有效日, 总分钟数, 知识题数, 判断题数, "
                "单选题数, 多选题数, 填空题数, 解答题数, 多选半分, 多选题分, 单位) "
                "VALUES ($1, '试卷号 = ''nx_bank''', localtimestamp + interval '10 days', "
                "45, 0, 5, 20, 4, 0, 0, 0.5, 2, '考试中心')"),
            {category});
        // Each examinee gets an empty password. twice appears two times in the loop.
        for (const QString& examinee : {first, second, twice, twice}) {
            sql(QStringLiteral("INSERT INTO 考生表 (考类, 考试人, 密码, 有效日) "
                               "VALUES ($1, $2, '', localtimestamp + interval '10 days')"),
                {category, examinee});
        }
    }

    void removeData() {
        // Rows that depend on the category go first, then the category, then the bank.
        sql(QStringLiteral("DELETE FROM 考题库 WHERE 考类 = $1"), {category});
        sql(QStringLiteral("DELETE FROM 考生表 WHERE 考类 = $1"), {category});
        sql(QStringLiteral("DELETE FROM 考类表 WHERE 考类 = $1"), {category});
        sql(QStringLiteral("DELETE FROM 总题库 WHERE 试卷号 = 'nx_bank'"));
        sql(QStringLiteral("DELETE FROM lanvik_login_failures"));
    }

    void sql(const QString& statement, const db::Params& params = {}) {
        owner_->execNative(statement, params);
    }

    QVariant ownerValue(const QString& statement, const db::Params& params) {
        return owner_->queryNative(statement, params).value(0, 0);
    }

    void loginAs(const QString& user, const QString& password) {
        ASSERT_EQ(remote::OpenUserSession(env.ctx, user, password).kind,
                  LoginResult::Kind::Accepted);
    }

    TestEnv env;
    std::unique_ptr<db::PostgresConnection> owner_;
};

TEST_F(ExamServer, AdministratorLoadsGeneratesRanksAndCollates) {
    loginAs(QStringLiteral("Gly"), QStringLiteral("GlyTest8"));
    app::ProgramState& s = env.ctx.state;

    // An unknown category returns 0 but still sets Name, and the counts keep their starting
    // values.
    EXPECT_EQ(netexam::LoadExamCategory(env.ctx, Caller::User, QStringLiteral("nx没有")), 0);
    EXPECT_EQ(s.ExamCategory.Name, QStringLiteral("nx没有"));
    EXPECT_EQ(s.ExamCategory.count(ExamGroup::Single), 20);  // the starting values
    ASSERT_EQ(netexam::LoadExamCategory(env.ctx, Caller::User, category), 1);
    EXPECT_EQ(s.ExamCategory.Organisation, QStringLiteral("考试中心"));
    EXPECT_EQ(s.ExamCategory.count(ExamGroup::TrueFalse), 5);
    EXPECT_EQ(s.ExamCategory.count(ExamGroup::Blank), 0);
    EXPECT_EQ(s.ExamCategory.Minutes, 45);

    // 5 true/false, all 3 single-choice there are, 4 multiple-choice; ordered by type.
    EXPECT_EQ(netexam::GenerateExamSet(env.ctx, first, category), 12);
    // Each entry is "顺序号:性质". Only 3 single-choice items exist for the 20 asked, so the set holds
    // 5 + 3 + 4 = 12.
    EXPECT_EQ(
        ownerValue(QStringLiteral("SELECT string_agg(顺序号 || ':' || 性质, ',' ORDER BY 顺序号) "
                                  "FROM 考题库 WHERE 考类 = $1 AND 考试人 = $2"),
                   {category, first})
            .toString(),
        QStringLiteral("1:1,2:1,3:1,4:1,5:1,6:2,7:3,8:4,9:8,10:9,11:10,12:11"));
    EXPECT_EQ(netexam::LoadExaminee(env.ctx, Caller::User, category, first), 1);
    const app::ExamineeFields& e = s.ExamineeRecord;
    EXPECT_EQ(e.Groups[static_cast<size_t>(ExamGroup::Single)].Items, 3);
    EXPECT_EQ(e.Total.Items, 12);
    EXPECT_EQ(e.ExamMinutes, 45);
    EXPECT_EQ(e.Rank, 990000);
    // 5 true/false at 1 point, 3 single-choice at 1 point and 4 multiple-choice at 2 points give
    // 16.
    EXPECT_FLOAT_EQ(e.TotalPoints, 5 * 1 + 3 * 1 + 4 * 2);
    // The duplicated name returns its row count, 2. "nx%" returns 0 because % is matched as a
    // plain character, not a pattern.
    EXPECT_EQ(netexam::LoadExaminee(env.ctx, Caller::User, category, twice), 2);
    EXPECT_EQ(netexam::LoadExaminee(env.ctx, Caller::Anyone, category, twice), 2);
    EXPECT_EQ(netexam::LoadExaminee(env.ctx, Caller::Anyone, category, QStringLiteral("nx%")), 0);

    // Equal scores and minutes still get distinct consecutive ranks.
    sql(QStringLiteral("UPDATE 考生表 SET 百分分 = CASE WHEN 考试人 = 'nxdup' THEN 90 ELSE 80 END, "
                       "已用分钟 = 30 WHERE 考类 = $1"),
        {category});
    // The two twice rows score 90 and take ranks 1 and 2; first and second, tied at 80 and 30
    // minutes, get 3 and 4.
    EXPECT_TRUE(netexam::RankCategory(env.ctx, category));
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT string_agg(考类排名::text, ',' ORDER BY 考类排名) "
                                        "FROM 考生表 WHERE 考类 = $1 AND 考试人 IN ($2, $3)"),
                         {category, first, second})
                  .toString(),
              QStringLiteral("3,4"));

    // An empty set collates to zeros throughout.
    EXPECT_EQ(netexam::CollateResult(env.ctx, Caller::User, second, category),
              QStringLiteral("[考生]：nx02　　　　　[考类]：nx考类'%\r\n\r\n"
                             "总题数：0　　总对数：0　　总题分：0.00　　考生综合得分：0.00\r\n\r\n"
                             "知识题：0/0　　　判断题：0/0　　　单选题：0/0\r\n\r\n"
                             "多选题：0/0　　　填空题：0/0　　　解答题：0/0\r\n\r\n"
                             "折算为百分制后，[实际得分] = 0.00 分。"));

    EXPECT_TRUE(netexam::DeleteExamSet(env.ctx, first, category));
    // Only first had a set, so the category is left with no items.
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM 考题库 WHERE 考类 = $1"), {category})
                  .toInt(),
              0);
    // None of the successful calls above raised a dialog.
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

TEST_F(ExamServer, AnEmptyConditionGeneratesNothingAndKeepsTheOldSet) {
    loginAs(QStringLiteral("Gly"), QStringLiteral("GlyTest8"));
    ASSERT_EQ(netexam::LoadExamCategory(env.ctx, Caller::User, category), 1);
    ASSERT_EQ(netexam::GenerateExamSet(env.ctx, second, category), 12);
    // A condition of only spaces makes generation return -1.
    env.ctx.state.ExamCategory.Condition = QStringLiteral("  ");
    EXPECT_EQ(netexam::GenerateExamSet(env.ctx, second, category), -1);
    // A condition the server cannot run generates nothing either.
    sql(QStringLiteral("UPDATE 考类表 SET 条件串 = '试卷号 = = 1' WHERE 考类 = $1"), {category});
    ASSERT_EQ(netexam::LoadExamCategory(env.ctx, Caller::User, category), 1);
    EXPECT_EQ(netexam::GenerateExamSet(env.ctx, second, category), -1);
    // Both failed attempts left the 12 items of the earlier set in place.
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM 考题库 WHERE 考类 = $1"), {category})
                  .toInt(),
              12);
}

TEST_F(ExamServer, ConditionsAreCountedInTheProgramsDialectAndMayOnlyRead) {
    loginAs(QStringLiteral("Zur"), QStringLiteral("ZurTest9"));
    struct Case {
        QString where;
        long count;
    };
    // Bracketed names, And, Between and Abs are accepted and counted: 17 = 10 + 3 + 4, types 8 to
    // 13 give 4, and type '2' gives 1. Empty, malformed, stacked-statement and other-table
    // conditions return -1.
    const Case cases[] = {
        {QStringLiteral(" Where ([试卷号]='nx_bank') "), 17},
        {QStringLiteral(" Where ([试卷号]='nx_bank' And Abs([性质]) Between 8 And 13) "), 4},
        {QStringLiteral(" WHERE ( [试卷号]='nx_bank' and [性质]='2' ) "), 1},
        {QStringLiteral(" Where () "), -1},
        {QStringLiteral("  "), -1},
        {QStringLiteral(" Where (试卷号 = = 1) "), -1},
        {QStringLiteral(" Where (1=1); delete from 总题库; --) "), -1},
        {QStringLiteral(" Where (exists (select 1 from 用户表 where 信誉度 > 0)) "), -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(netexam::CountQuestions(env.ctx, c.where), c.count) << c.where.toStdString();
    }
    // The stacked delete never ran, so all 17 bank rows remain.
    EXPECT_EQ(ownerValue(QStringLiteral("SELECT count(*) FROM 总题库 WHERE 试卷号 = 'nx_bank'"), {})
                  .toInt(),
              17);
}

TEST_F(ExamServer, PasswordsAreHandedOutOnceAndTheExamineeSubmits) {
    loginAs(QStringLiteral("Gly"), QStringLiteral("GlyTest8"));
    ASSERT_EQ(netexam::LoadExamCategory(env.ctx, Caller::User, category), 1);
    ASSERT_EQ(netexam::GenerateExamSet(env.ctx, first, category), 12);
    QList<netexam::IssuedPassword> issued;
    // All four examinee rows get a password, including both twice rows. Each password must read as
    // a six-digit number.
    ASSERT_EQ(netexam::RegeneratePasswords(env.ctx, category, &issued), 4);
    QString password;
    for (const netexam::IssuedPassword& p : issued) {
        EXPECT_GE(p.Password.toInt(), 100000);
        EXPECT_LE(p.Password.toInt(), 999999);
        if (p.Examinee == first) {
            password = p.Password;
        }
    }
    ASSERT_FALSE(password.isEmpty());

    // The examinee logs in with the password just issued, not with the administrator session.
    ASSERT_EQ(remote::OpenExamSession(env.ctx, category, first, password).kind,
              LoginResult::Kind::Accepted);
    ASSERT_EQ(netexam::LoadExaminee(env.ctx, Caller::Examinee, category, first), 1);
    EXPECT_TRUE(env.ctx.state.ExamineeRecord.HasPassword);
    EXPECT_EQ(netexam::LoadExamCategory(env.ctx, Caller::Examinee, category), 1);
    // The token decides who is served: another examinee's clock, submission and result are
    // not this token's to touch.
    EXPECT_FALSE(netexam::SaveUsedMinutes(env.ctx, second, category, 5));
    EXPECT_FALSE(netexam::FinishExam(env.ctx, second, category, 100));
    EXPECT_EQ(netexam::CollateResult(env.ctx, Caller::Examinee, first, category), QString());

    EXPECT_TRUE(netexam::SaveUsedMinutes(env.ctx, first, category, 40));
    EXPECT_EQ(env.ctx.state.ExamineeRecord.UsedMinutes, 0);  // the server's clock, not ours
    EXPECT_TRUE(netexam::FinishExam(env.ctx, first, category, 100));
    const QString report = netexam::CollateResult(env.ctx, Caller::Examinee, first, category);
    EXPECT_TRUE(report.startsWith(QStringLiteral("[考生]：nx'01%")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("[实际得分] = 0.00 分。")));
    EXPECT_EQ(
        ownerValue(QStringLiteral("SELECT 考毕否 FROM 考生表 WHERE 考类 = $1 AND 考试人 = $2"),
                   {category, first})
            .toInt(),
        1);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

TEST_F(ExamServer, OrdinaryUsersAndUnreachableServersGetTheFailureValues) {
    // This user's calls return the failure values without a dialog, and no password is written.
    loginAs(QStringLiteral("ceshi3"), QStringLiteral("Ceshi3pw"));
    env.ctx.state.ExamCategory.Condition = QStringLiteral("1=1");
    EXPECT_EQ(netexam::LoadExamCategory(env.ctx, Caller::User, category), 0);
    EXPECT_EQ(netexam::GenerateExamSet(env.ctx, first, category), -1);
    EXPECT_EQ(netexam::CountQuestions(env.ctx, QStringLiteral(" Where (1=1) ")), -1);
    EXPECT_FALSE(netexam::RankCategory(env.ctx, category));
    EXPECT_FALSE(netexam::DeleteExamSet(env.ctx, first, category));
    EXPECT_EQ(netexam::RegeneratePasswords(env.ctx, category), 0);
    EXPECT_EQ(netexam::CollateResult(env.ctx, Caller::User, first, category), QString());
    EXPECT_EQ(
        ownerValue(QStringLiteral("SELECT count(*) FROM 考生表 WHERE 考类 = $1 AND 密码 <> ''"),
                   {category})
            .toInt(),
        0);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());

    // Port 9 is unreachable, so each of the next five calls fails to open and shows the configured
    // message once.
    env.ctx.state.RemoteConnectionString = QStringLiteral(
        "Provider=sqloledb;Server=127.0.0.1\\LANVIK,9;database=QorTiKu100;"
        "Uid=lanvik_client;Pwd=x");
    EXPECT_EQ(netexam::LoadExamCategory(env.ctx, Caller::User, category), -1);
    EXPECT_EQ(netexam::LoadExaminee(env.ctx, Caller::Anyone, category, first), -1);
    EXPECT_EQ(netexam::CountQuestions(env.ctx, QStringLiteral(" Where (1=1) ")), -1);
    EXPECT_FALSE(netexam::RankCategory(env.ctx, category));
    EXPECT_EQ(netexam::CollateResult(env.ctx, Caller::User, first, category), QString());
    ASSERT_EQ(env.dialogs.shown.size(), 5);
    for (const ScriptedDialogs::Shown& shown : env.dialogs.shown) {
        EXPECT_EQ(shown.text, QStringLiteral("远程失败"));
    }
}

}  // namespace
