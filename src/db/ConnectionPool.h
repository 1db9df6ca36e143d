#pragma once

#include "db/Connection.h"

#include <map>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace db {

// Hands out connections per connection string and takes them back when the last user lets
// go, so that "one connection per operation" costs no reconnect. A connection that comes back
// inside an open transaction is rolled back and dropped, and one that can no longer serve
// (its server went away) is never handed out again.
class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Connection>(const QString& connectionString)>;

    explicit ConnectionPool(Factory factory, int maxIdlePerString = 4);
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    ConnectionPtr acquire(const QString& connectionString);
    // Closes every idle connection (before a database file is replaced, for example).
    void clear();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace db
