/*
 * Shared argument and password handling for the server commands. refusesPasswordArguments screens
 * each argument with holdsPassword. secret and environmentSecret read a password from an
 * environment variable; secret can also read standard input, hiding the echo on a terminal.
 * withServerPassword appends that password to a connection string as Pwd=, and takeOption removes
 * a name-value pair from the arguments.
 */
#include "ServerAccess.h"

#include "Commands.h"
#include "db/ConnectionString.h"

#include <QProcessEnvironment>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace admin {

namespace {

// Anything beginning with --password counts, including --password=x; other text is parsed as a
// connection string only if it contains '='.
bool holdsPassword(const QString& argument) {
    if (argument.startsWith(QStringLiteral("--password"))) {
        return true;
    }
    if (!argument.contains(u'=')) {
        return false;
    }
    const db::ConnectionString parts(argument);
    return !parts.value(QStringLiteral("Pwd")).isEmpty() ||
           !parts.value(QStringLiteral("Password")).isEmpty();
}

// One line from standard input; with echo off while it is typed on a terminal.
QString readLine(bool terminal) {
    termios saved{};
    // Echo is changed only when tcgetattr succeeded, so the saved settings are always available to
    // restore.
    const bool hide = terminal && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (hide) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The newline goes to stderr because the user's Enter was not echoed.
        std::fputs("\n", stderr);
    }
    // Removing '\r' strips a carriage return left by input with Windows line endings.
    return QString::fromStdString(line).remove(u'\r');
}

}  // namespace

QString takeOption(QStringList& args, const QString& name, const QString& fallback) {
    const qsizetype at = args.indexOf(name);
    // A name given last without a value stays in args and yields the fallback.
    if (at < 0 || at + 1 >= args.size()) {
        return fallback;
    }
    const QString value = args.at(at + 1);
    args.remove(at, 2);
    return value;
}

bool refusesPasswordArguments(const QStringList& args) {
    for (const QString& argument : args) {
        if (holdsPassword(argument)) {
            err(QStringLiteral(
                "命令行上不接受密码（进程列表中人人可见）：请去掉连接串中的 "
                "Pwd=，把密码放进环境变量 "
                "LANVIK_SERVER_PASSWORD（管理员账号用 LANVIK_ADMIN_PASSWORD），或在提示时输入。\n"
                "A password on the command line is refused (every user sees it in the process "
                "list): leave Pwd= out of the connection string and set LANVIK_SERVER_PASSWORD "
                "(LANVIK_ADMIN_PASSWORD for the administrator account), or type it when asked."));
            return true;
        }
    }
    return false;
}

QString environmentSecret(const char* variable) {
    return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(variable));
}

QString secret(const char* variable, const QString& prompt) {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString name = QString::fromLatin1(variable);
    // A variable that is set but empty is returned as empty and does not trigger the prompt.
    if (environment.contains(name)) {
        return environment.value(name);
    }
    const bool terminal = isatty(STDIN_FILENO) != 0;
    // Without a terminal no prompt is shown, and a line is read from piped input.
    if (terminal) {
        QTextStream(stderr) << prompt << Qt::flush;
    }
    return readLine(terminal);
}

QString withServerPassword(const QString& connection, bool ask) {
    const QString user = db::ConnectionString(connection).value(QStringLiteral("Uid"));
    const QString password =
        ask ? secret("LANVIK_SERVER_PASSWORD",
                     QStringLiteral("服务器账号 %1 的密码 (password of %1): ").arg(user))
            : environmentSecret("LANVIK_SERVER_PASSWORD");
    // No password leaves the connection string unchanged.
    if (password.isEmpty()) {
        return connection;
    }
    // For example, "ab;c" or " abc" is refused.
    if (password.contains(u';') || password.trimmed() != password) {
        err(QStringLiteral(
            "服务器密码不能含“;”，首尾也不能有空格 (the server password can hold no ';' and no "
            "spaces at its ends)"));
        return {};
    }
    QString text = connection.trimmed();
    // "Server=h;Uid=u" becomes "Server=h;Uid=u;Pwd=secret"; an existing trailing ';' is not
    // doubled.
    if (!text.isEmpty() && !text.endsWith(u';')) {
        text += u';';
    }
    return text + QStringLiteral("Pwd=") + password;
}

}  // namespace admin
