/*
 * Logs the current user in on the server, copies the server's account row into the program state
 * and from there into CurrentUser and the local 用户表, and handles the password change and the
 * server profile. Server rows arrive through OpenUserSession or CallServer and pass through
 * copyServerRow, whose setters only overwrite fields the row actually fills, so a record cleared
 * by ClearRemoteUser keeps its defaults elsewhere. Passwords are held only in memory:
 * RemoteSessionPassword and RemoteUser.Password are carried across reloads and updated after a
 * successful change. Profile saves go through ProfileParams, which fixes the order and types of
 * the server function's parameters.
 */
#include "remote/RemoteAccount.h"

#include "app/AppInfo.h"
#include "app/Attempt.h"
#include "app/Log.h"
#include "app/Roles.h"
#include "app/Text.h"
#include "db/Error.h"
#include "records/UserState.h"
#include "records/Users.h"
#include "app/ServerApi.h"

#include <QDate>

namespace remote {

namespace {

// The SQLSTATE the server raises while an account must wait after repeated failures;
// ChangeRemotePassword tells this case apart from every other db::Error by this code alone.
const QString kDelayedState = QStringLiteral("LV429");

// An empty first id never matches, so an unset session user or record id is never taken for any
// user; case is ignored, so "Abc" and "abc" are the same account.
bool sameUser(const QString& a, const QString& b) {
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

// A text column that is not set leaves the cleared value.
void setText(QString& field, const db::Rows& row, const QString& column) {
    // Both a missing column and a value that text::isSet rejects leave the field as it was.
    if (row.hasColumn(column) && text::isSet(row.text(0, column))) {
        field = row.text(0, column);
    }
}

// A NULL leaves the number untouched, so a server NULL never turns into 0.
void setNumber(double& field, const db::Rows& row, const QString& column) {
    if (row.hasColumn(column) && !row.value(0, column).isNull()) {
        field = row.real(0, column);
    }
}

void setDate(QDateTime& field, const db::Rows& row, const QString& column) {
    if (row.hasColumn(column)) {
        field = db::toDateTime(row.value(0, column), field);
    }
}

// Copies the server row (lanvik_login or lanvik_load_user) into RemoteUser.
void copyServerRow(app::RemoteUserRecord& user, const db::Rows& row) {
    // The row never carries a password; every caller sets RemoteUser.Password itself afterwards.
    setText(user.UserId, row, QStringLiteral("用户号"));
    if (row.hasColumn(QStringLiteral("信誉度")) &&
        !row.value(0, QStringLiteral("信誉度")).isNull()) {
        // Read as an integer and narrowed to int; a NULL keeps the previous level.
        user.Credibility = static_cast<int>(row.integer(0, QStringLiteral("信誉度")));
    }
    setText(user.PosLink, row, QStringLiteral("位关联"));
    setText(user.Location, row, QStringLiteral("位置"));
    setText(user.Stage, row, QStringLiteral("阶段"));
    setText(user.Category, row, QStringLiteral("类别"));
    setText(user.Type, row, QStringLiteral("性质"));
    setText(user.Difficulty, row, QStringLiteral("难度"));
    setNumber(user.VirtualGold, row, QStringLiteral("虚拟金"));
    setNumber(user.Points, row, QStringLiteral("积分数"));
    setDate(user.JoinDate, row, QStringLiteral("加入日期"));
    setDate(user.LoginDate, row, QStringLiteral("登录日期"));
}

// The wait is the first space-separated word of the error's detail: a detail of "45 s" gives 45,
// and a detail that does not start with a number gives 0, raised to 1 so the caller always gets a
// positive wait.
int waitOf(const db::Error& error) {
    return qMax(1, error.detail().section(u' ', 0, 0).toInt());
}

}  // namespace

void ClearRemoteUser(Context& ctx) {
    ctx.state.RemoteUser = app::RemoteUserRecord{};
}

long RemoteLogin(Context& ctx, const QString& userId, const QString& password, int* waitSeconds) {
    // Cleared first, so a refused, delayed or failed login never leaves an earlier account in
    // RemoteUser.
    ClearRemoteUser(ctx);
    LoginResult login;
    try {
        login = OpenUserSession(ctx, userId, password);
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "RemoteLogin", error);
        return kServerFailed;
    }
    switch (login.kind) {
        case LoginResult::Kind::Delayed:
            if (waitSeconds != nullptr) {
                *waitSeconds = login.waitSeconds;
            }
            // Returns before any row is copied; waitSeconds is only written when the caller passed
            // a pointer.
            return kLoginDelayed;
        case LoginResult::Kind::Refused:
            return 0;
        case LoginResult::Kind::Accepted:
            break;
    }
    // Only an accepted login gets here; the typed password is stored because the server row has
    // none.
    copyServerRow(ctx.state.RemoteUser, login.row);
    ctx.state.RemoteUser.Password = password;
    return 1;
}

void AdoptRemoteUser(Context& ctx) {
    const app::RemoteUserRecord& remote = ctx.state.RemoteUser;
    app::CurrentUserRecord& user = ctx.state.CurrentUser;
    user.UserId = remote.UserId;
    user.Password = remote.Password;
    user.Credibility = remote.Credibility;
    user.PosLink = remote.PosLink;
}

void MirrorRemoteUser(Context& ctx, const QString& userId) {
    const app::RemoteUserRecord& remote = ctx.state.RemoteUser;
    app::attempt(app::log::remote(), "MirrorRemoteUser", [&] {
        db::ConnectionPtr local = ctx.openLocal();
        // The password is the server's business: the local column stays empty.
        const qint64 changed =
            local->exec(QStringLiteral("Update 用户表 Set 密码 = '', 信誉度 = ?, 位关联 = ? "
                                       "Where ( 用户号 = ? )"),
                        {remote.Credibility, remote.PosLink, userId});
        // No row with this id yet: one is inserted, so a second run updates the row the first one
        // created.
        if (changed == 0) {
            local->exec(QStringLiteral("Insert Into 用户表 (用户号, 密码, 信誉度, 位关联) "
                                       "Values (?, '', ?, ?)"),
                        {remote.UserId, remote.Credibility, remote.PosLink});
        }
    });
}

// RemoteLoggedIn is set before LoadUser, whose level handling depends on the login;
// MirrorRemoteUser runs before it so the local 用户表 already holds the server's level and 位关联 when
// LoadUser runs.
void CompleteRemoteLogin(Context& ctx) {
    ctx.state.RemoteLoggedIn = true;
    AdoptRemoteUser(ctx);
    MirrorRemoteUser(ctx, ctx.state.RemoteUser.UserId);
    app::LoadUser(ctx, ctx.state.RemoteUser.UserId);
    // The local row keeps no password; the one typed stays in memory for this run.
    ctx.state.CurrentUser.Password = ctx.state.RemoteUser.Password;
}

QString KnownPassword(const Context& ctx) {
    const app::ProgramState& s = ctx.state;
    // The standalone user's password is never reported from CurrentUser; otherwise the session
    // password counts only when the session belongs to the current user.
    if (text::isSet(s.CurrentUser.Password) && s.CurrentUser.UserId != app::standaloneUser()) {
        return s.CurrentUser.Password;
    }
    return sameUser(s.RemoteSessionUser, s.CurrentUser.UserId) ? s.RemoteSessionPassword
                                                               : QString();
}

std::optional<app::RemoteUserRecord> ReadRemoteUser(Context& ctx, const QString& userId) {
    // Unlike LoadRemoteProfile, every empty answer is handed to CallServer as one that calls for
    // renewing the session, whatever the id.
    const db::Rows rows = CallServer(ctx, Caller::User, QStringLiteral("lanvik_load_user"),
                                     {userId}, [](const db::Rows& r) { return r.isEmpty(); });
    // Still empty after that means no row, which is not an error; the returned record has no
    // password.
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    app::RemoteUserRecord user;
    copyServerRow(user, rows);
    return user;
}

bool LoadRemoteUser(Context& ctx, const QString& userId) {
    // Saved before ClearRemoteUser wipes RemoteUser, and only when the session is this user's;
    // otherwise the reloaded record gets "" as its password.
    const QString kept =
        sameUser(ctx.state.RemoteSessionUser, userId) ? ctx.state.RemoteSessionPassword : QString();
    ClearRemoteUser(ctx);
    std::optional<app::RemoteUserRecord> user;
    try {
        user = ReadRemoteUser(ctx, userId);
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "LoadRemoteUser", error);
        // On a server failure RemoteUser stays cleared and the message is shown here; a missing
        // row returns false without one.
        ctx.dialogs.message(ctx.state.RemoteOpenFailMessage);
        return false;
    }
    if (!user) {
        return false;
    }
    ctx.state.RemoteUser = *user;
    ctx.state.RemoteUser.Password = kept;
    // AdoptRemoteUser copies Password too, so CurrentUser.Password becomes the kept one or "".
    AdoptRemoteUser(ctx);
    return true;
}

