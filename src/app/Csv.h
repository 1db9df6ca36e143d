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

// Reads a whole file's text (a leading byte order mark is skipped).
Table parse(const QString& text);

}  // namespace app::csv
