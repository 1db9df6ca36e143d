#include "maint/Compaction.h"

#include "maint/DatabaseCompare.h"
#include "shell/Startup.h"
#include "db/SqliteConnection.h"
#include "records/SyntheticBank.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <tuple>

namespace {

using maint::CompactMethod;
using maint::CompactStep;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

std::string methodName(CompactMethod method) {
    return method == CompactMethod::VacuumInto ? "VacuumInto" : "Backup";
}

std::string stepName(CompactStep step) {
    static const char* const names[] = {"RemoveLeftover", "LockSource", "Checkpoint", "Copy",
                                        "Verify",         "Sync",       "Release",    "Replace"};
    return names[static_cast<int>(step)];
}

// Stands for the process dying: none of the compaction's own clean-up runs.
struct SimulatedCrash {};

class CompactionTest : public ::testing::Test {
public:
    QString path() const { return env.ctx.state.DatabasePath; }
    QString temp() const { return maint::compactTempPath(path()); }
    QString snapshot() const { return env.path(QStringLiteral("before.mdb")); }
    const QString& password() const { return env.ctx.settings.databasePassword; }

    // Adds a bank, deletes about half of it at random, and keeps a copy to compare with.
    void bankWithHalfDeleted(int questions) {
        db::local::SyntheticBankOptions bank;
        bank.questions = questions;
        bank.papers = qMax(1, questions / 500);
        db::local::addSyntheticBank(*env.db(), bank);
        env.exec(u8("Delete From 总题库 Where ( 随机数 < 0.5 )"));
        env.ctx.closeConnections();
        snapshotDatabase(path(), snapshot());
    }

    QString compact(CompactMethod method, const maint::Compaction::StepHook& hook = {}) {
        return maint::Compaction(method, hook).run(path(), password());
    }

    // The database has every row it had, opens with its password and takes writes. What the
    // write changes becomes the new state to compare with.
    void expectDatabaseAsBefore() {
        env.ctx.closeConnections();
        EXPECT_EQ(differingTables(snapshot(), path()), QStringList());
        EXPECT_EQ(env.exec(u8("Update 格言表 Set 备注 = ? Where ( 编号 = 1 )"), {u8("压缩后")}), 1);
        env.ctx.closeConnections();
        snapshotDatabase(path(), snapshot());
    }

    // ... and the program starts on it.
    void expectProgramStarts() {
        app::SingleInstance instance(env.dir.path());
        EXPECT_EQ(app::startProgram(env.ctx, env.dir.path(), instance), app::StartResult::Ready);
        env.ctx.closeConnections();
        snapshotDatabase(path(), snapshot());
    }

    TestEnv env;
};

// Deleting half of a full-size bank and compacting it: the file shrinks, and every remaining
// row, pictures included, is the same byte for byte.
TEST_F(CompactionTest, FullSizeBankShrinksAndKeepsEveryRemainingRow) {
    bankWithHalfDeleted(100000);
    const qint64 before = QFileInfo(path()).size();

    ASSERT_EQ(maint::CompactMethodOne(path(), password()), QString());

    EXPECT_LT(QFileInfo(path()).size(), before * 6 / 10);
    EXPECT_FALSE(QFileInfo::exists(temp()));
    EXPECT_GT(env.scalar(u8("Select Count(*) From 总题库 Where ( 位图 Is Not Null )")).toInt(),
              300);
    expectDatabaseAsBefore();
    expectProgramStarts();
}

class CompactionMethodTest : public CompactionTest,
                             public ::testing::WithParamInterface<CompactMethod> {};

TEST_P(CompactionMethodTest, ShrinksKeepsRowsAndPasswordAndLeavesNoCopy) {
    bankWithHalfDeleted(4000);
    const qint64 before = QFileInfo(path()).size();

    ASSERT_EQ(compact(GetParam()), QString());

    EXPECT_LT(QFileInfo(path()).size(), before * 8 / 10);
    // Neither the copy's files nor a log of the old file may be left beside the new one.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        EXPECT_FALSE(QFileInfo::exists(temp() + u8(suffix))) << suffix;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        EXPECT_FALSE(QFileInfo::exists(path() + u8(suffix))) << suffix;
    }
    EXPECT_EQ(db::SqliteConnection(path(), db::SqliteConnection::OpenMode::ExistingOnly)
                  .queryNative(QStringLiteral("PRAGMA journal_mode"), {})
                  .value(0, 0)
                  .toString(),
              QStringLiteral("wal"));
    expectDatabaseAsBefore();
    expectProgramStarts();
}

// A copy left by a run that died, with a stale log beside it, must not leak into the new one.
TEST_P(CompactionMethodTest, RemovesALeftoverCopyFirst) {
    bankWithHalfDeleted(200);
    for (const char* suffix : {"", "-wal"}) {
        QFile junk(temp() + u8(suffix));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, '\x5a'));
    }

    ASSERT_EQ(compact(GetParam()), QString());

    EXPECT_FALSE(QFileInfo::exists(temp()));
    EXPECT_FALSE(QFileInfo::exists(temp() + u8("-wal")));
    expectDatabaseAsBefore();
}

