/*
 * Runs the command-line admin tool as a separate process and checks its compact command. With
 * either method it must shrink the folder's emptied database and leave the remaining rows
 * unchanged. A missing database must give exit code 1, and bad arguments exit code 2. The admin
 * helper collects the exit code and both output streams of each run.
 */
#include "maint/DatabaseCompare.h"
#include "support/TestEnv.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

struct AdminRun {
    // -1 marks a run that did not finish within the wait.
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the tool with the given arguments and waits up to 60 seconds. If it does not finish in
// time, exitCode stays -1, so the exit-code checks fail. Both streams are read only after the
// wait.
AdminRun admin(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(LANVIK_ADMIN), args);
    AdminRun run;
    if (process.waitForFinished(60000)) {
        run.exitCode = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(AdminCompact, CompactsTheFolderDatabaseWithEitherMethod) {
    for (const char* method : {"1", "2"}) {
        SCOPED_TRACE(method);
        TestEnv env;
        env.exec(u8("Delete From 总题库"));
        // Closing the connections lets the tool lock and replace the file, and snapshotDatabase
        // needs every connection closed.
        env.ctx.closeConnections();
        const QString path = env.ctx.state.DatabasePath;
        const QString before = env.path(QStringLiteral("before.mdb"));
        snapshotDatabase(path, before);

        const AdminRun run = admin(
            {QStringLiteral("compact"), env.dir.path(), QStringLiteral("--method"), u8(method)});

        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The tool's standard output must name the database path it compacted.
        EXPECT_TRUE(run.out.contains(path)) << run.out.toStdString();
        EXPECT_LT(QFileInfo(path).size(), QFileInfo(before).size());
        EXPECT_EQ(differingTables(before, path), QStringList());
    }
}

TEST(AdminCompact, ReportsWhatIsWrong) {
    QTemporaryDir empty;
    const AdminRun missing = admin({QStringLiteral("compact"), empty.path()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(u8("没有数据库文件？"))) << missing.err.toStdString();

    // Exit code 2 is expected for a missing folder argument and for an unknown method number. The
    // second case gets an empty folder, so the method is rejected rather than reported as a
    // missing database.
    for (const QStringList& args : {QStringList{QStringLiteral("compact")},
                                    QStringList{QStringLiteral("compact"), empty.path(),
                                                QStringLiteral("--method"), QStringLiteral("3")}}) {
        EXPECT_EQ(admin(args).exitCode, 2) << args.join(u' ').toStdString();
    }
}

}  // namespace
