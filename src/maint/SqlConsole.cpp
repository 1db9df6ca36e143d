/*
 * Carries out the console's operations on a connection opened afresh for each call, with a
 * 15-second timeout. A connection whose backend is Postgres is the server. There, statements go
 * through its console function with the remote session and a translated text, and the first cell
 * of the result is a row count. Writing calls pass the role and password check, then for execute
 * the one-statement check, then the author's confirmation, and only then touch the database. A
 * db::Error is logged and turned into an empty result line.
 */
#include "maint/SqlConsole.h"

#include "app/Log.h"

#include "app/Roles.h"
#include "app/Text.h"
#include "db/Dialect.h"
#include "db/Error.h"
#include "db/Sql.h"

namespace maint {

namespace {

constexpr int timeoutSeconds = 15;

const QString roleRefused = QStringLiteral("身份Err！");
const QString passwordRefused = QStringLiteral("权力不足！");
// The engine would run the first statement only and report it as the whole text.
const QString severalRefused = QStringLiteral("一次只能执行一条命令，请删去第二条命令后再执行。");

// The role first, then the password, then the author's own confirmation.
std::optional<QString> refusal(Context& ctx, const QString& typedPassword) {
    // The role is tested before the password, so a user without the role is told so whatever was
    // typed.
    if (!MayWriteWithConsole(ctx.state.CurrentUser)) {
        return roleRefused;
    }
    if (typedPassword != ctx.settings.writePassword) {
        return passwordRefused;
    }
    return std::nullopt;
}

// Asked only after the checks pass; answering No yields no result line, which leaves the window's
// line unchanged.
bool confirmed(Context& ctx) {
    return ctx.dialogs.askYesNo(QStringLiteral("确定要执行此语句吗？"), QStringLiteral("确认操作"));
}

// Every operation calls this, so no connection is kept between operations.
db::ConnectionPtr openConsole(Context& ctx, const QString& connectionText) {
    db::ConnectionPtr connection = ctx.open(connectionText);
    connection->setTimeoutSeconds(timeoutSeconds);
    return connection;
}

bool onServer(const db::Connection& connection) {
    return connection.backend() == db::Backend::Postgres;
}

// A statement on the server runs through its console function, which checks the author's
// session; the client role itself may change nothing.
db::Rows runOnServer(Context& ctx, db::Connection& connection, const QString& statement) {
    // Callers read the first cell of the returned rows as the count of affected or found rows;
    // reads take the value from the second cell.
    return connection.callFunction(
        QStringLiteral("lanvik_console"),
        {ctx.state.RemoteSession, db::translate(statement, db::Backend::Postgres)});
}

// Every row the condition selects, found by the engine's own row address, so that any
// condition the author may type for a SELECT works for the write as well.
qint64 writeSelectedRows(Context& ctx, db::Connection& connection, const FieldTarget& target,
                         const QString& value) {
    // Example, local, with table T, field F and condition "Where (ID = 3)": Update T Set F = ?
    // Where rowid In (Select rowid From T Where (ID = 3)), with the value bound to the
    // placeholder. On the server, rowid becomes ctid and the value is quoted into the text, since
    // the console function receives one statement string. An empty condition selects every row of
    // the table.
    const bool server = onServer(connection);
    const QString rowKey = server ? QStringLiteral("ctid") : QStringLiteral("rowid");
    const QString update =
        QStringLiteral("Update ") + target.table + QStringLiteral(" Set ") + target.field +
        QStringLiteral(" = ") + (server ? db::sql::quote(value) : QStringLiteral("?")) +
        QStringLiteral(" Where ") + rowKey + QStringLiteral(" In (Select ") + rowKey +
        QStringLiteral(" From ") + target.table + u' ' + target.condition + u')';
    if (server) {
        return runOnServer(ctx, connection, update).value(0, 0).toLongLong();
    }
    return connection.exec(update, {value});
}

}  // namespace

// Any entry but 1, including -1 from an empty choice, gives the local connection.
QString ConsoleConnectionText(const Context& ctx, int entry) {
    return entry == 1 ? ctx.state.RemoteConnectionString : ctx.state.LocalConnectionString;
}

QString ShownConnectionText(const Context& ctx, const QString& connectionText,
                            const QString& typedPassword) {
    // The longer text needs both the author role and the matching write password.
    const bool author =
        app::Roles::of(ctx.state).isAuthor() && typedPassword == ctx.settings.writePassword;
    return text::left(connectionText, author ? 200 : 40);
}

bool MayWriteWithConsole(const app::CurrentUserRecord& user) {
    return app::Roles::of(user).mayWriteWithSqlConsole();
}

bool ConsoleRead(Context& ctx, const QString& connectionText, const FieldTarget& target,
                 QString& valueText) {
    try {
        const db::ConnectionPtr connection = openConsole(ctx, connectionText);
        // Example: field F, table T and condition "Where (ID = 3)" give Select Top 1 F As ZiDuan
        // From T Where (ID = 3).
        const QString select = QStringLiteral("Select Top 1 ") + target.field +
                               QStringLiteral(" As ZiDuan From ") + target.table + u' ' +
                               target.condition;
        if (onServer(*connection)) {
            const db::Rows rows = runOnServer(ctx, *connection, select);
            // A zero count means no row was found, so valueText keeps its old text.
            if (rows.value(0, 0).toLongLong() > 0) {
                valueText = rows.value(0, 1).toString();
            }
            return true;
        }
        const db::Rows rows = connection->query(select);
        if (!rows.isEmpty()) {
            valueText = rows.value(0, 0).toString();
        }
        return true;
    } catch (const db::Error& error) {
        app::log::caught(app::log::maint(), "ConsoleRead", error);
        return false;
    }
}

std::optional<QString> ConsoleWrite(Context& ctx, const QString& connectionText,
                                    const QString& typedPassword, const FieldTarget& target,
                                    const QString& value) {
    if (auto refused = refusal(ctx, typedPassword)) {
        return refused;
    }
    if (!confirmed(ctx)) {
        return std::nullopt;
    }
    try {
        const db::ConnectionPtr connection = openConsole(ctx, connectionText);
        const qint64 written = writeSelectedRows(ctx, *connection, target, value);
        return QStringLiteral("顺利完成写入替换命令。影响了 %1 行数据！").arg(written);
    } catch (const db::Error& error) {
        app::log::caught(app::log::maint(), "ConsoleWrite", error);
        return QString();
    }
}

std::optional<QString> ConsoleExecute(Context& ctx, const QString& connectionText,
                                      const QString& typedPassword, const QString& statement) {
    if (auto refused = refusal(ctx, typedPassword)) {
        return refused;
    }
    // Checked before the confirmation, so a text with two statements is refused without asking.
    if (db::holdsSeveralStatements(statement)) {
        return severalRefused;
    }
    if (!confirmed(ctx)) {
        return std::nullopt;
    }
    try {
        const db::ConnectionPtr connection = openConsole(ctx, connectionText);
        // The rows the statement itself changed, not those its triggers changed.
        const qint64 affected =
            onServer(*connection)
                ? runOnServer(ctx, *connection, statement).value(0, 0).toLongLong()
                : connection->exec(statement);
        return QStringLiteral("顺利完成该操作命令。影响了 %1 行数据！").arg(affected);
    } catch (const db::Error& error) {
        app::log::caught(app::log::maint(), "ConsoleExecute", error);
        return QString();
    }
}

QString consoleTakeOverMessage() {
    return QStringLiteral("仅在手工修改左侧文本后，使用此修改QorRtfA的数据。");
}

QString consoleTypingLine() {
    return QStringLiteral("正输入命令，等待执行......");
}

}  // namespace maint
