/*
 * Test helpers that snapshot a database file and compare two files table by table. differingTables
 * attaches the second file to a connection on the first and takes every table name found in either
 * schema. For each table it compares row counts and runs EXCEPT both ways. snapshotDatabase
 * checkpoints the log before making a plain file copy.
 */
#include "maint/DatabaseCompare.h"

#include "db/SqliteConnection.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

// Reads the single value of a COUNT query as a 64-bit number.
qint64 count(db::SqliteConnection& c, const QString& sql) {
    return c.queryNative(sql, {}).value(0, 0).toLongLong();
}

}  // namespace

QStringList differingTables(const QString& pathA, const QString& pathB) {
    db::SqliteConnection c(pathA, db::SqliteConnection::OpenMode::ExistingOnly);
    c.execNative(QStringLiteral("ATTACH DATABASE ? AS other"), {pathB});
    QStringList tables;
    const db::Rows names = c.queryNative(
        QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table' UNION "
                       "SELECT name FROM other.sqlite_master WHERE type = 'table'"),
        {});
    QStringList differing;
    for (int i = 0; i < names.size(); ++i) {
        // The table name is double-quoted so that non-ASCII names can be spliced into the SQL.
        const QString t = u'"' + names.value(i, 0).toString() + u'"';
        const qint64 inA = count(c, QStringLiteral("SELECT COUNT(*) FROM main.") + t);
        const qint64 inB = count(c, QStringLiteral("SELECT COUNT(*) FROM other.") + t);
        // EXCEPT drops duplicates, so it only finds rows missing from one side. Duplicate counts
        // are caught by comparing inA and inB. For example, if A holds x,x and B holds x, both
        // unmatched counts are 0, but 2/1 rows differ.
        const qint64 onlyA = count(c, QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM main.%1 "
                                                     "EXCEPT SELECT * FROM other.%1)")
                                          .arg(t));
        const qint64 onlyB = count(c, QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM other.%1 "
                                                     "EXCEPT SELECT * FROM main.%1)")
                                          .arg(t));
        if (inA != inB || onlyA != 0 || onlyB != 0) {
            differing << QStringLiteral("%1 %2/%3 rows, %4/%5 unmatched")
                             .arg(t)
                             .arg(inA)
                             .arg(inB)
                             .arg(onlyA)
                             .arg(onlyB);
        }
    }
    return differing;
}

void snapshotDatabase(const QString& databasePath, const QString& copyPath) {
    {
        // The last connection to close empties the log into the file.
        db::SqliteConnection c(databasePath, db::SqliteConnection::OpenMode::ExistingOnly);
        // TRUNCATE writes every logged page into the main file and empties the log, so the plain
        // file copy below holds all committed rows.
        c.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    // QFile::copy refuses to overwrite, so an earlier snapshot is removed first.
    QFile::remove(copyPath);
    if (!QFile::copy(databasePath, copyPath)) {
        throw std::runtime_error("snapshot failed");
    }
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