long ChangeRemotePassword(Context& ctx, const QString& userId, const QString& oldPassword,
                          const QString& newPassword, int* waitSeconds) {
    // Stays kServerFailed when the server answers with no row or no column.
    long result = kServerFailed;
    try {
        const db::Rows rows =
            CallServer(ctx, Caller::User, QStringLiteral("lanvik_change_password"),
                       {userId, oldPassword, newPassword});
        if (!rows.isEmpty() && !rows.columns().isEmpty()) {
            result = static_cast<long>(rows.value(0, 0).toLongLong());
        }
    } catch (const db::Error& error) {
        // Only db::Error is caught here; the delayed state gives kLoginDelayed with the wait,
        // every other SQLSTATE is logged and gives kServerFailed.
        if (error.sqlState() != kDelayedState) {
            app::log::caught(app::log::remote(), "ChangeRemotePassword", error);
            return kServerFailed;
        }
        if (waitSeconds != nullptr) {
            *waitSeconds = waitOf(error);
        }
        return kLoginDelayed;
    }
    // Only 2 changes anything locally; 0, 1 and any other code go back to the caller as the server
    // gave them.
    if (result != 2) {
        return result;
    }
    app::ProgramState& s = ctx.state;
    records::SetUserPassword(ctx, userId, newPassword);
    // Session and RemoteUser passwords follow only when they belong to userId, so changing another
    // user's password leaves the caller's own session password alone.
    if (sameUser(s.RemoteSessionUser, userId)) {
        s.RemoteSessionPassword = newPassword;
    }
    if (sameUser(s.RemoteUser.UserId, userId)) {
        s.RemoteUser.Password = newPassword;
    }
    return result;
}

