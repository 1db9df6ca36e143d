/*
 * Tests PostgresConnection and the connection-string handling in front of it. Tests without a
 * server check that ServerAddress::parse maps the program's semicolon-separated Key=Value strings
 * to host, port, database, user and password, and that libpqParameters turns an address into libpq
 * keyword and value pairs carrying timeouts, session options and TLS settings. The PostgresServer
 * fixture runs only when an environment variable holds an owner connection string; it then checks
 * how result columns and parameters are converted, command timeouts, reconnection through
 * ConnectionPool, stored function calls, the server-side statement cache, scripts and refused
 * COPY.
 */
#include "db/PostgresConnection.h"

#include "db/ConnectionPool.h"
#include "db/Error.h"
#include "db/ServerAddress.h"
#include "db/Sql.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Returns the value of the first pair with that keyword, or the marker "<absent>", so that a
// missing keyword can be checked with EXPECT_EQ.
QByteArray parameter(const QList<db::LibpqParameter>& parameters, const char* keyword) {
    for (const db::LibpqParameter& p : parameters) {
        if (p.first == keyword) {
            return p.second;
        }
    }
    return "<absent>";
}

struct AddressCase {
    const char* text;
    const char* host;
    int port;
    const char* database;
    const char* user;
    const char* password;
};

// Covers keys in any letter case, an instance name after a backslash that is dropped, a port after
// a comma, 5432 when no port is given, "." and "(local)" read as localhost, spaces trimmed around
// values and the comma, and a missing Uid or Pwd read as empty. Provider and Max Pool Size leave
// the address unchanged.
TEST(ServerAddress, MapsTheProgramsConnectionStrings) {
    const AddressCase cases[] = {
        {"Provider=sqloledb;Server=db.example.org\\QORSQL,1433;database=QorTiKu100;Uid=qor;"
         "Pwd=secret;Max Pool Size=512",
         "db.example.org", 1433, "QorTiKu100", "qor", "secret"},
        {"PROVIDER=sqloledb;server=10.0.0.5,6000;DATABASE=x;UID=u;PWD=p", "10.0.0.5", 6000, "x",
         "u", "p"},
        {"Server=myhost;database=d;Uid=u;Pwd=p", "myhost", 5432, "d", "u", "p"},
        {"Server=myhost\\INST;database=d;Uid=u;Pwd=p", "myhost", 5432, "d", "u", "p"},
        {" Server = myhost , 15 ;database=d", "myhost", 15, "d", "", ""},
        {"Server=.\\INST,5433;database=d", "localhost", 5433, "d", "", ""},
        {"Server=(local);database=d", "localhost", 5432, "d", "", ""},
        // Everything after the first '=' belongs to the value: spaces, quotes, '=' and
        // backslashes reach the server unchanged.
        {"Server=h;Uid=u;Pwd=a b'c\"d=e\\f", "h", 5432, "", "u", "a b'c\"d=e\\f"},
        // Pieces are split at ';', so a ';' can never be part of a value: a password with
        // one is cut there. Deployments choose passwords without it.
        {"Server=h;Uid=u;Pwd=ab;cd", "h", 5432, "", "u", "ab"},
    };
    for (const AddressCase& c : cases) {
        // Adds the connection string to any failure inside this loop, so the failing case is
        // named.
        SCOPED_TRACE(c.text);
        const db::ServerAddress a = db::ServerAddress::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(a.host, QString::fromUtf8(c.host));
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.database, QString::fromUtf8(c.database));
        EXPECT_EQ(a.user, QString::fromUtf8(c.user));
        EXPECT_EQ(a.password, QString::fromUtf8(c.password));
    }
}

