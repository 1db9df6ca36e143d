/*
 * Helpers shared by the record operations: an outcome from a changed-row count, and opening a
 * database file either through the context's shared local connection or directly with a password
 * check.
 */
#include "records/Access.h"

#include "db/Error.h"
#include "db/LocalDatabase.h"
#include "db/SqliteConnection.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace records {

namespace {

QString normalPath(const QString& path) {
    // Separators and relative parts are resolved, so two spellings of the same file compare equal.
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

}  // namespace

app::Outcome changedRows(qint64 changed, const char* what) {
    if (changed > 0) {
        return app::Outcome::done();
    }
    return app::Outcome::failed(app::Outcome::Kind::NotFound,
                                QString::fromLatin1(what) + QStringLiteral(": no row matched"));
}

db::ConnectionPtr openDirect(app::Context& ctx, const QString& path, const QString& password) {
    // Only the same file with the same password reuses the shared connection; the same file with
    // another password is opened and checked directly, so a wrong password throws.
    if (normalPath(path) == normalPath(ctx.state.DatabasePath) &&
        password == ctx.state.DatabasePassword) {
        return ctx.openLocal();
    }
    auto connection =
        std::make_shared<db::SqliteConnection>(path, db::SqliteConnection::OpenMode::ExistingOnly);
    if (!db::local::passwordMatches(*connection, password)) {
        throw db::Error(QStringLiteral("wrong database password"));
    }
    return connection;
}

}  // namespace records
