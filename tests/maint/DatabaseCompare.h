#pragma once

#include <QString>
#include <QStringList>

// Comparing two database files row by row, for the compaction tests.

// Tables whose rows differ between the two files (as multisets of whole rows: every value,
// text and blob byte for byte), with their row counts when those differ too.
QStringList differingTables(const QString& pathA, const QString& pathB);

// A copy of the database file as it stands, with nothing left in its write-ahead log.
// Every connection to the file must be closed.
void snapshotDatabase(const QString& databasePath, const QString& copyPath);

QByteArray fileBytes(const QString& path);
