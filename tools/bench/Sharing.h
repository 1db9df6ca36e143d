#pragma once

#include "app/Context.h"
#include "db/Connection.h"

#include <functional>

// Paper upload and download over the server against bare copies of the same rows, in ms
// (sharing.cpp).
struct SharingTimes {
    double uploadOurs = 0;
    double uploadBare = 0;
    double downloadOurs = 0;
    double downloadBare = 0;
};
using SharingTimer =
    std::function<double(const std::function<void()>& prepare, const std::function<void()>& run)>;
// `server` is the client's connection string, `owner` the owner's (for the accounts and the
// bare copy).
SharingTimes benchPaperSharing(app::Context& ctx, db::Connection& local, const QString& server,
                               const QString& owner, const SharingTimer& time);
