/*
 * Splits a connection string into trimmed values under lower-cased keys, and builds the local
 * connection string for a database file.
 */
#include "db/ConnectionString.h"

namespace db {

ConnectionString::ConnectionString(const QString& text) {
    const QStringList pieces = text.split(u';', Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        const qsizetype eq = piece.indexOf(u'=');
        // A piece with no '=' or nothing before it is skipped, and a key given twice keeps its
        // last value.
        if (eq <= 0) {
            continue;
        }
        parts_.insert(piece.left(eq).trimmed().toLower(), piece.mid(eq + 1).trimmed());
    }
}

QString ConnectionString::value(const QString& key) const {
    return parts_.value(key.toLower());
}

bool ConnectionString::has(const QString& key) const {
    return parts_.contains(key.toLower());
}

QString localConnectionString(const QString& databasePath, const QString& password) {
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + databasePath +
           QStringLiteral(";Uid=admin;Pwd=") + password + u';';
}

}  // namespace db
