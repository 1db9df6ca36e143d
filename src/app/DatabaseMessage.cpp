/*
 * Chooses the message shown when the local database cannot be used. refusesPassword opens the file
 * directly, outside the connection pool, and asks whether the stored password differs; a missing
 * file, or one that cannot be opened, counts as damaged instead.
 */
#include "app/DatabaseMessage.h"

#include "app/Log.h"

#include "db/Error.h"
#include "db/LocalDatabase.h"
#include "db/SqliteConnection.h"

#include <QFileInfo>

namespace app {

namespace {

QString brokenDatabaseMessage(const QString& path) {
    return QStringLiteral("程序目录下的数据库文件已损坏或缺少安装环境?\n请检查《") + path +
           QStringLiteral("》文件，或重新安装此软件！");
}

QString wrongPasswordMessage(const QString& path) {
    return QStringLiteral("数据库密码不正确，无法打开《") + path +
           QStringLiteral("》！\n请检查设置中的数据库密码。");
}

// Whether the file opens but refuses our password (as opposed to being missing or damaged).
bool refusesPassword(const Context& ctx) {
    // A missing path is reported as a broken file, not as a wrong password.
    if (!QFileInfo(ctx.state.DatabasePath).isFile()) {
        return false;
    }
    try {
        db::SqliteConnection connection(ctx.state.DatabasePath,
                                        db::SqliteConnection::OpenMode::ExistingOnly);
        return !db::local::passwordMatches(connection, ctx.state.DatabasePassword);
    } catch (const db::Error& error) {
        app::log::caught(app::log::db(), "refusesPassword", error);
        return false;
    }
}

}  // namespace

QString unusableDatabaseMessage(Context& ctx) {
    return refusesPassword(ctx) ? wrongPasswordMessage(ctx.state.DatabasePath)
                                : brokenDatabaseMessage(ctx.state.DatabasePath);
}

}  // namespace app
