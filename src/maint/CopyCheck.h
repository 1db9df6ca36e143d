#pragma once

#include "db/Connection.h"

#include <QString>

namespace maint {

// Checks that `copy` is a sound and faithful copy of `source`: the engine's integrity check
// passes, the schema is the same, every table has as many rows, and the database password
// still opens it. Throws db::Error naming the first difference.
void checkCopy(db::Connection& source, db::Connection& copy, const QString& password);

}  // namespace maint
