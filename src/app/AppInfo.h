#pragma once

#include <QString>

namespace app {

// Title of every message box and main caption.
inline QString applicationTitle() {
    return QStringLiteral("Lanvik综合培训系统");
}

// Identifier of our row in 版本表 and name of the server database.
inline QString softwareId() {
    return QStringLiteral("QorTiKu100");
}

inline QString standaloneUser() {
    return QStringLiteral("单机用户");
}

constexpr int versionMajor = LANVIK_VERSION_MAJOR;
constexpr int versionMinor = LANVIK_VERSION_MINOR;
constexpr int versionRevision = LANVIK_VERSION_PATCH;

// Major "." minor followed by the revision without separator: 3, 1, 2 give 3.12.
float programVersionNumber(int major, int minor, int revision);
QString programVersionDigits(int major, int minor, int revision);

// The release as packages name it, "major.minor.revision" (the build's project version).
QString versionText();

// The line `--version` prints: the command, the release, and the program version number
// as the version window shows it.
QString versionLine(const QString& command);

}  // namespace app