bool IsProfileAdmin(const Context& ctx) {
    return app::Roles::of(ctx.state).isProfileAdmin();
}

QString CheckPasswordChange(PasswordChange& change) {
    // Checks run in the order user, old password, new ones, and each field is written back trimmed
    // or cleaned before its check, so on return the fields up to the first failing one hold their
    // cleaned form. Lengths count QString units: "ab" fails, "abc" passes.
    change.user = change.user.trimmed();
    if (change.user.size() < 3 || change.user.size() > 8) {
        return QStringLiteral("要求用户名由3-8位汉字、数字或字母组成，请重新输入。");
    }
    change.oldPassword = change.oldPassword.trimmed();
    if (change.oldPassword.size() < 5 || change.oldPassword.size() > 20) {
        return QStringLiteral("必须输入原始密码！要求密码由5-20位字符组成，严格区分大小写。");
    }
    change.new1 = text::cleanInput(change.new1);
    change.new2 = text::cleanInput(change.new2);
    // Compared before the length check, so a mismatch is reported even when both new passwords are
    // too short.
    if (change.new1 != change.new2) {
        return QStringLiteral("两次输入的新密码不同，请重新输入密码！");
    }
    if (change.new1.size() < 5 || change.new1.size() > 12) {
        return QStringLiteral(
            "必须输入新密码！要求新密码由5-12位汉字、数字或字母组成，严格区分大小写。");
    }
    return {};
}

std::optional<db::Rows> LoadRemoteProfile(Context& ctx, const QString& userId) {
    // An empty answer for the caller's own row means the session has ended: renew it. For
    // another id it only means no such user (or no right), which a new login cannot change.
    const bool own = sameUser(ctx.state.RemoteSessionUser, userId);
    try {
        const db::Rows rows =
            CallServer(ctx, Caller::User, QStringLiteral("lanvik_profile"), {userId},
                       [own](const db::Rows& r) { return own && r.isEmpty(); });
        // An answer that is still empty after any renewal ends as nothing, as does any exception
        // after logging.
        if (rows.isEmpty()) {
            return std::nullopt;
        }
        return rows;
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "LoadRemoteProfile", error);
        return std::nullopt;
    }
}

