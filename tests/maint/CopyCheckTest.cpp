/*
 * Checks maint::checkCopy against a snapshot of the test database. An unchanged copy must pass,
 * and each tampering must make it throw db::Error: a lost or extra row, a dropped index, another
 * password, or overwritten page bytes. SetUp takes the snapshot with all connections closed, so
 * the copy starts identical. Each tampering then changes only the copy file, and check opens both
 * files afterwards.
 */
#include "maint/CopyCheck.h"

#include "maint/DatabaseCompare.h"
#include "db/Error.h"
#include "db/LocalDatabase.h"
#include "db/SqliteConnection.h"
#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using db::SqliteConnection;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

struct Tampering {
    const char* name;
    std::function<void(const QString& copyPath)> apply;
};

// The temporary connection runs the script and is destroyed at the end of the statement, before
// check opens the copy.
void onCopy(const QString& copyPath, const char* sql) {
    SqliteConnection(copyPath, SqliteConnection::OpenMode::ExistingOnly).execScript(u8(sql));
}

class CopyCheckTest : public ::testing::TestWithParam<Tampering> {
protected:
    void SetUp() override {
        // With the pooled connections closed, snapshotDatabase can empty the log into the file
        // before copying it.
        env.ctx.closeConnections();
        snapshotDatabase(env.ctx.state.DatabasePath, copyPath());
    }
    QString copyPath() const { return env.path(QStringLiteral("copy.mdb")); }

    // Both files are opened fresh for each check, and the right password is passed, so only the
    // copy's own state decides whether checkCopy throws.
    void check() {
        SqliteConnection source(env.ctx.state.DatabasePath,
                                SqliteConnection::OpenMode::ExistingOnly);
        SqliteConnection copy(copyPath(), SqliteConnection::OpenMode::ExistingOnly);
        maint::checkCopy(source, copy, env.ctx.settings.databasePassword);
    }

    TestEnv env;
};

TEST_F(CopyCheckTest, AcceptsAFaithfulCopy) {
    EXPECT_NO_THROW(check());
}

TEST_P(CopyCheckTest, RefusesACopyThatDiffers) {
    GetParam().apply(copyPath());
    EXPECT_THROW(check(), db::Error);
}

INSTANTIATE_TEST_SUITE_P(
    Tamperings, CopyCheckTest,
    ::testing::Values(
        Tampering{"rowMissing",
                  [](const QString& p) { onCopy(p, "DELETE FROM 格言表 WHERE 编号 = 7;"); }},
        Tampering{"rowAdded",
                  [](const QString& p) { onCopy(p, "INSERT INTO 列难度 (编号) VALUES ('x');"); }},
        Tampering{"indexMissing",
                  [](const QString& p) {
                      // Only indexes with SQL text are picked, because SQLite's automatic indexes
                      // for primary keys and UNIQUE constraints have none and cannot be dropped.
                      SqliteConnection copy(p, SqliteConnection::OpenMode::ExistingOnly);
                      const QString index =
                          copy.queryNative(u8("SELECT name FROM sqlite_master WHERE type = "
                                              "'index' AND sql IS NOT NULL LIMIT 1"),
                                           {})
                              .value(0, 0)
                              .toString();
                      copy.execScript(u8("DROP INDEX \"") + index + u8("\";"));
                  }},
        Tampering{"otherPassword",
                  [](const QString& p) {
                      SqliteConnection copy(p, SqliteConnection::OpenMode::ExistingOnly);
                      db::local::setPassword(copy, u8("别的密码"));
                  }},
        Tampering{"damagedPage",
                  [](const QString& p) {
                      QFile file(p);
                      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                      // Writes 64 bytes at offset 100 of every third 4096-byte page, starting at
                      // page 2. For example, in a 40960-byte file pages 2, 5 and 8 are hit, at
                      // offsets 8292, 20580 and 32868. Page 11 would start past the end, so the
                      // loop stops.
                      const qint64 pageSize = 4096;
                      for (qint64 page = 2; page * pageSize < file.size(); page += 3) {
                          file.seek(page * pageSize + 100);
                          file.write(QByteArray(64, '\x7f'));
                      }
                  }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
