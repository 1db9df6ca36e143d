/*
 * Runs init-db: creates the database folder for the single directory argument, using the password
 * from the settings.
 */
#include "Commands.h"

#include "app/Settings.h"
#include "db/Error.h"
#include "records/NewDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace admin {

int initDb(const QStringList& args) {
    // Any argument starting with - counts as an option, so unknown options are ignored rather than
    // rejected.
    const QStringList positional =
        QStringList(args).filter(QRegularExpression(QStringLiteral("^[^-]")));
    if (positional.size() != 1) {
        err(QStringLiteral("usage: lanvik-admin init-db DIR [--if-missing]"));
        return 2;
    }
    const QString dir = positional.first();
    // --if-missing turns an existing Marnel.mdb into a silent success with exit 0.
    if (args.contains(QStringLiteral("--if-missing")) &&
        QFileInfo::exists(QDir(dir).filePath(QStringLiteral("Marnel.mdb")))) {
        return 0;
    }
    try {
        db::local::initDatabaseFolder(dir, app::Settings::load().databasePassword);
    } catch (const db::Error& e) {
        err(QStringLiteral("init-db: ") + e.message());
        return 1;
    }
    out(QStringLiteral("已创建数据库：") + QDir(dir).filePath(QStringLiteral("Marnel.mdb")));
    return 0;
}

}  // namespace admin
