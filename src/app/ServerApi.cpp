/*
 * Sends each server function call over a connection opened for that call, with a 15-second
 * timeout, and adds logins and tokens on top. A login keeps the returned token and the typed
 * credentials in ctx.state. CallServer puts the caller's token first and, when the token is not
 * accepted, logs in again once with what was kept and repeats the call. ExecuteRemote turns
 * CallServer's rows into one number and reports failures through ctx.dialogs instead of throwing.
 * CloseUserSession, DropExamSession and DropSessions clear the kept values before any server call.
 */
#include "app/ServerApi.h"

#include "app/Log.h"
#include "db/Error.h"

#include <optional>

namespace remote {

namespace {

const int commandTimeoutSeconds = 15;

// The server's codes: a login that must wait, and a call without a live session.
const QString delayedLogin = QStringLiteral("LV429");
const QString noSession = QStringLiteral("28P01");

db::Rows call(Context& ctx, const QString& function, const db::Params& params) {
    db::ConnectionPtr connection = ctx.openRemote();
    connection->setTimeoutSeconds(commandTimeoutSeconds);
    return connection->callFunction(function, params);
}

// Runs a login function; LV429 becomes Delayed with the seconds of its detail line.
LoginResult login(Context& ctx, const QString& function, const db::Params& params,
                  const std::function<bool(const db::Rows&)>& accepted) {
    LoginResult result;
    try {
        result.row = call(ctx, function, params);
    } catch (const db::Error& error) {
        // Any other database error reaches the caller unchanged.
        if (error.sqlState() != delayedLogin) {
            throw;
        }
        result.kind = LoginResult::Kind::Delayed;
        // The first space-separated word of the detail gives the seconds: "30 …" gives 30. A word
        // that is not a number gives 0, which is raised to 1, so the wait is never below one
        // second.
        result.waitSeconds = qMax(1, error.detail().section(u' ', 0, 0).toInt());
        return result;
    }
    // The call succeeded here, so only the function's rows decide between Accepted and Refused.
    result.kind = accepted(result.row) ? LoginResult::Kind::Accepted : LoginResult::Kind::Refused;
    return result;
}

QString& tokenOf(app::ProgramState& s, Caller caller) {
    // The reference lets CallServer read whatever token renew has just stored.
    return caller == Caller::Examinee ? s.ExamSession : s.RemoteSession;
}

// Logs in again with what the last login kept; false when nothing was kept or the server
// refuses now (a changed password, a delay).
bool renew(Context& ctx, Caller caller) {
    app::ProgramState& s = ctx.state;
    LoginResult again;
    // An empty kept id means there was no accepted login since the last drop, so there is nothing
    // to log in with.
    if (caller == Caller::User && !s.RemoteSessionUser.isEmpty()) {
        // A login that throws (an unreachable server) propagates out of renew and out of
        // CallServer.
        again = OpenUserSession(ctx, s.RemoteSessionUser, s.RemoteSessionPassword);
    } else if (caller == Caller::Examinee && !s.ExamSessionExaminee.isEmpty()) {
        again = OpenExamSession(ctx, s.ExamSessionCategory, s.ExamSessionExaminee,
                                s.ExamSessionPassword);
    } else {
        return false;
    }
    // Delayed counts as a failure here too; its waitSeconds is not used.
    if (again.kind != LoginResult::Kind::Accepted) {
        app::log::failed(app::log::remote(), "renew session", QStringLiteral("login refused"));
    }
    return again.kind == LoginResult::Kind::Accepted;
}

}  // namespace

Refusal refusedWhen(qint64 value) {
    return [value](const db::Rows& rows) {
        // Empty rows, no columns or a NULL first value never count as a refusal. With
        // refusedWhen(-1), a first value of -1 is refused and 0 is accepted.
        return !rows.isEmpty() && !rows.columns().isEmpty() && !rows.value(0, 0).isNull() &&
               rows.value(0, 0).toLongLong() == value;
    };
}

LoginResult OpenUserSession(Context& ctx, const QString& userId, const QString& password) {
    LoginResult result = login(ctx, QStringLiteral("lanvik_login"), {userId, password},
                               [](const db::Rows& rows) { return !rows.isEmpty(); });
    app::ProgramState& s = ctx.state;
    if (result.kind == LoginResult::Kind::Accepted) {
        // The token comes from the named column of the first row; the id and password are kept so
        // renew can log in again.
        s.RemoteSession = result.row.text(0, QStringLiteral("会话"));
        s.RemoteSessionUser = userId;
        s.RemoteSessionPassword = password;
    }
    return result;
}

LoginResult OpenExamSession(Context& ctx, const QString& category, const QString& examinee,
                            const QString& password) {
    LoginResult result =
        login(ctx, QStringLiteral("lanvik_examinee_login"), {category, examinee, password},
              [](const db::Rows& rows) {
                  // Only the value 2 in the named result column is accepted; every other value,
                  // and an empty result, is Refused.
                  return !rows.isEmpty() && rows.integer(0, QStringLiteral("结果")) == 2;
              });
    app::ProgramState& s = ctx.state;
    if (result.kind == LoginResult::Kind::Accepted) {
        s.ExamSession = result.row.text(0, QStringLiteral("会话"));
        s.ExamSessionCategory = category;
        s.ExamSessionExaminee = examinee;
        s.ExamSessionPassword = password;
    }
    return result;
}

void CloseUserSession(Context& ctx) {
    // The token is copied first, so the kept state is already cleared even if the logout call
    // throws.
    const QString token = ctx.state.RemoteSession;
    ctx.state.RemoteSession.clear();
    ctx.state.RemoteSessionUser.clear();
    ctx.state.RemoteSessionPassword.clear();
    // An empty token means no session was open, so the server is not called.
    if (token.isEmpty()) {
        return;
    }
    try {
        call(ctx, QStringLiteral("lanvik_logout"), {token});
    } catch (const db::Error& error) {
        // The session ends by itself when it expires.
        app::log::caught(app::log::remote(), "CloseUserSession", error);
    }
}

void DropExamSession(Context& ctx) {
    app::ProgramState& s = ctx.state;
    // Only the examinee's fields are cleared; the user's session stays.
    for (QString* field :
         {&s.ExamSession, &s.ExamSessionCategory, &s.ExamSessionExaminee, &s.ExamSessionPassword}) {
        field->clear();
    }
}

void DropSessions(Context& ctx) {
    app::ProgramState& s = ctx.state;
    for (QString* field :
         {&s.RemoteSession, &s.RemoteSessionUser, &s.RemoteSessionPassword, &s.ExamSession,
          &s.ExamSessionCategory, &s.ExamSessionExaminee, &s.ExamSessionPassword}) {
        field->clear();
    }
}

db::Rows CallServer(Context& ctx, Caller caller, const QString& function, const db::Params& params,
                    const Refusal& refused) {
    // Anyone sends no token and gets no renewal, and its errors propagate directly.
    if (caller == Caller::Anyone) {
        return call(ctx, function, params);
    }
    db::Rows rows;
    std::optional<db::Error> sessionError;
    // Returns true when the call is accepted, and leaves the rows and any no-session error as side
    // effects. The error is reset on each try, so only the last attempt decides what is thrown.
    const auto accepted = [&] {
        sessionError.reset();
        // The caller's token is the first argument, and the given params follow it.
        db::Params withToken{tokenOf(ctx.state, caller)};
        withToken.append(params);
        try {
            rows = call(ctx, function, withToken);
            return !(refused && refused(rows));
        } catch (const db::Error& error) {
            if (error.sqlState() != noSession) {
                throw;
            }
            sessionError = error;
            return false;
        }
    };
    // A renewal happens only after a first try fails, and at most once. If renew fails, the first
    // try's outcome stands: its no-session error is thrown, or its refused rows are returned.
    if (!accepted() && renew(ctx, caller)) {
        accepted();
    }
    if (sessionError) {
        // Thrown only when the last attempt ended with the no-session error.
        throw *sessionError;
    }
    // Accepted, or still refused after a renewal: the function's own answer stands.
    return rows;
}

long ExecuteRemote(Context& ctx, Caller caller, const QString& function, const db::Params& params,
                   const Refusal& refused) {
    try {
        const db::Rows rows = CallServer(ctx, caller, function, params, refused);
        // One row with one column gives that value (a single 7 gives 7); any other shape gives the
        // row count (three rows give 3, no rows give 0).
        if (rows.size() == 1 && rows.columns().size() == 1) {
            return static_cast<long>(rows.value(0, 0).toLongLong());
        }
        return static_cast<long>(rows.size());
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "ExecuteRemote", error);
        ctx.dialogs.message(ctx.state.RemoteOpenFailMessage);
        return -1;
    }
}

}  // namespace remote
