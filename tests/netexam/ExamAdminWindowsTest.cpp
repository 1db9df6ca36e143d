/*
 * Tests the exam administration windows and the functions behind them. ExamAdminLocked and
 * ExamAdminFigures need no server: they check the locked window shown to users without the role,
 * and the histogram, accuracy, result table and cancelled generation on hand-built rows. The
 * ExamAdminWindows fixture connects as owner through LANVIK_TEST_SERVER_OWNER. Before each test it
 * clears and seeds twelve questions and one category, and it deletes them after. Its tests log
 * users in through the client connection, call the windows' slots directly, and read messages from
 * the TestEnv dialog recorder, whose queues supply the answers, typed texts and file names the
 * windows ask for.
 */
#include "app/Csv.h"
#include "app/ServerApi.h"
#include "db/PostgresConnection.h"
#include "netexam/ExamAdmin.h"
#include "netexam/FrmKsJianKong.h"
#include "netexam/FrmKsKaoSheng.h"
#include "netexam/FrmKsLeibie.h"
#include "netexam/FrmKsMiMa.h"
#include "netexam/FrmKsTuBiao.h"
#include "netexam/FrmKsYueJuan.h"
#include "netexam/ServerCalls.h"
#include "support/TestEnv.h"
#include "support/WindowEvents.h"
#include "support/WindowFit.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The exam administration windows against the throw-away server (scripts/pg-local.sh); the
// locked windows and the figures need none. Names carry quotes on purpose.
namespace {

using remote::Caller;
using remote::LoginResult;

// Every fixture row starts with nxw, so removeData's LIKE 'nxw%' finds it all; the trailing quote
// makes each statement and message that carries the name deal with a quote.
const QString category = QStringLiteral("nxw考类'");

// The texts of one grid column, top to bottom.
QStringList column(const QTableWidget* grid, const QString& caption) {
    // If several columns share the caption, their texts are appended one column after another; no
    // match gives an empty list.
    QStringList texts;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->horizontalHeaderItem(c)->text() == caption) {
            for (int r = 0; r < grid->rowCount(); ++r) {
                texts << grid->item(r, c)->text();
            }
        }
    }
    return texts;
}

// indexOf gives -1 when the value is absent, which tests use to prove a row is gone.
int rowOf(const QTableWidget* grid, const QString& caption, const QString& value) {
    return static_cast<int>(column(grid, caption).indexOf(value));
}

// The row must already have items; every column with a matching caption gets the value.
void setCell(QTableWidget* grid, int row, const QString& caption, const QString& value) {
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (grid->horizontalHeaderItem(c)->text() == caption) {
            grid->item(row, c)->setText(value);
        }
    }
}

// Each case must end with one refusal message, the no-data title, a hidden and disabled grid, and
// every push button disabled.
TEST(ExamAdminLocked, AUserWithoutTheRoleGetsALockedEmptyWindow) {
    const struct {
        const char* user;
        int credibility;
        bool categories;
    } cases[] = {
        {"Gly", 9, true}, {"Zur", 7, true}, {"li", 9, true}, {"Gly", 7, false}, {"li", 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.categories ? " categories" : " examinees"));
        TestEnv env;
        env.ctx.state.CurrentUser.UserId = u8(c.user);
        env.ctx.state.CurrentUser.Credibility = c.credibility;
        std::unique_ptr<QDialog> window;
        if (c.categories) {
            window = std::make_unique<netexam::FrmKsLeibie>(env.ctx);
        } else {
            window = std::make_unique<netexam::FrmKsKaoSheng>(env.ctx);
        }
        EXPECT_EQ(env.dialogs.texts_shown(),
                  QStringList{u8("用户身份不允许执行此远程操作，已锁定各项按钮！")});
        EXPECT_EQ(window->windowTitle(), u8("没有操作数据的权限，显示空白页！"));
        auto* grid = child<QTableWidget>(*window, "grdDataGrid");
        EXPECT_FALSE(grid->isEnabled());
        EXPECT_TRUE(grid->isHidden());
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
        }
    }
}

