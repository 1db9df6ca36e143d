#pragma once

#include "db/Dialect.h"
#include "db/Rows.h"

#include <QVariantList>

#include <memory>

namespace db {

using Params = QVariantList;

// One open database connection. Statements are given in the program's dialect and
// translated for the backend; values go in as bound parameters (? placeholders).
// Errors throw db::Error.
class Connection {
public:
    virtual ~Connection() = default;
    virtual Backend backend() const = 0;

    Rows query(const QString& sql, const Params& params = {});
    // The rows the statement itself changed (not those its triggers changed); 0 for one
    // that changes no rows (a SELECT, a CREATE).
    qint64 exec(const QString& sql, const Params& params = {});
    // The first column of the first row; null when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {});
    // Number of rows the SELECT returns, counted by the engine without reading them.
    qint64 count(const QString& sql, const Params& params = {});

    void begin();
    void commit();
    void rollback();
    void savepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    bool inTransaction() const { return inTransaction_; }
    // True while the engine holds a transaction open, whether begin() or a typed BEGIN
    // opened it.
    virtual bool engineInTransaction() const { return inTransaction_; }

    // Command time-out; 0 means none.
    virtual void setTimeoutSeconds(int seconds) = 0;

    // Statements already in this backend's own dialect.
    virtual Rows queryNative(const QString& sql, const Params& params) = 0;
    virtual qint64 execNative(const QString& sql, const Params& params) = 0;

    // Calls the server's stored function `name` with the inputs in order; its output
    // parameters come back as the columns of the result row. Throws db::Error where the
    // engine has no stored functions (the local database).
    virtual Rows callFunction(const QString& name, const Params& inputs);

    // False once the connection cannot serve another operation: the server went away, or a
    // transaction was left open that begin() did not start. The pool drops such connections.
    virtual bool isUsable() const { return true; }

private:
    bool inTransaction_ = false;
};

using ConnectionPtr = std::shared_ptr<Connection>;

// Begins a transaction and rolls it back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

}  // namespace db
