#include "Commands.h"

namespace admin {

// Filled in with the benchmarks.
int genBank(const QStringList&) {
    err(QStringLiteral("gen-bank: not available yet"));
    return 1;
}

}  // namespace admin
