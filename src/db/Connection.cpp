/*
 * Connection translates each portable SQL text for its backend before passing it to the native
 * query or exec of the subclass; scalar and count are built on those calls. A flag tracks the open
 * transaction so that a second BEGIN is rejected, and nesting goes through savepoints. Transaction
 * rolls back when destroyed unless commit succeeded. callFunction throws unless a backend
 * overrides it.
 */
#include "db/Connection.h"

#include "db/Log.h"

#include "db/Error.h"

namespace db {

Rows Connection::query(const QString& sql, const Params& params) {
    return queryNative(translate(sql, backend()), params);
}

qint64 Connection::exec(const QString& sql, const Params& params) {
    return execNative(translate(sql, backend()), params);
}

QVariant Connection::scalar(const QString& sql, const Params& params) {
    const Rows rows = query(sql, params);
    // An empty result, or one without columns, gives a null QVariant instead of failing.
    return rows.isEmpty() || rows.columns().isEmpty() ? QVariant() : rows.value(0, 0);
}

qint64 Connection::count(const QString& sql, const Params& params) {
    // The translated query becomes a named subquery of COUNT(*), so any select can be counted; its
    // ORDER BY is removed first.
    const QString inner = withoutOrderBy(translate(sql, backend()));
    const Rows rows = queryNative(
        QStringLiteral("SELECT COUNT(*) FROM (") + inner + QStringLiteral(") AS counted"), params);
    return rows.isEmpty() ? 0 : rows.value(0, 0).toLongLong();
}

Rows Connection::callFunction(const QString& name, const Params& /*inputs*/) {
    throw Error(QStringLiteral("stored functions are not supported by this database: ") + name);
}

void Connection::begin() {
    if (inTransaction_) {
        throw Error(QStringLiteral("transaction already open"));
    }
    execNative(QStringLiteral("BEGIN"), {});
    // The flag is set only after BEGIN succeeds, so a failed BEGIN can be retried.
    inTransaction_ = true;
}

void Connection::commit() {
    // If COMMIT throws, the flag stays set.
    execNative(QStringLiteral("COMMIT"), {});
    inTransaction_ = false;
}

void Connection::rollback() {
    // The flag is cleared before ROLLBACK, so a rollback that throws still lets the next begin
    // run.
    inTransaction_ = false;
    execNative(QStringLiteral("ROLLBACK"), {});
}

void Connection::savepoint(const QString& name) {
    execNative(QStringLiteral("SAVEPOINT ") + name, {});
}

void Connection::releaseSavepoint(const QString& name) {
    execNative(QStringLiteral("RELEASE SAVEPOINT ") + name, {});
}

void Connection::rollbackToSavepoint(const QString& name) {
    execNative(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name, {});
}

Transaction::~Transaction() {
    // Only db::Error is caught; the failure is logged and the destructor does not throw it.
    if (!done_) {
        try {
            connection_.rollback();
        } catch (const Error& error) {
            // The connection is gone; the engine has dropped the transaction with it.
            qCInfo(logCategory()).noquote() << "rollback failed:" << error.cause();
        }
    }
}

void Transaction::commit() {
    connection_.commit();
    // Set only after commit returns; a commit that throws leaves done_ false, so the destructor
    // rolls back.
    done_ = true;
}

}  // namespace db
