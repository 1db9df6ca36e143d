/*
 * Covers program start-up and user loading: startProgram opens the local database, counts the
 * start, reads version, list and user state into env.ctx.state, and refuses a second instance or
 * an unusable database with a message. Helpers hash files to prove that a refused start leaves the
 * database byte for byte unchanged. ScopedEnv lets the folder-choice tests set and restore
 * environment variables. Later tests cover how the program folder is resolved, how an installed
 * template is copied on first start, and how Qt's Chinese translation is installed and removed.
 */
#include "shell/Startup.h"
#include "records/UserState.h"
#include "db/LocalDatabase.h"
#include "db/SqliteConnection.h"
#include "db/Error.h"
#include "records/NewDatabase.h"
#include "remote/Scramble.h"
#include "support/TestEnv.h"
#include "support/WindowEvents.h"

#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened hashes to the text "missing", so a deleted file still compares
// equal before and after start-up.
QByteArray fileHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "missing";
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Starts the program in the test folder, holding the single-instance lock only for the duration of
// the call.
app::StartResult start(TestEnv& env) {
    app::SingleInstance instance(env.dir.path());
    return app::startProgram(env.ctx, env.dir.path(), instance);
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // A null value unsets the variable. Any other value, even blanks, sets it. The old value and
    // whether the variable existed are saved first.
    ScopedEnv(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value.toUtf8());
        }
    }
    // Restores the saved value, or unsets the variable if it did not exist before.
    ~ScopedEnv() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Creates an empty file, making its parent folders first.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// ExistingOnly, so a missing database fails instead of being created.
qlonglong startCount(const QString& path) {
    db::SqliteConnection connection(path, db::SqliteConnection::OpenMode::ExistingOnly);
    return connection.scalar(QStringLiteral("SELECT 本机计数 FROM 版本表")).toLongLong();
}

const QString brokenMessageStart =
    QStringLiteral("程序目录下的数据库文件已损坏或缺少安装环境?\n请检查《");

}  // namespace

TEST(Startup, LoadsStateFromANewDatabase) {
    TestEnv env;
    // The two connection strings are stored scrambled with the same key. Start-up must unscramble
    // them into the primary and fallback strings, keep the password's quote intact, and start with
    // the primary.
    env.exec(QStringLiteral("UPDATE 版本表 SET SQL数据库 = ?, Sql串地址 = ?"),
             {remote::Scramble(QStringLiteral("Server=a\\I,1;Pwd=x'y"), 61843),
              remote::Scramble(QStringLiteral("Server=b\\I,1"), 61843)});
    ASSERT_EQ(start(env), app::StartResult::Ready);
    const app::ProgramState& s = env.ctx.state;
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    EXPECT_EQ(s.CurrentUser.UserId, QStringLiteral("单机用户"));
    EXPECT_EQ(s.CurrentPaper.Id, samplePaperId());
    EXPECT_GE(s.CurrentPaper.TotalCount, 40);
    EXPECT_EQ(s.list(app::ListKind::Type).Count, 16);
    EXPECT_EQ(s.list(app::ListKind::Type).Codes.at(2), QStringLiteral("2"));
    EXPECT_EQ(s.VersionInfo.SoftwareId, QStringLiteral("QorTiKu100"));
    EXPECT_EQ(s.VersionInfo.LocalCount, 1);
    EXPECT_EQ(s.RemoteConnectionPrimary, QStringLiteral("Server=a\\I,1;Pwd=x'y"));
    EXPECT_EQ(s.RemoteConnectionFallback, QStringLiteral("Server=b\\I,1"));
    EXPECT_EQ(s.RemoteConnectionString, s.RemoteConnectionPrimary);
    EXPECT_FLOAT_EQ(s.TypeScores[0], 0.5f);
    EXPECT_FLOAT_EQ(s.TypeScores[15], 5.0f);
    EXPECT_EQ(s.StartDate, QDate(2026, 12, 3));
    EXPECT_EQ(s.TempPictureFile1, env.dir.path() + QStringLiteral("/TkPicS/MyTempTu01"));
}

// Each successful start adds 1 to 本机计数, both in memory and in the database: two starts give 2.
TEST(Startup, CountsEveryStart) {
    TestEnv env;
    ASSERT_EQ(start(env), app::StartResult::Ready);
    ASSERT_EQ(start(env), app::StartResult::Ready);
    EXPECT_EQ(env.ctx.state.VersionInfo.LocalCount, 2);
    EXPECT_EQ(env.scalar(QStringLiteral("SELECT 本机计数 FROM 版本表")).toInt(), 2);
}

