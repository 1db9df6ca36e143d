#pragma once

#include "app/Context.h"
#include "db/Connection.h"

// Reaching the server: the network check, the probe that also reads the server's versions
// and clock, the switch to the fallback connection string, and the statement runner.
namespace remote {

using app::Context;

// Start of a run: no remote login, no examinee login, the server clock is the local one.
void ResetRemoteState(Context& ctx);

// The operating system's view: some network interface other than loopback is up, or the
// server in use is on this machine.
bool IsOnline(const Context& ctx);

// Opens `connectionString` and reads ReadVb6SqlVersion into ServerVerVb6, ServerVerSql and
// ServerNow. False on any failure, without a message; the fields keep their values.
bool ProbeServer(Context& ctx, const QString& connectionString);

// Makes sure RemoteConnectionString reaches the server, switching to the fallback for the
// rest of the run when the primary does not answer. Shows why when neither does.
bool OpenRemote(Context& ctx);

// The connection string of an own server address; "" when the address is not a host name
// or IP address (it must not be able to add keys to the string).
QString OwnServerConnectionString(const Context& ctx, const QString& address);

}  // namespace remote
