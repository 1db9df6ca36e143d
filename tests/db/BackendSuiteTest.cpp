// One suite for both engines: whatever a Part does through db::Connection must behave the
// same on the local database and on the server.

#include "db/ConnectionPool.h"
#include "db/Error.h"
#include "db/PostgresConnection.h"
#include "db/SqliteConnection.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

// Each open gives a private, empty in-memory database, so no test sees another's rows.
struct SqliteBackend {
    static std::unique_ptr<db::Connection> open() {
        return std::make_unique<db::SqliteConnection>(QStringLiteral(":memory:"),
                                                      db::SqliteConnection::OpenMode::Create);
    }
    // "{t}" is replaced with the test's table name; a TEMP table disappears with its connection,
    // so nothing is left behind.
    static const char* scratchTable() {
        return "CREATE TEMP TABLE {t} (id INTEGER PRIMARY KEY, code TEXT COLLATE NOCASE, "
               "n INTEGER, r REAL, s TEXT, d TEXT, day TEXT, yes INTEGER, b BLOB)";
    }
};

// Needs a server: LANVIK_TEST_SERVER_OWNER holds the connection string of a role that may
// create tables (scripts/pg-local.sh env sets it).
struct PostgresBackend {
    // A null result makes SetUp skip the test instead of failing it.
    static std::unique_ptr<db::Connection> open() {
        const QString owner = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (owner.isEmpty()) {
            return nullptr;
        }
        return std::make_unique<db::PostgresConnection>(owner);
    }
    // The columns match the SQLite table one for one, so the same statements and values run on
    // both engines.
    static const char* scratchTable() {
        return "CREATE TEMP TABLE {t} (id integer PRIMARY KEY, code text, n bigint, "
               "r double precision, s text, d timestamp, day date, yes boolean, b bytea)";
    }
};

template <typename Backend>
class BackendSuite : public ::testing::Test {
protected:
    void SetUp() override {
        connection_ = Backend::open();
        if (!connection_) {
            GTEST_SKIP() << "LANVIK_TEST_SERVER_OWNER is not set";
        }
        // Each test gets its own table name from the first twelve hex digits of a new UUID.
        table_ = QStringLiteral("scratch_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        // The create statement is already in each engine's own syntax and is passed to execNative,
        // not exec.
        c().execNative(sql(Backend::scratchTable()), {});
    }

    db::Connection& c() { return *connection_; }
    // The statement with {t} standing for this test's table.
    QString sql(const char* text) const {
        return QString::fromUtf8(text).replace(QStringLiteral("{t}"), table_);
    }
    // Row i has id i + 1, n = i and code "c<i>", so insertNumbers(10) gives ids 1 to 10 and n from
    // 0 to 9.
    void insertNumbers(int count) {
        for (int i = 0; i < count; ++i) {
            c().exec(sql("Insert Into {t} (id, n, code) Values (?, ?, ?)"),
                     {i + 1, i, QStringLiteral("c%1").arg(i)});
        }
    }
    qint64 rowCount() { return c().scalar(sql("Select Count(*) From {t}")).toLongLong(); }

private:
    std::unique_ptr<db::Connection> connection_;
    QString table_;
};

using Backends = ::testing::Types<SqliteBackend, PostgresBackend>;

// Gives the typed instances the names Sqlite and Postgres in the test output instead of index
// numbers.
class BackendNames {
public:
    template <typename T>
    static std::string GetName(int /*index*/) {
        return std::is_same_v<T, SqliteBackend> ? "Sqlite" : "Postgres";
    }
};

TYPED_TEST_SUITE(BackendSuite, Backends, BackendNames);

// Byte i holds i mod 256, so every run of 256 bytes holds every byte value, zero bytes included.
QByteArray everyByteValue(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i % 256);
    }
    return bytes;
}

