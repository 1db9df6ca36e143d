/*
 * Reads each field from QSettings under organisation and application "Lanvik", passing the
 * struct's own default as the fallback, so a missing key keeps the default. Only the item text
 * size is ever written back, one key at a time.
 */
#include "app/Settings.h"

#include <QSettings>

namespace app {

Settings Settings::load() {
    Settings s;
    // The names are given explicitly, so load does not depend on QApplication's names having been
    // set first.
    QSettings stored(QStringLiteral("Lanvik"), QStringLiteral("Lanvik"));
    s.databasePassword = stored.value("database/password", s.databasePassword).toString();
    // The default applies only to a missing key: a stored value that is not a number converts to
    // 0.
    s.scrambleKey = stored.value("security/scrambleKey", s.scrambleKey).toInt();
    s.writePassword = stored.value("security/writePassword", s.writePassword).toString();
    s.exportEncoding = stored.value("files/exportEncoding", s.exportEncoding).toString();
    s.standaloneUserPassword =
        stored.value("security/standaloneUserPassword", s.standaloneUserPassword).toString();
    s.serverInstance = stored.value("server/instance", s.serverInstance).toString();
    s.serverPort = stored.value("server/port", s.serverPort).toInt();
    s.serverUser = stored.value("server/user", s.serverUser).toString();
    s.serverCaFile = stored.value("server/caFile", s.serverCaFile).toString();
    s.remoteConnectionDefault1 =
        stored.value("server/default1", s.remoteConnectionDefault1).toString();
    s.remoteConnectionDefault2 =
        stored.value("server/default2", s.remoteConnectionDefault2).toString();
    s.itemTextSize = stored.value("view/itemTextSize", s.itemTextSize).toInt();
    // Stored texts such as "true" or "false" convert through QVariant's bool rules.
    s.studySelfCheck = stored.value("study/selfCheck", s.studySelfCheck).toBool();
    s.practiceSelfCheck = stored.value("practice/selfCheck", s.practiceSelfCheck).toBool();
    return s;
}

void Settings::saveItemTextSize(int points) {
    // The temporary QSettings is destroyed at the end of the statement, and its destructor writes
    // the value out.
    QSettings(QStringLiteral("Lanvik"), QStringLiteral("Lanvik"))
        .setValue("view/itemTextSize", points);
}

}  // namespace app
