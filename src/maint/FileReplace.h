#pragma once

#include <QString>

// File steps of replacing the database file by a finished copy. They throw db::Error with the
// system's reason.
namespace maint::files {

// Forces the file's bytes to the disk, so that a rename never publishes a half-written copy.
void syncFile(const QString& path);

// Makes a rename in `dir` durable; best effort, since the rename itself is already done.
void syncDirectory(const QString& dir);

// Puts `from` in place of `to` in one step: at every moment `to` is either the old or the new
// file, never missing.
void replaceFile(const QString& from, const QString& to);

// Removes a database file with its -wal, -shm and -journal companions, where present.
void removeDatabaseFiles(const QString& path);

// Removes the -wal and -shm files of a closed database. A log that still holds pages belongs
// to a writer we did not know of: it is kept and the call throws, because a copy made without
// those pages would lose them.
void removeStaleLog(const QString& databasePath);

}  // namespace maint::files
