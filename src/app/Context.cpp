/*
 * Holds the shared state and hands out database connections from one pool, whose factory picks
 * SQLite or PostgreSQL from the keys of the connection string. setAppDir must run first: it
 * derives every path and the local connection string that openLocal and open compare against. The
 * first openLocal for a given local string checks the password and migrates the schema.
 * closeConnections empties the pool and forgets that check.
 */
#include "app/Context.h"

#include "db/ConnectionPool.h"
#include "db/ConnectionString.h"
#include "db/Error.h"
#include "db/LocalDatabase.h"
#include "db/PostgresConnection.h"
#include "db/SchemaMigration.h"
#include "db/SqliteConnection.h"

#include <QDir>

namespace app {

namespace {

std::unique_ptr<db::Connection> makeConnection(const QString& connectionString,
                                               const db::ServerTls& tls) {
    const db::ConnectionString parts(connectionString);
    // A "Dbq" key wins over server keys and opens only an existing file, so a missing database
    // fails here instead of creating an empty one.
    if (parts.has(QStringLiteral("Dbq"))) {
        return std::make_unique<db::SqliteConnection>(parts.value(QStringLiteral("Dbq")),
                                                      db::SqliteConnection::OpenMode::ExistingOnly);
    }
    // The server strings keep the original driver's form (Provider=sqloledb;Server=…).
    if (parts.has(QStringLiteral("Server")) || parts.has(QStringLiteral("Provider"))) {
        return std::make_unique<db::PostgresConnection>(connectionString, tls);
    }
    // A string with none of Dbq, Server or Provider cannot be opened, and the caller gets
    // db::Error.
    throw db::Error(QStringLiteral("unsupported connection string"));
}

}  // namespace

Context::Context(Settings s, Dialogs& d, Clock& c)
    : settings(std::move(s)),
      dialogs(d),
      clock(c),
      pool_(std::make_unique<db::ConnectionPool>(
          [tls = db::ServerTls{settings.serverCaFile}](const QString& connectionString) {
              return makeConnection(connectionString, tls);
          })) {}

Context::~Context() = default;

void Context::setAppDir(const QString& dir) {
    // A path such as "C:\\App " becomes "C:/App/", so every derived path below can be built by
    // plain appending.
    QString appDir = QDir::fromNativeSeparators(dir.trimmed());
    if (!appDir.endsWith(u'/')) {
        appDir += u'/';
    }
    state.AppDir = appDir;
    state.QuestionPictureDir = appDir + QStringLiteral("TkPicS/");
    state.ExamPictureDir = appDir + QStringLiteral("KsPicS/");
    state.TempPictureFile1 = state.QuestionPictureDir + QStringLiteral("MyTempTu01");
    state.TempPictureFile2 = state.QuestionPictureDir + QStringLiteral("MyTempTu02");
    state.DatabasePath = appDir + QStringLiteral("Marnel.mdb");
    state.DatabasePassword = settings.databasePassword;
    state.LocalConnectionString =
        db::localConnectionString(state.DatabasePath, state.DatabasePassword);
}

db::ConnectionPtr Context::openLocal() {
    db::ConnectionPtr connection = pool_->acquire(state.LocalConnectionString);
    // The check runs once per local connection string; calling setAppDir with another folder
    // changes the string, and the next call checks the new file.
    if (verifiedLocal_ != state.LocalConnectionString) {
        if (!db::local::passwordMatches(*connection, state.DatabasePassword)) {
            throw db::Error(QStringLiteral("wrong database password"));
        }
        // A file made by an earlier version gets the newer tables before anything reads it.
        db::local::migrateSchema(*connection);
        // This is set only after both steps succeed, so a wrong password or a failed migration is
        // tried again on the next call.
        verifiedLocal_ = state.LocalConnectionString;
    }
    return connection;
}

db::ConnectionPtr Context::openRemote() {
    return open(state.RemoteConnectionString);
}

db::ConnectionPtr Context::open(const QString& connectionString) {
    // A caller that passes the local string directly still goes through the password check and
    // migration.
    if (connectionString == state.LocalConnectionString) {
        return openLocal();
    }
    return pool_->acquire(connectionString);
}

void Context::closeConnections() {
    pool_->clear();
    // Forgetting the verified string makes the next openLocal check the password and migrate
    // again, which a replaced database file needs.
    verifiedLocal_.clear();
}

}  // namespace app
