/*
 * Checks that opening an old local database through the application context upgrades its schema to
 * the latest version without changing any existing row, and that migrateSchema is all-or-nothing.
 * The Migration fixture copies a schema-1 file into a temporary folder before each test. dump
 * turns a table into text so it can be compared before and after the upgrade. The failing and
 * too-new cases call migrateSchema directly on a SqliteConnection. SelfGradeMigration repeats the
 * copy with a schema-3 file, then runs SelfGradeRight against the history the upgrade produced.
 */
#include "db/Error.h"
#include "db/SchemaMigration.h"
#include "db/SqliteConnection.h"
#include "records/AnswerHistory.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tables a schema-1 file already has. Each one is dumped before and after opening, to show the
// migration keeps all of their rows.
const QStringList kOldTables{
    QStringLiteral("试卷库"), QStringLiteral("总题库"), QStringLiteral("用户表"),
    QStringLiteral("考题库"), QStringLiteral("导出库"), QStringLiteral("格言表"),
    QStringLiteral("版本表"), QStringLiteral("列位置"), QStringLiteral("列阶段"),
    QStringLiteral("列类别"), QStringLiteral("列性质"), QStringLiteral("列难度")};

// Every row of a table as one text, in rowid order.
QStringList dump(db::Connection& c, const QString& table) {
    // Ordering by rowid lets the two dumps be compared row by row. Without it, SQLite promises no
    // order and equal tables could compare unequal.
    const db::Rows rows =
        c.query(QStringLiteral("Select * From ") + table + QStringLiteral(" Order By rowid"));
    QStringList out;
    for (int r = 0; r < rows.size(); ++r) {
        QStringList values;
        for (int col = 0; col < rows.columns().size(); ++col) {
            const QString& column = rows.columns().at(col);
            // The added columns are skipped by name, not by position. The other values then keep
            // the same order in both dumps, and an upgraded row gives the same string as the old
            // one.
            if (column == QStringLiteral("及格分") || column == QStringLiteral("中文判题")) {
                continue;  // the columns the migration adds
            }
            values << rows.value(r, col).toString();
        }
        // One string per row, so a whole table compares with a single QStringList equality.
        out << values.join(u'|');
    }
    return out;
}

// A copy of the database the program made before the answer history, in its own folder.
class Migration : public ::testing::Test {
protected:
    void SetUp() override {
        // The test works on a copy, so the fixture file is never changed. The ASSERT stops the
        // test if the copy fails, for example when the target already exists.
        ASSERT_TRUE(QFile::copy(QStringLiteral(LANVIK_FIXTURES "/schema1/Marnel.mdb"), path()));
        // QFile::copy keeps the source's permission bits. A read-only fixture would leave the copy
        // unwritable, and the migration needs to write to it.
        QFile(path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QString path() const { return dir.filePath(QStringLiteral("Marnel.mdb")); }

    // Each test gets its own folder. It is removed, with the copied file, when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

TEST_F(Migration, OldDatabaseGetsTheNewTablesOnOpenAndKeepsEveryRow) {
    QHash<QString, QStringList> before;
    {
        // The connection lives in its own scope, so it is closed before openLocal opens the same
        // file again.
        db::SqliteConnection old(path(), db::SqliteConnection::OpenMode::ExistingOnly);
        ASSERT_EQ(db::local::schemaVersion(old), 1);
        for (const QString& t : kOldTables) {
            before.insert(t, dump(old, t));
        }
    }
    // Makes sure the fixture really holds rows, so the equality checks below cannot pass on empty
    // tables.
    ASSERT_EQ(before.value(QStringLiteral("考题库")).size(), 12);

    ScriptedDialogs dialogs;
    app::FixedClock clock(QDateTime(QDate(2026, 12, 3), QTime(9, 0)));
    app::Context ctx(app::Settings{}, dialogs, clock);
    ctx.setAppDir(dir.path());
    // openLocal is expected to migrate as part of opening; the version check on the next line
    // depends on that.
    db::ConnectionPtr c = ctx.openLocal();

    EXPECT_EQ(db::local::schemaVersion(*c), db::local::latestSchemaVersion());
    for (const QString& t : kOldTables) {
        EXPECT_EQ(dump(*c, t), before.value(t)) << t.toStdString();
    }
    // The tables the migration creates must start empty for an upgraded file.
    for (const char* table :
         {"答题记录", "答题汇总", "答题日计", "答题分类", "错题本", "考试记录"}) {
        EXPECT_EQ(c->count(QStringLiteral("Select * From ") + QString::fromUtf8(table)), 0)
            << table;
    }
    // An existing user gets 60 in the added pass-mark column.
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select 及格分 From 用户表 Where 用户号 = '张三'")).toDouble(),
        60.0);
    EXPECT_EQ(
        c->scalar(QStringLiteral("Select 中文判题 From 用户表 Where 用户号 = '张三'")).toInt(), 0)
        << "typed answers stay checked exactly";
    // The return value counts the steps run, so 0 shows that a second call on an upgraded file
    // does nothing.
    EXPECT_EQ(db::local::migrateSchema(*c), 0) << "a current file needs no step";
}

TEST_F(Migration, AFailingStepLeavesTheFileAsItWas) {
    {
        db::SqliteConnection old(path(), db::SqliteConnection::OpenMode::ExistingOnly);
        // A table in the way of the step's second statement.
        old.execScript(QStringLiteral("CREATE TABLE 答题汇总 (x INTEGER);"));
    }
    db::SqliteConnection c(path(), db::SqliteConnection::OpenMode::ExistingOnly);
    // The step throws when it reaches the blocking table. The three checks that follow show it ran
    // inside one transaction that was rolled back: no transaction is left open, the version is
    // still 1, and the tables the step would have created are absent.
    EXPECT_THROW(db::local::migrateSchema(c), db::Error);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(db::local::schemaVersion(c), 1);
    EXPECT_EQ(c.count(QStringLiteral(
                  "Select name From sqlite_master Where name In ('答题记录', '错题本')")),
              0);
}

TEST_F(Migration, ANewerFileIsRefusedUntouched) {
    db::SqliteConnection c(path(), db::SqliteConnection::OpenMode::ExistingOnly);
    // A version higher than any the code knows must be refused with an error. Afterwards the
    // stored 99 is still there, so nothing was downgraded or rewritten.
    c.exec(QStringLiteral("Update lanvik_meta Set value = '99' Where name = 'schema'"));
    EXPECT_THROW(db::local::migrateSchema(c), db::Error);
    EXPECT_EQ(db::local::schemaVersion(c), 99);
}

TEST(NewDatabase, IsMadeAtTheLatestSchemaVersion) {
    // A SchemaOnly environment builds a fresh file, which must start at the latest version with an
    // empty book.
    TestEnv env(TestEnv::Data::SchemaOnly);
    EXPECT_EQ(db::local::schemaVersion(*env.db()), db::local::latestSchemaVersion());
    EXPECT_EQ(env.db()->count(QStringLiteral("Select * From 错题本")), 0);
}

}  // namespace

namespace {

// A copy of the database made before answers could be self-graded.
class SelfGradeMigration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QStringLiteral(LANVIK_FIXTURES "/schema3/Marnel.mdb"), path()));
        QFile(path()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    QString path() const { return dir.filePath(QStringLiteral("Marnel.mdb")); }
    static QString u(const char* text) { return QString::fromUtf8(text); }
    // Reads the first column of the first row as a number. Count(*) and single-value selects are
    // read this way in the checks below.
    static long number(db::Connection& c, const char* sql) {
        return c.scalar(QString::fromUtf8(sql)).toLongLong();
    }

    QTemporaryDir dir;
};

