#pragma once

#include "app/Context.h"
#include "db/Rows.h"

#include <QHash>

#include <optional>

// The remote account of the current user: the server login, the copy of the server's row
// into the program state, the mirror in the local 用户表 (without any password), the
// password change and the server profile. The server checks passwords and decides every
// right from the session; the typed password stays in memory for this run.
namespace remote {

using app::Context;

// RemoteLogin's and ChangeRemotePassword's answer while the server makes the account wait
// after repeated failures; the error of an unreachable or failing server.
constexpr long kLoginDelayed = -2;
constexpr long kServerFailed = -1;

void ClearRemoteUser(Context& ctx);

// Logs userId in on the server and copies its row into RemoteUser (LoginDate: the previous
// login). 1 logged in; 0 no such user or wrong password (not told apart); kLoginDelayed with
// the seconds to wait in `waitSeconds`; kServerFailed when the server cannot be reached.
long RemoteLogin(Context& ctx, const QString& userId, const QString& password,
                 int* waitSeconds = nullptr);
// CurrentUser takes UserId, Password, Credibility and PosLink of RemoteUser.
void AdoptRemoteUser(Context& ctx);
// Writes the account into the local 用户表 (id, level, 位关联; the password column stays
// empty). Errors are logged and otherwise ignored.
void MirrorRemoteUser(Context& ctx, const QString& userId);
// After a successful RemoteLogin: RemoteLoggedIn, AdoptRemoteUser, MirrorRemoteUser and
// LoadUser, which keeps a level of 7 or more now that the user is logged in.
void CompleteRemoteLogin(Context& ctx);
// The password known for the current user in this run ("" when he has not logged in yet).
QString KnownPassword(const Context& ctx);

// The server's row of `userId` (lanvik_load_user) as a RemoteUser record without a password;
// nothing when the server gives no row (no such user, or not the caller's and he is no
// profile administrator). Changes nothing in the program state; throws when the server
// cannot be reached or fails.
std::optional<app::RemoteUserRecord> ReadRemoteUser(Context& ctx, const QString& userId);
// Reloads RemoteUser from the server (ReadRemoteUser; no password check, no change there)
// and lets the current user take it over. False without a row; a server failure shows
// RemoteOpenFailMessage.
bool LoadRemoteUser(Context& ctx, const QString& userId);

// 0 no such user, 1 old password wrong, 2 changed (the local row and the password kept for
// the run follow), -1 refused new password or failing server, kLoginDelayed while the account
// waits. The server lets "Qor"/"Zur" of level 8, proven by the session, reset any password.
long ChangeRemotePassword(Context& ctx, const QString& userId, const QString& oldPassword,
                          const QString& newPassword, int* waitSeconds = nullptr);

bool IsProfileAdmin(const Context& ctx);

// The fields of the password window as typed; CheckPasswordChange trims and cleans them
// the way the window writes them back and returns the first rule they break ("" none).
struct PasswordChange {
    QString user, oldPassword, new1, new2;
};
QString CheckPasswordChange(PasswordChange& change);

// The server profile of one user (the profile columns), or nothing when the server does not
// give it (no such user, no right, server failure; the cause is logged).
std::optional<db::Rows> LoadRemoteProfile(Context& ctx, const QString& userId);

// The first of the three identity rules that the typed values break ("" none).
QString IdentityFixProblem(const QString& name, const QString& idCard, const QString& qq);

// The save's values in the server function's order, from the window's texts by column
// name; nothing when a date or number cannot be stored. Empty numbers and dates keep the
// server's values.
std::optional<db::Params> ProfileParams(const QHash<QString, QString>& values);
// 2 saved, 1 refused, 0 no such user, -1 no session, kProfileServerFailed when the server fails.
long SaveRemoteProfile(Context& ctx, const QString& userId, const db::Params& values);
constexpr long kProfileServerFailed = -3;

}  // namespace remote
