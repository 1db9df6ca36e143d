#pragma once

#include "app/Context.h"
#include "db/Connection.h"

#include <functional>

// The version window's logic: what the four versions allow, the base-data sync (the five
// list tables and the version row, replaced together or not at all), and the author's tools
// for the version row.
namespace remote {

using app::Context;

// The status texts and buttons of the version window for the program's version, the newest
// program version on the server, the local base data's version and the server's (0: the
// server gave no answer).
struct VersionStatus {
    QString programText;
    QString baseDataText;
    bool upgradePage = false;
    bool webSearch = false;
    bool update = false;
};
VersionStatus CompareVersions(float program, float serverProgram, float localData,
                              float serverData);

// ServerVerVb6 and ServerVerSql read again from the server in use; 0 and 0 when it does not
// answer or the machine is offline.
void RefreshServerVersions(Context& ctx);

// Reports each finished step of the sync (1..total).
using SyncProgress = std::function<void(int done, int total)>;
constexpr int kSyncSteps = 6;

// Replaces the five local list tables by the server's, inside the caller's transaction on
// `local`. False (and the cause logged) when a server table is empty or a statement fails;
// the caller rolls back.
bool SyncListTables(Context& ctx, db::Connection& local, db::Connection& server,
                    const SyncProgress& progress = {});
// Copies the server's version parameters into the local 版本表 row, inside the caller's
// transaction. False when either row is missing or a statement fails.
bool SyncVersionTable(Context& ctx, db::Connection& local, db::Connection& server);

enum class SyncResult { Done, ListsFailed, VersionFailed };
// Both in one local transaction: a failed or interrupted sync leaves the old lists and the
// old version row. After Done the version row is loaded again and the connection strings
// follow it. `server` defaults to a connection to the server in use.
SyncResult SyncBaseData(Context& ctx, const SyncProgress& progress = {},
                        db::ConnectionPtr server = {});

// RemoteConnectionPrimary/Fallback from the version row's scrambled strings, and the primary
// in use.
void UseVersionConnectionStrings(Context& ctx);

// Writes 新版说明, SQL数据库, Sql串地址 and 备注 of the local row into the server's row; the
// server lets only "Zur" of level 9, proven by his session, do it. True when written.
bool PublishVersionTable(Context& ctx);

// Clears the local row's usage columns (and VersionInfo's). True when the row was updated.
bool ResetVersionUsage(Context& ctx);

}  // namespace remote