TEST(Startup, UnusableDatabaseShowsTheMessageAndLeavesTheFileAlone) {
    const struct {
        const char* name;
        std::function<void(TestEnv&, const QString&)> damage;
    } cases[] = {
        {"missing", [](TestEnv&, const QString& path) { QFile::remove(path); }},
        {"empty",
         [](TestEnv&, const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         }},
        {"random bytes",
         [](TestEnv&, const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             QByteArray noise(8192, '\0');
             for (auto& b : noise) {
                 b = static_cast<char>(QRandomGenerator::global()->bounded(256));
             }
             f.write(noise);
         }},
        {"no version row",
         [](TestEnv& env, const QString&) { env.exec(QStringLiteral("DELETE FROM 版本表")); }},
    };
    // Each case gets its own TestEnv. Connections are closed before hashing so that the hash
    // reflects the file as start-up will find it, and closed again afterwards so that the second
    // hash does too.
    for (const auto& c : cases) {
        TestEnv env;
        const QString path = env.path(QStringLiteral("Marnel.mdb"));
        c.damage(env, path);
        env.ctx.closeConnections();
        const QByteArray before = fileHash(path);
        EXPECT_EQ(start(env), app::StartResult::DatabaseUnusable) << c.name;
        ASSERT_EQ(env.dialogs.shown.size(), 1) << c.name;
        EXPECT_EQ(env.dialogs.last(),
                  brokenMessageStart + path + QStringLiteral("》文件，或重新安装此软件！"))
            << c.name;
        env.ctx.closeConnections();
        EXPECT_EQ(fileHash(path), before) << c.name;
        // A missing database must not be created by the failed start.
        EXPECT_EQ(QFile::exists(path), std::string(c.name) != "missing") << c.name;
    }
}

TEST(Startup, WrongDatabasePasswordIsRefused) {
    TestEnv env;
    env.ctx.settings.databasePassword = QStringLiteral("not-the-password");
    const QString path = env.path(QStringLiteral("Marnel.mdb"));
    env.ctx.closeConnections();
    const QByteArray before = fileHash(path);
    EXPECT_EQ(start(env), app::StartResult::DatabaseUnusable);
    EXPECT_TRUE(env.dialogs.last().startsWith(QStringLiteral("数据库密码不正确")));
    // The wrong password is refused before the start is counted, so LocalCount stays 0 and the
    // file's hash is unchanged.
    EXPECT_EQ(env.ctx.state.VersionInfo.LocalCount, 0);
    env.ctx.closeConnections();
    EXPECT_EQ(fileHash(path), before);
}

TEST(Startup, SecondCopyIsRefused) {
    TestEnv env;
    app::SingleInstance first(env.dir.path());
    ASSERT_TRUE(first.acquired());
    app::SingleInstance second(env.dir.path());
    // The second lock on the same folder fails to acquire, so startProgram returns AlreadyRunning
    // with a message.
    EXPECT_EQ(app::startProgram(env.ctx, env.dir.path(), second), app::StartResult::AlreadyRunning);
    EXPECT_EQ(env.dialogs.last(),
              QStringLiteral("Lanvik系列软件已经运行！\n\n不要同时运行此程序的多个副本！"));
}

TEST(Startup, AppDirGetsExactlyOneTrailingSlash) {
    TestEnv env;
    // Surrounding spaces are trimmed and exactly one trailing slash is kept, so the database path
    // joins without a doubled slash.
    env.ctx.setAppDir(QStringLiteral(" /tmp/x/ "));
    EXPECT_EQ(env.ctx.state.AppDir, QStringLiteral("/tmp/x/"));
    env.ctx.setAppDir(QStringLiteral("/tmp/x"));
    EXPECT_EQ(env.ctx.state.DatabasePath, QStringLiteral("/tmp/x/Marnel.mdb"));
}

TEST(Startup, ListTableWithoutRowsInUseKeepsOneEntry) {
    TestEnv env;
    // Even when no row of 列难度 is in use, the difficulty list keeps one entry.
    env.exec(QStringLiteral("UPDATE 列难度 SET 用否 = 0"));
    ASSERT_EQ(start(env), app::StartResult::Ready);
    EXPECT_EQ(env.ctx.state.list(app::ListKind::Difficulty).Count, 1);
    EXPECT_EQ(env.ctx.state.list(app::ListKind::Difficulty).Codes.size(), 1);
}