// Values go to libpq as separate keyword pairs, so a password with spaces, quotes and '=' needs
// none of the quoting a single libpq conninfo string would need.
TEST(ServerAddress, GivesLibpqItsValuesSeparatelyWithBoundedWaits) {
    const auto parameters = db::libpqParameters(db::ServerAddress::parse(
        QStringLiteral("Server=db\\I,6000;database=题库;Uid=qor;Pwd=x y='z';Max Pool Size=512")));
    EXPECT_EQ(parameter(parameters, "host"), "db");
    EXPECT_EQ(parameter(parameters, "port"), "6000");
    EXPECT_EQ(parameter(parameters, "dbname"), QStringLiteral("题库").toUtf8());
    EXPECT_EQ(parameter(parameters, "user"), "qor");
    EXPECT_EQ(parameter(parameters, "password"), "x y='z'");
    // Waits are bounded: 15 seconds to connect and 15000 ms per statement, set through the startup
    // options.
    EXPECT_EQ(parameter(parameters, "connect_timeout"), "15");
    EXPECT_EQ(parameter(parameters, "application_name"), "lanvik");
    EXPECT_TRUE(parameter(parameters, "options").contains("-c statement_timeout=15000"));
    // Role defaults that anyone holding the shared login could set have no effect.
    for (const char* option :
         {"-c default_transaction_read_only=off", "-c search_path=lanvik,public",
          "-c lock_timeout=5000", "-c idle_in_transaction_session_timeout=60000"}) {
        EXPECT_TRUE(parameter(parameters, "options").contains(option)) << option;
    }
    // With no CA given, TLS is required but the certificate is not verified.
    EXPECT_EQ(parameter(parameters, "sslmode"), "require");

    // Given a CA file, the mode becomes verify-full and the file is passed as sslrootcert.
    const auto checked = db::libpqParameters(
        db::ServerAddress::parse(QStringLiteral("Server=db;database=d;Uid=u;Pwd=p")),
        db::ServerTls{QStringLiteral("/etc/lanvik/ca.pem")});
    EXPECT_EQ(parameter(checked, "sslmode"), "verify-full");
    EXPECT_EQ(parameter(checked, "sslrootcert"), "/etc/lanvik/ca.pem");
}

// A pool in transaction mode refuses startup options; the flag leaves them out and nothing
// else: TLS, the waits and the values stay.
TEST(ServerAddress, APoolerGetsNoStartupOptions) {
    struct PoolCase {
        const char* pooler;
        bool pooled;
    };
    // Only "transaction" and "yes" count as pooled here; an empty, missing, "0", "no" or spaced "
    // none " value does not.
    const PoolCase cases[] = {{"", false},           {";Pooler=transaction", true},
                              {";POOLER=yes", true}, {";Pooler=0", false},
                              {";Pooler=no", false}, {";Pooler= none ", false}};
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.pooler);
        const db::ServerAddress a =
            db::ServerAddress::parse(QStringLiteral("Server=pool,6432;database=d;Uid=u;Pwd=p") +
                                     QString::fromUtf8(c.pooler));
        EXPECT_EQ(a.pooled, c.pooled);
        const auto parameters = db::libpqParameters(a);
        // The options keyword is absent exactly when pooled, while TLS, the connect wait and the
        // port stay the same.
        EXPECT_EQ(parameter(parameters, "options") == "<absent>", c.pooled);
        EXPECT_EQ(parameter(parameters, "sslmode"), "require");
        EXPECT_EQ(parameter(parameters, "connect_timeout"), "15");
        EXPECT_EQ(parameter(parameters, "port"), "6432");
    }
}

TEST(ServerAddress, RefusesMalformedStringsWithoutRepeatingThePassword) {
    // Rejected forms: empty, no Server, an empty Server, an instance with no host, a non-numeric
    // port, 0, 70000, an empty port and a port with a space.
    const char* cases[] = {
        "",
        "Provider=sqloledb;database=QorTiKu100;Uid=qor;Pwd=topsecret",
        "Server=;database=d;Pwd=topsecret",
        "Server=\\INST,5432;Pwd=topsecret",
        "Server=h,abc;Pwd=topsecret",
        "Server=h,0;Pwd=topsecret",
        "Server=h,70000;Pwd=topsecret",
        "Server=h,;Pwd=topsecret",
        "Server=h,54 32;Pwd=topsecret",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // The error is caught here so its message can be searched for the password; parse
        // returning at all counts as a failure.
        try {
            db::ServerAddress::parse(QString::fromUtf8(text));
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            EXPECT_FALSE(e.message().contains(QStringLiteral("topsecret"))) << e.what();
        }
        // Building a connection from the same string must also throw db::Error.
        EXPECT_THROW(db::PostgresConnection(QString::fromUtf8(text)), db::Error);
    }
}