// Worked figures: the row with 0 questions is dropped, leaving 4 examinees. 0.0 and 9.5 both fall
// in band 0, 89.99 in band 8, and 100 in band 9, so the top band ends at 100 inclusive. True/false
// gets 5+4+0+1 = 10 of 20 correct, or 50%, and fill-in gets 5+1+0+0 = 6 of 20, or 30%. A type with
// no questions drawn, or with no columns at all, gives -1.
TEST(ExamAdminFigures, HistogramBandsAndAccuracyPerGroup) {
    const QStringList columns{u8("百分分"),   u8("总题数"),   u8("判断题数"), u8("判断对数"),
                              u8("填空题数"), u8("填空对数"), u8("单选题数"), u8("单选对数")};
    const db::Rows rows(columns, {
                                     {100.0, 10, 5, 5, 5, 5, 0, 0},
                                     {89.99, 10, 5, 4, 5, 1, 0, 0},
                                     {0.0, 10, 5, 0, 5, 0, 0, 0},
                                     {9.5, 10, 5, 1, 5, 0, 0, 0},
                                     {55.0, 0, 0, 0, 0, 0, 0, 0},  // no set: left out
                                 });
    const netexam::ResultFigures f = netexam::CategoryFigures(rows);
    EXPECT_EQ(f.examinees, 4);
    const std::array<int, 10> bands{2, 0, 0, 0, 0, 0, 0, 0, 1, 1};
    EXPECT_EQ(f.histogram, bands);
    EXPECT_DOUBLE_EQ(f.accuracy[1], 50.0);  // 判断 10 of 20
    EXPECT_DOUBLE_EQ(f.accuracy[4], 30.0);  // 填空 6 of 20
    EXPECT_DOUBLE_EQ(f.accuracy[2], -1.0);  // 单选: none drawn
    EXPECT_DOUBLE_EQ(f.accuracy[0], -1.0);  // 知识: no column at all
}

// The key column 主键 is left out, the password flag becomes 已设置 or empty, and 10.0 prints as 10.
// The audit row's examinee a2 is attached to A2, so matching ignores case. Its text joins time,
// user, action, content and reason, leaving out category and question key.
TEST(ExamAdminFigures, ResultTableHasRanksAuditAndNoPassword) {
    const db::Rows examinees({u8("主键"), u8("考试人"), u8("有密码"), u8("考类排名"), u8("百分分")},
                             {{7, u8("a1"), true, 1, 90.5}, {8, u8("A2"), false, 2, 10.0}});
    const db::Rows audit({u8("时间"), u8("用户号"), u8("操作"), u8("考类"), u8("考试人"),
                          u8("题主键"), u8("内容"), u8("原因")},
                         {{QDateTime(QDate(2026, 5, 1), QTime(9, 0)), u8("Gly"), u8("延长时间"),
                           category, u8("a2"), QVariant(), u8("+10 分钟"), u8("停电")}});
    const QList<QStringList> table = netexam::ResultTable(examinees, audit);
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[0], (QStringList{u8("考试人"), u8("有密码"), u8("考类排名"), u8("百分分"),
                                     u8("审计记录")}));
    EXPECT_EQ(table[1], (QStringList{u8("a1"), u8("已设置"), u8("1"), u8("90.5"), QString()}));
    EXPECT_EQ(table[2], (QStringList{u8("A2"), QString(), u8("2"), u8("10"),
                                     u8("2026-05-01 09:00:00 Gly 延长时间 +10 分钟 停电")}));
}

