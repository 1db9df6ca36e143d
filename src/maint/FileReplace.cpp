/*
 * File operations that a compaction relies on, built on POSIX calls. They flush a file or a folder
 * to the disk, rename one file over another and remove a database file together with its -wal,
 * -shm and -journal files. Each failure except a directory sync throws a db::Error carrying the
 * system's reason.
 */
#include "maint/FileReplace.h"

#include "db/Error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace maint::files {

namespace {

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void removeIfPresent(const QString& path) {
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        throw db::Error(QStringLiteral("无法删除文件 %1").arg(path));
    }
}

}  // namespace

void syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        throw db::Error(QStringLiteral("无法打开 %1：%2").arg(path, systemReason()));
    }
    // The reason is read before close, which may change errno.
    const bool synced = ::fsync(fd) == 0;
    const QString reason = synced ? QString() : systemReason();
    ::close(fd);
    if (!synced) {
        throw db::Error(QStringLiteral("无法写入磁盘 %1：%2").arg(path, reason));
    }
}

void syncDirectory(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is skipped without an error.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void replaceFile(const QString& from, const QString& to) {
    // QFile::rename refuses an existing target; rename(2) swaps it atomically.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        throw db::Error(QStringLiteral("无法替换 %1：%2").arg(to, systemReason()));
    }
}

void removeDatabaseFiles(const QString& path) {
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        // A missing file is skipped. The first file that cannot be removed throws, and the
        // remaining files are left in place.
        removeIfPresent(path + suffix);
    }
}

void removeStaleLog(const QString& databasePath) {
    const QFileInfo log(databasePath + QStringLiteral("-wal"));
    // A log that still holds data means another writer, so it is refused rather than deleted. An
    // empty log and the -shm file are removed.
    if (log.exists() && log.size() > 0) {
        throw db::Error(QStringLiteral("数据库正被其他程序写入，请关闭后再试。"));
    }
    removeIfPresent(log.filePath());
    removeIfPresent(databasePath + QStringLiteral("-shm"));
}

}  // namespace maint::files
