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
struct ServerAddress {
    static constexpr int defaultPort = 5432;

    QString host;
    int port = defaultPort;
    QString database;
    QString user;
    QString password;

    // Throws db::Error for a string without a server or with a bad port, before any
    // connection attempt. The message never repeats the password.
    static ServerAddress parse(const QString& connectionString);
};

// Bounded waits: the Parts give the server 15 seconds to answer, for the connect and for
// every command.
constexpr int serverConnectTimeoutSeconds = 15;
constexpr int serverCommandTimeoutSeconds = 15;

using LibpqParameter = std::pair<QByteArray, QByteArray>;

// The keyword/value pairs for PQconnectdbParams. Passed as separate values, never joined
// into one conninfo text, so a password with spaces, quotes or '=' stays what it is.
QList<LibpqParameter> libpqParameters(const ServerAddress& address);

}  // namespace db
