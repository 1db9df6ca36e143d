#pragma once

#include <QLoggingCategory>

namespace db {

// The data layer's logging category ("lanvik.db"); the program's log file takes it in.
const QLoggingCategory& logCategory();

}  // namespace db
