/*
 * Runs gen-bank. It takes an optional --questions N, creates the database folder with the password
 * from the settings, opens its Marnel.mdb as an existing file and fills it with a synthetic
 * question bank. Any db::Error from these steps prints a message and exits with 1.
 */
#include "Commands.h"

#include "app/Settings.h"
#include "db/Error.h"
#include "records/NewDatabase.h"
#include "db/SqliteConnection.h"
#include "records/SyntheticBank.h"

#include <QDir>

namespace admin {

int genBank(const QStringList& args) {
    QStringList rest = args;
    db::local::SyntheticBankOptions options;
    const qsizetype flag = rest.indexOf(QStringLiteral("--questions"));
    if (flag >= 0) {
        bool ok = false;
        // A missing value or non-numeric text leaves ok false, so both fail exactly as zero or a
        // negative count does.
        options.questions = flag + 1 < rest.size() ? rest.at(flag + 1).toInt(&ok) : 0;
        if (!ok || options.questions < 1) {
            err(QStringLiteral("gen-bank: --questions needs a positive number"));
            return 2;
        }
        // Without the flag, options.questions keeps its default, which the success message prints.
        rest.remove(flag, 2);
    }
    if (rest.size() != 1) {
        err(QStringLiteral("usage: lanvik-admin gen-bank DIR [--questions N]"));
        return 2;
    }
    const QString dir = rest.first();
    try {
        db::local::initDatabaseFolder(dir, app::Settings::load().databasePassword);
        // ExistingOnly relies on initDatabaseFolder having just created the file.
        db::SqliteConnection connection(QDir(dir).filePath(QStringLiteral("Marnel.mdb")),
                                        db::SqliteConnection::OpenMode::ExistingOnly);
        db::local::addSyntheticBank(connection, options);
    } catch (const db::Error& e) {
        err(QStringLiteral("gen-bank: ") + e.message());
        return 1;
    }
    out(QStringLiteral("已生成 %1 道试题：").arg(options.questions) +
        QDir(dir).filePath(QStringLiteral("Marnel.mdb")));
    return 0;
}

}  // namespace admin
