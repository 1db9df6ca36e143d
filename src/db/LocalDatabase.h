#pragma once

#include "db/Connection.h"

#include <QString>

// Creating the local database file and guarding it with the database password. The engine
// has no password of its own: a salted hash of it is kept in the file and checked once per
// run before the program uses the file. The file itself is not encrypted.
namespace db::local {

// Creates a new database file with the schema (no data) and the password; WAL journal.
// Throws db::Error when the file exists already or cannot be written.
void createDatabase(const QString& path, const QString& password);

void setPassword(Connection& connection, const QString& password);

// Whether the file holds the hash of this password. Throws db::Error when the file is not
// one of our databases.
bool passwordMatches(Connection& connection, const QString& password);

}  // namespace db::local
