#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace db {

// Where a server connection string of the program's form points:
// "Provider=sqloledb;Server=HOST\INSTANCE,PORT;database=…;Uid=…;Pwd=…;Max Pool Size=512".
// The instance names a server process on the original engine; PostgreSQL has none, so it is
// dropped. Provider and Max Pool Size mean nothing here either (the pool is ours). The string
// is split at ';' and its values are trimmed, so a password can hold neither a ';' nor
// spaces at its ends; inside it anything goes.
//
// "Pooler=transaction" says that the address is a connection pool in transaction mode
// (PgBouncer) rather than the server: such a pool refuses startup options and hands each
// transaction to whichever server connection is free, so the connection sends no options,
// sets nothing for its session and prepares no named statements (the pool's connect_query
// and the server functions' own settings bound the waits instead).
struct ServerAddress {
    static constexpr int defaultPort = 5432;

    QString host;
    int port = defaultPort;
    QString database;
    QString user;
    QString password;
    bool pooled = false;

    // Throws db::Error for a string without a server or with a bad port, before any
    // connection attempt. The message never repeats the password.
    static ServerAddress parse(const QString& connectionString);
};

// Bounded waits: the Parts give the server 15 seconds to answer, for the connect and for
// every command.
constexpr int serverConnectTimeoutSeconds = 15;
constexpr int serverCommandTimeoutSeconds = 15;
// A statement waits this long for a lock, and an open transaction may stay idle this long,
// so that nobody can hold the server's rows for longer.
constexpr int serverLockTimeoutSeconds = 5;
constexpr int serverIdleInTransactionSeconds = 60;
// A line that goes silent in the middle of a call (packets dropped, a cable pulled) is given
// up after about this long instead of the system's quarter of an hour: keepalive probes while
// a call waits for its answer, and the kernel's limit on data left unacknowledged.
constexpr int serverSilenceSeconds = 20;

using LibpqParameter = std::pair<QByteArray, QByteArray>;

// How the server's identity is checked. Without a CA file the connection is encrypted but
// the certificate is not checked ("require"); with one, the certificate must be signed by
// that CA and name the host ("verify-full").
struct ServerTls {
    QString caFile;
};

// The keyword/value pairs for PQconnectdbParams. Passed as separate values, never joined
// into one conninfo text, so a password with spaces, quotes or '=' stays what it is.
// The session settings the program relies on are fixed in the startup options, so that
// defaults set on the server for the shared role (read-only transactions, a tiny
// statement time-out, another search path) have no effect.
QList<LibpqParameter> libpqParameters(const ServerAddress& address, const ServerTls& tls = {});

}  // namespace db
