#pragma once

#include "db/Connection.h"
#include "db/ServerAddress.h"

#include <memory>

struct pg_conn;

namespace db {

class PreparedStatements;

// A connection to the database server, opened from a connection string of the program's
// form (see ServerAddress). The command time-out is 15 seconds until setTimeoutSeconds
// changes it; through a transaction-mode pool it is the pool's, and setTimeoutSeconds
// changes nothing (a session setting would reach the pool's other clients).
class PostgresConnection final : public Connection {
public:
    // Connects at once; throws db::Error for a malformed string (without trying to connect)
    // or when the server cannot be reached within the connect time-out.
    explicit PostgresConnection(const QString& connectionString, const ServerTls& tls = {});
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    Backend backend() const override { return Backend::Postgres; }
    void setTimeoutSeconds(int seconds) override;
    Rows queryNative(const QString& sql, const Params& params) override;
    qint64 execNative(const QString& sql, const Params& params) override;
    // SELECT * FROM name($1, …): a function with OUT parameters gives one column for each.
    Rows callFunction(const QString& name, const Params& inputs) override;
    bool isUsable() const override;
    bool engineInTransaction() const override;

    // Runs several statements separated by ';' (schema scripts); no parameters.
    void execScript(const QString& sql);
    // The server process that serves this connection.
    int backendPid() const;

private:
    pg_conn* conn_ = nullptr;
    std::unique_ptr<PreparedStatements> prepared_;
    int timeoutSeconds_ = -1;  // -1 when not known
    bool pooled_ = false;      // through a transaction-mode pool (ServerAddress::pooled)
    bool closing_ = false;     // the server has said it closes this connection
};

}  // namespace db
