/*
 * Defines the "lanvik.db" category once and hands out that single instance.
 */
#include "db/Log.h"

namespace db {

Q_LOGGING_CATEGORY(dbCategory, "lanvik.db")

const QLoggingCategory& logCategory() {
    return dbCategory();
}

}  // namespace db