TEST(PostgresConnection, RefusedPortFailsWithAnError) {
    // Port 1 on the loopback: nobody listens there, so the connect is refused at once.
    EXPECT_THROW(db::PostgresConnection(
                     QStringLiteral("Server=127.0.0.1,1;database=QorTiKu100;Uid=qor;Pwd=x")),
                 db::Error);
}

// Tests against a live server; skipped unless LANVIK_TEST_SERVER_OWNER is set.
class PostgresServer : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp skips the test body, and c_ is created only when the variable is set.
    void SetUp() override {
        ownerString_ = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (ownerString_.isEmpty()) {
            GTEST_SKIP() << "LANVIK_TEST_SERVER_OWNER is not set";
        }
        c_ = std::make_unique<db::PostgresConnection>(ownerString_);
    }

    db::PostgresConnection& c() { return *c_; }
    const QString& ownerString() const { return ownerString_; }
    // Opens a further connection of its own, with its own server process, for the pool factories
    // and for sessions to end from c().
    std::unique_ptr<db::Connection> open() const {
        return std::make_unique<db::PostgresConnection>(ownerString_);
    }
    // Ends the server process of another connection and waits until it is gone.
    void terminate(int pid) {
        // pg_terminate_backend's second argument makes the server wait up to 10000 ms for the
        // process to exit, so the call returns true only once the session is gone.
        ASSERT_TRUE(
            c().scalar(QStringLiteral("Select pg_terminate_backend(?, 10000)"), {pid}).toBool());
    }
    // The server process id tells connections apart: a different pid proves a new session.
    static int pidOf(db::Connection& connection) {
        return connection.scalar(QStringLiteral("Select pg_backend_pid()")).toInt();
    }

private:
    QString ownerString_;
    std::unique_ptr<db::PostgresConnection> c_;
};

TEST_F(PostgresServer, ReadsEachColumnTypeByItsOid) {
    // queryNative sends the text as written, with $n placeholders where parameters are used.
    const db::Rows rows = c().queryNative(
        QStringLiteral("SELECT true AS yes, 2::int2 AS i2, 3::int4 AS i4, 9007199254740993::int8 "
                       "AS i8, 5::oid AS o, 1.5::float4 AS f4, 0.1::float8 AS f8, "
                       "3.125::numeric AS num, 'NaN'::float8 AS nan, "
                       "'\\x00ff10'::bytea AS blob, '2024-02-03'::date AS day, "
                       "'2024-02-03 04:05:06.789'::timestamp AS ts, "
                       "'2024-02-03 04:05:06+05:30'::timestamptz AS tz, 'x'::varchar AS vc, "
                       "'(1,2)'::point AS other, NULL::int AS nothing"),
        {});
    ASSERT_EQ(rows.size(), 1);
    const auto v = [&rows](const char* column) { return rows.value(0, QString::fromUtf8(column)); };
    EXPECT_EQ(v("yes").typeId(), QMetaType::Bool);
    EXPECT_TRUE(v("yes").toBool());
    for (const char* column : {"i2", "i4", "i8", "o"}) {
        // int2, int4, int8 and oid all arrive as LongLong.
        EXPECT_EQ(v(column).typeId(), QMetaType::LongLong) << column;
    }
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a conversion passed through
    // double would fail this check.
    EXPECT_EQ(v("i8").toLongLong(), Q_INT64_C(9007199254740993));
    EXPECT_EQ(v("o").toLongLong(), 5);
    for (const char* column : {"f4", "f8", "num", "nan"}) {
        EXPECT_EQ(v(column).typeId(), QMetaType::Double) << column;
    }
    EXPECT_EQ(v("f4").toDouble(), 1.5);
    EXPECT_EQ(v("f8").toDouble(), 0.1);
    EXPECT_EQ(v("num").toDouble(), 3.125);
    EXPECT_TRUE(std::isnan(v("nan").toDouble()));
    EXPECT_EQ(v("blob").toByteArray(), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(v("day").typeId(), QMetaType::QDate);
    EXPECT_EQ(v("day").toDate(), QDate(2024, 2, 3));
    EXPECT_EQ(v("ts").toDateTime(), QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 789)));
    // timestamptz is returned in UTC: 04:05:06 at +05:30 becomes 22:35:06 on the day before.
    EXPECT_EQ(v("tz").toDateTime(),
              QDateTime(QDate(2024, 2, 2), QTime(22, 35, 6), QTimeZone::utc()));
    EXPECT_EQ(v("vc").typeId(), QMetaType::QString);
    // A type with no mapping here, point, comes back as its text form.
    EXPECT_EQ(v("other").toString(), QStringLiteral("(1,2)"));
    EXPECT_FALSE(v("nothing").isValid());
}