QString IdentityFixProblem(const QString& name, const QString& idCard, const QString& qq) {
    // Checked in the order name, id card, QQ on trimmed lengths; the first failure's message wins,
    // e.g. a 17-character id card fails and an 18-character one passes.
    if (name.trimmed().size() < 2) {
        return QStringLiteral("姓名字段必须超过2个字母！");
    }
    if (idCard.trimmed().size() < 18) {
        return QStringLiteral("身份证字段必须超过18个字母！");
    }
    if (qq.trimmed().size() < 6) {
        return QStringLiteral("QQ号字段必须超过6个字母！");
    }
    return {};
}

namespace {

enum class Kind { Text, Integer, Real, Date };

// One parameter of lanvik_save_profile: the window column its text is read from and how that text
// converts.
struct ProfileColumn {
    const char16_t* name;
    Kind kind;
};

// lanvik_save_profile's parameters after the session and the user id.
constexpr ProfileColumn kSaveColumns[] = {
    {u"信誉度", Kind::Integer}, {u"位置", Kind::Text},    {u"阶段", Kind::Text},
    {u"类别", Kind::Text},      {u"身份", Kind::Text},    {u"姓名", Kind::Text},
    {u"性别", Kind::Text},      {u"身份证", Kind::Text},  {u"QQ号", Kind::Text},
    {u"邮件", Kind::Text},      {u"电话", Kind::Text},    {u"邮编", Kind::Text},
    {u"地址", Kind::Text},      {u"位关联", Kind::Text},  {u"开户行", Kind::Text},
    {u"账号", Kind::Text},      {u"说明", Kind::Text},    {u"远程否", Kind::Integer},
    {u"加入日期", Kind::Date},  {u"排序", Kind::Integer}, {u"资金数", Kind::Real},
    {u"虚拟金", Kind::Real},    {u"积分数", Kind::Real},  {u"下载数", Kind::Integer},
    {u"上传数", Kind::Integer},
};

// The stored value of one typed text; an invalid QVariant when it cannot be stored.
std::optional<QVariant> storable(const QString& typed, Kind kind) {
    // Numbers and dates are judged on the trimmed text, while Text returns the typed text
    // untrimmed, spaces included.
    const QString value = typed.trimmed();
    if (kind == Kind::Text) {
        return QVariant(typed);
    }
    // Blank numeric or date input becomes NULL rather than a failure.
    if (value.isEmpty()) {
        return QVariant();  // NULL: the server keeps what it has
    }
    bool ok = false;
    QVariant result;
    switch (kind) {
        case Kind::Integer:
            // toInt rejects fractions and values beyond int: "3.5" sets ok false and the whole
            // save is refused.
            result = value.toInt(&ok);
            break;
        case Kind::Real:
            result = value.toDouble(&ok);
            break;
        case Kind::Date: {
            // M and d take one or two digits; an impossible day gives an invalid date, which
            // fails.
            const QDate date = QDate::fromString(value, QStringLiteral("yyyy-M-d"));
            ok = date.isValid();
            result = QDateTime(date, QTime(0, 0));
            break;
        }
        case Kind::Text:
            break;
    }
    if (!ok) {
        return std::nullopt;
    }
    return result;
}

}  // namespace

// One parameter per kSaveColumns entry, in table order, which has to match the server function's
// parameters after the session and user id. A column missing from `values` reads as "", so text
// becomes "" and numbers or dates NULL; the first unconvertible value rejects the whole save.
std::optional<db::Params> ProfileParams(const QHash<QString, QString>& values) {
    db::Params params;
    for (const ProfileColumn& column : kSaveColumns) {
        const std::optional<QVariant> value =
            storable(values.value(QString::fromUtf16(column.name)), column.kind);
        if (!value) {
            return std::nullopt;
        }
        params.append(*value);
    }
    return params;
}

long SaveRemoteProfile(Context& ctx, const QString& userId, const db::Params& values) {
    // The user id goes first, ahead of the profile values, as the server function expects.
    db::Params params{userId};
    params.append(values);
    try {
        const db::Rows rows = CallServer(ctx, Caller::User, QStringLiteral("lanvik_save_profile"),
                                         params, refusedWhen(-1));
        // An empty answer counts as a server failure; otherwise the first column of the first row
        // is the server's code.
        return rows.isEmpty() ? kProfileServerFailed
                              : static_cast<long>(rows.value(0, 0).toLongLong());
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "SaveRemoteProfile", error);
        return kProfileServerFailed;
    }
}

}  // namespace remote
