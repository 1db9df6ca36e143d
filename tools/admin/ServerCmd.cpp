/*
 * Provides the `server` subcommands that set up and administer a PostgreSQL server. `init` creates
 * roles and a database and loads embedded SQL scripts, `add-user` calls a server function, and
 * every other name is handed to the exam command functions listed in `server`. `server` removes
 * the subcommand name, refuses password arguments and then routes the call. A db::Error thrown
 * inside a subcommand becomes one message and exit code 1, while usage errors return 2. Passwords
 * reach the server only as session settings made with set_config, so they must be set on the same
 * connection before the scripts run.
 */
#include "Commands.h"
#include "ServerAccess.h"

#include "db/Error.h"
#include "db/PostgresConnection.h"

#include <QFile>

#include <utility>

namespace admin {

namespace {

// Reads a SQL script from the Qt resource system under :/server/. A missing resource is thrown as
// db::Error, so `server` reports it instead of running an empty script.
QString script(const QString& name) {
    QFile file(QStringLiteral(":/server/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw db::Error(QStringLiteral("missing server script ") + name);
    }
    return QString::fromUtf8(file.readAll());
}

// Points a semicolon-separated connection string at another database: every database= part is
// dropped, in any letter case and after leading spaces, and one new part is appended. Example:
// "host=h;Database=a;" with "postgres" gives "host=h;database=postgres"; empty segments, such as
// one left by a trailing semicolon, disappear.
QString withDatabase(const QString& connectionString, const QString& database) {
    QStringList parts = connectionString.split(u';', Qt::SkipEmptyParts);
    parts.removeIf([](const QString& p) {
        return p.trimmed().startsWith(QStringLiteral("database="), Qt::CaseInsensitive);
    });
    parts << QStringLiteral("database=") + database;
    return parts.join(u';');
}

// The third argument false makes the setting last for the whole session rather than one
// transaction. Only later statements on this same connection can read it, and it is gone once the
// connection closes.
void setConfig(db::Connection& c, const QString& name, const QString& value) {
    c.query(QStringLiteral("SELECT set_config(?, ?, false)"),
            {QStringLiteral("lanvik.") + name, value});
}

int init(QStringList args) {
    // Both options are taken out before the positional count is checked, so they may stand
    // anywhere; exactly one connection string must remain.
    const bool testAccounts = args.removeAll(QStringLiteral("--test-accounts")) > 0;
    const QString primary = takeOption(args, QStringLiteral("--sql-primary"));
    if (args.size() != 1) {
        err(QStringLiteral(
            "usage: lanvik-admin server init SUPERUSER_CONNECTION [--sql-primary SCRAMBLED] "
            "[--test-accounts]\n"
            "  SUPERUSER_CONNECTION without Pwd=: the superuser's password comes from "
            "LANVIK_SERVER_PASSWORD or is asked for;\n"
            "  the roles' passwords from LANVIK_PG_OWNER_PASSWORD, LANVIK_PG_CLIENT_PASSWORD, "
            "LANVIK_PG_ADMIN_PASSWORD"));
        return 2;
    }
    // Only the owner and client passwords are checked here, before any connection is opened; the
    // admin password is read later without a check.
    const QString owner = environmentSecret("LANVIK_PG_OWNER_PASSWORD");
    const QString client = environmentSecret("LANVIK_PG_CLIENT_PASSWORD");
    if (owner.isEmpty() || client.isEmpty()) {
        err(QStringLiteral(
            "server init: set LANVIK_PG_OWNER_PASSWORD and LANVIK_PG_CLIENT_PASSWORD"));
        return 2;
    }
    // An empty result from withServerPassword counts as failure and ends with exit code 2.
    const QString connection = withServerPassword(args.first(), true);
    if (connection.isEmpty()) {
        return 2;
    }
    {
        // The superuser connection lives only inside this block and closes before the owner's
        // connection below opens. It targets the postgres database because the target database may
        // not exist yet.
        db::PostgresConnection super(withDatabase(connection, QStringLiteral("postgres")));
        setConfig(super, QStringLiteral("owner_password"), owner);
        setConfig(super, QStringLiteral("client_password"), client);
        // Roles are created first because the CREATE DATABASE below names the owner role.
        super.execScript(script(QStringLiteral("roles.sql")));
        // Creating the database only when pg_database has no row for it lets init run again on a
        // server that was already set up.
        if (super
                .scalar(
                    QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = 'QorTiKu100'"))
                .toInt() == 0) {
            super.execNative(
                QStringLiteral("CREATE DATABASE \"QorTiKu100\" OWNER lanvik_owner TEMPLATE "
                               "template0 ENCODING 'UTF8'"),
                {});
        }
    }
    // This is a new connection with the same credentials, so the session settings are made again
    // here. SET ROLE comes first so that everything the scripts create is made under the owner
    // role.
    db::PostgresConnection c(withDatabase(connection, QStringLiteral("QorTiKu100")));
    c.execNative(QStringLiteral("SET ROLE lanvik_owner"), {});
    setConfig(c, QStringLiteral("admin_password"), environmentSecret("LANVIK_PG_ADMIN_PASSWORD"));
    setConfig(c, QStringLiteral("sql_primary"), primary);
    setConfig(c, QStringLiteral("sql_fallback"), primary);
    setConfig(c, QStringLiteral("test_accounts"),
              testAccounts ? QStringLiteral("on") : QStringLiteral("off"));
    // The three scripts run in this fixed order on one connection, after all settings are in
    // place.
    for (const char* name : {"schema.sql", "functions.sql", "seed.sql"}) {
        c.execScript(script(QString::fromLatin1(name)));
    }
    out(QStringLiteral("服务器数据库 QorTiKu100 已就绪。"));
    return 0;
}

int addUser(QStringList args) {
    // Credibility defaults to "1". A non-numeric value or one outside 0..9 leads to the usage
    // message, as does a wrong argument count.
    const QString credibility =
        takeOption(args, QStringLiteral("--credibility"), QStringLiteral("1"));
    bool ok = false;
    const int level = credibility.toInt(&ok);
    if (args.size() != 2 || !ok || level < 0 || level > 9) {
        err(QStringLiteral(
            "usage: lanvik-admin server add-user OWNER_CONNECTION USER [--credibility 0-9]\n"
            "  OWNER_CONNECTION without Pwd=: the owner's password comes from "
            "LANVIK_SERVER_PASSWORD or is asked for;\n"
            "  the new account's password from LANVIK_NEW_USER_PASSWORD"));
        return 2;
    }
    // The new account's password comes from the environment or a prompt, never from the command
    // line; an empty value means none was given.
    const QString password = secret(
        "LANVIK_NEW_USER_PASSWORD",
        QStringLiteral("新账号 %1 的密码 (password of the new account %1): ").arg(args.at(1)));
    if (password.isEmpty()) {
        err(QStringLiteral(
            "server add-user: 没有新账号的密码：请设 LANVIK_NEW_USER_PASSWORD (no password "
            "for the new account: set LANVIK_NEW_USER_PASSWORD)"));
        return 2;
    }
    const QString connection = withServerPassword(args.at(0), true);
    if (connection.isEmpty()) {
        return 2;
    }
    db::PostgresConnection c(connection);
    // The result code is value(0, 0) of the returned rows, or 0 when no row comes back. Code 3 is
    // reported as added; every other value is reported as updated.
    const int result =
        c.callFunction(QStringLiteral("lanvik_add_user"), {args.at(1), password, level})
            .value(0, 0)
            .toInt();
    out(result == 3 ? QStringLiteral("已添加用户：") + args.at(1)
                    : QStringLiteral("已更新用户：") + args.at(1));
    return 0;
}

}  // namespace

// Password-like arguments are refused for every subcommand before any connection is made.
int server(const QStringList& args) {
    QStringList rest = args;
    // With no arguments `sub` stays empty, matches nothing and ends in the usage message.
    const QString sub = rest.isEmpty() ? QString() : rest.takeFirst();
    if (refusesPasswordArguments(rest)) {
        return 2;
    }
    try {
        if (sub == QStringLiteral("init")) {
            return init(rest);
        }
        if (sub == QStringLiteral("add-user")) {
            return addUser(rest);
        }
        // Each subcommand in this table receives the arguments after its name, and its db::Error
        // is caught by the same handler as init and add-user.
        const std::pair<const char*, int (*)(QStringList)> examCommands[] = {
            {"category", serverCategory},   {"add-examinees", serverAddExaminees},
            {"passwords", serverPasswords}, {"generate", serverGenerate},
            {"collate", serverCollate},     {"check", serverCheck},
            {"repair", serverRepair},
        };
        for (const auto& [name, command] : examCommands) {
            if (sub == QLatin1String(name)) {
                return command(rest);
            }
        }
    } catch (const db::Error& e) {
        // Only db::Error is caught. The message names the subcommand, and exit code 1 keeps
        // runtime failures apart from usage errors (2).
        err(QStringLiteral("server ") + sub + QStringLiteral(": ") + e.message());
        return 1;
    }
    err(QStringLiteral(
        "usage: lanvik-admin server "
        "init|add-user|category|add-examinees|passwords|generate|collate|check|repair ..."));
    return 2;
}

}  // namespace admin
