/*
 * Checks a compacted copy of a database against its source before the copy may replace it. Each
 * check reads the same queries from both connections and throws a db::Error naming the first
 * difference. Integrity runs first, then the schema and then the row counts, with the password
 * last.
 */
#include "maint/CopyCheck.h"

#include "db/Error.h"
#include "db/LocalDatabase.h"

#include <QStringList>

namespace maint {

namespace {

// Ordered by type and name, so the two lists line up row by row even if the two files store their
// entries in different orders.
const QString schemaSql =
    QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");

// Doubles embedded quotes, so a"b becomes "a""b" and any table name is safe to put into the COUNT
// query.
QString quotedName(const QString& name) {
    QString doubled = name;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

void checkIntegrity(db::Connection& copy) {
    const db::Rows rows = copy.queryNative(QStringLiteral("PRAGMA integrity_check"), {});
    // A sound file gives exactly one row, "ok". Any other result reports its first line.
    if (rows.size() != 1 || rows.value(0, 0).toString() != QStringLiteral("ok")) {
        const QString first = rows.isEmpty() ? QString() : rows.value(0, 0).toString();
        throw db::Error(QStringLiteral("压缩后的副本未通过完整性检查：") + first);
    }
}

QStringList tables(db::Connection& connection) {
    QStringList names;
    const db::Rows rows = connection.queryNative(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), {});
    for (int i = 0; i < rows.size(); ++i) {
        names << rows.value(i, 0).toString();
    }
    return names;
}

qint64 rowCount(db::Connection& connection, const QString& table) {
    return connection.queryNative(QStringLiteral("SELECT COUNT(*) FROM ") + quotedName(table), {})
        .value(0, 0)
        .toLongLong();
}

// Whole rows are compared, including the CREATE text. Indexes, views and triggers must therefore
// match exactly, as well as tables.
void checkSchema(db::Connection& source, db::Connection& copy) {
    const db::Rows before = source.queryNative(schemaSql, {});
    const db::Rows after = copy.queryNative(schemaSql, {});
    if (before.size() != after.size()) {
        throw db::Error(QStringLiteral("压缩后的副本结构不同"));
    }
    for (int i = 0; i < before.size(); ++i) {
        if (before.row(i) != after.row(i)) {
            throw db::Error(QStringLiteral("压缩后的副本结构不同：") +
                            before.value(i, 1).toString());
        }
    }
}

void checkRowCounts(db::Connection& source, db::Connection& copy) {
    // The table names come from the source only. A table missing from the copy has already failed
    // the schema check, which checkCopy runs before this one.
    for (const QString& table : tables(source)) {
        const qint64 before = rowCount(source, table);
        const qint64 after = rowCount(copy, table);
        if (before != after) {
            throw db::Error(QStringLiteral("压缩后的副本行数不同：%1 %2 -> %3")
                                .arg(table)
                                .arg(before)
                                .arg(after));
        }
    }
}

}  // namespace

void checkCopy(db::Connection& source, db::Connection& copy, const QString& password) {
    checkIntegrity(copy);
    checkSchema(source, copy);
    checkRowCounts(source, copy);
    if (!db::local::passwordMatches(copy, password)) {
        throw db::Error(QStringLiteral("压缩后的副本不认数据库密码"));
    }
}

}  // namespace maint
