#include "db/SchemaMigration.h"

#include "db/Error.h"
#include "db/SqliteConnection.h"

#include <QStringList>

namespace db::local {

namespace {

// Step n brings version n to n + 1. Steps are never edited once released: a change is a new
// step at the end.
const QStringList& steps() {
    static const QStringList all{
        // 1 -> 2: answer history, the wrong-question book, practice test results, the
        // pass mark of a practice test and the type index of the questions.
        QStringLiteral(R"sql(
CREATE TABLE 答题记录 (
    主键 INTEGER PRIMARY KEY AUTOINCREMENT,
    发表号 TEXT NOT NULL COLLATE NOCASE,
    用户号 TEXT NOT NULL COLLATE NOCASE,
    答题时间 TEXT NOT NULL,
    答对 INTEGER NOT NULL DEFAULT 0,
    用时秒数 INTEGER DEFAULT 0,
    方式 TEXT DEFAULT ''
);
CREATE INDEX 答题记录_用户时间 ON 答题记录 (用户号, 答题时间);
CREATE TABLE 答题汇总 (
    用户号 TEXT NOT NULL COLLATE NOCASE,
    发表号 TEXT NOT NULL COLLATE NOCASE,
    答题数 INTEGER DEFAULT 0,
    答对数 INTEGER DEFAULT 0,
    总秒数 INTEGER DEFAULT 0,
    PRIMARY KEY (用户号, 发表号)
);
-- The questions most often answered wrong, read in this order.
CREATE INDEX 答题汇总_最常错 ON 答题汇总 (用户号, (答题数 - 答对数) DESC, 答题数 DESC, 发表号);
-- The sums by the question's paper (维度 '试卷号'), type ('性质') and category ('类别') at
-- the time of the answer: a few hundred rows per user, whatever the length of the history.
CREATE TABLE 答题分类 (
    用户号 TEXT NOT NULL COLLATE NOCASE,
    维度 TEXT NOT NULL,
    编号 TEXT NOT NULL COLLATE NOCASE,
    答题数 INTEGER DEFAULT 0,
    答对数 INTEGER DEFAULT 0,
    总秒数 INTEGER DEFAULT 0,
    PRIMARY KEY (用户号, 维度, 编号)
);
CREATE TABLE 答题日计 (
    用户号 TEXT NOT NULL COLLATE NOCASE,
    日期 TEXT NOT NULL,
    答题数 INTEGER DEFAULT 0,
    答对数 INTEGER DEFAULT 0,
    总秒数 INTEGER DEFAULT 0,
    PRIMARY KEY (用户号, 日期)
);
CREATE TABLE 错题本 (
    用户号 TEXT NOT NULL COLLATE NOCASE,
    发表号 TEXT NOT NULL COLLATE NOCASE,
    复习次数 INTEGER DEFAULT 0,
    间隔天数 INTEGER DEFAULT 0,
    易度 REAL DEFAULT 2.5,
    到期日 TEXT NOT NULL,
    加入时间 TEXT DEFAULT '',
    PRIMARY KEY (用户号, 发表号)
);
CREATE INDEX 错题本_到期 ON 错题本 (用户号, 到期日);
CREATE TABLE 考试记录 (
    主键 INTEGER PRIMARY KEY AUTOINCREMENT,
    用户号 TEXT NOT NULL COLLATE NOCASE,
    交卷时间 TEXT NOT NULL,
    考试得分 REAL DEFAULT 0,
    总分 REAL DEFAULT 0,
    及格分 REAL DEFAULT 60,
    题数 INTEGER DEFAULT 0
);
CREATE INDEX 考试记录_用户时间 ON 考试记录 (用户号, 交卷时间);
ALTER TABLE 用户表 ADD COLUMN 及格分 REAL DEFAULT 60;
-- Practice tests draw each type group from the key column of this index alone.
CREATE INDEX 总题库_性质 ON 总题库 (性质);
)sql"),
        // 2 -> 3: whether typed answers are checked the Chinese-aware way (0 exactly).
        QStringLiteral(R"sql(
ALTER TABLE 用户表 ADD COLUMN 中文判题 INTEGER DEFAULT 0;
)sql"),
        // 3 -> 4: whether the user marked a typed answer right after it was judged wrong.
        QStringLiteral(R"sql(
ALTER TABLE 答题记录 ADD COLUMN 自评 INTEGER NOT NULL DEFAULT 0;
)sql"),
    };
    return all;
}

void runScript(Connection& connection, const QString& script) {
    auto* sqlite = dynamic_cast<SqliteConnection*>(&connection);
    if (sqlite == nullptr) {
        throw Error(QStringLiteral("only a local database has a schema to migrate"));
    }
    // The engine's own script runner, on the caller's open transaction.
    sqlite->execScript(script);
}

// Every step from the file's version on, and the new version; on the caller's transaction.
int applySteps(Connection& connection);

}  // namespace

int latestSchemaVersion() {
    return 1 + static_cast<int>(steps().size());
}

int schemaVersion(Connection& connection) {
    const QVariant value =
        connection.scalar(QStringLiteral("SELECT value FROM lanvik_meta WHERE name = 'schema'"));
    bool ok = false;
    const int version = value.toString().toInt(&ok);
    return ok && version > 0 ? version : 1;
}

namespace {

int applySteps(Connection& connection) {
    // Read inside the transaction: another copy of the program may have migrated the file
    // in between.
    const int start = schemaVersion(connection);
    for (int version = start; version < latestSchemaVersion(); ++version) {
        runScript(connection, steps().at(static_cast<qsizetype>(version - 1)));
    }
    connection.exec(
        QStringLiteral("INSERT OR REPLACE INTO lanvik_meta (name, value) VALUES ('schema', ?)"),
        {QString::number(latestSchemaVersion())});
    return latestSchemaVersion() - start;
}

}  // namespace

int migrateSchema(Connection& connection) {
    const int from = schemaVersion(connection);
    if (from == latestSchemaVersion()) {
        return 0;
    }
    if (from > latestSchemaVersion()) {
        throw Error(QStringLiteral("database schema %1 is newer than this program's %2")
                        .arg(from)
                        .arg(latestSchemaVersion()));
    }
    if (connection.inTransaction()) {
        return applySteps(connection);
    }
    Transaction transaction(connection);
    const int applied = applySteps(connection);
    transaction.commit();
    return applied;
}

}  // namespace db::local
