#pragma once

#include "app/Context.h"

#include <QString>

namespace app {

// What the program says when the local database cannot be opened: a wrong database password
// when the file opens but refuses it, else a missing or damaged file. Startup says it, and so
// does any operation that finds the database unusable.
QString unusableDatabaseMessage(Context& ctx);

}  // namespace app
