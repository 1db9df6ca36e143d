#pragma once

#include "app/Context.h"

#include <QString>

namespace records {

// The motto with this number (格言表); "" without a row or on a database error.
QString MottoText(app::Context& ctx, long number);

}  // namespace records
