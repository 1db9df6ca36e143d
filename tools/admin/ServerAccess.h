#pragma once

#include <QStringList>

// What the server commands share: options, and passwords that come from the environment or
// a prompt, never from the command line (every user sees it in the process list).
namespace admin {

// "--name value": the value, removed from the arguments; `fallback` when absent.
QString takeOption(QStringList& args, const QString& name, const QString& fallback = {});

// True, after a message, when an argument carries a password: a connection string with
// Pwd=/Password=, or a --password option.
bool refusesPasswordArguments(const QStringList& args);

// The value of the environment variable, else the answer to `prompt` typed on the terminal
// without echo, else (no terminal) one line of standard input.
QString secret(const char* variable, const QString& prompt);
// The environment variable only ("" when unset).
QString environmentSecret(const char* variable);

// The connection string with the server password added: from LANVIK_SERVER_PASSWORD, else
// asked for when `ask` (roles that prove a password), else none (the shared client role
// needs none). Empty, after a message, when the password cannot be written into it.
QString withServerPassword(const QString& connection, bool ask);

}  // namespace admin