TYPED_TEST(BackendSuite, RoundTripsEveryValueType) {
    // One MiB of these bytes checks that a large blob comes back whole.
    const QByteArray blob = everyByteValue(1024 * 1024);
    const QString text = QStringLiteral("it's 100% 单机版 \"quoted\" back\\slash _ ?");
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    const QDate day(2010, 1, 1);
    const QString insert = this->sql(
        "Insert Into {t} (id, code, n, r, s, d, day, yes, b) Values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Row 1 holds a value of every type, with n at -2^40 so it needs more than 32 bits; row 2 is
    // NULL everywhere but id; row 3 holds empty or zero values.
    this->c().exec(insert, {1, QStringLiteral("Zur"), Q_INT64_C(-1099511627776), 0.1, text, when,
                            day, true, blob});
    this->c().exec(insert, {2, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                            QVariant(), QVariant(), QVariant()});
    this->c().exec(insert, {3, QStringLiteral(""), 0, 0.0, QStringLiteral(""), QVariant(),
                            QVariant(), false, QByteArray("")});

    const db::Rows rows =
        this->c().query(this->sql("Select id, code, n, r, s, d, day, yes, b From {t} Order By id"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.text(0, QStringLiteral("code")), QStringLiteral("Zur"));
    EXPECT_EQ(rows.integer(0, QStringLiteral("n")), Q_INT64_C(-1099511627776));
    // The double is compared exactly, so 0.1 must come back without any rounding.
    EXPECT_EQ(rows.real(0, QStringLiteral("r")), 0.1);
    EXPECT_EQ(rows.text(0, QStringLiteral("s")), text);
    EXPECT_EQ(db::toDateTime(rows.value(0, QStringLiteral("d")), {}), when);
    EXPECT_EQ(db::toDateTime(rows.value(0, QStringLiteral("day")), {}).date(), day);
    EXPECT_TRUE(rows.value(0, QStringLiteral("yes")).toBool());
    const QByteArray back = rows.value(0, QStringLiteral("b")).toByteArray();
    EXPECT_EQ(back.size(), blob.size());
    EXPECT_TRUE(back == blob) << "the blob came back changed";

    // Column 0 is id, which row 2 does set, so the NULL check starts at column 1.
    for (int column = 1; column < rows.columns().size(); ++column) {
        EXPECT_TRUE(rows.value(1, column).isNull()) << rows.columns().at(column).toStdString();
    }
    // Empty is not NULL.
    EXPECT_FALSE(rows.value(2, QStringLiteral("s")).isNull());
    // A null and an empty QString compare equal here; the isNull checks around it are what tell
    // empty from NULL.
    EXPECT_EQ(rows.text(2, QStringLiteral("s")), QString());
    EXPECT_FALSE(rows.value(2, QStringLiteral("b")).isNull());
    EXPECT_TRUE(rows.value(2, QStringLiteral("b")).toByteArray().isEmpty());
    EXPECT_FALSE(rows.value(2, QStringLiteral("yes")).toBool());
}

// The same text runs again and again in the Parts; every run must see its own values, also
// when a parameter changes between NULL, text and blob.
TYPED_TEST(BackendSuite, RepeatedStatementsTakeTheirOwnValues) {
    // The updates change a parameter between NULL and blobs of different lengths, so a value left
    // over from the previous run would show; s holds quotes and a percent sign that must be stored
    // literally.
    this->insertNumbers(5);
    const QString update = this->sql("Update {t} Set b = ?, s = ? Where id = ?");
    const QList<QVariant> blobs = {QVariant(), QByteArray("\x00\x01", 2), QVariant(),
                                   QByteArray("\xff", 1), QByteArray("\x7f", 1)};
    for (int i = 0; i < blobs.size(); ++i) {
        EXPECT_EQ(this->c().exec(update, {blobs[i], QStringLiteral("'%1%'").arg(i), i + 1}), 1);
    }
    const QString select = this->sql("Select b, s From {t} Where id = ?");
    // The select runs twice over all rows, so a statement reused with a new id must still return
    // that row.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < blobs.size(); ++i) {
            const db::Rows rows = this->c().query(select, {i + 1});
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows.value(0, 0).isNull(), blobs[i].isNull()) << i;
            EXPECT_EQ(rows.value(0, 0).toByteArray(), blobs[i].toByteArray()) << i;
            EXPECT_EQ(rows.text(0, QStringLiteral("s")), QStringLiteral("'%1%'").arg(i));
        }
    }
}

TYPED_TEST(BackendSuite, CountsLimitsAndReportsAffectedRows) {
    this->insertNumbers(10);
    // n >= 3 among 0 to 9 leaves 7 rows, and the count of a Top 2 select is 2, so count keeps the
    // limit.
    EXPECT_EQ(this->c().count(this->sql("Select n From {t} Where ( n >= ? ) Order By n Desc"), {3}),
              7);
    EXPECT_EQ(this->c().count(this->sql("Select Top 2 n From {t} Order By n")), 2);
    // Descending with Top 3 keeps n 9, 8 and 7.
    const db::Rows top = this->c().query(this->sql("Select Top 3 n From {t} Order By n Desc"));
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top.integer(0, QStringLiteral("n")), 9);
    EXPECT_EQ(top.integer(2, QStringLiteral("n")), 7);

    // n < 4 matches n 0 to 3, four rows; a delete matching nothing reports 0, and an unconditional
    // delete reports all 10.
    EXPECT_EQ(this->c().exec(this->sql("Update {t} Set s = 'x' Where n < ?"), {4}), 4);
    EXPECT_EQ(this->c().exec(this->sql("Delete From {t} Where s = ?"), {QStringLiteral("y")}), 0);
    EXPECT_EQ(this->c().exec(this->sql("Delete From {t}")), 10);
}