INSTANTIATE_TEST_SUITE_P(BothMethods, CompactionMethodTest,
                         ::testing::Values(CompactMethod::VacuumInto, CompactMethod::Backup),
                         [](const auto& testInfo) { return methodName(testInfo.param); });

// Cases where nothing may happen to the file: the result names the reason, the file keeps
// every byte and no copy is left.
struct Refusal {
    const char* name;
    std::function<void(CompactionTest&, std::unique_ptr<db::SqliteConnection>&)> arrange;
    QString password;  // empty: the right one
    QString reason;    // empty: any reason
};

class CompactionRefusalTest : public CompactionTest,
                              public ::testing::WithParamInterface<Refusal> {};

TEST_P(CompactionRefusalTest, LeavesTheFileAlone) {
    const Refusal& c = GetParam();
    env.ctx.closeConnections();
    std::unique_ptr<db::SqliteConnection> holder;
    c.arrange(*this, holder);
    const QByteArray before = fileBytes(path());
    const QString pw = c.password.isEmpty() ? password() : c.password;

    for (const auto method : {CompactMethod::VacuumInto, CompactMethod::Backup}) {
        const QString result = maint::Compaction(method).run(path(), pw);
        EXPECT_FALSE(result.trimmed().isEmpty());
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(result, c.reason);
        }
        EXPECT_EQ(fileBytes(path()), before);
        EXPECT_FALSE(QFileInfo::exists(temp()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompactionRefusalTest,
    ::testing::Values(Refusal{"missing",
                              [](CompactionTest& fixture, auto&) {
                                  QFile::remove(fixture.env.path(QStringLiteral("Marnel.mdb")));
                              },
                              QString(), QString::fromUtf8("没有数据库文件？")},
                      Refusal{"wrongPassword", [](CompactionTest&, auto&) {},
                              QStringLiteral("Hbv20587_alt"), QString()},
                      Refusal{"notADatabase",
                              [](CompactionTest& fixture, auto&) {
                                  QFile file(fixture.env.path(QStringLiteral("Marnel.mdb")));
                                  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
                                  file.write(QByteArray(4096, '\x11'));
                              },
                              QString(), QString()},
                      Refusal{"openElsewhere",
                              [](CompactionTest& fixture,
                                 std::unique_ptr<db::SqliteConnection>& holder) {
                                  holder = std::make_unique<db::SqliteConnection>(
                                      fixture.env.path(QStringLiteral("Marnel.mdb")),
                                      db::SqliteConnection::OpenMode::ExistingOnly);
                                  holder->queryNative(QStringLiteral("SELECT COUNT(*) FROM 格言表"),
                                                      {});
                              },
                              QString(), QString()}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// Every step made to fail, as an error and as the process dying there: the database keeps all
// its rows and its password, and the next compaction cleans up and succeeds.
class CompactionFailureTest
    : public CompactionTest,
      public ::testing::WithParamInterface<std::tuple<CompactMethod, CompactStep>> {
protected:
    maint::Compaction::StepHook failAt(const std::function<void()>& fail) const {
        const CompactStep at = std::get<1>(GetParam());
        return [at, fail](CompactStep s) {
            if (s == at) {
                fail();
            }
        };
    }
};

TEST_P(CompactionFailureTest, LeavesAWorkingDatabase) {
    const CompactMethod method = std::get<0>(GetParam());
    bankWithHalfDeleted(300);

    const QString result =
        compact(method, failAt([] { throw std::runtime_error("磁盘已满（模拟）"); }));
    EXPECT_EQ(result, u8("磁盘已满（模拟）"));
    EXPECT_FALSE(QFileInfo::exists(temp()));
    expectDatabaseAsBefore();

    EXPECT_THROW(compact(method, failAt([] { throw SimulatedCrash{}; })), SimulatedCrash);
    expectDatabaseAsBefore();
    expectProgramStarts();

    EXPECT_EQ(compact(method), QString());
    EXPECT_FALSE(QFileInfo::exists(temp()));
    expectDatabaseAsBefore();
}

INSTANTIATE_TEST_SUITE_P(
    EveryStep, CompactionFailureTest,
    ::testing::Combine(::testing::Values(CompactMethod::VacuumInto, CompactMethod::Backup),
                       ::testing::Values(CompactStep::RemoveLeftover, CompactStep::LockSource,
                                         CompactStep::Checkpoint, CompactStep::Copy,
                                         CompactStep::Verify, CompactStep::Sync,
                                         CompactStep::Release, CompactStep::Replace)),
    [](const auto& testInfo) {
        return methodName(std::get<0>(testInfo.param)) + "_" +
               stepName(std::get<1>(testInfo.param));
    });

}  // namespace
