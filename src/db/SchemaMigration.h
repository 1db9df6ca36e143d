#pragma once

#include "db/Connection.h"

// Bringing a local database made by an earlier version of the program up to this version's
// schema. The file keeps its schema version in lanvik_meta ('schema'); every step above it
// runs, in order, inside one transaction together with the new version number, so a file is
// either fully migrated or left exactly as it was.
namespace db::local {

// The schema version this program writes and reads.
int latestSchemaVersion();
// The version recorded in the file; 1 for a file that records none.
int schemaVersion(Connection& connection);
// Applies the missing steps. Returns the number of steps applied (0 when the file is
// current). A file newer than this program is left alone and throws db::Error, since this
// program cannot know what the newer one expects. Throws db::Error when a step fails; the
// file is then unchanged.
int migrateSchema(Connection& connection);

}  // namespace db::local