// citext may not be installed; when it is, its value is read as text with case kept, and comparing
// it with a bound citext ignores case.
TEST_F(PostgresServer, ReadsCitextAsText) {
    if (c().scalar(QStringLiteral("Select Count(*) From pg_type Where typname = 'citext'"))
            .toInt() == 0) {
        GTEST_SKIP() << "citext is not installed in this database";
    }
    const db::Rows rows = c().queryNative(
        QStringLiteral("SELECT 'Zur'::citext AS code, 'zur'::citext = $1::citext AS same"),
        {QStringLiteral("ZUR")});
    EXPECT_EQ(rows.value(0, 0), QVariant(QStringLiteral("Zur")));
    EXPECT_TRUE(rows.value(0, 1).toBool());
}

TEST_F(PostgresServer, BindsEachParameterType) {
    const QDateTime when(QDate(2026, 12, 3), QTime(23, 15, 7));
    // query takes ? placeholders; the text parameter itself holds ?, % and a quote, and must come
    // back unchanged.
    const db::Rows rows = c().query(
        QStringLiteral("Select ?::boolean, ?::boolean, ?::int8, ?::float8, ?::float4, ?::text, "
                       "?::bytea, ?::timestamp, ?::date, ?::int4 Is Null, ?::text"),
        {true, false, std::numeric_limits<qint64>::min(), 1e-300, 0.1f,
         QStringLiteral("it's 100% 单机 ?"), QByteArray("\x00'\\", 3), when, QDate(2010, 1, 1),
         QVariant(), QString()});
    ASSERT_EQ(rows.size(), 1);
    const QVariantList& r = rows.row(0);
    EXPECT_TRUE(r[0].toBool());
    EXPECT_FALSE(r[1].toBool());
    EXPECT_EQ(r[2].toLongLong(), std::numeric_limits<qint64>::min());
    EXPECT_EQ(r[3].toDouble(), 1e-300);
    EXPECT_EQ(r[4].toFloat(), 0.1f);
    EXPECT_EQ(r[5].toString(), QStringLiteral("it's 100% 单机 ?"));
    EXPECT_EQ(r[6].toByteArray(), QByteArray("\x00'\\", 3));
    EXPECT_EQ(r[7].toDateTime(), when);
    EXPECT_EQ(r[8].toDate(), QDate(2010, 1, 1));
    EXPECT_TRUE(r[9].toBool());
    // The empty QString must come back equal to a QVariant holding an empty QString, not as an
    // invalid value.
    EXPECT_EQ(r[10], QVariant(QString()));
}

