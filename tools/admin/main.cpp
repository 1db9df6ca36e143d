/*
 * Entry point of the command-line admin tool. It starts a Qt core application, reads the first
 * argument as a command name and passes the remaining arguments to that command's function,
 * returning its exit code. out and err each write one line to stdout or stderr and are the output
 * path shared by the commands. Exit code 2 marks a usage error: no arguments or an unknown command
 * print the full usage text.
 */
#include "Commands.h"

#include "app/AppInfo.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <map>

namespace admin {

void out(const QString& text) {
    // A new QTextStream is made for each call. Qt::endl flushes it, so each line appears at once.
    QTextStream stream(stdout);
    stream << text << Qt::endl;
}

void err(const QString& text) {
    QTextStream stream(stderr);
    stream << text << Qt::endl;
}

}  // namespace admin

namespace {

void usage() {
    admin::err(QStringLiteral(
        "usage: lanvik-admin <command> [arguments]\n"
        "  --version                         print the version and end\n"
        "  init-db DIR [--if-missing]        new program folder: Marnel.mdb, TkPicS/, KsPicS/\n"
        "  scramble TEXT [--unscramble]      scramble (or unscramble) a stored connection text\n"
        "  gen-bank DIR [--questions N]      synthetic bank for benchmarks (default 100000)\n"
        "  compact DIR [--method 1|2]        compact DIR/Marnel.mdb in place\n"
        "  server init SUPERUSER_CONNECTION  provision a PostgreSQL server (roles, database, "
        "schema)\n"
        "  server add-user OWNER_CONNECTION USER [--credibility N]   add or update an account\n"
        "  server category CONNECTION [--user ID] [--file FILE] [字段=值 ...]   save a category\n"
        "  server add-examinees CONNECTION FILE.csv [--user ID]   add examinees "
        "(考类,考试人[,姓名,部门,电话])\n"
        "  server passwords CONNECTION 考类 [--user ID] [--output FILE.csv]   new passwords, "
        "as CSV\n"
        "  server generate CONNECTION 考类 [考试人] [--user ID]   generate exam sets\n"
        "  server collate CONNECTION 考类 [--user ID] [--output FILE.csv]   collate, rank, "
        "results as CSV\n"
        "  server check SUPERUSER_CONNECTION   find defaults changed on the client and pool "
        "roles\n"
        "  server repair SUPERUSER_CONNECTION  set them back, the pool role's secret from "
        "LANVIK_PG_POOL_PASSWORD\n"
        "    server passwords never on the command line: LANVIK_SERVER_PASSWORD (the "
        "connection's role),\n"
        "    LANVIK_ADMIN_PASSWORD (the --user account, default Qor), or a prompt\n"
        "  import DIR --paper ID FILE [options]   append a TXT question file to a paper\n"
        "  export DIR --paper ID FILE [--rtf] [--random] [--count N] [--share P] [options]\n"
        "                                    write a paper's questions to a TXT or RTF file"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Both names are set before any command runs, so any code that reads them sees these values.
    QCoreApplication::setOrganizationName(QStringLiteral("Lanvik"));
    QCoreApplication::setApplicationName(QStringLiteral("Lanvik"));
    // mid(1) drops the program path, leaving the command name first.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    // Commands are found by exact, case-sensitive name, and each receives only the arguments after
    // its name.
    const std::map<QString, std::function<int(const QStringList&)>> commands{
        {QStringLiteral("init-db"), admin::initDb},
        {QStringLiteral("scramble"), admin::scramble},
        {QStringLiteral("gen-bank"), admin::genBank},
        {QStringLiteral("compact"), admin::compact},
        {QStringLiteral("server"), admin::server},
        {QStringLiteral("import"), admin::importQuestions},
        {QStringLiteral("export"), admin::exportQuestions},
    };
    const QString name = args.takeFirst();
    // --version is recognised only as the first argument.
    if (name == QStringLiteral("--version")) {
        admin::out(app::versionLine(QStringLiteral("lanvik-admin")));
        return 0;
    }
    const auto command = commands.find(name);
    if (command == commands.end()) {
        usage();
        return 2;
    }
    return command->second(args);
}
