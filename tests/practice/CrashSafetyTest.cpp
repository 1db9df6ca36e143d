/*
 * Checks that an answer and the minutes used are already stored when a running test is killed. The
 * fixture test starts this same binary again as a child, with a filter naming the child test. The
 * child answers the first item after two fixed-clock minutes, prints a word on standard output and
 * blocks. The parent reads the child's output until that word appears, kills the child, then reads
 * the stored rows and reopens the window to see what is left.
 */
#include "records/ListTables.h"
#include "practice/FrmKaoShi.h"

#include "KaoShiFixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <cstdio>

namespace {

// Set only in the child's environment. It carries the fixture folder that holds the built test.
const char* const kChildVariable = "LANVIK_PRACTICE_CHILD";

// Run by CrashSafetyTest in a child process: opens the test in the folder it is given, lets
// two minutes pass, answers the first item right, says so and waits to be killed.
TEST(PracticeCrashChild, AnswerThenWait) {
    const QString dir = qEnvironmentVariable(kChildVariable);
    // Without the variable the child test skips, so a normal run of the whole binary never reaches
    // the endless loop below.
    if (dir.isEmpty()) {
        GTEST_SKIP() << "only run as the child of CrashSafetyTest";
    }
    ScriptedDialogs dialogs;
    // The clock starts at 08:00:00, so two advances of 60 seconds make the answer time 08:02:00
    // that the parent expects.
    app::FixedClock clock(QDateTime(QDate(2026, 12, 4), QTime(8, 0, 0)));
    app::Context ctx(app::Settings{}, dialogs, clock);
    ctx.setAppDir(dir);
    app::resetProgramState(ctx);
    records::LoadListTables(ctx);
    app::LoadUser(ctx, u8("单机用户"));
    practice::FrmKaoShi w(ctx);
    w.show();
    ASSERT_GE(w.itemCount(), 1);
    // Each Tick after a 60-second advance counts one minute, so two ticks leave 2 used minutes
    // stored.
    for (int minute = 0; minute < 2; ++minute) {
        clock.advanceSeconds(60);
        w.Tick();
    }
    // A click on the label of the answer's first letter answers this single-answer item and moves
    // on to item 2.
    clickOn(w.findChild<QLabel*>(QStringLiteral("Lab") + w.current()->answer.at(0)));
    ASSERT_EQ(w.currentItem(), 2);
    std::printf("answered\n");
    // Without the flush the word could sit in the stdout buffer, since standard output to a pipe
    // is not line-buffered, and the parent would wait in vain.
    std::fflush(stdout);
    // Never returns: the parent ends the process with a kill, so only what the answer already
    // stored can survive.
    for (;;) {
        QThread::sleep(1);
    }
}

class CrashSafetyTest : public KaoShiFixture {};

TEST_F(CrashSafetyTest, AnAnswerAndTheMinutesSurviveAKill) {
    // Three items of the first group and none of the others, so item 1 has a single right letter.
    ASSERT_TRUE(build({3, 0, 0, 0}));
    // The stored answer and attempt count are read before the child runs, to compare with after
    // the kill.
    const QString question =
        env.scalar(u8("Select 发表号 From 考题库 Where 主键 = ?"), {keys().value(0)}).toString();
    const QString answer =
        env.scalar(u8("Select 答案 From 总题库 Where 发表号 = ?"), {question}).toString();
    const long attempts =
        env.scalar(u8("Select 答题数 From 总题库 Where 发表号 = ?"), {question}).toLongLong();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), env.dir.path());
    // The offscreen platform lets the child show its window without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PracticeCrashChild.AnswerThenWait")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    // The loop also ends if the child stops first; the assert below then prints both of its output
    // streams.
    while (!said.contains("answered") && child.state() == QProcess::Running) {
        child.waitForReadyRead(1000);
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("answered"))
        << said.constData() << child.readAllStandardError().constData();
    child.kill();  // SIGKILL: no clean-up of any kind
    ASSERT_TRUE(child.waitForFinished());
    // A kill yields CrashExit, while a normal exit would mean the child left its loop.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    env.ctx.closeConnections();
    EXPECT_EQ(itemColumn(1, "考试回答").toString(), answer);
    EXPECT_EQ(itemColumn(1, "考试得分").toDouble(), 1.0);
    EXPECT_EQ(itemColumn(1, "考试时间").toString(), u8("2026-12-04 08:02:00"));
    EXPECT_EQ(env.scalar(u8("Select 答题数 From 总题库 Where 发表号 = ?"), {question}).toLongLong(),
              attempts + 1);
    EXPECT_EQ(userColumn("已用分钟").toInt(), 2);
    auto w = open();
    // Two minutes used of 90 leave 88 shown on reopening.
    EXPECT_EQ(text(*w, "labTime1"), u8("88"));
    EXPECT_EQ(w->grid().colourOf(1), ui::ItemGrid::Answered);
}

}  // namespace
