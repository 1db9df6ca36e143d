#pragma once

#include "app/Context.h"
#include "db/Rows.h"

#include <functional>

// Calling the server's API. The server decides every right from a token that a login gave:
// the user's session (lanvik_login) or the examinee's exam token (lanvik_examinee_login).
// Both tokens and the typed passwords are kept in memory for the run, never stored; an
// expired token is renewed by logging in again without the user seeing it, and choosing
// another server drops both.
namespace remote {

using app::Context;

// Who calls: nobody in particular, the logged-in user, or the logged-in examinee. The
// caller's token goes first in the function's arguments.
enum class Caller { Anyone, User, Examinee };

// Whether a function's result says the caller's token was not accepted (most functions
// answer a refusal value rather than an error). Empty: only the server's "no session"
// error counts.
using Refusal = std::function<bool(const db::Rows&)>;
// A refusal told by the first column of the first row equalling `value`.
Refusal refusedWhen(qint64 value);

struct LoginResult {
    enum class Kind { Accepted, Refused, Delayed };
    Kind kind = Kind::Refused;
    // Delayed: how long the server wants the next try to wait.
    int waitSeconds = 0;
    // Accepted: the user's row (lanvik_login) without the token.
    db::Rows row;
};

// Logs `userId` in on the server. Accepted: the session token, the user id and the typed
// password are kept for the run. Refused: no such user or a wrong password. Throws db::Error
// when the server cannot be reached or fails.
LoginResult OpenUserSession(Context& ctx, const QString& userId, const QString& password);
// The same for an examinee of a category; Accepted keeps the exam token.
LoginResult OpenExamSession(Context& ctx, const QString& category, const QString& examinee,
                            const QString& password);
// Ends the user's session on the server as far as it answers, and forgets it.
void CloseUserSession(Context& ctx);
// Forgets the examinee's exam token and what renews it: another examinee logs in.
void DropExamSession(Context& ctx);
// Forgets both sessions without asking the server: another server was chosen.
void DropSessions(Context& ctx);

// Calls the server function `function` as `caller` with `params` after the caller's token and
// returns its rows. A token the server does not accept (its "no session" error, or `refused`)
// is renewed once by logging in again with the kept password, and the call repeated.
// Throws db::Error.
db::Rows CallServer(Context& ctx, Caller caller, const QString& function,
                    const db::Params& params = {}, const Refusal& refused = {});

// The program's statement runner on the server: CallServer's first value as a number (the
// number of rows when the function returns no number), or -1 after showing
// RemoteOpenFailMessage when the server cannot be reached or refuses the call.
long ExecuteRemote(Context& ctx, Caller caller, const QString& function,
                   const db::Params& params = {}, const Refusal& refused = {});

}  // namespace remote
