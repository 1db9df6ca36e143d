#include "db/ServerAddress.h"

#include "db/ConnectionString.h"
#include "db/Error.h"

#include <initializer_list>

namespace db {

namespace {

// The first of several spellings the original drivers accepted for the same key.
QString firstOf(const ConnectionString& parts, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString name = QString::fromLatin1(key);
        if (parts.has(name)) {
            return parts.value(name);
        }
    }
    return {};
}

int parsePort(const QString& text) {
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        throw Error(QStringLiteral("bad port \"%1\" in the server connection string").arg(text));
    }
    return port;
}

// "." and "(local)" are how the original drivers wrote "this computer".
QString hostName(const QString& text) {
    const QString host = text.trimmed();
    if (host == u'.' || host.compare(QStringLiteral("(local)"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("localhost");
    }
    return host;
}

}  // namespace

ServerAddress ServerAddress::parse(const QString& connectionString) {
    const ConnectionString parts(connectionString);
    const QString server = firstOf(parts, {"Server", "Data Source"});
    ServerAddress address;
    const qsizetype comma = server.indexOf(u',');
    if (comma >= 0) {
        address.port = parsePort(server.mid(comma + 1));
    }
    address.host = hostName(server.left(comma).section(u'\\', 0, 0));
    if (address.host.isEmpty()) {
        throw Error(QStringLiteral("the server connection string names no server (Server=)"));
    }
    address.database = firstOf(parts, {"database", "Initial Catalog"});
    address.user = firstOf(parts, {"Uid", "User ID"});
    address.password = firstOf(parts, {"Pwd", "Password"});
    const QString pooler = parts.value(QStringLiteral("Pooler")).toLower();
    address.pooled = !pooler.isEmpty() && pooler != u'0' && pooler != QStringLiteral("no") &&
                     pooler != QStringLiteral("false") && pooler != QStringLiteral("none");
    return address;
}

QList<LibpqParameter> libpqParameters(const ServerAddress& address, const ServerTls& tls) {
    // Fixed at connect time, above any default a user of the shared role may have set for
    // it: writable transactions, our schema, bounded waits.
    const QByteArray options =
        "-c statement_timeout=" + QByteArray::number(serverCommandTimeoutSeconds * 1000) +
        " -c lock_timeout=" + QByteArray::number(serverLockTimeoutSeconds * 1000) +
        " -c idle_in_transaction_session_timeout=" +
        QByteArray::number(serverIdleInTransactionSeconds * 1000) +
        " -c default_transaction_read_only=off -c search_path=lanvik,public -c datestyle=ISO";
    // An empty value counts as not given: libpq then takes its own default. A pool refuses
    // the options; it fixes the same settings for every server connection itself.
    QList<LibpqParameter> parameters{
        {"host", address.host.toUtf8()},
        {"port", QByteArray::number(address.port)},
        {"dbname", address.database.toUtf8()},
        {"user", address.user.toUtf8()},
        {"password", address.password.toUtf8()},
        {"connect_timeout", QByteArray::number(serverConnectTimeoutSeconds)},
        {"keepalives", "1"},
        {"keepalives_idle", QByteArray::number(serverSilenceSeconds / 2)},
        {"keepalives_interval", QByteArray::number(serverSilenceSeconds / 4)},
        {"keepalives_count", "2"},
        {"tcp_user_timeout", QByteArray::number(serverSilenceSeconds * 1000)},
        {"application_name", "lanvik"},
        {"client_encoding", "UTF8"},
        // Dates come back as ISO text, which the reader expects.
        {"options", options},
        // No Kerberos here; asking for it first only slows every connect down.
        {"gssencmode", "disable"},
        {"sslmode", tls.caFile.isEmpty() ? QByteArray("require") : QByteArray("verify-full")},
        {"sslrootcert", tls.caFile.toUtf8()},
    };
    if (address.pooled) {
        parameters.removeIf([](const LibpqParameter& p) { return p.first == "options"; });
    }
    return parameters;
}

}  // namespace db
