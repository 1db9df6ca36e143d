/*
 * Implements the server session used by the admin commands, plus where their CSV output goes. The
 * constructor takes the user and connection out of the arguments, open builds a context and logs
 * in, call forwards to the server as that user, and the destructor logs out only after a
 * successful open. CsvOutput sends records either to a file or to standard output, and it sends
 * status lines to whichever stream does not carry the CSV.
 */
#include "AdminSession.h"

#include "Commands.h"
#include "ServerAccess.h"
#include "app/Csv.h"
#include "app/ServerApi.h"
#include "app/SilentDialogs.h"

#include <QFile>
#include <QSaveFile>

namespace admin {

class AdminSession::Dialogs final : public app::SilentDialogs {
public:
    // Program dialogs become error lines, and the title is dropped.
    void message(const QString& text, const QString&) override { err(text); }
};

AdminSession::AdminSession(QStringList& args) : dialogs_(std::make_unique<Dialogs>()) {
    user_ = takeOption(args, QStringLiteral("--user"), QStringLiteral("Qor"));
    // A first remaining argument that does not start with "--" is taken as the connection, so the
    // other options must come after it.
    if (!args.isEmpty() && !args.first().startsWith(QStringLiteral("--"))) {
        connection_ = withServerPassword(args.takeFirst(), false);
    }
}

AdminSession::~AdminSession() {
    // The logout runs only if open succeeded, so a failed login never closes a session that was
    // not opened.
    if (open_) {
        remote::CloseUserSession(*ctx_);
    }
}

bool AdminSession::open() {
    // The context is created here rather than in the constructor, so hasServer can reject bad
    // arguments before any settings are loaded or a password is asked for.
    ctx_ = std::make_unique<app::Context>(app::Settings::load(), *dialogs_, clock_);
    ctx_->state.RemoteConnectionString = connection_;
    const QString password =
        secret("LANVIK_ADMIN_PASSWORD",
               QStringLiteral("管理员 %1 的密码 (password of the administrator %1): ").arg(user_));
    const remote::LoginResult login = remote::OpenUserSession(*ctx_, user_, password);
    // Only the Delayed and Refused kinds fail; every other login kind counts as open.
    if (login.kind == remote::LoginResult::Kind::Delayed) {
        err(QStringLiteral("登录失败次数过多，请 %1 秒后再试 (too many failed logins: try again in "
                           "%1 s)")
                .arg(login.waitSeconds));
        return false;
    }
    if (login.kind == remote::LoginResult::Kind::Refused) {
        err(QStringLiteral("用户号或密码不对：%1 (wrong user id or password)").arg(user_));
        return false;
    }
    open_ = true;
    return true;
}

db::Rows AdminSession::call(const QString& function, const db::Params& params) {
    return remote::CallServer(*ctx_, remote::Caller::User, function, params);
}

CsvOutput::CsvOutput(QStringList& args) : path_(takeOption(args, QStringLiteral("--output"))) {}

bool CsvOutput::write(const QList<QStringList>& records) {
    if (path_.isEmpty()) {
        QFile out;
        // With no --output the CSV goes to stdout through a QFile wrapped around the stream, and a
        // negative write count means failure.
        return out.open(stdout, QIODevice::WriteOnly) &&
               out.write(app::csv::text(records).toUtf8()) >= 0;
    }
    const bool written = app::csv::writeFile(path_, records);
    if (!written) {
        err(QStringLiteral("无法写入文件 %1 (cannot write the file)").arg(path_));
    }
    return written;
}

void CsvOutput::status(const QString& text) const {
    // With no file, stdout carries the CSV alone, so status text goes to stderr.
    if (path_.isEmpty()) {
        err(text);
    } else {
        out(text);
    }
}

QString refusedMessage(const QString& user, bool categoryRights) {
    return categoryRights
               ? QStringLiteral(
                     "%1 无权管理考类：须是 Qor 或 Zur，信誉度 8 以上 (refused: category "
                     "administration needs Qor or Zur with level 8 or more)")
                     .arg(user)
               : QStringLiteral(
                     "%1 无权管理考生：须是 Qor、Zur 或 Gly，信誉度 8 以上 (refused: "
                     "examinee administration needs Qor, Zur or Gly with level 8 or "
                     "more)")
                     .arg(user);
}

}  // namespace admin
