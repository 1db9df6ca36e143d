#include "db/PostgresConnection.h"

#include "db/Error.h"
#include "db/PostgresValues.h"
#include "db/ServerAddress.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace db {

// Texts that run more than once are prepared on the server and kept by name: the Parts send
// the same statements again and again, and a prepared one skips parsing and planning. A text
// seen for the first time runs unnamed, which costs no extra round trip — many texts carry
// their values as quoted literals and never come again.
class PreparedStatements {
public:
    enum class Step { RunUnnamed, Prepare, Execute };
    struct Plan {
        Step step = Step::RunUnnamed;
        QByteArray name;
        bool dropAll = false;  // the server still holds the statements forgotten here
    };

    Plan plan(const QByteArray& key) {
        if (const auto it = names_.constFind(key); it != names_.cend()) {
            return {Step::Execute, *it, false};
        }
        if (!seen_.contains(key)) {
            if (seen_.size() >= seenLimit) {
                seen_.clear();
            }
            seen_.insert(key);
            return {};
        }
        const bool full = names_.size() >= limit;
        if (full) {
            names_.clear();
        }
        return {Step::Prepare, "lanvik_" + QByteArray::number(++counter_), full};
    }
    void keep(const QByteArray& key, const QByteArray& name) { names_.insert(key, name); }
    void forget(const QByteArray& key) { names_.remove(key); }

private:
    static constexpr qsizetype limit = 256;
    static constexpr qsizetype seenLimit = 1024;
    QHash<QByteArray, QByteArray> names_;
    QSet<QByteArray> seen_;
    quint64 counter_ = 0;  // names are never reused, so a forgotten one cannot collide
};

