/*
 * Runs the compact sub-command. It takes an optional --method 1|2 pair out of the arguments and
 * expects exactly one directory to remain. It then compacts Marnel.mdb in that directory with the
 * database password from the settings and reports the file size before and after.
 */
#include "Commands.h"

#include "app/Settings.h"
#include "maint/Compaction.h"

#include <QDir>
#include <QFileInfo>

namespace admin {

int compact(const QStringList& args) {
    QStringList rest = args;
    bool methodTwo = false;
    // `DIR --method 2` removes both the flag and its value and leaves just DIR; a trailing
    // --method with no value reads as an empty string and is rejected.
    const qsizetype flag = rest.indexOf(QStringLiteral("--method"));
    if (flag >= 0) {
        const QString method = flag + 1 < rest.size() ? rest.at(flag + 1) : QString();
        if (method != QStringLiteral("1") && method != QStringLiteral("2")) {
            err(QStringLiteral("compact: --method is 1 or 2"));
            return 2;
        }
        methodTwo = method == QStringLiteral("2");
        rest.remove(flag, 2);
    }
    if (rest.size() != 1) {
        err(QStringLiteral("usage: lanvik-admin compact DIR [--method 1|2]"));
        return 2;
    }
    const QString path = QDir(rest.first()).filePath(QStringLiteral("Marnel.mdb"));
    const qint64 before = QFileInfo(path).size();
    const QString password = app::Settings::load().databasePassword;
    const QString result = methodTwo ? maint::CompactMethodTwo(path, password)
                                     : maint::CompactMethodOne(path, password);
    // The maint call returns text: anything non-blank is treated as an error message, and blank
    // means success.
    if (!result.trimmed().isEmpty()) {
        err(QStringLiteral("compact: ") + result);
        return 1;
    }
    out(QStringLiteral("已完成压缩及优化：%1（%2 -> %3 字节）")
            .arg(path)
            .arg(before)
            .arg(QFileInfo(path).size()));
    return 0;
}

}  // namespace admin