// Cancel is already set, so generation stops before the first examinee: no progress call, zero
// examinees, and no dialog.
TEST(ExamAdminFigures, GeneratingStopsBeforeTheNextExamineeWhenCancelled) {
    TestEnv env;
    std::atomic<bool> cancel{true};
    int calls = 0;
    const netexam::GenerationResult r = netexam::GenerateSets(
        env.ctx, category, {u8("a"), u8("b")}, [&](int, int) { ++calls; }, cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.examinees, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

class ExamAdminWindows : public ::testing::Test {
protected:
    // Both connection strings are required. The owner connection seeds and inspects data; the
    // search_path lets unqualified table names resolve in the lanvik schema first. removeData runs
    // before addData so leftovers from an interrupted run go first.
    void SetUp() override {
        client_ = qEnvironmentVariable("LANVIK_TEST_SERVER");
        const QString owner = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (client_.isEmpty() || owner.isEmpty()) {
            GTEST_SKIP() << "no test server";
        }
        owner_ = std::make_unique<db::PostgresConnection>(owner);
        owner_->execNative(QStringLiteral("SET search_path = lanvik, public"), {});
        removeData();
        addData();
    }

    // owner_ is null when SetUp skipped, so cleanup runs only after a real connection.
    void TearDown() override {
        if (owner_) {
            removeData();
        }
    }

    // 10 true/false and 2 fill-in questions; the category draws 5 and 2 of them.
    void addData() {
        // generate_series gives ten true/false questions, nxw_j1 to nxw_j10, of kind '1', each
        // worth 1 point.
        sql(
            QStringLiteral("INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案, 得分数) "
                           "SELECT 'nxw_j' || i, 'nxw_bank', '1', 'A', 1 "
                           "FROM generate_series(1, 10) AS i"));
        // The two fill-in questions are kind '14', worth 2 points each, so the bank holds 12
        // questions.
        sql(
            QStringLiteral("INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案, 得分数) VALUES "
                           "('nxw_f1', 'nxw_bank', '14', '答案', 2), "
                           "('nxw_f2', 'nxw_bank', '14', '答案', 2)"));
        // A full set draws 5 true/false questions at 1 point and 2 fill-ins at 2 points: 7 items
        // worth 9 points, with 45 minutes. The name is bound as $1, so its quote needs no escaping
        // here.
        sql(QStringLiteral(
                "INSERT INTO 考类表 (考类, 条件串, 有效日, 总分钟数, 知识题数, 判断题数, "
                "单选题数, 多选题数, 填空题数, 解答题数, 判断题分, 填空题分) VALUES ($1, "
                "'试卷号 = ''nxw_bank''', localtimestamp + interval '10 days', 45, 0, 5, "
                "0, 0, 2, 0, 1, 2)"),
            {category});
    }

    void removeData() {
        // Deletes the nxw categories' rows from each table, ending with the category table.
        for (const char* table : {"考题库", "考生表", "lanvik_exam_audit", "考类表"}) {
            sql(QStringLiteral("DELETE FROM %1 WHERE 考类 LIKE 'nxw%'")
                    .arg(QString::fromUtf8(table)));
        }
        sql(QStringLiteral("DELETE FROM 总题库 WHERE 试卷号 = 'nxw_bank'"));
        // Every recorded login failure is cleared, not only those from this fixture.
        sql(QStringLiteral("DELETE FROM lanvik_login_failures"));
    }

    void sql(const QString& statement, const db::Params& params = {}) {
        owner_->execNative(statement, params);
    }

    QVariant value(const QString& statement, const db::Params& params = {}) {
        return owner_->queryNative(statement, params).value(0, 0);
    }

    // A failed ASSERT here returns only from this helper, not from the test. The credibility is
    // set on the local program state after the server accepts the login.
    void loginAs(TestEnv& env, const char* user, const char* password, int credibility) {
        app::ProgramState& s = env.ctx.state;
        s.RemoteConnectionString = client_;
        s.RemoteOpenFailMessage = u8("远程失败");
        ASSERT_EQ(remote::OpenUserSession(env.ctx, u8(user), u8(password)).kind,
                  LoginResult::Kind::Accepted);
        s.CurrentUser.UserId = u8(user);
        s.CurrentUser.Credibility = credibility;
    }

    // Adds the examinees through the window and returns it showing the category.
    void addExaminees(netexam::FrmKsKaoSheng& window, TestEnv& env, const QStringList& typed) {
        auto* combo = child<QComboBox>(window, "Combo考类");
        combo->setCurrentText(category);
        window.ShowCategory();
        for (const QString& id : typed) {
            child<QLineEdit>(window, "Text考生")->setText(id);
            window.AddExaminee();
            EXPECT_EQ(env.dialogs.last(), u8("已经顺利添加该考生ID号！"));
        }
    }

    // client_ is the connection the windows use; owner_ is used only for setup and checks.
    QString client_;
    std::unique_ptr<db::PostgresConnection> owner_;
};

TEST_F(ExamAdminWindows, CategoriesAreAddedEditedTestedAndDeletedInTheGrid) {
    TestEnv env;
    loginAs(env, "Zur", "ZurTest9", 9);
    netexam::FrmKsLeibie window(env.ctx);
    ASSERT_TRUE(window.admitted());
    auto* grid = child<QTableWidget>(window, "grdDataGrid");
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), u8("考类"));
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), u8("条件串"));
    // The seeded category must already be listed.
    ASSERT_GE(rowOf(grid, u8("考类"), category), 0);

    // A new row, written in the program's dialect, translated before it is stored.
    window.AddRow();
    const int row = grid->rowCount() - 1;
    setCell(grid, row, u8("考类"), u8("nxw新'"));
    setCell(grid, row, u8("条件串"), u8("[试卷号]='nxw_bank' And [性质]='1'"));
    setCell(grid, row, u8("判断题数"), u8("5"));
    setCell(grid, row, u8("有效日"), u8("2030-1-2"));
    // A non-numeric minute count fails validation, and the count below proves nothing reached the
    // table.
    setCell(grid, row, u8("总分钟数"), u8("九十"));
    window.Update();
    EXPECT_TRUE(env.dialogs.last().contains(u8("[总分钟数]不是有效的值：九十")));
    EXPECT_EQ(value(u8("SELECT count(*) FROM 考类表 WHERE 考类 = 'nxw新'''")).toInt(), 0);
    setCell(grid, row, u8("总分钟数"), u8("60"));
    window.Update();
    // After a valid update, no pending edits remain; the date 2030-1-2 is stored as 2030-01-02.
    EXPECT_FALSE(window.hasPendingChanges());
    const db::Rows stored = owner_->queryNative(
        u8("SELECT 条件串, 判断题数, 总分钟数, 有效日::date::text FROM 考类表 WHERE 考类 = "
           "'nxw新'''"),
        {});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.value(0, 0).toString(), u8("\"试卷号\"='nxw_bank' And \"性质\"='1'"));
    EXPECT_EQ(stored.value(0, 1).toInt(), 5);
    EXPECT_EQ(stored.value(0, 2).toInt(), 60);
    EXPECT_EQ(stored.value(0, 3).toString(), u8("2030-01-02"));

    // The condition test on the current row, as typed.
    const int added = rowOf(grid, u8("考类"), u8("nxw新'"));
    // The bracketed condition matches the 10 kind-1 questions; the whole bank gives 12 (10 + 2). A
    // blank condition is refused, and invalid SQL is reported as -1 rows rather than failing.
    const struct {
        const char* condition;
        const char* message;
    } tests[] = {
        {"[试卷号]='nxw_bank' And [性质]='1'", "本次测试共返回【 10 】行记录！"},
        {"[试卷号]='nxw_bank'", "本次测试共返回【 12 】行记录！"},
        {"     ", "条件串不能为空，请点击选择记录后，再进行测试！"},
        {"试卷号 = = 1", "本次测试共返回【 -1 】行记录！"},
    };
    for (const auto& t : tests) {
        setCell(grid, added, u8("条件串"), u8(t.condition));
        grid->setCurrentCell(added, 0);
        window.TestCondition();
        EXPECT_EQ(env.dialogs.last(), u8(t.message)) << t.condition;
    }
    window.Refresh();

    // A blank name is refused before anything is sent.
    window.AddRow();
    window.Update();
    EXPECT_EQ(env.dialogs.last(), u8("考类不能为空！"));
    window.Refresh();

    const int last = rowOf(grid, u8("考类"), u8("nxw新'"));
    grid->setCurrentCell(last, 1);
    // The queued false declines the confirmation, so the row survives. The second call has no
    // queued answer, and the row is deleted.
    env.dialogs.answers.enqueue(false);
    window.DeleteRow();
    EXPECT_EQ(env.dialogs.shown.last().title, u8("请谨慎操作！"));
    EXPECT_EQ(env.dialogs.last(),
              u8("确信要删除你选中的[ nxw新' ]考类信息吗？---但不删除考生及试题集"));
    EXPECT_EQ(value(u8("SELECT count(*) FROM 考类表 WHERE 考类 = 'nxw新'''")).toInt(), 1);
    window.DeleteRow();
    EXPECT_EQ(value(u8("SELECT count(*) FROM 考类表 WHERE 考类 = 'nxw新'''")).toInt(), 0);
    EXPECT_EQ(rowOf(grid, u8("考类"), u8("nxw新'")), -1);
    // The record counter shows the current row counted from one.
    EXPECT_EQ(child<QLineEdit>(window, "TextJiLu")->text(),
              QStringLiteral("第 %1 条记录").arg(grid->currentRow() + 1));
}