TEST(LoadUser, AppliesFallbacksAndLimits) {
    TestEnv env;
    // The user id's quote and percent sign test that the lookup matches it literally. The NULL
    // columns test the fallbacks.
    env.exec(QStringLiteral(
        "INSERT INTO 用户表 (用户号, 信誉度, 考题数, 考试分钟, 得分选项, 背景色, 排序, 试卷号) "
        "VALUES ('O''Brien%', 9, 3, NULL, NULL, NULL, NULL, 'nope')"));
    app::LoadUser(env.ctx, QStringLiteral("O'Brien%"));
    const app::CurrentUserRecord& u = env.ctx.state.CurrentUser;
    EXPECT_EQ(u.UserId, QStringLiteral("O'Brien%"));
    // A stored credibility of 9 is capped at 6 while the user is local, and read in full after a
    // remote login. The stored 3 questions read as 100. The NULL columns become 90 minutes, 0.5, 1
    // and 99.
    EXPECT_EQ(u.Credibility, 6);
    EXPECT_EQ(u.TestQuestionCount, 100);
    EXPECT_EQ(u.TestMinutes, 90);
    EXPECT_FLOAT_EQ(u.ScoreOption, 0.5f);
    EXPECT_EQ(u.BackColor, 1);
    EXPECT_EQ(u.StudyOrder, 99);
    EXPECT_EQ(u.PaperId, QString());  // the paper does not exist

    env.ctx.state.RemoteLoggedIn = true;
    app::LoadUser(env.ctx, QStringLiteral("O'Brien%"));
    EXPECT_EQ(env.ctx.state.CurrentUser.Credibility, 9);
}

TEST(LoadUser, UnknownUserGetsTheDefaults) {
    TestEnv env;
    env.ctx.state.CurrentUser.PaperId = QStringLiteral("x");
    // An unknown user falls back to the default local user, whose paper id is cleared even though
    // a stale one was set.
    app::LoadUser(env.ctx, QStringLiteral("nobody"));
    EXPECT_EQ(env.ctx.state.CurrentUser.UserId, QStringLiteral("单机用户"));
    EXPECT_EQ(env.ctx.state.CurrentUser.Password, QStringLiteral("580317"));
    EXPECT_EQ(env.ctx.state.CurrentUser.PaperId, QString());
    EXPECT_EQ(env.ctx.state.CurrentUser.TestMinutes, 90);
}

TEST(LoadCurrentPaper, NullReviewDateReadsAsNeverAndMissingPaperClears) {
    TestEnv env;
    ASSERT_TRUE(app::LoadCurrentPaper(env.ctx, samplePaperId()));
    // A NULL review date reads as neverDate().
    EXPECT_EQ(env.ctx.state.CurrentPaper.ReviewDate, app::neverDate());
    EXPECT_TRUE(env.ctx.state.CurrentPaper.Modifiable);
    // An id shaped like a query fragment matches no paper. The failed load clears both the paper
    // id and the user's paper id.
    EXPECT_FALSE(app::LoadCurrentPaper(env.ctx, QStringLiteral("x' OR '1'='1")));
    EXPECT_EQ(env.ctx.state.CurrentPaper.Id, QString());
    EXPECT_EQ(env.ctx.state.CurrentUser.PaperId, QString());
}

TEST(Startup, ProgramFolderChoice) {
    // An installed tree: the program in bin/, the template in the shared data folder.
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("usr/bin"));
    const QString portable = root.filePath(QStringLiteral("portable"));
    QDir().mkpath(bin);
    touch(portable + QStringLiteral("/Marnel.mdb"));
    // installedTemplate returns an empty string until a template exists in the shared data folder
    // next to bin.
    EXPECT_EQ(app::installedTemplate(bin), QString()) << "nothing installed yet";
    const QString templatePath = app::installedDataFolder(bin) + QStringLiteral("/Marnel.mdb");
    touch(templatePath);
    EXPECT_TRUE(templatePath.startsWith(root.filePath(QStringLiteral("usr/share/"))))
        << templatePath.toStdString();
    EXPECT_EQ(app::installedTemplate(bin), templatePath);

    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const struct {
        const char* name;
        QString home;
        QString executableDir;
        QString expected;
    } cases[] = {
        {"LANVIK_HOME wins over a portable copy", QStringLiteral("/srv/lanvik"), portable,
         QStringLiteral("/srv/lanvik")},
        {"blank LANVIK_HOME is not set", QStringLiteral("  "), portable, portable},
        {"portable copy", QString(), portable, portable},
        {"installed program", QString(), bin, perUser},
    };
    // LANVIK_HOME wins when it is not blank. Otherwise a folder holding a database is used in
    // place. An installed program with no database beside it uses the per-user data location.
    for (const auto& c : cases) {
        const ScopedEnv home("LANVIK_HOME", c.home);
        EXPECT_EQ(app::resolveAppDir(c.executableDir), c.expected) << c.name;
    }
}

