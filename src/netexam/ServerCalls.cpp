/*
 * Wraps remote::CallServer for the exam operations. askRows catches any exception, logs it under
 * the operation's name and shows one message; askNumber and askText reduce its rows to the first
 * cell. An error whose SQL state is the session-ended code also makes DropIfEndedElsewhere forget
 * the exam session before the message is chosen.
 */
#include "netexam/ServerCalls.h"

#include "app/Log.h"
#include "db/Error.h"

namespace netexam {

namespace {

// The server's answer to a token that a newer login of the same examinee ended.
const QString sessionEnded = QStringLiteral("LV410");

}  // namespace

const QString examSessionEndedMessage =
    QStringLiteral("该考生已在另一处登录，本窗口的考试已结束。");

bool DropIfEndedElsewhere(Context& ctx, const std::exception& error) {
    const auto* dbError = dynamic_cast<const db::Error*>(&error);
    // Only a db::Error carries an SQL state; any other exception, or any other state, leaves the
    // session untouched and returns false.
    if (dbError == nullptr || dbError->sqlState() != sessionEnded) {
        return false;
    }
    remote::DropExamSession(ctx);
    return true;
}

std::optional<db::Rows> askRows(Context& ctx, Caller caller, const char* operation,
                                const QString& function, const db::Params& params,
                                const remote::Refusal& refused) {
    try {
        return remote::CallServer(ctx, caller, function, params, refused);
    } catch (const std::exception& error) {
        app::log::caught(app::log::netexam(), operation, error);
        // The check runs before the message is picked and drops the session as a side effect, so
        // the user sees the session-ended text instead of the general failure.
        ctx.dialogs.message(DropIfEndedElsewhere(ctx, error) ? examSessionEndedMessage
                                                             : ctx.state.RemoteOpenFailMessage);
    }
    return std::nullopt;
}

qint64 askNumber(Context& ctx, Caller caller, const char* operation, const QString& function,
                 const db::Params& params, qint64 refusal, qint64 failure) {
    const std::optional<db::Rows> rows =
        askRows(ctx, caller, operation, function, params, remote::refusedWhen(refusal));
    // A failed call, no rows or no columns all give failure; otherwise the first cell is read as a
    // number, and a cell that is not numeric reads as 0.
    if (!rows || rows->isEmpty() || rows->columns().isEmpty()) {
        return failure;
    }
    return rows->value(0, 0).toLongLong();
}

QString askText(Context& ctx, Caller caller, const char* operation, const QString& function,
                const db::Params& params) {
    const auto refused = [](const db::Rows& rows) {
        // An answer with no rows or an empty first cell counts as the refusal, handed to
        // CallServer, and askText then returns its own empty text.
        return rows.isEmpty() || rows.value(0, 0).toString().isEmpty();
    };
    const std::optional<db::Rows> rows = askRows(ctx, caller, operation, function, params, refused);
    return rows && !rows->isEmpty() ? rows->value(0, 0).toString() : QString();
}

}  // namespace netexam
