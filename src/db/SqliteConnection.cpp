/*
 * Runs statements on an SQLite file through a connection that keeps one StatementCache of prepared
 * statements, keyed by their text. Each query or exec borrows a statement through Statement, binds
 * the parameters by their QVariant type, steps it to the end and gets it back, reset, when
 * Statement goes out of scope. Result values become QVariants by their storage class and are
 * collected into Rows. execScript runs multi-statement scripts outside the cache and empties the
 * cache first.
 */
#include "db/SqliteConnection.h"

#include "db/Error.h"

#include <sqlite3.h>

#include <QDate>
#include <QHash>
#include <QDateTime>

namespace db {

// Prepared statements by text: the same statements run again and again, and preparing
// costs more than running a small one.
class StatementCache {
public:
    ~StatementCache() { clear(); }
    // Removes the statement from the cache, so two Statements alive at once on the same text never
    // share one: the second finds nothing and prepares its own.
    sqlite3_stmt* take(const QString& sql) { return statements_.take(sql); }
    void give(const QString& sql, sqlite3_stmt* stmt) {
        // At the limit of 128 the whole cache is dropped rather than one entry evicted; the
        // statement being given back is then inserted into the emptied cache.
        if (statements_.size() >= limit) {
            clear();
        }
        // When the same text was borrowed twice at once, the copy given back second replaces the
        // first, which is finalized here.
        if (sqlite3_stmt* old = statements_.value(sql); old != nullptr && old != stmt) {
            sqlite3_finalize(old);
        }
        statements_.insert(sql, stmt);
    }
    void clear() {
        for (sqlite3_stmt* stmt : std::as_const(statements_)) {
            sqlite3_finalize(stmt);
        }
        statements_.clear();
    }

private:
    static constexpr qsizetype limit = 128;
    QHash<QString, sqlite3_stmt*> statements_;
};

namespace {

class Statement {
public:
    // Borrows a prepared statement from the connection's cache, or prepares a new one.
    Statement(sqlite3* db, StatementCache& cache, const QString& sql)
        : db_(db), cache_(cache), sql_(sql) {
        stmt_ = cache_.take(sql);
        if (stmt_ != nullptr) {
            return;
        }
        const QByteArray utf8 = sql.toUtf8();
        // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be kept and reused. Only the
        // first statement of the text is compiled, because the tail pointer is not asked for.
        if (sqlite3_prepare_v3(db, utf8.constData(), static_cast<int>(utf8.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
            throw Error(QString::fromUtf8(sqlite3_errmsg(db)), sql);
        }
        // SQLite succeeds without a statement when the text is empty or holds only comments and
        // white space.
        if (stmt_ == nullptr) {
            throw Error(QStringLiteral("empty statement"), sql);
        }
    }
    // Hands the statement back, reset, for the next run of the same text.
    ~Statement() {
        // Reset and cleared so that the next borrower starts from the first row with every
        // parameter NULL.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        cache_.give(sql_, stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(const Params& params) {
        // Positional binding only: the count must match exactly, so a missing or extra parameter
        // throws before anything runs.
        const int expected = sqlite3_bind_parameter_count(stmt_);
        if (expected != params.size()) {
            throw Error(QStringLiteral("statement wants %1 parameters, got %2")
                            .arg(expected)
                            .arg(params.size()));
        }
        for (int i = 0; i < params.size(); ++i) {
            bindOne(i + 1, params.at(i));
        }
    }

    // SQLITE_ROW or SQLITE_DONE; anything else throws.
    int step() {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            throw Error(QString::fromUtf8(sqlite3_errmsg(db_)));
        }
        return rc;
    }

    sqlite3_stmt* get() const { return stmt_; }

private:
    void bindOne(int index, const QVariant& v) {
        int rc = SQLITE_OK;
        // Null and invalid QVariants both bind NULL. Integer types, bool included, bind as 64-bit
        // integers, so true is stored as 1.
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(stmt_, index);
        } else {
            switch (v.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::Long:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UChar:
                    rc = sqlite3_bind_int64(stmt_, index, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(stmt_, index, v.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = v.toByteArray();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local QByteArray
                    // is gone once this block ends.
                    rc = sqlite3_bind_blob64(stmt_, index, bytes.constData(),
                                             static_cast<sqlite3_uint64>(bytes.size()),
                                             SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::QDateTime:
                    rc = bindText(index, dateTimeText(v.toDateTime()));
                    break;
                case QMetaType::QDate:
                    rc = bindText(index, dateText(v.toDate()));
                    break;
                default:
                    rc = bindText(index, v.toString());
                    break;
            }
        }
        if (rc != SQLITE_OK) {
            throw Error(QString::fromUtf8(sqlite3_errmsg(db_)));
        }
    }

    int bindText(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text64(stmt_, index, utf8.constData(),
                                   static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }

    sqlite3* db_;
    StatementCache& cache_;
    QString sql_;
    sqlite3_stmt* stmt_ = nullptr;
};

QVariant columnValue(sqlite3_stmt* stmt, int column) {
    // Decided by the storage class of this row's value, not by the declared column type, so one
    // column can give qlonglong in one row and QString in another; NULL gives an invalid QVariant.
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, column));
        case SQLITE_TEXT:
            return QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                  sqlite3_column_bytes(stmt, column)));
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(stmt, column);
            const int size = sqlite3_column_bytes(stmt, column);
            return QVariant(QByteArray(static_cast<const char*>(data), size));
        }
        default:
            return QVariant();
    }
}

}  // namespace

