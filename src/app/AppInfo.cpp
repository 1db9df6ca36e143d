/*
 * Builds the version texts: the dotted release and a digit form that joins minor and revision
 * without a separator, so 3, 1, 2 give "3.1.2" and "3.12".
 */
#include "app/AppInfo.h"

namespace app {

QString programVersionDigits(int major, int minor, int revision) {
    return QString::number(major) + u'.' + QString::number(minor) + QString::number(revision);
}

float programVersionNumber(int major, int minor, int revision) {
    return programVersionDigits(major, minor, revision).toFloat();
}

QString versionText() {
    return QStringLiteral("%1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionRevision);
}

// With command "lanvik" and version 3, 1, 2 this gives "lanvik 3.1.2 (" then the application title
// and " 3.12)".
QString versionLine(const QString& command) {
    return QStringLiteral("%1 %2 (%3 %4)")
        .arg(command, versionText(), applicationTitle(),
             programVersionDigits(versionMajor, versionMinor, versionRevision));
}

}  // namespace app
