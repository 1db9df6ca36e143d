/*
 * Checks db::SqliteConnection on its own, the reuse and drop rules of db::ConnectionPool, and the
 * password kept by db::local. Most tests use memory(), a fresh in-memory database with a single
 * table t whose key k compares without case. The pool tests count how many connections their
 * factory makes, to tell reuse from a new connection.
 */
#include "db/ConnectionPool.h"
#include "db/Error.h"
#include "db/LocalDatabase.h"
#include "db/SqliteConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Every call gives a separate empty database, so tests never share rows.
std::unique_ptr<db::SqliteConnection> memory() {
    auto c = std::make_unique<db::SqliteConnection>(QStringLiteral(":memory:"),
                                                    db::SqliteConnection::OpenMode::Create);
    c->execScript(
        QStringLiteral("CREATE TABLE t (k TEXT COLLATE NOCASE PRIMARY KEY, n INTEGER, "
                       "r REAL, b BLOB);"));
    return c;
}

}  // namespace

TEST(SqliteConnection, BindsAndReadsEveryType) {
    auto c = memory();
    // The length of 10 is given so the bytes from the zero byte onwards are kept.
    QByteArray blob("\x00\x01\xff binary", 10);
    EXPECT_EQ(c->exec(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)"),
                      {QStringLiteral("it's 单机"), 42, 0.25, blob}),
              1);
    // The key is looked up in another case and still found, because k is COLLATE NOCASE; the
    // stored text keeps the case it was written in.
    const db::Rows rows = c->query(QStringLiteral("SELECT k, n, r, b FROM t WHERE k = ?"),
                                   {QStringLiteral("IT'S 单机")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.text(0, QStringLiteral("K")), QStringLiteral("it's 单机"));
    EXPECT_EQ(rows.integer(0, QStringLiteral("n")), 42);
    EXPECT_DOUBLE_EQ(rows.real(0, QStringLiteral("r")), 0.25);
    EXPECT_EQ(rows.value(0, QStringLiteral("b")).toByteArray(), blob);
    // An unknown column name throws instead of giving a null value.
    EXPECT_THROW(rows.value(0, QStringLiteral("missing")), db::Error);
}

TEST(SqliteConnection, ExecCountsOnlyItsOwnChanges) {
    auto c = memory();
    EXPECT_EQ(c->exec(QStringLiteral("INSERT INTO t (k) VALUES ('a'), ('b')")), 2);
    // A SELECT and a CREATE report 0 changed rows, not the count of the insert before them.
    EXPECT_EQ(c->exec(QStringLiteral("SELECT k FROM t")), 0);
    EXPECT_EQ(c->exec(QStringLiteral("CREATE TABLE u (x)")), 0);
    EXPECT_EQ(c->exec(QStringLiteral("UPDATE t SET n = 1 WHERE k = ?"), {QStringLiteral("none")}),
              0);
}

TEST(SqliteConnection, CountIgnoresOrderAndTop) {
    auto c = memory();
    for (int i = 0; i < 5; ++i) {
        c->exec(QStringLiteral("INSERT INTO t (k, n) VALUES (?, ?)"), {QString::number(i), i});
    }
    // n > 1 among 0 to 4 leaves 3 rows; the ORDER BY does not change the count.
    EXPECT_EQ(c->count(QStringLiteral("Select k From t Where ( n > ? ) Order by n Desc"), {1}), 3);
    EXPECT_EQ(c->count(QStringLiteral("Select Top 2 k From t Order By n")), 2);
    EXPECT_THROW(c->count(QStringLiteral("Select x From nowhere")), db::Error);
}

TEST(SqliteConnection, TransactionRollsBackUnlessCommitted) {
    auto c = memory();
    {
        db::Transaction t(*c);
        c->exec(QStringLiteral("INSERT INTO t (k) VALUES ('a')"));
    }
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
    {
        db::Transaction t(*c);
        c->exec(QStringLiteral("INSERT INTO t (k) VALUES ('a')"));
        t.commit();
    }
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
}

