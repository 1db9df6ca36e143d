#pragma once

#include "app/Clock.h"
#include "app/Dialogs.h"
#include "app/ProgramState.h"
#include "app/Settings.h"
#include "db/Connection.h"

#include <memory>

namespace db {
class ConnectionPool;
}

namespace app {

// Everything an operation needs: the program state, settings, the dialogs, the clock, a
// random source and the database connections. No globals: tests build one over a folder.
class Context {
public:
    Context(Settings settings, Dialogs& dialogs, Clock& clock);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    ProgramState state;
    Settings settings;
    Dialogs& dialogs;
    Clock& clock;
    Random random;

    // Sets AppDir and every path, the password and the local connection string.
    void setAppDir(const QString& dir);

    // A connection to the local database (LocalConnectionString). The database password is
    // checked once per run; a wrong one throws db::Error, as does a missing file.
    db::ConnectionPtr openLocal();
    // A connection to the server (RemoteConnectionString).
    db::ConnectionPtr openRemote();
    db::ConnectionPtr open(const QString& connectionString);
    // Drops idle connections, e.g. before the database file is replaced.
    void closeConnections();

private:
    std::unique_ptr<db::ConnectionPool> pool_;
    QString verifiedLocal_;
};

}  // namespace app