// A list goes as an array: texts with every character that means something in an array's
// text, numbers, dates and NULLs element by element; blobs byte for byte as a binary bytea[].
TEST_F(PostgresServer, BindsListsAsArrays) {
    // The texts hold a double quote, a backslash, braces with a comma, a NULL, the word NULL that
    // must stay text, surrounding spaces and an empty QString.
    const QVariantList texts{QStringLiteral("a\"b"),
                             QStringLiteral("c\\d"),
                             QStringLiteral("{e,f}"),
                             QVariant(),
                             QStringLiteral("NULL"),
                             QStringLiteral(" 单机 "),
                             QString()};
    const QDateTime when(QDate(2026, 12, 3), QTime(23, 15, 7));
    // Blobs: a NUL, a quote, a backslash and a double quote; a NULL; and 70000 bytes of 0xff.
    const QVariantList blobs{QByteArray("\x00'\\\"", 4), QVariant(), QByteArray(70000, '\xff')};
    // $5 is an array holding one NULL, and $6 an empty list, which must still bind as an array.
    const db::Rows rows = c().queryNative(
        QStringLiteral("SELECT $1::text[], $2::int8[], $3::timestamp[], $4::bytea[], "
                       "$5::bytea[], $6::text[], cardinality($1::text[])"),
        {QVariant(texts), QVariant(QVariantList{1, qint64(-5), QVariant()}),
         QVariant(QVariantList{when}), QVariant(blobs), QVariant(QVariantList{QVariant()}),
         QVariant(QVariantList{})});
    ASSERT_EQ(rows.size(), 1);
    // cardinality shows all seven elements arrived, NULLs included.
    EXPECT_EQ(rows.value(0, 6).toInt(), texts.size());
    // Reads one element of a bound array; server arrays count from 1, so the loops pass i + 1.
    const auto element = [this](const QString& sql, const QVariantList& list, int i) {
        return c().queryNative(sql, {QVariant(list), i}).value(0, 0);
    };
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariant got = element(QStringLiteral("SELECT ($1::text[])[$2::int]"), texts, i + 1);
        EXPECT_EQ(got.isValid(), !texts[i].isNull());
        EXPECT_EQ(got.toString(), texts[i].toString());
    }
    EXPECT_EQ(element(QStringLiteral("SELECT ($1::int8[])[$2::int]"),
                      QVariantList{1, qint64(-5), QVariant()}, 2)
                  .toLongLong(),
              -5);
    EXPECT_EQ(element(QStringLiteral("SELECT ($1::timestamp[])[$2::int]"), QVariantList{when}, 1)
                  .toDateTime(),
              when);
    for (int i = 0; i < blobs.size(); ++i) {
        SCOPED_TRACE(i);
        const QVariant got = element(QStringLiteral("SELECT ($1::bytea[])[$2::int]"), blobs, i + 1);
        EXPECT_EQ(got.isValid(), !blobs[i].isNull());
        EXPECT_EQ(got.toByteArray(), blobs[i].toByteArray());
    }
    EXPECT_FALSE(
        element(QStringLiteral("SELECT ($1::bytea[])[$2::int]"), QVariantList{QVariant()}, 1)
            .isValid());
    // A blob among texts, or a list in a list, has no array form.
    EXPECT_THROW(c().queryNative(QStringLiteral("SELECT $1::text[]"),
                                 {QVariant(QVariantList{QStringLiteral("a"), QByteArray("b")})}),
                 db::Error);
    EXPECT_THROW(c().queryNative(QStringLiteral("SELECT $1::text[]"),
                                 {QVariant(QVariantList{QVariant(QVariantList{1})})}),
                 db::Error);
}

TEST_F(PostgresServer, CommandTimeoutStartsAtFifteenSecondsAndCanChange) {
    const auto setting = [this](const char* name) {
        return c()
            .scalar(QStringLiteral("Select current_setting(?)"), {QString::fromUtf8(name)})
            .toString();
    };
    EXPECT_EQ(setting("statement_timeout"), QStringLiteral("15s"));
    EXPECT_EQ(setting("application_name"), QStringLiteral("lanvik"));
    // setTimeoutSeconds changes the live session's statement_timeout, shown as "20s"; 0 turns the
    // server's limit off.
    c().setTimeoutSeconds(20);
    EXPECT_EQ(setting("statement_timeout"), QStringLiteral("20s"));
    c().setTimeoutSeconds(0);
    EXPECT_EQ(setting("statement_timeout"), QStringLiteral("0"));
}