TEST(SqliteConnection, ExistingOnlyNeverCreatesAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("none.mdb"));
    // A missing file opened with ExistingOnly throws, and no empty file is left in its place.
    EXPECT_THROW(db::SqliteConnection(path, db::SqliteConnection::OpenMode::ExistingOnly),
                 db::Error);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(SqliteConnection, ExecCountsTheStatementsRowsNotItsTriggers) {
    auto c = memory();
    c->execScript(
        QStringLiteral("CREATE TABLE log (k TEXT); CREATE TRIGGER t_log AFTER INSERT ON t BEGIN "
                       "INSERT INTO log VALUES (new.k); INSERT INTO log VALUES (new.k); END;"));
    // The trigger writes two log rows per insert: 2 rows go into t and 4 into log, yet exec
    // reports 2.
    EXPECT_EQ(c->exec(QStringLiteral("INSERT INTO t (k) VALUES ('a'), ('b')")), 2);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM log")).toInt(), 4);
    EXPECT_EQ(c->exec(QStringLiteral("SELECT k FROM t")), 0);
    // The trigger fires only on insert, so the update reports just the two rows of t.
    EXPECT_EQ(c->exec(QStringLiteral("UPDATE t SET n = 1")), 2);
}

TEST(ConnectionPool, ReusesIdleConnections) {
    int made = 0;
    db::ConnectionPool pool([&made](const QString&) {
        ++made;
        return memory();
    });
    { auto a = pool.acquire(QStringLiteral("x")); }
    { auto b = pool.acquire(QStringLiteral("x")); }
    EXPECT_EQ(made, 1);
    auto c = pool.acquire(QStringLiteral("x"));
    auto d = pool.acquire(QStringLiteral("x"));
    EXPECT_EQ(made, 2);
}

TEST(ConnectionPool, DropsAConnectionLeftInATransaction) {
    int made = 0;
    db::ConnectionPool pool([&made](const QString&) {
        ++made;
        return memory();
    });
    {
        auto a = pool.acquire(QStringLiteral("x"));
        // begin() without commit or rollback before the handle is released.
        a->begin();
    }
    auto b = pool.acquire(QStringLiteral("x"));
    // The pool discarded the connection left in a transaction, so a new one was made and it is
    // outside any transaction.
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(b->inTransaction());
}

// A BEGIN typed into the SQL console: what it wrote is rolled back, the connection is not
// handed out again, and the program's next write on the pool is committed.
TEST(ConnectionPool, RollsBackAndDropsAConnectionLeftInATypedBegin) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pool.mdb"));
    int made = 0;
    db::ConnectionPool pool([&made](const QString& file) {
        ++made;
        return std::make_unique<db::SqliteConnection>(file, db::SqliteConnection::OpenMode::Create);
    });
    // The handle is a temporary, so the connection goes back to the pool at the end of this
    // statement.
    pool.acquire(path)->exec(QStringLiteral("CREATE TABLE t (k TEXT)"));
    {
        auto console = pool.acquire(path);
        console->exec(QStringLiteral("BEGIN"));
        console->exec(QStringLiteral("INSERT INTO t VALUES ('typed')"));
    }
    // This write runs on a newly made connection, the console one having been dropped, and is
    // committed.
    pool.acquire(path)->exec(QStringLiteral("INSERT INTO t VALUES ('program')"));
    EXPECT_EQ(made, 2);

    // A separate connection reads only committed rows, so the typed insert is gone and only the
    // program's row remains.
    db::SqliteConnection other(path, db::SqliteConnection::OpenMode::ExistingOnly);
    const db::Rows rows = other.query(QStringLiteral("SELECT k FROM t"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.text(0, QStringLiteral("k")), QStringLiteral("program"));
}

TEST(LocalDatabase, PasswordIsCheckedAgainstTheStoredHash) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Marnel.mdb"));
    db::local::createDatabase(path, QStringLiteral("Hbv20587_Alt"));
    db::SqliteConnection c(path, db::SqliteConnection::OpenMode::ExistingOnly);
    EXPECT_TRUE(db::local::passwordMatches(c, QStringLiteral("Hbv20587_Alt")));
    // The password is compared with its case, and an empty password never matches.
    EXPECT_FALSE(db::local::passwordMatches(c, QStringLiteral("hbv20587_alt")));
    EXPECT_FALSE(db::local::passwordMatches(c, QString()));
    // The hash is salted and no clear text is kept.
    const QString stored =
        c.scalar(QStringLiteral("SELECT value FROM lanvik_meta WHERE name = 'password'"))
            .toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("Hbv20587")));
    // createDatabase refuses a path that already holds a database.
    EXPECT_THROW(db::local::createDatabase(path, QStringLiteral("x")), db::Error);
}
