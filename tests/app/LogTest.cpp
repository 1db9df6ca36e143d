/*
 * Checks the file log of app::log against what actually reaches the file. Each test starts logging
 * into a fresh temporary directory in SetUp, stops it in TearDown, and reads the file back as
 * text. One test drives real database failures through the records functions and checks that each
 * cause is logged while question text and passwords are not. The other restarts logging with a
 * small size limit and checks that full files move to numbered names.
 */
#include "app/Log.h"
#include "records/AnswerStats.h"
#include "records/Papers.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty string, so a missing log makes the contains checks
// fail instead of throwing.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class LogFile : public ::testing::Test {
protected:
    // ASSERT in SetUp ends the test when logging cannot start, so no later check reads a log that
    // was never written.
    void SetUp() override { ASSERT_TRUE(app::log::startFile(logDir.path())); }
    void TearDown() override { app::log::stopFile(); }

    QString logText() const { return readAll(QDir(logDir.path()).filePath("lanvik.log")); }

    QTemporaryDir logDir;
};

TEST_F(LogFile, DatabaseFailuresKeepTheirCauseButNoSecretOrQuestionText) {
    TestEnv env;
    const QString secretText = QStringLiteral("只在题干里出现的文字");
    const QString wrongPassword = QStringLiteral("Falsches-Kennwort-42");

    // A table the database no longer has.
    env.exec(QStringLiteral("drop table 试卷库"));
    const app::Outcome recount = records::RecountPaper(env.ctx, samplePaperId());
    EXPECT_EQ(recount.kind(), app::Outcome::Kind::DatabaseError);
    EXPECT_TRUE(recount.cause().contains(QStringLiteral("no such table")));

    // A condition that quotes a question's text and names a column that does not exist.
    const app::Outcome cleared = records::ClearAnswerStats(
        env.ctx, QStringLiteral("总题库"),
        QStringLiteral("Where ( 问题 = '%1' and 不存在的列 = 1 )").arg(secretText));
    EXPECT_EQ(cleared.kind(), app::Outcome::Kind::DatabaseError);

    // The database file opened with a wrong password.
    EXPECT_FALSE(records::UpdateAnswerStats(env.ctx, env.ctx.state.DatabasePath, wrongPassword,
                                            QStringLiteral("总题库"), QStringLiteral("q"), true));

    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("lanvik.records: RecountPaper failed: no such table")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("ClearAnswerStats failed: no such column")));
    EXPECT_TRUE(log.contains(QStringLiteral("UpdateAnswerStats failed: wrong database password")));
    // A secret counts only when it is non-empty, because every log contains the empty string and
    // the password held in the context may be empty.
    for (const QString& secret : {secretText, wrongPassword, env.ctx.state.DatabasePassword}) {
        EXPECT_FALSE(!secret.isEmpty() && log.contains(secret)) << secret.toStdString();
    }
}

TEST_F(LogFile, AFullFileMovesUpAndTheOldestIsDropped) {
    // The fixture already started logging without a limit, so it is stopped first and started
    // again with a limit of 200 bytes.
    app::log::stopFile();
    ASSERT_TRUE(app::log::startFile(logDir.path(), 200));
    for (int i = 0; i < 40; ++i) {
        app::log::failed(app::log::shell(), "Rotation", QStringLiteral("line %1").arg(i));
    }
    const QDir dir(logDir.path());
    // Forty lines of far more than 200 bytes in all force several moves: the live file and three
    // numbered ones must exist and a fourth must not, so the oldest is dropped.
    for (const char* name : {"lanvik.log", "lanvik.1.log", "lanvik.2.log", "lanvik.3.log"}) {
        EXPECT_TRUE(dir.exists(QString::fromLatin1(name))) << name;
    }
    EXPECT_FALSE(dir.exists(QStringLiteral("lanvik.4.log")));
    EXPECT_TRUE(readAll(dir.filePath("lanvik.1.log")).contains(QStringLiteral("Rotation failed")));
    EXPECT_LT(QFile(dir.filePath("lanvik.1.log")).size(), 400);
    EXPECT_EQ(app::log::filePath(), dir.filePath("lanvik.log"));
}

}  // namespace