SqliteConnection::SqliteConnection(const QString& path, OpenMode mode)
    : path_(path), cache_(std::make_unique<StatementCache>()) {
    // NOMUTEX opens in multi-thread mode: the connection has no lock of its own and must not be
    // used by two threads at once.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (mode == OpenMode::Create) {
        flags |= SQLITE_OPEN_CREATE;
    }
    const QByteArray utf8 = path.toUtf8();
    // On failure SQLite usually still returns a handle, which holds the message and must be
    // closed; a null handle means none could be allocated.
    if (sqlite3_open_v2(utf8.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        const QString message = db_ != nullptr ? QString::fromUtf8(sqlite3_errmsg(db_))
                                               : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(QStringLiteral("cannot open %1: %2").arg(path, message));
    }
    // Errors then carry extended codes, and a statement that meets a lock waits up to 15 seconds
    // before failing with SQLITE_BUSY.
    sqlite3_extended_result_codes(db_, 1);
    setTimeoutSeconds(15);
}

SqliteConnection::~SqliteConnection() {
    // The _v2 close waits for open statements. The cache, destroyed after this body, finalizes its
    // statements afterwards, and only then is the file closed.
    sqlite3_close_v2(db_);
}

void SqliteConnection::setTimeoutSeconds(int seconds) {
    sqlite3_busy_timeout(db_, seconds * 1000);
}

void SqliteConnection::fail(const QString& what) const {
    throw Error(what + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_)));
}

Rows SqliteConnection::queryNative(const QString& sql, const Params& params) {
    Statement stmt(db_, *cache_, sql);
    stmt.bind(params);
    // Column names are known once the statement is prepared, so a query that returns no rows still
    // reports its columns.
    const int columns = sqlite3_column_count(stmt.get());
    QStringList names;
    names.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        names << QString::fromUtf8(sqlite3_column_name(stmt.get(), i));
    }
    QList<QVariantList> rows;
    while (stmt.step() == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            row << columnValue(stmt.get(), i);
        }
        rows << std::move(row);
    }
    return Rows(std::move(names), std::move(rows));
}

qint64 SqliteConnection::execNative(const QString& sql, const Params& params) {
    Statement stmt(db_, *cache_, sql);
    stmt.bind(params);
    // The rows the statement itself changed (sqlite3_changes), not those its triggers
    // changed as well (they count in the total). sqlite3_changes() keeps reporting the
    // previous change after a SELECT or DDL statement, which leaves the total as it was.
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    while (stmt.step() == SQLITE_ROW) {
    }
    return sqlite3_total_changes64(db_) == before ? 0 : sqlite3_changes64(db_);
}

bool SqliteConnection::engineInTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

void SqliteConnection::execScript(const QString& sql) {
    // Schema changes make cached statements stale.
    cache_->clear();
    char* error = nullptr;
    // sqlite3_exec runs each statement of the script in turn and stops at the first error; the
    // statements before it stay applied unless the caller rolls back.
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error != nullptr ? error : "unknown error");
        sqlite3_free(error);
        throw Error(message);
    }
}

}  // namespace db
