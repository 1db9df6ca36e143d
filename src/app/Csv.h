#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Comma-separated values as spreadsheets write them: fields separated by ',', records by a
// line break (LF or CR LF); a field holding ',', '"' or a line break is put in double quotes
// and its '"' doubled. Reading and writing round-trip every text.
namespace app::csv {

// One record as a line, without the line end.
QString line(const QStringList& fields);

struct Table {
    QList<QStringList> records;  // blank lines are left out
    // Empty when the text was read whole; else why not, with the line it starts on.
    QString error;
};

// Records as text, each line ended by CR LF.
QString text(const QList<QStringList>& records);

// Writes the records to a file in UTF-8, readable by its owner only (results and passwords
// are private), replacing it whole or not at all. False when it cannot be written.
bool writeFile(const QString& path, const QList<QStringList>& records);

// Reads a whole file's text (a leading byte order mark is skipped).
Table parse(const QString& text);

}  // namespace app::csv
