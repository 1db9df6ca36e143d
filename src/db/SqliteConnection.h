#pragma once

#include "db/Connection.h"

struct sqlite3;

#include <memory>

namespace db {
class StatementCache;
}

namespace db {

class SqliteConnection final : public Connection {
public:
    enum class OpenMode { ExistingOnly, Create };
    // Opens the database file; ExistingOnly never creates or changes a missing file.
    SqliteConnection(const QString& path, OpenMode mode);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Backend backend() const override { return Backend::Sqlite; }
    void setTimeoutSeconds(int seconds) override;
    Rows queryNative(const QString& sql, const Params& params) override;
    qint64 execNative(const QString& sql, const Params& params) override;
    bool engineInTransaction() const override;

    // Runs several statements separated by ';' (schema scripts); no parameters.
    void execScript(const QString& sql);
    sqlite3* handle() const { return db_; }
    const QString& path() const { return path_; }

private:
    [[noreturn]] void fail(const QString& what) const;

    sqlite3* db_ = nullptr;
    QString path_;
    std::unique_ptr<StatementCache> cache_;
};

}  // namespace db
