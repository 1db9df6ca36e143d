#pragma once

#include "app/Context.h"
#include "db/SqliteConnection.h"

#include <functional>

// Question file import and export benchmarks (transfer.cpp): our run and the bare SQL, in ms.
struct TransferTimes {
    double ours = 0;
    double bare = 0;
};
using TransferTimer =
    std::function<double(const std::function<void()>& prepare, const std::function<void()>& run)>;
TransferTimes benchImport1500(app::Context& ctx, db::SqliteConnection& raw,
                              const TransferTimer& time);
TransferTimes benchExportRtf1000(app::Context& ctx, db::SqliteConnection& raw,
                                 const TransferTimer& time);
// Reading a 5 000-question Word document with the smart import (smart.cpp).
TransferTimes benchSmartDocx5000(const TransferTimer& time);
