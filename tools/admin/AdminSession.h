#pragma once

#include "app/Context.h"
#include "db/Rows.h"

#include <QStringList>

#include <memory>

// The exam administration commands act as an administrator account of the server, through
// the same session calls as the program: log in (password from LANVIK_ADMIN_PASSWORD or a
// prompt), call API functions with the session, log out.
namespace admin {

class AdminSession {
public:
    // CONNECTION and --user are taken from `args` (the user defaults to Qor).
    explicit AdminSession(QStringList& args);
    ~AdminSession();
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    // True when the arguments named a server (checked before logging in).
    bool hasServer() const { return !connection_.isEmpty(); }
    // Logs in; false after a message.
    bool open();
    // Calls an API function with the session first. Throws db::Error.
    db::Rows call(const QString& function, const db::Params& params = {});
    const QString& user() const { return user_; }

private:
    class Dialogs;
    std::unique_ptr<Dialogs> dialogs_;
    app::SystemClock clock_;
    std::unique_ptr<app::Context> ctx_;
    QString connection_;
    QString user_;
    bool open_ = false;
};

// Where a command's CSV goes: the file given with --output (created for the owner only, as
// it may hold passwords), else standard output. Status lines go to stdout with a file,
// else to stderr, so that standard output carries the CSV alone.
class CsvOutput {
public:
    explicit CsvOutput(QStringList& args);
    // False after a message when the file cannot be written.
    bool write(const QList<QStringList>& records);
    void status(const QString& text) const;

private:
    QString path_;
};

// The rights an exam command needs, for messages.
QString refusedMessage(const QString& user, bool categoryRights);

}  // namespace admin
