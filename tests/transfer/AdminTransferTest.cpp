/*
 * Runs the command-line admin tool as a separate process on the test environment's folder. Each
 * test checks the exit code, messages in the tool's output, the files written and how many
 * questions a paper holds afterwards. Exit code 0 is a success, 1 a refusal the tool reports, and
 * 2 is what these tests expect for the argument combinations the tool rejects.
 */
#include "TransferFixture.h"

#include <QProcess>

namespace {

// Stays -1 when the process does not finish within the wait, so a hung or unstarted tool fails the
// exit code checks.
struct AdminRun {
    int exitCode = -1;
    QString out;
};

AdminRun admin(const QStringList& args) {
    QProcess process;
    // Merged channels put both stdout and stderr into out, so a message is found wherever the tool
    // prints it.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(LANVIK_ADMIN), args);
    AdminRun run;
    if (process.waitForFinished(60000)) {
        run.exitCode = process.exitCode();
    }
    // Read after the wait, so out holds whatever the process printed, even when it timed out.
    run.out = QString::fromUtf8(process.readAll());
    return run;
}

using AdminTransferTest = TransferFixture;

TEST_F(AdminTransferTest, ExportThenImportOnTheCommandLine) {
    // Closes the test's own connections first, so only the tool has the database open while it
    // runs.
    env.ctx.closeConnections();
    const QString dir = env.dir.path();
    const QString file = env.path(QStringLiteral("out"));
    // Ten questions with a 70% share: 7 single-choice and 3 others, as the next check reads.
    AdminRun run = admin({u8("export"), dir, u8("--paper"), samplePaperId(), file, u8("--count"),
                          u8("10"), u8("--share"), u8("70"), u8("--no-numbers")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u8("按你的设置，将导出 7 道单选题；3 道其它题。")));
    EXPECT_TRUE(run.out.contains(u8("成功导出了 10 道试题。 OK ！")));
    // The name was given without an extension, so the file is written as out.txt.
    EXPECT_TRUE(QFileInfo::exists(file + u8(".txt")));

    // --no-overwrite answers the overwrite question with no, which makes the tool exit with 1.
    run = admin({u8("export"), dir, u8("--paper"), samplePaperId(), file + u8(".txt"),
                 u8("--no-overwrite")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(u8("要存储的文件已经存在！是否覆盖此文件？ -> 否")));

    // Importing the exported file into the user's own paper adds all 10 questions.
    run = admin({u8("import"), dir, u8("--paper"), ownPaper(), file + u8(".txt")});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u8("已成功导入 10 道试题！")));
    EXPECT_EQ(questions(ownPaper()), 10);

    // The sample paper belongs to another user, so importing into it is refused with 1.
    run = admin({u8("import"), dir, u8("--paper"), samplePaperId(), file + u8(".txt")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(u8("这是他人的试卷，你仅能向本人的试卷中导入试题！")));

    // Asking for RTF output to a .txt name, and importing without --paper, both end with 2.
    run =
        admin({u8("export"), dir, u8("--paper"), samplePaperId(), file + u8(".txt"), u8("--rtf")});
    EXPECT_EQ(run.exitCode, 2);
    run = admin({u8("import"), dir, file});
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(AdminTransferTest, ExportsQuizFormatsThatTheSmartImportReadsBack) {
    env.ctx.closeConnections();
    const QString dir = env.dir.path();
    struct Case {
        const char* format;
        const char* extension;
    };
    const Case cases[] = {{"xml", ".xml"}, {"gift", ".gift"}};
    // Both formats import into the same paper, so the count grows by 10 each time: 10 after xml,
    // 20 after gift.
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString file = env.path(u8("quiz"));
        AdminRun run = admin({u8("export"), dir, u8("--paper"), samplePaperId(), file,
                              u8("--format"), u8(c.format), u8("--count"), u8("10")});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        const QString written = file + u8(c.extension);
        ASSERT_TRUE(QFileInfo::exists(written));
        run = admin({u8("import"), dir, u8("--paper"), ownPaper(), written, u8("--smart")});
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(u8("已成功导入 10 道试题！"))) << run.out.toStdString();
        expected += 10;
        EXPECT_EQ(questions(ownPaper()), expected);
    }
    // A gift export to a .txt name, and the unknown pdf format, both end with 2.
    AdminRun run = admin({u8("export"), dir, u8("--paper"), samplePaperId(),
                          env.path(u8("quiz.txt")), u8("--format"), u8("gift")});
    EXPECT_EQ(run.exitCode, 2);
    run = admin({u8("export"), dir, u8("--paper"), samplePaperId(), env.path(u8("quiz")),
                 u8("--format"), u8("pdf")});
    EXPECT_EQ(run.exitCode, 2);
}

TEST_F(AdminTransferTest, SmartImportWritesWhatItUnderstoodAndReportsTheRest) {
    env.ctx.closeConnections();
    const QString dir = env.dir.path();
    const QString report = env.path(u8("report.txt"));
    // The report file lists, tab-separated, each imported question with its line span, type and
    // answer, and each line that was not imported.
    AdminRun run = admin({u8("import"), dir, u8("--paper"), ownPaper(),
                          QStringLiteral(LANVIK_FIXTURES "/smart/mixed.txt"), u8("--smart"),
                          u8("--report"), report});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u8("识别出 8 道试题： 判断题 4 道 单选题 2 道 解答题 2 道")));
    EXPECT_TRUE(run.out.contains(u8("已成功导入 8 道试题！")));
    EXPECT_EQ(questions(ownPaper()), 8);
    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains(u8("1\t第 4-4 行\t判断题\t答案：A\t-\n")));
    EXPECT_TRUE(text.contains(u8("第 1 行\t标题或说明，未导入\t综合练习（含答案）\n")));

    // A file without questions, and one that is no document: nothing is written.
    const QString letter = writeFile(u8("letter.txt"), u8("亲爱的同学：\n你好！\n"));
    run = admin({u8("import"), dir, u8("--paper"), ownPaper(), letter, u8("--smart")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(u8("文件中没有可识别的试题，未导入任何内容。")));
    const QString broken = writeFile(u8("broken.docx"), u8("not a zip"));
    run = admin({u8("import"), dir, u8("--paper"), ownPaper(), broken, u8("--smart")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(u8("不是有效的 Word/Excel 文档")));
    // Neither failed import wrote anything, so the count is still the 8 from the first import.
    EXPECT_EQ(questions(ownPaper()), 8);

    // Without --smart a .docx is refused as before, and --report needs --smart.
    run = admin({u8("import"), dir, u8("--paper"), ownPaper(), broken});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(u8("请重新指定 .txt 格式文件。")));
    // --report without --smart ends with 2, even though the input file exists.
    run = admin({u8("import"), dir, u8("--paper"), ownPaper(), letter, u8("--report"), report});
    EXPECT_EQ(run.exitCode, 2);
}

}  // namespace
