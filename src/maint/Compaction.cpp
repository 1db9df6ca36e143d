#include "maint/Compaction.h"

#include "app/Log.h"

#include "db/Error.h"
#include "db/LocalDatabase.h"
#include "db/SqliteConnection.h"
#include "maint/CopyCheck.h"
#include "maint/FileReplace.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <memory>

namespace maint {

namespace {

using db::SqliteConnection;

// Nobody else may use the file while it is copied and replaced: exclusive locking mode keeps
// the write lock from the first write to the close, and a busy file fails at once instead of
// waiting, as the user is told to close other users first.
std::unique_ptr<SqliteConnection> openAlone(const QString& path, const QString& password) {
    auto source =
        std::make_unique<SqliteConnection>(path, SqliteConnection::OpenMode::ExistingOnly);
    source->setTimeoutSeconds(0);
    try {
        source->execScript(
            QStringLiteral("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;"));
    } catch (const db::Error& e) {
        throw db::Error(QStringLiteral("无法独占打开数据库（可能正被其他程序使用）：") +
                        e.message());
    }
    if (!db::local::passwordMatches(*source, password)) {
        throw db::Error(QStringLiteral("数据库密码不对"));
    }
    return source;
}

void checkpoint(SqliteConnection& source) {
    const db::Rows rows = source.queryNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {});
    if (!rows.isEmpty() && rows.value(0, 0).toInt() != 0) {
        throw db::Error(QStringLiteral("无法把日志写入数据库文件"));
    }
}

// The copy keeps the journal mode of the database (VACUUM INTO writes a rollback-journal file).
void matchJournalMode(SqliteConnection& source, SqliteConnection& copy) {
    const QString mode =
        source.queryNative(QStringLiteral("PRAGMA journal_mode"), {}).value(0, 0).toString();
    if (mode.compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0) {
        copy.execScript(QStringLiteral("PRAGMA journal_mode=WAL;"));
    }
}

void copyByVacuum(SqliteConnection& source, const QString& temp) {
    source.execNative(QStringLiteral("VACUUM INTO ?"), {temp});
    SqliteConnection copy(temp, SqliteConnection::OpenMode::ExistingOnly);
    matchJournalMode(source, copy);
}

// The backup copies every page, free ones included; the rebuild of the copy drops them.
void copyByBackup(SqliteConnection& source, const QString& temp) {
    SqliteConnection copy(temp, SqliteConnection::OpenMode::Create);
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
    if (backup == nullptr) {
        throw db::Error(QStringLiteral("无法开始备份：") +
                        QString::fromUtf8(sqlite3_errmsg(copy.handle())));
    }
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        throw db::Error(
            QStringLiteral("备份失败：") +
            QString::fromUtf8(sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished)));
    }
    copy.execScript(QStringLiteral("VACUUM;"));
    matchJournalMode(source, copy);
}

void verify(SqliteConnection& source, const QString& temp, const QString& password) {
    SqliteConnection copy(temp, SqliteConnection::OpenMode::ExistingOnly);
    checkCopy(source, copy, password);
}

QString reasonOf(const std::exception& e) {
    const QString reason = QString::fromUtf8(e.what());
    return reason.trimmed().isEmpty() ? QStringLiteral("压缩失败") : reason;
}

}  // namespace

QString compactTempPath(const QString& databasePath) {
    return QFileInfo(databasePath).dir().filePath(QStringLiteral("TempOld.mdb"));
}

Compaction::Compaction(CompactMethod method, StepHook hook)
    : method_(method), hook_(std::move(hook)) {}

void Compaction::step(CompactStep s) const {
    if (hook_) {
        hook_(s);
    }
}

QString Compaction::run(const QString& databasePath, const QString& password) {
    if (!QFileInfo(databasePath).isFile()) {
        return QStringLiteral("没有数据库文件？");
    }
    const QString temp = compactTempPath(databasePath);
    std::unique_ptr<SqliteConnection> source;
    try {
        step(CompactStep::RemoveLeftover);
        files::removeDatabaseFiles(temp);
        step(CompactStep::LockSource);
        source = openAlone(databasePath, password);
        step(CompactStep::Checkpoint);
        checkpoint(*source);
        step(CompactStep::Copy);
        if (method_ == CompactMethod::VacuumInto) {
            copyByVacuum(*source, temp);
        } else {
            copyByBackup(*source, temp);
        }
        step(CompactStep::Verify);
        verify(*source, temp, password);
        step(CompactStep::Sync);
        files::syncFile(temp);
        step(CompactStep::Release);
        source.reset();
        files::removeStaleLog(databasePath);
        step(CompactStep::Replace);
        files::replaceFile(temp, databasePath);
    } catch (const std::exception& e) {
        app::log::caught(app::log::maint(), "run", e);
        // Up to the rename the database file is untouched; only the copy has to go.
        source.reset();
        try {
            files::removeDatabaseFiles(temp);
        } catch (const std::exception& error) {
            app::log::caught(app::log::maint(), "run", error);
            // The next run removes it before it starts.
        }
        return reasonOf(e);
    }
    files::syncDirectory(QFileInfo(databasePath).absolutePath());
    return {};
}

QString CompactMethodOne(const QString& databasePath, const QString& password) {
    return Compaction(CompactMethod::VacuumInto).run(databasePath, password);
}

QString CompactMethodTwo(const QString& databasePath, const QString& password) {
    return Compaction(CompactMethod::Backup).run(databasePath, password);
}

}  // namespace maint
