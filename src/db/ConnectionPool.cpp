#include "db/ConnectionPool.h"

#include "db/Log.h"

#include "db/Error.h"

#include <map>

namespace db {

struct ConnectionPool::Shared {
    Factory factory;
    int maxIdle = 4;
    std::map<QString, std::vector<std::unique_ptr<Connection>>> idle;
};

ConnectionPool::ConnectionPool(Factory factory, int maxIdlePerString)
    : shared_(std::make_shared<Shared>()) {
    shared_->factory = std::move(factory);
    shared_->maxIdle = maxIdlePerString;
}

ConnectionPool::~ConnectionPool() {
    clear();
}

ConnectionPtr ConnectionPool::acquire(const QString& connectionString) {
    std::unique_ptr<Connection> connection;
    auto& idle = shared_->idle[connectionString];
    while (!connection && !idle.empty()) {
        connection = std::move(idle.back());
        idle.pop_back();
        // The server may have gone away (or restarted) while the connection sat idle.
        if (!connection->isUsable()) {
            connection.reset();
        }
    }
    if (!connection) {
        connection = shared_->factory(connectionString);
    }
    std::weak_ptr<Shared> weak = shared_;
    return ConnectionPtr(connection.release(), [weak, connectionString](Connection* raw) {
        std::unique_ptr<Connection> owned(raw);
        // A transaction left open (by an error, or by a BEGIN typed into the SQL console)
        // would swallow the writes of whoever took the connection next.
        if (owned->inTransaction() || owned->engineInTransaction()) {
            try {
                owned->rollback();
            } catch (const Error& error) {
                qCInfo(logCategory()).noquote()
                    << "rollback of a returned connection failed:" << error.cause();
            }
            return;
        }
        if (!owned->isUsable()) {
            return;
        }
        if (auto shared = weak.lock()) {
            auto& list = shared->idle[connectionString];
            if (static_cast<int>(list.size()) < shared->maxIdle) {
                list.push_back(std::move(owned));
            }
        }
    });
}

void ConnectionPool::clear() {
    shared_->idle.clear();
}

}  // namespace db