TEST(Startup, FirstStartOfAnInstalledProgramCopiesTheTemplate) {
    // A template made with another password and a marked start counter, as a packager's
    // build would leave it.
    QTemporaryDir shared;
    // The template is made with a different password, and its counter is set to 100, so the test
    // can show that the copy is the one being counted.
    db::local::initDatabaseFolder(shared.path(), QStringLiteral("packager's password"));
    const QString templatePath = shared.filePath(QStringLiteral("Marnel.mdb"));
    {
        db::SqliteConnection connection(templatePath, db::SqliteConnection::OpenMode::ExistingOnly);
        connection.exec(QStringLiteral("UPDATE 版本表 SET 本机计数 = 100"));
    }
    const QByteArray templateBefore = fileHash(templatePath);

    QTemporaryDir home;
    // HOME is redirected so that the per-user folder lands inside a temporary folder.
    const ScopedEnv homeEnv("HOME", home.path());
    TestEnv env;
    const QString perUser = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(perUser.startsWith(home.path()));
    app::SingleInstance instance(perUser);
    ASSERT_EQ(app::startProgram(env.ctx, perUser, instance, templatePath), app::StartResult::Ready);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    EXPECT_EQ(env.ctx.state.CurrentPaper.Id, samplePaperId());
    EXPECT_TRUE(QFileInfo(perUser + QStringLiteral("/TkPicS")).isDir());
    EXPECT_TRUE(QFileInfo(perUser + QStringLiteral("/KsPicS")).isDir());
    env.ctx.closeConnections();
    const QString copy = perUser + QStringLiteral("/Marnel.mdb");
    // The copy's counter went from 100 to 101, while the template's hash is unchanged, so only the
    // copy was opened.
    EXPECT_EQ(startCount(copy), 101);
    EXPECT_TRUE(QFileInfo(copy).isWritable());
    EXPECT_EQ(fileHash(templatePath), templateBefore);

    // Seeding never replaces a database, and a file that is not ours leaves nothing behind.
    EXPECT_THROW(db::local::seedDatabaseFolder(perUser, templatePath, QStringLiteral("x")),
                 db::Error);
    EXPECT_EQ(startCount(copy), 101);
    QTemporaryDir other;
    const QString notOurs = other.filePath(QStringLiteral("notes.txt"));
    touch(notOurs);
    const QString target = other.filePath(QStringLiteral("user"));
    EXPECT_THROW(db::local::seedDatabaseFolder(target, notOurs, QStringLiteral("x")), db::Error);
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/Marnel.mdb")));
}

// Qt's standard buttons and file dialogs follow the Chinese translation the program loads at
// start; without it they stay as Qt ships them.
TEST(QtChinese, StandardButtonsSpeakChineseOnceTheTranslationIsLoaded) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + QStringLiteral("/qtbase_zh_CN.qm"))) {
        GTEST_SKIP() << "Qt's Chinese translations (qt6-translations-l10n) are not installed";
    }
    {
        // The translator must be installed while the button box is built. When the returned
        // translator is destroyed at the end of the block, the English captions return.
        const auto translator = app::installQtChinese();
        ASSERT_NE(translator, nullptr);
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                             QDialogButtonBox::Yes | QDialogButtonBox::No);
        EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), u8("确定"));
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), u8("取消"));
        EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(u'&'), u8("是(Y)"));
        EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(u'&'), u8("否(N)"));
    }
    QDialogButtonBox after(QDialogButtonBox::Cancel);
    EXPECT_EQ(after.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

TEST(QtChinese, AFolderWithoutTheTranslationLeavesQtAsItIs) {
    QTemporaryDir empty;
    // A folder without the translation file returns nullptr and installs nothing, so Qt keeps its
    // English text.
    EXPECT_EQ(app::installQtChinese(empty.path()), nullptr);
    QDialogButtonBox box(QDialogButtonBox::Ok);
    EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
}
