/*
 * Sets up each test's program folder in a temporary directory: a fixed clock, a context over
 * scripted dialogs, then either a whole initialised folder or only a database file, with a fixed
 * random seed.
 */
#include "support/TestEnv.h"

#include "db/LocalDatabase.h"
#include "records/NewDatabase.h"

#include <stdexcept>

TestEnv::TestEnv(Data data)
    : clock(QDateTime(QDate(2026, 12, 3), QTime(23, 15, 7))), ctx(app::Settings{}, dialogs, clock) {
    if (!dir.isValid()) {
        throw std::runtime_error("no temporary directory");
    }
    if (data == Data::Full) {
        db::local::initDatabaseFolder(dir.path(), ctx.settings.databasePassword);
    } else {
        db::local::createDatabase(dir.filePath(QStringLiteral("Marnel.mdb")),
                                  ctx.settings.databasePassword);
    }
    ctx.setAppDir(dir.path());
    ctx.random.reseed(20261203);
}

QVariant TestEnv::scalar(const QString& sql, const db::Params& params) {
    return db()->scalar(sql, params);
}

qint64 TestEnv::exec(const QString& sql, const db::Params& params) {
    return db()->exec(sql, params);
}

QString samplePaperId() {
    return QStringLiteral("QorK26C1801");
}
