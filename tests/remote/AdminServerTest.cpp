/*
 * Runs the lanvik-admin command-line tool as a child process against a test PostgreSQL server. A
 * separate owner connection then checks the tool's exit codes, messages and the rows it leaves
 * behind. The AdminServer fixture skips when the two server variables are unset. Before and after
 * each test it deletes every row keyed by its awkward category and user names. It hands tests a
 * password-free connection string, so passwords reach the tool only through environment variables,
 * which the first test checks from the other side.
 */
#include "app/Csv.h"
#include "db/PostgresConnection.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// lanvik-admin's server commands run as a user runs them, against the throw-away server
// (scripts/pg-local.sh); skipped without it.
namespace {

// exitCode stays -1 when the process does not finish within the timeout.
struct AdminRun {
    int exitCode = -1;
    QString out;
    QString err;
};

AdminRun admin(const QStringList& args, const QMap<QString, QString>& variables = {}) {
    QProcess process;
    // Both password variables are removed from the inherited environment, so a value set in the
    // shell running the tests cannot make a case pass; only the variables a test passes in are
    // added back.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANVIK_SERVER_PASSWORD", "LANVIK_ADMIN_PASSWORD"}) {
        environment.remove(QString::fromLatin1(name));
    }
    for (auto it = variables.begin(); it != variables.end(); ++it) {
        environment.insert(it.key(), it.value());
    }
    process.setProcessEnvironment(environment);
    // LANVIK_ADMIN is a compile-time string macro naming the tool; every call is prefixed with the
    // "server" subcommand.
    process.start(QStringLiteral(LANVIK_ADMIN), QStringList{QStringLiteral("server")} + args);
    // Closing stdin means any prompt the tool makes for a missing value sees end of input at once
    // instead of waiting out the 120-second limit.
    process.closeWriteChannel();
    AdminRun run;
    if (process.waitForFinished(120000)) {
        run.exitCode = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The connection string without its password, and the password.
std::pair<QString, QString> splitPassword(const QString& connection) {
    QStringList kept;
    QString password;
    // Parts are split on ';' with empty parts dropped, so "host=h;;Pwd=a=b" gives {"host=h",
    // "a=b"}. section(u'=', 1) keeps everything after the first '=', so a password containing '='
    // survives whole.
    for (const QString& part : connection.split(u';', Qt::SkipEmptyParts)) {
        // The key is matched case-insensitively after trimming, so " PWD=" is also removed; the
        // returned password itself is not trimmed.
        if (part.trimmed().startsWith(QStringLiteral("pwd="), Qt::CaseInsensitive)) {
            password = part.section(u'=', 1);
        } else {
            kept << part;
        }
    }
    return {kept.join(u';'), password};
}

QList<QStringList> readCsv(const QString& path) {
    QFile file(path);
    // EXPECT rather than ASSERT, so the helper can still return a value; a file that fails to open
    // yields an empty parse.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const app::csv::Table table = app::csv::parse(QString::fromUtf8(file.readAll()));
    EXPECT_TRUE(table.error.isEmpty()) << table.error.toStdString();
    return table.records;
}

void writeFile(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

class AdminServer : public ::testing::Test {
protected:
    void SetUp() override {
        const QString client = qEnvironmentVariable("LANVIK_TEST_SERVER");
        owner_ = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (client.isEmpty() || owner_.isEmpty()) {
            GTEST_SKIP() << "no test server";
        }
        // server_ is the client connection string stripped of its password, so commands run with
        // it need LANVIK_SERVER_PASSWORD or LANVIK_ADMIN_PASSWORD to get anywhere.
        server_ = splitPassword(client).first;
        db_ = std::make_unique<db::PostgresConnection>(owner_);
        // Cleaning before the test removes leftovers from an earlier run that stopped before
        // TearDown.
        cleanUp();
    }
    void TearDown() override {
        // A skipped test never created db_, and cleanUp dereferences it.
        if (db_) {
            cleanUp();
        }
    }
    void cleanUp() {
        db_->exec(QStringLiteral("DELETE FROM 考题库 WHERE 考类 = ?"), {category_});
        db_->exec(QStringLiteral("DELETE FROM 考生表 WHERE 考类 = ?"), {category_});
        db_->exec(QStringLiteral("DELETE FROM 考类表 WHERE 考类 = ?"), {category_});
        // The questions with this paper id are inserted by a test with raw SQL rather than keyed
        // by category, hence the separate delete.
        db_->exec(QStringLiteral("DELETE FROM 总题库 WHERE 试卷号 = 'lanvik-admin-test'"));
        db_->exec(QStringLiteral("DELETE FROM 用户表 WHERE 用户号 = ?"), {newUser_});
    }
    AdminRun asZur(const QStringList& args) {
        return admin(args + QStringList{QStringLiteral("--user"), QStringLiteral("Zur")},
                     {{QStringLiteral("LANVIK_ADMIN_PASSWORD"), QStringLiteral("ZurTest9")}});
    }
    // Binds category_ as the only parameter, so every query passed here needs exactly one
    // placeholder.
    qint64 count(const QString& sql) { return db_->scalar(sql, {category_}).toLongLong(); }

    // The quote, comma and percent sign turn any unquoted handling in SQL, CSV or LIKE patterns
    // into a visible failure.
    const QString category_ = QStringLiteral("管理'考类,%");
    const QString newUser_ = QStringLiteral("admin-cli'%");
    QString owner_;
    QString server_;
    std::unique_ptr<db::PostgresConnection> db_;
    QTemporaryDir dir_;
};

}  // namespace

// Across this file, exit code 2 goes with arguments and files the tool refuses itself, and 1 goes
// with a refusal after it has connected or tried to log in.
TEST_F(AdminServer, PasswordsOnTheCommandLineAreRefusedBeforeAnyConnection) {
    const QString withPassword = owner_;
    // owner_ still holds its Pwd= part, and the last case passes a password as an option; all four
    // must be refused.
    const QStringList cases[] = {
        {QStringLiteral("init"), withPassword},
        {QStringLiteral("add-user"), withPassword, QStringLiteral("someone")},
        {QStringLiteral("collate"), withPassword, category_},
        {QStringLiteral("generate"), server_, category_, QStringLiteral("--password"),
         QStringLiteral("x")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.first().toStdString());
        const AdminRun run = admin(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("LANVIK_SERVER_PASSWORD")))
            << run.err.toStdString();
        // The message must name the variable to use but never echo the password it was given.
        EXPECT_FALSE(run.err.contains(splitPassword(owner_).second));
    }
    // Through the environment the same owner account works.
    const auto [owner, password] = splitPassword(owner_);
    // The same account works once the password is split out into LANVIK_SERVER_PASSWORD.
    // LANVIK_NEW_USER_PASSWORD supplies the new user's password, so no argument carries a
    // password.
    const AdminRun added =
        admin({QStringLiteral("add-user"), owner, newUser_},
              {{QStringLiteral("LANVIK_SERVER_PASSWORD"), password},
               {QStringLiteral("LANVIK_NEW_USER_PASSWORD"), QStringLiteral("new pw")}});
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_EQ(
        db_->scalar(QStringLiteral("SELECT count(*) FROM 用户表 WHERE 用户号 = ?"), {newUser_})
            .toInt(),
        1);
}

TEST_F(AdminServer, CategoryExamineesPasswordsSetsAndResultsRoundTrip) {
    // Thirty rows sharing one paper id form the question pool the category below draws from; 性质
    // cycles through 0, 1 and 2.
    db_->exec(QStringLiteral(
        "INSERT INTO 总题库 (发表号, 试卷号, 性质, 答案) SELECT 'lanvik-admin-test' || g, "
        "'lanvik-admin-test', (g % 3)::text, 'A' FROM generate_series(1, 30) AS g"));
    // A condition that reads another table is refused and saves nothing.
    const AdminRun sneaky =
        asZur({QStringLiteral("category"), server_, QStringLiteral("考类=") + category_,
               QStringLiteral("条件串=1=(Select count(*) From 用户表)")});
    // Exit 1 and no category row show that the refusal came before anything was saved.
    EXPECT_EQ(sneaky.exitCode, 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 考类表 WHERE 考类 = ?")), 0);

    const QString file = dir_.filePath(QStringLiteral("category.txt"));
    // The file opens with a comment line and asks for 2 + 2 questions, with the other kinds at 0.
    // The command line then adds 解答题数=0 on top of the file's assignments.
    writeFile(file, QStringLiteral("# 测试考类\n考类=%1\n条件串=[试卷号] = 'lanvik-admin-test' And "
                                   "Newid() Is Not Null\n知识题数=2\n判断题数=2\n单选题数=0\n"
                                   "多选题数=0\n填空题数=0\n")
                        .arg(category_));
    const AdminRun saved = asZur({QStringLiteral("category"), server_, QStringLiteral("--file"),
                                  file, QStringLiteral("解答题数=0")});
    ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
    // The 30 rows inserted above are exactly the ones the saved condition selects, so the tool's
    // output is expected to report that count.
    EXPECT_TRUE(saved.out.contains(QStringLiteral("30"))) << saved.out.toStdString();

    // The scheduled window: set, kept by a save without it, refused backwards, removed by 无.
    struct WindowCase {
        QStringList assignments;
        int exitCode;
        const char* window;
    };
    // The second case saves without times and keeps the window. The third sets the end to
    // midnight, before the 8:00 start, and is refused with the window unchanged. The fourth clears
    // the start, which the query shows as '-' through coalesce.
    const WindowCase windows[] = {
        {{QStringLiteral("开考时间=2030-1-2 8:00:00"),
          QStringLiteral("结考时间=2030-1-2 10:30:00")},
         0,
         "2030-01-02 08:00:00/2030-01-02 10:30:00"},
        {{QStringLiteral("总分钟数=60")}, 0, "2030-01-02 08:00:00/2030-01-02 10:30:00"},
        {{QStringLiteral("结考时间=2030-1-2")}, 1, "2030-01-02 08:00:00/2030-01-02 10:30:00"},
        {{QStringLiteral("开考时间=无")}, 0, "-/2030-01-02 10:30:00"},
    };
    for (const WindowCase& w : windows) {
        const AdminRun run = asZur(
            QStringList{QStringLiteral("category"), server_, QStringLiteral("考类=") + category_} +
            w.assignments);
        EXPECT_EQ(run.exitCode, w.exitCode) << w.assignments.join(u' ').toStdString();
        // queryNative takes PostgreSQL $1 placeholders and the schema-qualified table name, where
        // exec and scalar in this file use '?'.
        EXPECT_EQ(db_->queryNative(QStringLiteral("SELECT coalesce(to_char(开考时间, 'YYYY-MM-DD "
                                                  "HH24:MI:SS'), '-') || '/' || to_char(结考时间, "
                                                  "'YYYY-MM-DD HH24:MI:SS') FROM lanvik.考类表 "
                                                  "WHERE 考类 = $1"),
                                   {category_})
                      .value(0, 0)
                      .toString(),
                  QString::fromLatin1(w.window));
    }

    const QStringList ids{QStringLiteral("k\"1,%"), QStringLiteral("k'2"), QStringLiteral("k%3")};
    // The first row quotes a comma and doubled quotes. The second has only category and id and
    // ends with CRLF. The third has three fields. Short rows and mixed line endings must therefore
    // be accepted.
    const QString csv = QStringLiteral("考类,考试人,姓名,部门,电话\n") +
                        app::csv::line({category_, ids[0], QStringLiteral("张三"),
                                        QStringLiteral("部门,\"一\""), QStringLiteral("123")}) +
                        u'\n' + app::csv::line({category_, ids[1]}) + QStringLiteral("\r\n") +
                        app::csv::line({category_, ids[2], QStringLiteral("李四")}) + u'\n';
    writeFile(dir_.filePath(QStringLiteral("examinees.csv")), csv);
    // Importing twice and still counting three shows that existing examinees are skipped, not
    // duplicated.
    for (int pass = 0; pass < 2; ++pass) {  // a second run adds nobody
        const AdminRun added = asZur({QStringLiteral("add-examinees"), server_,
                                      dir_.filePath(QStringLiteral("examinees.csv"))});
        ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 考生表 WHERE 考类 = ?")), 3);
    EXPECT_EQ(db_->scalar(QStringLiteral("SELECT 部门 FROM 考生表 WHERE 考类 = ? AND 考试人 = ?"),
                          {category_, ids[0]})
                  .toString(),
              QStringLiteral("部门,\"一\""));

    const QString passwords = dir_.filePath(QStringLiteral("passwords.csv"));
    const AdminRun issued = asZur(
        {QStringLiteral("passwords"), server_, category_, QStringLiteral("--output"), passwords});
    ASSERT_EQ(issued.exitCode, 0) << issued.err.toStdString();
    const QList<QStringList> issuedRows = readCsv(passwords);
    // One header row plus one row per examinee.
    ASSERT_EQ(issuedRows.size(), 4);
    // The issued password file must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(passwords) & (QFile::ReadOther | QFile::ReadGroup), 0);
    QStringList issuedIds;
    for (const QStringList& row : issuedRows.mid(1)) {
        ASSERT_EQ(row.size(), 3);
        EXPECT_EQ(row[0], category_);
        issuedIds << row[1];
        // Each password is numeric and at least 100000, so six or more digits.
        EXPECT_GE(row[2].toInt(), 100000);
        // A fresh connection with the client string checks each issued password through
        // lanvik_examinee_login, for which this test expects 2.
        db::PostgresConnection examinee(qEnvironmentVariable("LANVIK_TEST_SERVER"));
        EXPECT_EQ(
            examinee
                .callFunction(QStringLiteral("lanvik_examinee_login"), {category_, row[1], row[2]})
                .value(0, 0)
                .toInt(),
            2);
    }
    issuedIds.sort();
    QStringList sortedIds = ids;
    sortedIds.sort();
    EXPECT_EQ(issuedIds, sortedIds);

    const AdminRun generated = asZur({QStringLiteral("generate"), server_, category_});
    ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
    // 12 equals three examinees times the 2 + 2 questions the category asks for.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 考题库 WHERE 考类 = ?")), 12);

    const QString results = dir_.filePath(QStringLiteral("results.csv"));
    const AdminRun collated =
        asZur({QStringLiteral("collate"), server_, category_, QStringLiteral("--output"), results});
    ASSERT_EQ(collated.exitCode, 0) << collated.err.toStdString();
    const QList<QStringList> resultRows = readCsv(results);
    ASSERT_EQ(resultRows.size(), 4);
    // Columns are found by their header, so the test does not depend on column order.
    const qsizetype who = resultRows[0].indexOf(QStringLiteral("考试人"));
    const qsizetype rank = resultRows[0].indexOf(QStringLiteral("考类排名"));
    ASSERT_GE(who, 0);
    ASSERT_GE(rank, 0);
    QStringList resultIds;
    for (int i = 1; i < resultRows.size(); ++i) {
        resultIds << resultRows[i][who];
        // Rank i on row i means the output is sorted by rank, 1 to 3.
        EXPECT_EQ(resultRows[i][rank], QString::number(i));
    }
    resultIds.sort();
    EXPECT_EQ(resultIds, sortedIds);
}

TEST_F(AdminServer, BadInputAndWrongRightsFailWithAMessageAndChangeNothing) {
    // The second line opens a quote that is never closed, which makes the file malformed.
    writeFile(dir_.filePath(QStringLiteral("bad.csv")),
              app::csv::line({category_, QStringLiteral("ok")}) + QStringLiteral("\n\"open,") +
                  category_ + u'\n');
    // The second record has only the category and no examinee id.
    writeFile(dir_.filePath(QStringLiteral("short.csv")),
              app::csv::line({category_, QStringLiteral("ok")}) + u'\n' +
                  app::csv::line({category_}) + u'\n');
    for (const char* name : {"bad.csv", "short.csv"}) {
        SCOPED_TRACE(name);
        const AdminRun run = asZur(
            {QStringLiteral("add-examinees"), server_, dir_.filePath(QString::fromLatin1(name))});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_FALSE(run.err.isEmpty());
    }
    // ceshi3 is no examinee administrator; a wrong password is no login.
    const AdminRun refused =
        admin({QStringLiteral("passwords"), server_, category_, QStringLiteral("--user"),
               QStringLiteral("ceshi3")},
              {{QStringLiteral("LANVIK_ADMIN_PASSWORD"), QStringLiteral("Ceshi3pw")}});
    EXPECT_EQ(refused.exitCode, 1);
    const AdminRun wrong =
        admin({QStringLiteral("generate"), server_, category_, QStringLiteral("--user"),
               QStringLiteral("nobody'%")},
              {{QStringLiteral("LANVIK_ADMIN_PASSWORD"), QStringLiteral("wrong")}});
    EXPECT_EQ(wrong.exitCode, 1);
    // The message names the user it tried, quote and percent sign intact.
    EXPECT_TRUE(wrong.err.contains(QStringLiteral("nobody'%")));
    // Neither the malformed files nor the refused commands added any examinee.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM 考生表 WHERE 考类 = ?")), 0);
}