TYPED_TEST(BackendSuite, TransactionsAndSavepoints) {
    const QString insert = this->sql("Insert Into {t} (id) Values (?)");
    {
        // A Transaction that leaves its scope without commit rolls its work back.
        db::Transaction t(this->c());
        this->c().exec(insert, {1});
    }
    EXPECT_EQ(this->rowCount(), 0) << "an uncommitted transaction must roll back";
    {
        db::Transaction t(this->c());
        this->c().exec(insert, {1});
        // Rolling back to the savepoint undoes only row 2; row 3 comes after it, so ids 1 and 3
        // survive the commit.
        this->c().savepoint(QStringLiteral("before_two"));
        this->c().exec(insert, {2});
        this->c().rollbackToSavepoint(QStringLiteral("before_two"));
        this->c().exec(insert, {3});
        this->c().releaseSavepoint(QStringLiteral("before_two"));
        t.commit();
    }
    const db::Rows rows = this->c().query(this->sql("Select id From {t} Order By id"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.integer(0, QStringLiteral("id")), 1);
    EXPECT_EQ(rows.integer(1, QStringLiteral("id")), 3);
    EXPECT_FALSE(this->c().inTransaction());
}

TYPED_TEST(BackendSuite, ColumnLookupIgnoresCase) {
    this->insertNumbers(1);
    // The bracket names and the alias are written in mixed case, and the lookups below ask in
    // other cases.
    const db::Rows rows =
        this->c().query(this->sql("Select n As MixedName, [Code] From {t} Where [ID] = ?"), {1});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.integer(0, QStringLiteral("MIXEDNAME")), 0);
    EXPECT_EQ(rows.integer(0, QStringLiteral("mixedname")), 0);
    EXPECT_EQ(rows.text(0, QStringLiteral("CODE")), QStringLiteral("c0"));
}

TYPED_TEST(BackendSuite, BadStatementThrowsAndLeavesTheConnectionUsable) {
    this->insertNumbers(2);
    // Twice each: a text seen again may take another way through the backend.
    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(this->c().query(QStringLiteral("Selec oops")), db::Error);
        EXPECT_THROW(this->c().query(QStringLiteral("Select x From no_such_table")), db::Error);
        // Two values for one placeholder throw as well.
        EXPECT_THROW(this->c().query(this->sql("Select n From {t} Where id = ?"), {1, 2}),
                     db::Error);
        // id 1 is already in the table, so the primary key rejects it.
        EXPECT_THROW(this->c().exec(this->sql("Insert Into {t} (id) Values (?)"), {1}), db::Error);
    }
    {
        // The duplicate fails inside a transaction that is never committed, so id 7 is rolled back
        // as well and two rows remain.
        db::Transaction t(this->c());
        this->c().exec(this->sql("Insert Into {t} (id) Values (?)"), {7});
        EXPECT_THROW(this->c().exec(this->sql("Insert Into {t} (id) Values (?)"), {7}), db::Error);
    }
    EXPECT_TRUE(this->c().isUsable());
    EXPECT_EQ(this->rowCount(), 2);
    // Row id 2 holds n = 1, so a plain read still works after all the errors.
    EXPECT_EQ(this->c().scalar(this->sql("Select n From {t} Where id = ?"), {2}).toInt(), 1);
}

// A BEGIN typed into the SQL console opens a transaction that begin() knows nothing of; the
// pool must not hand that connection out again, or the program's later writes on it would
// never be committed.
TYPED_TEST(BackendSuite, PoolRollsBackAndDropsAConnectionLeftInATypedTransaction) {
    int made = 0;
    db::ConnectionPool pool([&made](const QString&) {
        ++made;
        return TypeParam::open();
    });
    const QString key = QStringLiteral("x");
    { auto plain = pool.acquire(key); }
    {
        auto typed = pool.acquire(key);
        EXPECT_FALSE(typed->engineInTransaction());
        // BEGIN sent as plain text: the engine is now in a transaction while the Connection, which
        // did not start it, reports none.
        typed->exec(QStringLiteral("BEGIN"));
        EXPECT_TRUE(typed->engineInTransaction());
        EXPECT_FALSE(typed->inTransaction());
    }
    auto next = pool.acquire(key);
    // The typed-BEGIN connection was not reused, so a second one had to be made, and it starts
    // outside any transaction.
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(next->engineInTransaction());
    next->begin();
    EXPECT_TRUE(next->engineInTransaction());
    next->commit();
    EXPECT_FALSE(next->engineInTransaction());
}

TEST(SqliteBackendOnly, HasNoStoredFunctions) {
    const auto c = SqliteBackend::open();
    // callFunction throws on SQLite, whatever function is named.
    EXPECT_THROW(c->callFunction(QStringLiteral("ReadVb6SqlVersion"), {}), db::Error);
}

}  // namespace
