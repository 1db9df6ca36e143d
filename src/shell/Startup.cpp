/*
 * Prepares the program before its main window opens. It chooses the program folder, takes a lock
 * per folder so only one copy runs on it, creates or seeds a missing database in the user data
 * folder, and counts the start. It then loads the version information and the remote connection
 * strings, and installs Qt's Chinese translation. startProgram needs a SingleInstance built for
 * the same folder, and keeps a fixed order: lock check, folder, database creation, state reset,
 * user load, counting, version, remote strings, list tables.
 */
#include "shell/Startup.h"

#include "app/Log.h"

#include "app/AppInfo.h"
#include "app/DatabaseMessage.h"
#include "records/UserState.h"
#include "db/Error.h"
#include "db/LocalDatabase.h"
#include "records/ListTables.h"
#include "records/NewDatabase.h"
#include "question/QuestionType.h"

#include "db/SqliteConnection.h"
#include "remote/RemoteConnection.h"
#include "remote/Scramble.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStandardPaths>

namespace app {

namespace {

QString alreadyRunningMessage() {
    return QStringLiteral("Lanvik系列软件已经运行！\n\n不要同时运行此程序的多个副本！");
}

// The increment and the read-back share one transaction, so the stored counter and LocalCount
// agree. IFNULL makes a NULL counter become 1 on the first start.
void countStart(Context& ctx) {
    try {
        auto connection = ctx.openLocal();
        db::Transaction transaction(*connection);
        connection->exec(QStringLiteral(
            "Update 版本表 Set 本机计数 = IFNULL(本机计数, 0) + 1 Where ( 软件ID = 'QorTiKu100')"));
        ctx.state.VersionInfo.LocalCount = static_cast<long>(
            connection
                ->scalar(QStringLiteral(
                    "Select Top 1 本机计数 From 版本表 Where ( 软件ID = 'QorTiKu100')"))
                .toLongLong());
        transaction.commit();
    } catch (const db::Error& error) {
        app::log::caught(app::log::shell(), "countStart", error);
        // A start that cannot be counted is still a start.
    }
}

// Reads VersionInfo, so it must run after LoadVersionInfo has succeeded. The primary string is the
// one in use at start; the fallback is kept beside it.
void setRemoteStrings(Context& ctx) {
    ProgramState& s = ctx.state;
    s.RemoteConnectionDefault1 = ctx.settings.remoteConnectionDefault1;
    s.RemoteConnectionDefault2 = ctx.settings.remoteConnectionDefault2;
    s.RemoteConnectionPrimary =
        remote::Unscramble(s.VersionInfo.SqlDatabase, ctx.settings.scrambleKey);
    s.RemoteConnectionFallback =
        remote::Unscramble(s.VersionInfo.SqlAddress, ctx.settings.scrambleKey);
    s.RemoteConnectionString = s.RemoteConnectionPrimary;
}

}  // namespace

QString resolveAppDir(const QString& executableDir) {
    // A value of only spaces is blank after trimming and is skipped, but a non-blank value is
    // returned untrimmed.
    const QString home = qEnvironmentVariable("LANVIK_HOME");
    if (!home.trimmed().isEmpty()) {
        return home;
    }
    // The executable folder counts as the program folder only if it holds Marnel.mdb; otherwise
    // the user's writable application data folder is used.
    if (QFileInfo::exists(QDir(executableDir).filePath(QStringLiteral("Marnel.mdb")))) {
        return executableDir;
    }
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString installedDataFolder(const QString& executableDir) {
    // cleanPath folds the relative part of the macro onto the executable folder into one plain
    // path.
    return QDir::cleanPath(QDir(executableDir).filePath(QStringLiteral(LANVIK_DATA_FROM_BIN)));
}

QString installedTemplate(const QString& executableDir) {
    const QString path =
        QDir(installedDataFolder(executableDir)).filePath(QStringLiteral("Marnel.mdb"));
    // An empty result tells startProgram to create a fresh database instead of copying the
    // template.
    return QFileInfo::exists(path) ? path : QString();
}

SingleInstance::SingleInstance(const QString& appDir) {
    // One lock per program folder: two copies must not share one database.
    const QByteArray folderHash =
        QCryptographicHash::hash(QDir(appDir).absolutePath().toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    // The first 16 hex characters of the SHA-1 of the absolute path name the lock, so two relative
    // paths to one folder share a lock file.
    lock_ = std::make_unique<QLockFile>(QDir::temp().filePath(
        QStringLiteral("lanvik-") + QString::fromLatin1(folderHash) + QStringLiteral(".lock")));
    // A stale time of 0 turns off age-based takeover of the lock, and tryLock(0) returns at once
    // instead of waiting.
    lock_->setStaleLockTime(0);
    acquired_ = lock_->tryLock(0);
}

void resetProgramState(Context& ctx) {
    ProgramState& s = ctx.state;
    remote::ResetRemoteState(ctx);
    s.StartDate = s.ServerNow.date();
    s.TypeScores = question::DefaultTypePoints();
    ResetUserDefaults(ctx);
}

StartResult startProgram(Context& ctx, const QString& appDir, const SingleInstance& instance,
                         const QString& templatePath) {
    if (!instance.acquired()) {
        ctx.dialogs.message(alreadyRunningMessage());
        return StartResult::AlreadyRunning;
    }
    ctx.setAppDir(appDir);
    // A database is created only in the application data folder; a folder from LANVIK_HOME or the
    // executable folder is never initialised here.
    if (!QFileInfo::exists(ctx.state.DatabasePath) &&
        appDir == QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) {
        try {
            if (templatePath.isEmpty()) {
                db::local::initDatabaseFolder(appDir, ctx.state.DatabasePassword);
            } else {
                db::local::seedDatabaseFolder(appDir, templatePath, ctx.state.DatabasePassword);
            }
        } catch (const db::Error& error) {
            app::log::caught(app::log::shell(), "startProgram", error);
            // Reported below as a missing database.
        }
    }
    resetProgramState(ctx);
    ctx.state.CurrentUser.UserId = standaloneUser();
    LoadUser(ctx, standaloneUser());
    countStart(ctx);
    // On failure it returns before ProgramVersion, the remote strings and the list tables are set.
    if (!LoadVersionInfo(ctx)) {
        ctx.dialogs.message(unusableDatabaseMessage(ctx));
        return StartResult::DatabaseUnusable;
    }
    ctx.state.ProgramVersion = programVersionNumber(versionMajor, versionMinor, versionRevision);
    setRemoteStrings(ctx);
    records::LoadListTables(ctx);
    return StartResult::Ready;
}

std::unique_ptr<QTranslator> installQtChinese(const QString& folder) {
    const QString from =
        folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>();
    // A null result means the translation was not loaded or not installed. Otherwise the caller
    // owns the translator and must keep it alive while it is installed.
    if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), from) ||
        !QCoreApplication::installTranslator(translator.get())) {
        qCInfo(log::shell()) << "Qt's Chinese translation not found in" << from;
        return nullptr;
    }
    return translator;
}

}  // namespace app