TEST_F(ExamAdminWindows, ThreeExamineesGetPasswordsSetsAndRanks) {
    TestEnv env;
    loginAs(env, "Gly", "GlyTest8", 8);
    netexam::FrmKsKaoSheng window(env.ctx);
    ASSERT_TRUE(window.admitted());
    auto* grid = child<QTableWidget>(window, "grdDataGrid");
    // Spaces, including the full-width one, and quotes are stripped, so " nxw 01'" becomes nxw01.
    // The input box keeps the last ID.
    addExaminees(window, env, {u8(" nxw 01'"), u8("nxw　02"), u8("nxw03")});
    EXPECT_EQ(child<QLineEdit>(window, "Text考生")->text(), u8("nxw03"));
    EXPECT_EQ(column(grid, u8("考试人")), (QStringList{u8("nxw01"), u8("nxw02"), u8("nxw03")}));
    // The duplicate check ignores case, so NXW01 matches nxw01; " ' " strips to empty and is
    // refused.
    child<QLineEdit>(window, "Text考生")->setText(u8("NXW01"));
    window.AddExaminee();
    EXPECT_EQ(env.dialogs.last(), u8("该考生已经存在，不用重复添加！"));
    child<QLineEdit>(window, "Text考生")->setText(u8(" ' "));
    window.AddExaminee();
    EXPECT_EQ(env.dialogs.last(), u8("考生不能为空！"));

    // Passwords, shown once and exported.
    window.RegeneratePasswords();
    EXPECT_EQ(env.dialogs.last(), u8("已生成该考类 3 个考生的密码！"));
    auto* passwords = window.findChild<netexam::FrmKsMiMa*>();
    ASSERT_NE(passwords, nullptr);
    const QString csvPath = env.path(u8("密码.csv"));
    env.dialogs.files.enqueue(csvPath);
    passwords->Export();
    QFile file(csvPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const app::csv::Table issued = app::csv::parse(QString::fromUtf8(file.readAll()));
    ASSERT_EQ(issued.records.size(), 4);
    EXPECT_EQ(file.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_EQ(value(u8("SELECT (lanvik_examinee_login($1, $2, $3)).结果"),
                    {category, issued.records[1][1], issued.records[1][2]})
                  .toInt(),
              2);
    EXPECT_EQ(column(grid, u8("密码")), (QStringList{u8("已设置"), u8("已设置"), u8("已设置")}));
    delete passwords;

    // The whole category, off the window's thread.
    window.GenerateCategory();
    EXPECT_EQ(env.dialogs.last(), u8("已成功生成 3 个考生的共 21 道试题！"));
    EXPECT_EQ(child<QProgressBar>(window, "ProgressBar1")->value(), 3);
    EXPECT_TRUE(child<QFrame>(window, "FrameWork")->isHidden());
    EXPECT_FALSE(window.working());
    EXPECT_EQ(value(u8("SELECT count(*) FROM 考题库 WHERE 考类 = $1"), {category}).toInt(), 21);

    // Different scores, then collation and ranking.
    sql(u8("UPDATE 考题库 SET 考试得分 = 得分数, 考试回答 = 正确答案 WHERE 考类 = $1 AND ("
           "考试人 = 'nxw02' OR (考试人 = 'nxw03' AND 性质 = '1'))"),
        {category});
    window.Collate();
    EXPECT_EQ(env.dialogs.last(), u8("已顺利完成：[nxw考类']考类下所有考生的成绩整理任务。"));
    window.ShowByRank();
    EXPECT_EQ(column(grid, u8("考试人")), (QStringList{u8("nxw02"), u8("nxw03"), u8("nxw01")}));
    EXPECT_EQ(column(grid, u8("考类排名")), (QStringList{u8("1"), u8("2"), u8("3")}));
    EXPECT_EQ(column(grid, u8("百分分")), (QStringList{u8("100"), u8("55.56"), u8("0")}));

    // The export follows rank order: the first record is nxw02 with rank 1, the last nxw01 with
    // rank 3, and the audit column comes last.
    const QString results = env.path(u8("成绩.csv"));
    env.dialogs.files.enqueue(results);
    window.ExportResults();
    QFile resultFile(results);
    ASSERT_TRUE(resultFile.open(QIODevice::ReadOnly));
    const app::csv::Table ranked = app::csv::parse(QString::fromUtf8(resultFile.readAll()));
    ASSERT_EQ(ranked.records.size(), 4);
    const qsizetype who = ranked.records[0].indexOf(u8("考试人"));
    const qsizetype rank = ranked.records[0].indexOf(u8("考类排名"));
    EXPECT_EQ(ranked.records[1][who] + ranked.records[1][rank], u8("nxw021"));
    EXPECT_EQ(ranked.records[3][who] + ranked.records[3][rank], u8("nxw013"));
    EXPECT_EQ(ranked.records[0].last(), u8("审计记录"));

    // The charts of the collated category.
    netexam::FrmKsTuBiao charts(env.ctx, category);
    EXPECT_EQ(charts.figures().examinees, 3);
    EXPECT_EQ(charts.figures().histogram[9] + charts.figures().histogram[5] +
                  charts.figures().histogram[0],
              3);
    EXPECT_DOUBLE_EQ(charts.figures().accuracy[1], 10.0 / 15.0 * 100.0);

    // Deleting the category's sets, then one examinee.
    window.DeleteSets();
    EXPECT_EQ(env.dialogs.last(), u8("已成功删除[此考类下所有考生]的试题集！ 数据自动刷新。"));
    grid->setCurrentCell(rowOf(grid, u8("考试人"), u8("nxw03")), 2);
    window.DeleteExaminee();
    EXPECT_EQ(env.dialogs.last(), u8("已成功删除此人的考类试题集！"));
    EXPECT_EQ(column(grid, u8("考试人")), (QStringList{u8("nxw01"), u8("nxw02")}));
    window.AddRow();
    EXPECT_EQ(env.dialogs.last(), u8("程序中禁止此项，仅留为参考。"));
}

TEST_F(ExamAdminWindows, HelpMarkingMonitorAndOneSessionPerExaminee) {
    TestEnv env;
    loginAs(env, "Gly", "GlyTest8", 8);
    netexam::FrmKsKaoSheng window(env.ctx);
    auto* grid = child<QTableWidget>(window, "grdDataGrid");
    addExaminees(window, env, {u8("nxw01")});
    // The category loads as one row, and a set for one examinee has 7 items.
    ASSERT_EQ(netexam::LoadExamCategory(env.ctx, Caller::User, category), 1);
    ASSERT_EQ(netexam::GenerateExamSet(env.ctx, u8("nxw01"), category), 7);

    // The examinee logs in (no password set) and answers both fill-in items.
    TestEnv examinee;
    examinee.ctx.state.RemoteConnectionString = client_;
    examinee.ctx.state.RemoteOpenFailMessage = u8("远程失败");
    ASSERT_EQ(remote::OpenExamSession(examinee.ctx, category, u8("nxw01"), QString()).kind,
              LoginResult::Kind::Accepted);
    const db::Rows items =
        remote::CallServer(examinee.ctx, Caller::Examinee, u8("lanvik_exam_items"));
    for (int i = 0; i < items.size(); ++i) {
        if (items.text(i, u8("性质")) == u8("14")) {
            remote::CallServer(examinee.ctx, Caller::Examinee, u8("lanvik_exam_answer"),
                               {items.integer(i, u8("主键")), u8("大致的答案")});
        }
    }
    {
        // The monitor is scoped so it is gone before later steps. It shows the exam running, 2
        // answered and all 45 minutes left.
        netexam::FrmKsJianKong monitor(env.ctx, category);
        auto* rows = child<QTableWidget>(monitor, "grdDataGrid");
        EXPECT_EQ(column(rows, u8("状态")), QStringList{u8("正在考试")});
        EXPECT_EQ(column(rows, u8("已答题数")), QStringList{u8("2")});
        EXPECT_EQ(column(rows, u8("剩余分钟")), QStringList{u8("45")});
    }

    // Ten more minutes with a reason, in the audit trail and at the examinee's next load.
    grid->setCurrentCell(0, 2);
    // Each extension reads minutes, then a reason. 六十 is refused as minutes, a blank reason is
    // refused, and 10 with a reason succeeds; the examinee reload shows 45 + 10 = 55.
    env.dialogs.texts.enqueue(u8("六十"));
    window.ExtendTime();
    EXPECT_EQ(env.dialogs.last(), u8("分钟数必须是 1 到 600 之间的整数！"));
    env.dialogs.texts.enqueue(u8("10"));
    env.dialogs.texts.enqueue(u8("  "));
    window.ExtendTime();
    EXPECT_EQ(env.dialogs.last(), u8("必须填写原因！"));
    env.dialogs.texts.enqueue(u8("10"));
    env.dialogs.texts.enqueue(u8("机器故障"));
    window.ExtendTime();
    EXPECT_EQ(env.dialogs.last(), u8("已为考生[ nxw01 ]延长 10 分钟。"));
    auto* audit = child<QTableWidget>(window, "grdAudit");
    EXPECT_EQ(column(audit, u8("用户号")), QStringList{u8("Gly")});
    EXPECT_EQ(column(audit, u8("原因")), QStringList{u8("机器故障")});
    ASSERT_EQ(netexam::LoadExaminee(examinee.ctx, Caller::Examinee, category, u8("nxw01")), 1);
    EXPECT_EQ(examinee.ctx.state.ExamineeRecord.ExamMinutes, 55);

    // A second login ends the first window's session; it says so and does not log in again.
    TestEnv second;
    second.ctx.state.RemoteConnectionString = client_;
    ASSERT_EQ(remote::OpenExamSession(second.ctx, category, u8("nxw01"), QString()).kind,
              LoginResult::Kind::Accepted);
    EXPECT_FALSE(netexam::SaveUsedMinutes(examinee.ctx, u8("nxw01"), category, 1));
    EXPECT_EQ(examinee.dialogs.last(), netexam::examSessionEndedMessage);
    EXPECT_TRUE(netexam::SaveUsedMinutes(second.ctx, u8("nxw01"), category, 1));
    ASSERT_TRUE(netexam::FinishExam(second.ctx, u8("nxw01"), category, 0));

    // Marking by hand changes the collated score and shows in the audit.
    {
        // Only the two fill-in answers await marking; giving 1.5 to the first, with nothing else
        // scored, collates to 1.5 of 9 points, about 16.67.
        netexam::FrmKsYueJuan marking(env.ctx, category);
        auto* rows = child<QTableWidget>(marking, "grdDataGrid");
        ASSERT_EQ(rows->rowCount(), 2);
        rows->setCurrentCell(0, 0);
        child<QDoubleSpinBox>(marking, "Text得分")->setValue(1.5);
        child<QLineEdit>(marking, "Text原因")->setText(u8("要点基本正确"));
        marking.Mark();
        EXPECT_EQ(column(rows, u8("考试得分")).first(), u8("1.5"));
        EXPECT_EQ(column(rows, u8("阅卷人")).first(), u8("Gly"));
    }
    window.Collate();
    EXPECT_NEAR(value(u8("SELECT 百分分 FROM 考生表 WHERE 考类 = $1"), {category}).toDouble(),
                1.5 / 9.0 * 100.0, 0.01);
    grid->setCurrentCell(0, 2);
    EXPECT_EQ(column(audit, u8("操作")), (QStringList{u8("延长时间"), u8("人工阅卷")}));

    // A submitted exam reopened with a reason, then reset.
    env.dialogs.texts.enqueue(u8("误交卷"));
    window.Reopen();
    EXPECT_EQ(env.dialogs.last(), u8("已重新开放考生[ nxw01 ]的考试。"));
    env.dialogs.texts.enqueue(u8("误交卷"));
    window.Reopen();
    EXPECT_EQ(env.dialogs.last(), u8("该考生尚未交卷，无须重开。"));
    env.dialogs.texts.enqueue(u8("重考"));
    window.Reset();
    EXPECT_EQ(env.dialogs.last(), u8("已重置考生[ nxw01 ]的试题集。"));
    EXPECT_EQ(
        value(u8("SELECT count(*) FROM 考题库 WHERE 考类 = $1 AND 考试回答 <> ''"), {category})
            .toInt(),
        0);
    EXPECT_EQ(column(audit, u8("操作")).size(), 4);
}

// Pictures of both administration windows, made when LANVIK_SCREENSHOT_DIR is set.
// The administration windows of a category with examinees, as the author sees them (every
// button shown), keep every button on a laptop screen with a task bar at any size they open at.
TEST_F(ExamAdminWindows, ButtonsStayOnLaptopScreens) {
    // Generates sets for two examinees so that each window the factories open has data; the
    // password list is built by hand because FrmKsMiMa takes its rows directly.
    TestEnv env;
    loginAs(env, "Zur", "ZurTest9", 9);
    {
        netexam::FrmKsKaoSheng window(env.ctx);
        addExaminees(window, env, {u8("nxw01"), u8("nxw02")});
        window.GenerateCategory();
    }
    const QList<QStringList> passwords{{u8("考类"), u8("考试人"), u8("密码")},
                                       {category, u8("nxw01"), u8("123456")}};
    expectFitLaptopScreens({
        {"categories", [&] { return std::make_unique<netexam::FrmKsLeibie>(env.ctx); }},
        {"examinees",
         [&] {
             auto w = std::make_unique<netexam::FrmKsKaoSheng>(env.ctx);
             child<QComboBox>(*w, "Combo考类")->setCurrentText(category);
             w->ShowCategory();
             return w;
         }},
        {"passwords", [&] { return std::make_unique<netexam::FrmKsMiMa>(env.ctx, passwords); }},
        {"monitor", [&] { return std::make_unique<netexam::FrmKsJianKong>(env.ctx, category); }},
        {"marking", [&] { return std::make_unique<netexam::FrmKsYueJuan>(env.ctx, category); }},
        {"charts", [&] { return std::make_unique<netexam::FrmKsTuBiao>(env.ctx, category); }},
    });
}

// Runs only when LANVIK_SCREENSHOT_DIR names a folder. Scores are set so nxw02 has full marks,
// nxw03 only true/false, and nxw01 none. Names, department and phone are filled so those columns
// show. processEvents lets each shown window lay out and paint before grab.
TEST_F(ExamAdminWindows, Screenshots) {
    const QString dir = qEnvironmentVariable("LANVIK_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    TestEnv env;
    loginAs(env, "Zur", "ZurTest9", 9);
    {
        netexam::FrmKsLeibie categories(env.ctx);
        categories.show();
        QApplication::processEvents();
        EXPECT_TRUE(categories.grab().save(dir + u8("/exam-categories.png")));
    }
    netexam::FrmKsKaoSheng window(env.ctx);
    addExaminees(window, env, {u8("nxw01"), u8("nxw02"), u8("nxw03")});
    window.GenerateCategory();
    sql(u8("UPDATE 考题库 SET 考试得分 = 得分数, 考试回答 = 正确答案 WHERE 考类 = $1 AND "
           "考试人 <> 'nxw01' AND (考试人 = 'nxw02' OR 性质 = '1')"),
        {category});
    sql(u8("UPDATE 考生表 SET 姓名 = '张' || 考试人, 部门 = '培训部', 电话 = '13800000000' WHERE "
           "考类 = $1"),
        {category});
    window.Collate();
    window.ShowByRank();
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(dir + u8("/exam-examinees.png")));
    netexam::FrmKsTuBiao charts(env.ctx, category);
    charts.show();
    QApplication::processEvents();
    EXPECT_TRUE(charts.grab().save(dir + u8("/exam-result-charts.png")));
}

}  // namespace
