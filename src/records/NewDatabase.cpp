/*
 * Builds a new program folder with its picture subfolders and its database. It either starts from
 * scratch, loading the base data from a bundled SQL script and then the sample paper from bundled
 * JSON and pictures, or it copies a template and sets a password on the copy. Both paths write
 * inside one transaction. On a db::Error they log it, delete the database file with its -wal and
 * -shm files, and rethrow.
 */
#include "records/NewDatabase.h"

#include "records/Papers.h"

#include "app/Log.h"

#include "db/Error.h"
#include "db/LocalDatabase.h"
#include "db/SqliteConnection.h"
#include "question/RichTextModel.h"
#include "question/QuestionType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace db::local {

namespace {

QByteArray readResource(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        // Resources are read whole; a missing one throws db::Error, which the folder builders
        // below answer by removing the new file.
        throw Error(QStringLiteral("resource %1 missing").arg(name));
    }
    return file.readAll();
}

QString field(const QJsonObject& object, const char* name) {
    return object.value(QString::fromUtf8(name)).toString();
}

QByteArray picture(const QString& name) {
    // A question without a picture gets empty bytes, which insertQuestion binds as NULL.
    if (name.isEmpty()) {
        return {};
    }
    return readResource(QStringLiteral(":/data/sample/") + name);
}

QString pictureType(const QString& name) {
    // The lower-cased suffix is stored as the picture's type: "a.PNG" gives "png".
    return name.isEmpty() ? QString() : QFileInfo(name).suffix().toLower();
}

// The sample's keys and owner are fixed in the data, so every new database holds the same
// paper under the same keys.
void insertQuestion(Connection& c, const QJsonObject& paper, const QJsonObject& q, int number) {
    const QString key = field(q, "发表号");
    const int code = field(q, "性质").toInt();
    const QString picture1 = field(q, "图片");
    const QString picture2 = field(q, "图片2");
    const QByteArray bytes1 = picture(picture1);
    const QByteArray bytes2 = picture(picture2);
    // The third question gets 排序 30 and 随机数 0.003. The type code is clamped to 0..kLastType before
    // indexing the points table, so an unknown code reads an end entry instead of going past it.
    c.exec(
        QStringLiteral(
            "INSERT INTO 总题库 (发表号, 试卷号, 排序, 用户号, 表情号, 信誉度, 发表日期, 修改日期, "
            "位置, 阶段, 类别, 性质, 难度, 答案, 图片, 图片2, 答题秒数, 得分数, 随机数, 问TXT, "
            "问题, 选A, 选B, 选C, 选D, 选E, 解答, 位图, 位图2) VALUES (?, ?, ?, ?, 100, 1, "
            "'2026-12-01', '2026-12-01', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?)"),
        {key,
         field(paper, "编号"),
         number * 10,
         field(paper, "用户号"),
         field(q, "位置"),
         field(q, "阶段"),
         field(q, "类别"),
         field(q, "性质"),
         field(q, "难度"),
         field(q, "答案"),
         pictureType(picture1),
         pictureType(picture2),
         question::DefaultTypeSeconds(code),
         question::DefaultTypePoints().at(
             static_cast<size_t>(qBound(0, code, question::kLastType))),
         number / 1000.0,
         richtext::toPlainText(field(q, "问题")),
         field(q, "问题"),
         field(q, "选A"),
         field(q, "选B"),
         field(q, "选C"),
         field(q, "选D"),
         field(q, "选E"),
         field(q, "解答"),
         bytes1.isEmpty() ? QVariant() : QVariant(bytes1),
         bytes2.isEmpty() ? QVariant() : QVariant(bytes2)});
}

}  // namespace

void loadBaseData(Connection& connection) {
    // execScript belongs to SqliteConnection, so any other connection is refused with db::Error.
    auto* sqlite = dynamic_cast<SqliteConnection*>(&connection);
    if (sqlite == nullptr) {
        throw Error(QStringLiteral("base data loads into a local database only"));
    }
    sqlite->execScript(QString::fromUtf8(readResource(QStringLiteral(":/data/base.sql"))));
}