TEST_F(SelfGradeMigration, OldHistoryGetsTheColumnAndASelfGradedAnswerCountsAsRight) {
    ScriptedDialogs dialogs;
    app::FixedClock clock(QDateTime(QDate(2026, 12, 3), QTime(9, 0)));
    app::Context ctx(app::Settings{}, dialogs, clock);
    ctx.setAppDir(dir.path());
    db::ConnectionPtr c = ctx.openLocal();
    ASSERT_EQ(db::local::schemaVersion(*c), db::local::latestSchemaVersion());
    EXPECT_EQ(number(*c, "Select Count(*) From 答题记录 Where 自评 = 0"), 2)
        << "the old answers were judged by the program";

    // The fields are in the same order as the events given to RecordAnswer in the spaced-review
    // tests: question, user, time, right, seconds, allowed seconds, mode. This one describes an
    // answer recorded as wrong.
    const records::AnswerEvent wrong{u("QorK26C18010040"),
                                     u("单机用户"),
                                     QDateTime(QDate(2026, 12, 2), QTime(20, 10)),
                                     false,
                                     30,
                                     90,
                                     records::answer_mode::sequential()};
    // Points at history row 1, the row that the table below expects to change from wrong to right.
    const records::RecordedAnswer recorded{1, records::BookEntry{}};
    ASSERT_TRUE(records::SelfGradeRight(ctx, wrong, recorded).ok());

    // After the self-grade, row 1 counts as right and is marked self-graded, while row 2 keeps 0.
    // The sums gain a right answer but no extra answer: the question shows 1/1, the day shows 2/2.
    // The wrong-answer book stays empty.
    const struct {
        const char* sql;
        long value;
    } after[] = {
        {"Select 答对 From 答题记录 Where 主键 = 1", 1},
        {"Select 自评 From 答题记录 Where 主键 = 1", 1},
        {"Select 自评 From 答题记录 Where 主键 = 2", 0},
        {"Select 答对数 From 答题汇总 Where 发表号 = 'QorK26C18010040'", 1},
        {"Select 答题数 From 答题汇总 Where 发表号 = 'QorK26C18010040'", 1},
        {"Select 答对数 From 答题日计 Where 日期 = '2026-12-02'", 2},
        {"Select 答题数 From 答题日计 Where 日期 = '2026-12-02'", 2},
        {"Select 答对数 From 答题分类 Where 维度 = '性质' And 编号 = '14'", 1},
        {"Select 答对数 From 答题分类 Where 维度 = '试卷号'", 2},
        {"Select 答对数 From 总题库 Where 发表号 = 'QorK26C18010040'", 1},
        {"Select 答题数 From 总题库 Where 发表号 = 'QorK26C18010040'", 1},
        {"Select Count(*) From 错题本", 0},
    };
    const auto check = [&] {
        for (const auto& a : after) {
            EXPECT_EQ(number(*c, a.sql), a.value) << a.sql;
        }
    };
    check();
    // A second self-grade of the same answer changes nothing.
    EXPECT_EQ(records::SelfGradeRight(ctx, wrong, recorded).kind(), app::Outcome::Kind::NotFound);
    check();
}

}  // namespace
