#include "TransferFixture.h"

#include <QProcess>

namespace {

struct AdminRun {
    int exitCode = -1;
    QString out;
};

AdminRun admin(const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(LANVIK_ADMIN), args);
    AdminRun run;
    if (process.waitForFinished(60000)) {
        run.exitCode = process.exitCode();
    }
    run.out = QString::fromUtf8(process.readAll());
    return run;
}

using AdminTransferTest = TransferFixture;

TEST_F(AdminTransferTest, ExportThenImportOnTheCommandLine) {
    env.ctx.closeConnections();
    const QString dir = env.dir.path();
    const QString file = env.path(QStringLiteral("out"));
    AdminRun run = admin({u8("export"), dir, u8("--paper"), samplePaperId(), file, u8("--count"),
                          u8("10"), u8("--share"), u8("70"), u8("--no-numbers")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u8("按你的设置，将导出 7 道单选题；3 道其它题。")));
    EXPECT_TRUE(run.out.contains(u8("成功导出了 10 道试题。 OK ！")));
    EXPECT_TRUE(QFileInfo::exists(file + u8(".txt")));

    run = admin({u8("export"), dir, u8("--paper"), samplePaperId(), file + u8(".txt"),
                 u8("--no-overwrite")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(u8("要存储的文件已经存在！是否覆盖此文件？ -> 否")));

    run = admin({u8("import"), dir, u8("--paper"), ownPaper(), file + u8(".txt")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u8("已成功导入 10 道试题！")));
    EXPECT_EQ(questions(ownPaper()), 10);

    run = admin({u8("import"), dir, u8("--paper"), samplePaperId(), file + u8(".txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(u8("这是他人的试卷，你仅能向本人的试卷中导入试题！")));

    run =
        admin({u8("export"), dir, u8("--paper"), samplePaperId(), file + u8(".txt"), u8("--rtf")});
    EXPECT_EQ(run.exitCode, 2);
    run = admin({u8("import"), dir, file});
    EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
