#pragma once

#include "app/Context.h"

// Choosing between the default server and an own server address. Both end any remote login,
// so the user logs in again on the server now in use.
namespace remote {

// Probes the own server; on success it becomes the connection in use and its address is
// stored in 版本表.原版说明. On failure the default server is taken instead. Messages as the
// user sees them; true when the own server is now in use.
bool SaveOwnServer(app::Context& ctx, const QString& typedAddress);

// Back to the default connection strings; true when the server answers.
bool SaveDefaultServer(app::Context& ctx);

}  // namespace remote