void loadSamplePaper(Connection& connection) {
    const QJsonObject root =
        QJsonDocument::fromJson(readResource(QStringLiteral(":/data/sample/paper.json"))).object();
    const QJsonObject paper = root.value(QStringLiteral("paper")).toObject();
    connection.exec(
        QStringLiteral(
            "INSERT INTO 试卷库 (编号, 名称, 排序, 用户号, 位置, 阶段, 类别, 难度, 修改否, "
            "信誉度, 新建日期, 修改日期, 备注) VALUES (?, ?, 10, ?, ?, ?, ?, ?, 1, "
            "1, '2026-12-01', '2026-12-01', ?)"),
        {field(paper, "编号"), field(paper, "名称"), field(paper, "用户号"), field(paper, "位置"),
         field(paper, "阶段"), field(paper, "类别"), field(paper, "难度"), field(paper, "备注")});
    const QJsonArray questions = root.value(QStringLiteral("questions")).toArray();
    int number = 0;
    for (const auto& q : questions) {
        QJsonObject question = q.toObject();
        // A question without its own 位置 takes the paper's.
        if (!question.contains(QStringLiteral("位置"))) {
            question.insert(QStringLiteral("位置"), field(paper, "位置"));
        }
        // number is incremented before the call, so questions count from 1.
        insertQuestion(connection, paper, question, ++number);
    }
    // The paper's counter columns are filled from the inserted questions on the same connection,
    // inside the caller's transaction.
    records::RecountAllPapersOn(connection);
}

namespace {

// The folder with its picture folders; returns the path of the database to make.
QString makeFolders(const QString& dir) {
    QDir folder(dir);
    // mkpath also succeeds when the folder exists already, so an existing dir is reused, and only
    // a failed create throws.
    if (!folder.mkpath(QStringLiteral(".")) || !folder.mkpath(QStringLiteral("TkPicS")) ||
        !folder.mkpath(QStringLiteral("KsPicS"))) {
        throw Error(QStringLiteral("cannot create %1").arg(dir));
    }
    return folder.filePath(QStringLiteral("Marnel.mdb"));
}

void removeDatabase(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
}

}  // namespace

void initDatabaseFolder(const QString& dir, const QString& password) {
    const QString path = makeFolders(dir);
    // createDatabase is outside the try, so its errors pass through without the removal below.
    createDatabase(path, password);
    try {
        SqliteConnection connection(path, SqliteConnection::OpenMode::ExistingOnly);
        // Base data and sample paper share one transaction; commit runs only after both have
        // loaded.
        Transaction transaction(connection);
        loadBaseData(connection);
        loadSamplePaper(connection);
        transaction.commit();
    } catch (const Error& error) {
        app::log::caught(app::log::records(), "initDatabaseFolder", error);
        removeDatabase(path);
        throw;
    }
}

void seedDatabaseFolder(const QString& dir, const QString& templatePath, const QString& password) {
    const QString path = makeFolders(dir);
    // An existing database is never overwritten; the check runs after the folders are made, so the
    // folders may remain.
    if (QFileInfo::exists(path)) {
        throw Error(QStringLiteral("%1 exists already").arg(path));
    }
    // The template is installed read-only for everyone; the copy belongs to this user.
    if (!QFile::copy(templatePath, path) ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        removeDatabase(path);
        throw Error(QStringLiteral("cannot copy %1 to %2").arg(templatePath, path));
    }
    try {
        SqliteConnection connection(path, SqliteConnection::OpenMode::ExistingOnly);
        Transaction transaction(connection);
        // Only the password changes in the copy; schema and data stay as the template had them.
        setPassword(connection, password);
        transaction.commit();
    } catch (const Error& error) {
        app::log::caught(app::log::records(), "seedDatabaseFolder", error);
        removeDatabase(path);
        throw;
    }
}

}  // namespace db::local
