#pragma once

#include <QString>

namespace app {

// Deployment values and secrets. None of them is compiled into the logic: they come from
// the user's settings (QSettings, organisation "Lanvik", application "Lanvik"), with the
// values below as defaults.
struct Settings {
    QString databasePassword = QStringLiteral("Hbv20587_Alt");
    int scrambleKey = 61843;
    QString writePassword = QStringLiteral("Pkd418");
    // Exported TXT question files: "UTF-8" (written with a BOM) or "GB18030".
    QString exportEncoding = QStringLiteral("UTF-8");
    QString standaloneUserPassword = QStringLiteral("580317");
    // The server instance and port that an own server address is combined with.
    QString serverInstance = QStringLiteral("LANVIK");
    int serverPort = 5432;
    // The CA certificate (PEM file) that signed the server's certificate. Set, the server's
    // certificate is checked against it and its host name; empty, the connection is still
    // encrypted but the server is not authenticated.
    QString serverCaFile;
    // The account an own server address is reached with.
    QString serverUser = QStringLiteral("qor");
    QString remoteConnectionDefault1 = QStringLiteral(
        "Provider=sqloledb;Server=db.lanvik.cn\\LANVIK,5432;database=QorTiKu100;Uid=qor;"
        "Pwd=*******;Max Pool Size=512");
    QString remoteConnectionDefault2 = QStringLiteral(
        "Provider=sqloledb;Server=127.0.0.1\\LANVIK,5432;database=QorTiKu100;Uid=qor;"
        "Pwd=*******;Max Pool Size=512");

    // The point size of the item texts in the study and test windows; 0 the standard size.
    int itemTextSize = 0;
    // Whether the study view offers "我答对了" after a typed answer is marked wrong.
    bool studySelfCheck = true;
    // Whether the review of a practice test offers "我答对了" on a typed item marked wrong.
    bool practiceSelfCheck = false;

    // Reads the stored settings; missing keys keep the defaults.
    static Settings load();
    // Remembers the item text size for the next start.
    static void saveItemTextSize(int points);
};

}  // namespace app
