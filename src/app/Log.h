#pragma once

#include <QLoggingCategory>
#include <QString>

#include <exception>

// The program's log: Qt logging categories, one per floor or feature, written to a rotating
// file in the per-user data folder. It records causes — what failed and why — never a
// password, a token or a question's text: callers pass the operation's name and the caught
// error, and a database error gives only its cause, not the statement or its values.
namespace app::log {

const QLoggingCategory& db();
const QLoggingCategory& records();
const QLoggingCategory& study();
const QLoggingCategory& practice();
const QLoggingCategory& editing();
const QLoggingCategory& transfer();
const QLoggingCategory& remote();
const QLoggingCategory& netexam();
const QLoggingCategory& maint();
const QLoggingCategory& shell();

// The folder of the log file: "log" in the per-user data folder.
QString defaultFolder();
// From now on the program's messages also go to "lanvik.log" in `folder` (created when
// missing). When the file grows past `maxBytes` it becomes lanvik.1.log, the older ones
// move up, and lanvik.3.log is dropped. False when the file cannot be opened; messages then
// go to the standard error output only, as before.
bool startFile(const QString& folder, qint64 maxBytes = 1024 * 1024);
// Closes the file; messages go to the standard error output only.
void stopFile();
// The file being written, or "" when none.
QString filePath();

// Logs a caught failure as a warning: the operation and the cause.
void caught(const QLoggingCategory& category, const char* operation, const std::exception& error);
// The same for a failure that is not an exception.
void failed(const QLoggingCategory& category, const char* operation, const QString& cause);

// The part of an error that may be logged.
QString causeOf(const std::exception& error);

}  // namespace app::log
