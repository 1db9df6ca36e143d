// lanvik-admin server check / repair: the defaults of the roles the clients log in with.
//
// PostgreSQL lets every role set its own defaults (ALTER ROLE … SET) and its own password.
// The shared client role and the pool's role (lanvik_pool, behind which every client of the
// pool runs) can therefore be changed by any client: a default such as
// default_transaction_isolation or enable_indexscan then reaches every new server
// connection. `check` compares the stored defaults with those of server/roles.sql and, when
// LANVIK_PG_POOL_PASSWORD holds the pool's secret, checks that the pool role still has it;
// `repair` sets them back, gives the pool role its secret again and ends the pool role's
// server connections so that the pool opens fresh ones.
#include "Commands.h"
#include "ServerAccess.h"

#include "db/Error.h"
#include "db/PostgresConnection.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QSet>

namespace admin {

namespace {

const QStringList roles{QStringLiteral("lanvik_client"), QStringLiteral("lanvik_pool")};
// What roles.sql sets for both roles, in every database.
const QSet<QString> expectedDefaults{QStringLiteral("search_path=lanvik, public"),
                                     QStringLiteral("idle_in_transaction_session_timeout=5min")};

QByteArray hmac(const QByteArray& key, const QByteArray& message) {
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

// PBKDF2-HMAC-SHA-256 with one output block, as SCRAM-SHA-256 salts a password.
QByteArray saltedPassword(const QByteArray& password, const QByteArray& salt, int iterations) {
    QByteArray u = hmac(password, salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray result = u;
    for (int i = 1; i < iterations; ++i) {
        u = hmac(password, u);
        for (qsizetype j = 0; j < result.size(); ++j) {
            result[j] = static_cast<char>(result[j] ^ u[j]);
        }
    }
    return result;
}

// Whether a SCRAM-SHA-256 verifier as the server stores it ("SCRAM-SHA-256$<iterations>:
// <salt>$<StoredKey>:<ServerKey>") belongs to `password`. Passwords of printable ASCII only
// (the server prepares others first, which is not done here).
bool scramVerifierMatches(const QString& verifier, const QString& password) {
    const QStringList parts = verifier.split(u'$');
    if (parts.size() != 3 || parts.at(0) != QStringLiteral("SCRAM-SHA-256")) {
        return false;
    }
    const QStringList iterationSalt = parts.at(1).split(u':');
    const QStringList keys = parts.at(2).split(u':');
    bool ok = false;
    const int iterations = iterationSalt.value(0).toInt(&ok);
    if (!ok || iterations < 1 || iterationSalt.size() != 2 || keys.size() != 2) {
        return false;
    }
    const QByteArray salted = saltedPassword(
        password.toUtf8(), QByteArray::fromBase64(iterationSalt.at(1).toLatin1()), iterations);
    const QByteArray storedKey =
        QCryptographicHash::hash(hmac(salted, "Client Key"), QCryptographicHash::Sha256);
    return storedKey == QByteArray::fromBase64(keys.at(0).toLatin1()) &&
           hmac(salted, "Server Key") == QByteArray::fromBase64(keys.at(1).toLatin1());
}

// Every way in which the two roles differ from roles.sql, one line each.
QStringList findings(db::PostgresConnection& c, const QString& poolSecret) {
    QStringList found;
    const db::Rows settings = c.queryNative(
        QStringLiteral("SELECT r.rolname, coalesce(d.datname, '') AS datname, s.setting "
                       "FROM pg_db_role_setting AS x JOIN pg_roles AS r ON r.oid = x.setrole "
                       "LEFT JOIN pg_database AS d ON d.oid = x.setdatabase, unnest(x.setconfig) "
                       "AS s(setting) "
                       "WHERE r.rolname IN ('lanvik_client', 'lanvik_pool') ORDER BY 1, 2, 3"),
        {});
    QSet<QString> seen;
    for (int i = 0; i < settings.size(); ++i) {
        const QString role = settings.text(i, QStringLiteral("rolname"));
        const QString database = settings.text(i, QStringLiteral("datname"));
        const QString setting = settings.text(i, QStringLiteral("setting"));
        if (database.isEmpty() && expectedDefaults.contains(setting)) {
            seen.insert(role + u' ' + setting);
            continue;
        }
        found << QStringLiteral("%1: 多余的默认设置 (an extra default) %2%3")
                     .arg(role, setting,
                          database.isEmpty() ? QString()
                                             : QStringLiteral(" IN DATABASE ") + database);
    }
    for (const QString& role : roles) {
        for (const QString& setting : expectedDefaults) {
            if (!seen.contains(role + u' ' + setting)) {
                found << QStringLiteral("%1: 缺少默认设置 (a default is missing) %2")
                             .arg(role, setting);
            }
        }
    }
    const db::Rows pool = c.queryNative(
        QStringLiteral(
            "SELECT r.rolcanlogin, pg_has_role(r.oid, 'lanvik_client', 'USAGE') AS member, "
            "coalesce(a.rolpassword, '') AS verifier "
            "FROM pg_roles AS r JOIN pg_authid AS a ON a.oid = r.oid WHERE r.rolname = "
            "'lanvik_pool'"),
        {});
    if (pool.isEmpty()) {
        found << QStringLiteral("lanvik_pool: 角色不存在 (the role does not exist)");
        return found;
    }
    if (!pool.value(0, 0).toBool() || !pool.value(0, 1).toBool()) {
        found << QStringLiteral(
            "lanvik_pool: 不能登录或不是 lanvik_client 的成员 (cannot log in or "
            "is no member of lanvik_client)");
    }
    if (!poolSecret.isEmpty() &&
        !scramVerifierMatches(pool.text(0, QStringLiteral("verifier")), poolSecret)) {
        found << QStringLiteral("lanvik_pool: 密码已被更改 (the password was changed)");
    }
    return found;
}

db::PostgresConnection superuser(const QStringList& args, const char* name) {
    const QString connection = withServerPassword(args.first(), true);
    if (connection.isEmpty()) {
        throw db::Error(QStringLiteral("no usable connection for ") + QString::fromLatin1(name));
    }
    return db::PostgresConnection(connection);
}

bool usage(const QStringList& args, const char* name) {
    if (args.size() == 1) {
        return false;
    }
    err(QStringLiteral("usage: lanvik-admin server %1 SUPERUSER_CONNECTION\n"
                       "  the superuser's password from LANVIK_SERVER_PASSWORD or a prompt; the "
                       "pool role's secret (optional) from LANVIK_PG_POOL_PASSWORD")
            .arg(QString::fromLatin1(name)));
    return true;
}

}  // namespace

int serverCheck(QStringList args) {
    if (usage(args, "check")) {
        return 2;
    }
    const QString secret = environmentSecret("LANVIK_PG_POOL_PASSWORD");
    db::PostgresConnection c = superuser(args, "check");
    const QStringList found = findings(c, secret);
    for (const QString& line : found) {
        out(line);
    }
    if (secret.isEmpty()) {
        out(QStringLiteral(
            "未检查 lanvik_pool 的密码：未设 LANVIK_PG_POOL_PASSWORD (the pool role's "
            "password was not checked)"));
    }
    if (!found.isEmpty()) {
        out(QStringLiteral("发现 %1 处改动；修复：lanvik-admin server repair (%1 change(s) found)")
                .arg(found.size()));
        return 1;
    }
    out(QStringLiteral("客户端角色与连接池角色正常。"));
    return 0;
}

int serverRepair(QStringList args) {
    if (usage(args, "repair")) {
        return 2;
    }
    const QString secret = environmentSecret("LANVIK_PG_POOL_PASSWORD");
    db::PostgresConnection c = superuser(args, "repair");
    const int before = static_cast<int>(findings(c, secret).size());
    // The statements below are DDL and would be logged; the secret must not be.
    c.execNative(QStringLiteral("SET log_statement = 'none'"), {});
    c.execScript(QStringLiteral(
        "DO $$ DECLARE r record; BEGIN "
        "FOR r IN SELECT ro.rolname, d.datname FROM pg_db_role_setting AS x "
        "JOIN pg_roles AS ro ON ro.oid = x.setrole LEFT JOIN pg_database AS d ON d.oid = "
        "x.setdatabase WHERE ro.rolname IN ('lanvik_client', 'lanvik_pool') LOOP "
        "IF r.datname IS NULL THEN EXECUTE format('ALTER ROLE %I RESET ALL', r.rolname); "
        "ELSE EXECUTE format('ALTER ROLE %I IN DATABASE %I RESET ALL', r.rolname, r.datname); "
        "END IF; END LOOP; END $$;"
        "ALTER ROLE lanvik_pool LOGIN;"
        "GRANT lanvik_client TO lanvik_pool;"));
    for (const QString& role : roles) {
        c.execScript(
            QStringLiteral("ALTER ROLE %1 SET search_path = lanvik, public;"
                           "ALTER ROLE %1 SET idle_in_transaction_session_timeout = '5min';")
                .arg(role));
    }
    if (!secret.isEmpty()) {
        c.queryNative(QStringLiteral("SELECT set_config('lanvik.pool_password', $1, false)"),
                      {secret});
        c.execScript(
            QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER ROLE lanvik_pool PASSWORD %L', "
                           "current_setting('lanvik.pool_password')); END $$;"));
    }
    // Server connections keep the defaults they started with: the pool opens new ones.
    const qint64 ended =
        c.queryNative(
             QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity "
                            "WHERE usename = 'lanvik_pool'"),
             {})
            .value(0, 0)
            .toLongLong();
    out(QStringLiteral("已修复 %1 处改动，结束连接池的服务器连接 %2 个。(%1 change(s) repaired, %2 "
                       "pool connection(s) ended)")
            .arg(before)
            .arg(ended));
    return 0;
}

}  // namespace admin