TEST_F(PostgresServer, ConnectsWithAPasswordFullOfSpecialCharacters) {
    // A random role name keeps runs from colliding.
    const QString role =
        QStringLiteral("lanvik_test_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString password = QStringLiteral("a b'c\"d=e\\f 单");
    try {
        // db::sql::quote turns the password into an SQL literal for CREATE ROLE; an owner without
        // the right to create roles skips the test.
        c().execNative(
            QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(role, db::sql::quote(password)),
            {});
    } catch (const db::Error& e) {
        GTEST_SKIP() << "the owner may not create roles: " << e.what();
    }
    const db::ServerAddress owner = db::ServerAddress::parse(ownerString());
    // The string is built in the program's own form, with the password followed by another piece,
    // so the password must end at the ';'.
    const QString base = QStringLiteral("Provider=sqloledb;Server=%1,%2;database=%3;Uid=%4;Pwd=")
                             .arg(owner.host)
                             .arg(owner.port)
                             .arg(owner.database, role);
    QString error;
    // A failure is only recorded here, so DROP ROLE below still runs before the test reports it.
    try {
        db::PostgresConnection with(base + password + QStringLiteral(";Max Pool Size=512"));
        EXPECT_EQ(with.scalar(QStringLiteral("Select current_user")).toString(), role);
    } catch (const db::Error& e) {
        error = e.message();
    }
    c().execNative(QStringLiteral("DROP ROLE %1").arg(role), {});
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

TEST_F(PostgresServer, LostConnectionThrowsAndThePoolDropsIt) {
    int made = 0;
    // The factory counts the connections the pool makes.
    db::ConnectionPool pool([this, &made](const QString&) {
        ++made;
        return open();
    });
    int firstPid = 0;
    {
        const db::ConnectionPtr a = pool.acquire(ownerString());
        firstPid = pidOf(*a);
        // The connection ends its own server process: that query throws, later queries throw too,
        // and the connection reports itself unusable.
        EXPECT_THROW(a->query(QStringLiteral("Select pg_terminate_backend(pg_backend_pid())")),
                     db::Error);
        EXPECT_THROW(a->query(QStringLiteral("Select 1")), db::Error);
        EXPECT_FALSE(a->isUsable());
    }
    // The dead connection went back to the pool at the end of the block; acquire must not reuse it
    // and opens a second one with a new pid.
    const db::ConnectionPtr b = pool.acquire(ownerString());
    EXPECT_NE(pidOf(*b), firstPid);
    EXPECT_EQ(made, 2);
}

TEST_F(PostgresServer, ServerGoneWhileIdleIsNotHandedOutAgain) {
    // A held connection whose server process is ended from another session fails on first use and
    // then reports itself unusable.
    const auto held = open();
    terminate(pidOf(*held));
    EXPECT_THROW(held->query(QStringLiteral("Select 1")), db::Error);
    EXPECT_FALSE(held->isUsable());

    db::ConnectionPool pool([this](const QString&) { return open(); });
    int firstPid = 0;
    {
        const db::ConnectionPtr a = pool.acquire(ownerString());
        firstPid = pidOf(*a);
    }
    // This time the connection sits idle in the pool when its process is ended, and the next
    // acquire must still hand out a working one with another pid.
    terminate(firstPid);
    const db::ConnectionPtr b = pool.acquire(ownerString());
    EXPECT_NE(pidOf(*b), firstPid);
    EXPECT_EQ(b->scalar(QStringLiteral("Select 1")).toInt(), 1);
}

TEST_F(PostgresServer, CallsAStoredFunctionWithOutputParameters) {
    // Functions in pg_temp need nothing but the right to make temporary objects.
    c().execNative(
        QStringLiteral("CREATE FUNCTION pg_temp.lanvik_probe(a integer, b text, OUT doubled "
                       "integer, OUT echoed text, OUT at timestamp) LANGUAGE sql AS "
                       "$$ SELECT a * 2, b || '!', localtimestamp(0) $$"),
        {});
    const db::Rows rows =
        c().callFunction(QStringLiteral("pg_temp.Lanvik_Probe"), {21, QStringLiteral("it's 100%")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.integer(0, QStringLiteral("Doubled")), 42);
    EXPECT_EQ(rows.text(0, QStringLiteral("echoed")), QStringLiteral("it's 100%!"));
    EXPECT_TRUE(rows.value(0, QStringLiteral("at")).toDateTime().isValid());

    // A bracketed name, text holding a second statement and a three-part name are all refused, and
    // the connection still answers afterwards.
    EXPECT_THROW(c().callFunction(QStringLiteral("[NoSuchProcedure]"), {}), db::Error);
    EXPECT_THROW(c().callFunction(QStringLiteral("x(); DROP TABLE y; --"), {}), db::Error);
    EXPECT_THROW(c().callFunction(QStringLiteral("a.b.c"), {}), db::Error);
    EXPECT_EQ(c().scalar(QStringLiteral("Select 1")).toInt(), 1);
}

// Texts that come again are kept prepared on the server; that must not show.
TEST_F(PostgresServer, RepeatedTextsSurviveRollbackAndTableChanges) {
    c().execNative(QStringLiteral("CREATE TEMP TABLE kept (id integer)"), {});
    const QString select = QStringLiteral("Select * From kept");
    // Statements first prepared inside a rolled-back transaction must still run after it.
    c().begin();
    c().exec(QStringLiteral("Insert Into kept Values (?)"), {1});
    c().exec(QStringLiteral("Insert Into kept Values (?)"), {2});
    c().rollback();
    for (int i = 0; i < 3; ++i) {
        // exec returns the affected row count; the growing count shows the two rolled-back rows
        // are gone.
        EXPECT_EQ(c().exec(QStringLiteral("Insert Into kept Values (?)"), {i}), 1);
        EXPECT_EQ(c().query(select).size(), i + 1);
    }
    // Adding a column changes what Select * returns, and the repeated text must then give two
    // columns.
    c().execNative(QStringLiteral("ALTER TABLE kept ADD COLUMN extra text DEFAULT 'x'"), {});
    const db::Rows rows = c().query(select);
    EXPECT_EQ(rows.columns().size(), 2);
    EXPECT_EQ(rows.text(0, QStringLiteral("extra")), QStringLiteral("x"));
    // DEALLOCATE ALL drops the server's prepared statements without the connection's knowledge,
    // and the same Select must still work.
    c().execNative(QStringLiteral("DEALLOCATE ALL"), {});
    EXPECT_EQ(c().query(select).size(), 3);
}

TEST_F(PostgresServer, ScriptsAndRefusedCopyLeaveTheConnectionUsable) {
    // execScript runs several statements separated by semicolons in one call.
    c().execScript(
        QStringLiteral("CREATE TEMP TABLE s (id integer); INSERT INTO s VALUES (1); "
                       "INSERT INTO s VALUES (2);"));
    EXPECT_EQ(c().scalar(QStringLiteral("Select Count(*) From s")).toInt(), 2);
    // COPY in either direction is refused with db::Error, as is a script with a syntax error; the
    // connection stays usable and the table keeps its two rows.
    EXPECT_THROW(c().exec(QStringLiteral("COPY s FROM STDIN")), db::Error);
    EXPECT_THROW(c().exec(QStringLiteral("COPY s TO STDOUT")), db::Error);
    EXPECT_THROW(c().execScript(QStringLiteral("SELECT 1; SELEC 2")), db::Error);
    EXPECT_TRUE(c().isUsable());
    EXPECT_EQ(c().scalar(QStringLiteral("Select Count(*) From s")).toInt(), 2);
}

TEST_F(PostgresServer, ContextOpensServerStringsOnTheServer) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    // A server-form string opened through the program's context gives a Postgres connection; one
    // with no Server is refused.
    const db::ConnectionPtr remote = env.ctx.open(ownerString());
    EXPECT_EQ(remote->backend(), db::Backend::Postgres);
    EXPECT_THROW(env.ctx.open(QStringLiteral("Provider=sqloledb;database=QorTiKu100")), db::Error);
}

}  // namespace
