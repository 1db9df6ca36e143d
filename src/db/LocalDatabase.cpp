/*
 * Creates the local SQLite file and keeps a salted PBKDF2 hash of the database password in its
 * lanvik_meta table. createDatabase builds the file in one transaction: the schema from the
 * resource, the password, schema version 1, then migrateSchema. setPassword and passwordMatches
 * share one stored form (hex salt, '$', hex hash) and both go through derive, so the iteration
 * count must stay the same for old hashes to match.
 */
#include "db/LocalDatabase.h"

#include "db/Error.h"
#include "db/SchemaMigration.h"
#include "db/SqliteConnection.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace db::local {

namespace {

// The count is not stored with the hash, so changing it makes every existing password fail to
// match.
constexpr int iterations = 20000;

// PBKDF2-HMAC-SHA256, one 32-byte block.
QByteArray derive(const QString& password, const QByteArray& salt) {
    const QByteArray key = password.toUtf8();
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, key);
    // PBKDF2's first block hashes the salt followed by the 4-byte big-endian block number 1. reset
    // keeps the key, so each later round hashes only the previous output, which is XORed into the
    // 32-byte result.
    mac.addData(salt + QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray result = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (qsizetype j = 0; j < result.size(); ++j) {
            result[j] = static_cast<char>(result[j] ^ u[j]);
        }
    }
    return result;
}

QString readSchema() {
    QFile file(QStringLiteral(":/src/db/schema.sql"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("schema resource missing"));
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void createDatabase(const QString& path, const QString& password) {
    if (QFileInfo::exists(path)) {
        throw Error(QStringLiteral("%1 exists already").arg(path));
    }
    SqliteConnection connection(path, SqliteConnection::OpenMode::Create);
    connection.execScript(QStringLiteral("PRAGMA journal_mode=WAL;"));
    connection.begin();
    connection.execScript(readSchema());
    setPassword(connection, password);
    // A new file starts from the first version and takes the same steps as an old one.
    connection.exec(QStringLiteral("INSERT INTO lanvik_meta (name, value) VALUES ('schema', '1')"));
    migrateSchema(connection);
    connection.commit();
}

void setPassword(Connection& connection, const QString& password) {
    // Each call draws a fresh 16-byte salt, so setting the same password twice stores different
    // texts: 32 hex digits, '$', then 64.
    QByteArray salt(16, '\0');
    for (auto& byte : salt) {
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    }
    const QString stored = QString::fromLatin1(salt.toHex()) + u'$' +
                           QString::fromLatin1(derive(password, salt).toHex());
    connection.exec(
        QStringLiteral("INSERT OR REPLACE INTO lanvik_meta (name, value) VALUES ('password', ?)"),
        {stored});
}

bool passwordMatches(Connection& connection, const QString& password) {
    const QString stored =
        connection.scalar(QStringLiteral("SELECT value FROM lanvik_meta WHERE name = 'password'"))
            .toString();
    const qsizetype dollar = stored.indexOf(u'$');
    if (dollar < 0) {
        return false;
    }
    const QByteArray salt = QByteArray::fromHex(stored.left(dollar).toLatin1());
    const QByteArray hash = QByteArray::fromHex(stored.mid(dollar + 1).toLatin1());
    return derive(password, salt) == hash;
}

}  // namespace db::local