namespace {

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

QString shown(const QString& sql) {
    constexpr qsizetype most = 300;
    return sql.size() <= most ? sql : sql.left(most) + QStringLiteral("…");
}

QString errorText(PGconn* conn, const PGresult* result) {
    if (result != nullptr) {
        if (const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY)) {
            return QString::fromUtf8(primary);
        }
        if (const char* message = PQresultErrorMessage(result); message && *message) {
            return QString::fromUtf8(message).trimmed();
        }
    }
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

QString errorField(const PGresult* result, int field) {
    const char* value = result != nullptr ? PQresultErrorField(result, field) : nullptr;
    return value != nullptr ? QString::fromUtf8(value) : QString();
}

// A COPY started through the text of a statement would leave the connection waiting for
// data; end it so the connection stays usable.
void abandonCopy(PGconn* conn, ExecStatusType status) {
    if (status == PGRES_COPY_IN) {
        PQputCopyEnd(conn, "COPY is not supported here");
    } else {
        char* buffer = nullptr;
        while (PQgetCopyData(conn, &buffer, 0) > 0) {
            PQfreemem(buffer);
        }
    }
    while (PGresult* rest = PQgetResult(conn)) {
        PQclear(rest);
    }
}

Result checked(PGconn* conn, PGresult* raw, const QString& sql) {
    Result result(raw);
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    switch (status) {
        case PGRES_TUPLES_OK:
        case PGRES_COMMAND_OK:
            return result;
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
            abandonCopy(conn, status);
            throw Error(QStringLiteral("COPY is not supported"), shown(sql));
        case PGRES_EMPTY_QUERY:
            throw Error(QStringLiteral("empty statement"), shown(sql));
        default:
            throw Error(errorText(conn, result.get()), shown(sql),
                        errorField(result.get(), PG_DIAG_SQLSTATE),
                        errorField(result.get(), PG_DIAG_MESSAGE_DETAIL));
    }
}

// A prepared statement the server no longer has (someone ran DEALLOCATE), or whose result
// columns changed with the table's.
bool isStale(const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state != nullptr && (qstrcmp(state, "26000") == 0 || qstrcmp(state, "0A000") == 0);
}

PGresult* runUnnamed(PGconn* conn, const QByteArray& sql, const pg::BoundParams& bound) {
    return PQexecParams(conn, sql.constData(), bound.count(), bound.types(), bound.values(),
                        bound.lengths(), bound.formats(), 0);
}

PGresult* runPrepared(PGconn* conn, const QByteArray& name, const pg::BoundParams& bound) {
    return PQexecPrepared(conn, name.constData(), bound.count(), bound.values(), bound.lengths(),
                          bound.formats(), 0);
}

// Through a transaction-mode pool (`prepared` null) every statement runs unnamed: the next
// transaction may meet another server connection, which knows none of our names.
Result execute(PGconn* conn, PreparedStatements* prepared, const QString& sql,
               const Params& params) {
    const pg::BoundParams bound(params);
    const QByteArray text = sql.toUtf8();
    if (prepared == nullptr) {
        return checked(conn, runUnnamed(conn, text, bound), sql);
    }
    const QByteArray key = text + bound.typeKey();
    const PreparedStatements::Plan plan = prepared->plan(key);
    if (plan.step == PreparedStatements::Step::RunUnnamed) {
        return checked(conn, runUnnamed(conn, text, bound), sql);
    }
    if (plan.dropAll) {
        PQclear(PQexec(conn, "DEALLOCATE ALL"));
    }
    if (plan.step == PreparedStatements::Step::Prepare) {
        checked(
            conn,
            PQprepare(conn, plan.name.constData(), text.constData(), bound.count(), bound.types()),
            sql);
        prepared->keep(key, plan.name);
    }
    Result result(runPrepared(conn, plan.name, bound));
    if (isStale(result.get())) {
        prepared->forget(key);
        // Outside a transaction nothing was lost by the failure, so the text simply runs
        // again; inside one the transaction is spoilt and the caller sees the error.
        if (PQtransactionStatus(conn) == PQTRANS_IDLE) {
            result.reset(runUnnamed(conn, text, bound));
        }
    }
    return checked(conn, result.release(), sql);
}

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// The Parts write procedure names as "[ReadVb6SqlVersion]"; the server's functions are
// created unquoted, so the name is folded to lower case as Dialect folds a [name].
QString functionName(const QString& name) {
    QString bare = name.trimmed();
    if (bare.startsWith(u'[') && bare.endsWith(u']')) {
        bare = bare.mid(1, bare.size() - 2);
    }
    const QStringList parts = bare.split(u'.');
    QStringList quoted;
    for (QString part : parts) {
        if (parts.size() > 2 || part.isEmpty() || part.front().isDigit() ||
            !std::all_of(part.cbegin(), part.cend(), isNameChar)) {
            throw Error(QStringLiteral("not a function name: ") + name);
        }
        for (QChar& c : part) {
            if (c >= u'A' && c <= u'Z') {
                c = QChar(c.unicode() + ('a' - 'A'));
            }
        }
        quoted << u'"' + part + u'"';
    }
    return quoted.join(u'.');
}

// Notices would otherwise go to stderr. A server that closes a connection says so first with
// a FATAL message, which libpq hands on as a notice when the connection is idle; that marks
// the connection as closing.
void noticeReceived(void* closing, const PGresult* notice) {
    const char* severity = PQresultErrorField(notice, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (severity != nullptr &&
        (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0)) {
        *static_cast<bool*>(closing) = true;
    }
}

}  // namespace

PostgresConnection::PostgresConnection(const QString& connectionString, const ServerTls& tls)
    : prepared_(std::make_unique<PreparedStatements>()) {
    const ServerAddress address = ServerAddress::parse(connectionString);
    pooled_ = address.pooled;
    const QList<LibpqParameter> parameters = libpqParameters(address, tls);
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const LibpqParameter& parameter : parameters) {
        keywords.push_back(parameter.first.constData());
        values.push_back(parameter.second.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // expand_dbname 0: the database name is a name, never a conninfo text of its own.
    conn_ = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (conn_ == nullptr) {
        throw Error(QStringLiteral("cannot connect to the server: out of memory"));
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        PQfinish(conn_);
        conn_ = nullptr;
        throw Error(QStringLiteral("cannot connect to the server: ") + message);
    }
    PQsetNoticeReceiver(conn_, noticeReceived, &closing_);
    timeoutSeconds_ = serverCommandTimeoutSeconds;
}

PostgresConnection::~PostgresConnection() {
    PQfinish(conn_);
}

void PostgresConnection::setTimeoutSeconds(int seconds) {
    if (pooled_ || seconds == timeoutSeconds_) {
        return;
    }
    const QString sql = QStringLiteral("SET statement_timeout = %1")
                            .arg(static_cast<qint64>(std::max(seconds, 0)) * 1000);
    checked(conn_, PQexec(conn_, sql.toUtf8().constData()), sql);
    // Inside a transaction the setting is undone by a rollback, so it is not remembered.
    timeoutSeconds_ = PQtransactionStatus(conn_) == PQTRANS_IDLE ? seconds : -1;
}

Rows PostgresConnection::queryNative(const QString& sql, const Params& params) {
    return pg::toRows(execute(conn_, pooled_ ? nullptr : prepared_.get(), sql, params).get());
}

qint64 PostgresConnection::execNative(const QString& sql, const Params& params) {
    const Result result = execute(conn_, pooled_ ? nullptr : prepared_.get(), sql, params);
    return QByteArray(PQcmdTuples(result.get())).toLongLong();
}

Rows PostgresConnection::callFunction(const QString& name, const Params& inputs) {
    QStringList placeholders;
    for (int i = 1; i <= inputs.size(); ++i) {
        placeholders << u'$' + QString::number(i);
    }
    return queryNative(QStringLiteral("SELECT * FROM ") + functionName(name) + u'(' +
                           placeholders.join(QStringLiteral(", ")) + u')',
                       inputs);
}

bool PostgresConnection::engineInTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

bool PostgresConnection::isUsable() const {
    if (PQstatus(conn_) != CONNECTION_OK) {
        return false;
    }
    switch (PQtransactionStatus(conn_)) {
        case PQTRANS_IDLE:
            break;
        case PQTRANS_INTRANS:
        case PQTRANS_INERROR:
            return inTransaction();
        default:
            return false;
    }
    // A server that went away while the connection sat idle has left its farewell and an end
    // of file on the socket. Reading what is there finds either without waiting (a second
    // read meets the end when the first only took the farewell); PQisBusy parses what was
    // read, which hands the farewell to noticeReceived.
    for (int i = 0; i < 2 && PQstatus(conn_) == CONNECTION_OK && !closing_; ++i) {
        PQconsumeInput(conn_);
        PQisBusy(conn_);
    }
    return PQstatus(conn_) == CONNECTION_OK && !closing_;
}

void PostgresConnection::execScript(const QString& sql) {
    checked(conn_, PQexec(conn_, sql.toUtf8().constData()), sql);
}

int PostgresConnection::backendPid() const {
    return PQbackendPID(conn_);
}

}  // namespace db
