/*
 * Decides what the version window offers, and copies the base data from the server into the local
 * database. CompareVersions turns four version numbers into status texts and button states.
 * SyncBaseData runs SyncListTables and then SyncVersionTable inside one local transaction. After a
 * commit it reloads the version row and, through UseVersionConnectionStrings, moves the connection
 * to the strings it holds. The remaining functions send the local row's connection fields to the
 * server or blank its usage columns; on failure they log where they can and return false.
 */
#include "remote/VersionSync.h"

#include "app/AppInfo.h"
#include "app/Log.h"
#include "app/Roles.h"
#include "db/Error.h"
#include "records/UserState.h"
#include "remote/RemoteConnection.h"
#include "remote/Scramble.h"
#include "app/ServerApi.h"

#include <cmath>

namespace remote {

namespace {

// Compares whole-number parts only: 3.10 and 3.95 match, while 3.95 and 4.00 do not.
bool sameWholeVersion(float a, float b) {
    return std::floor(a) == std::floor(b);
}

// The upgrade page is offered only when the server's program is newer, and in that case
// programText stays empty. webSearch is set in both branches.
void compareProgram(VersionStatus& s, float program, float serverProgram) {
    if (serverProgram <= program) {
        s.upgradePage = false;
        s.webSearch = true;
        s.programText = serverProgram == program
                            ? QStringLiteral("本地主程序已是最新的版本了， OK！")
                            : QStringLiteral("请留意：本地主程序版本比远程的还要新！！！");
    } else {
        s.upgradePage = true;
        s.webSearch = true;
    }
}

// An update is allowed only when the program versions are equal and the server's data is newer
// within the same whole number. With local data 2.3, server 2.5 allows it, while server 3.0 is
// refused as too far apart.
void compareBaseData(VersionStatus& s, float program, float serverProgram, float localData,
                     float serverData) {
    if (serverProgram != program) {
        s.update = false;
        s.baseDataText =
            QStringLiteral("无法升级本地基础数据库。请先升级主程序文件，再升级本地数据库！");
    } else if (serverData > localData && sameWholeVersion(serverData, localData)) {
        s.update = true;
        s.baseDataText = QStringLiteral("远程数据库中有较新版本了，可以升级本地基础参数数据库。");
    } else {
        s.update = false;
        s.baseDataText =
            serverData > localData
                ? QStringLiteral(
                      "无法升级：因本地数据库版本与远程版本相差太大了！数据库格式不同？"
                      "\n请先升级主程序文件，必须覆盖旧的数据库文件后，再来升级本地数据库！")
                : QStringLiteral("本地基础数据库已经是最新的版本了，OK！");
    }
}

// Columns shared by every list table. copyListTable appends 得分 for the Type list only.
const QString kListColumns = QStringLiteral(
    "排序, 编号, 名称, 英文名, 用户号, 父关联, 父计数, "
    "平计数, 子计数, 释义, 用否");

// Copies one server list table into the emptied local one; the number of rows copied.
long copyListTable(db::Connection& local, db::Connection& server, const QString& table,
                   bool withScore) {
    // The delete and the inserts run on `local` inside the caller's transaction, so a rollback
    // restores the old rows.
    local.exec(QStringLiteral("Delete From ") + table + u' ');
    const db::Rows rows = server.query(QStringLiteral("select * from ") + table + u' ');
    const QString columns = kListColumns + (withScore ? QStringLiteral(", 得分") : QString());
    // One marker per column: 11, or 12 when 得分 is added.
    const QString marks = withScore ? QStringLiteral("?,?,?,?,?,?,?,?,?,?,?,?")
                                    : QStringLiteral("?,?,?,?,?,?,?,?,?,?,?");
    const QString insert = QStringLiteral("Insert Into ") + table + QStringLiteral(" (") + columns +
                           QStringLiteral(") Values (") + marks + u')';
    for (int i = 0; i < rows.size(); ++i) {
        // 用否 is written as 1 or 0, whatever type the server returns for it.
        db::Params values{rows.integer(i, QStringLiteral("排序")),
                          rows.text(i, QStringLiteral("编号")),
                          rows.text(i, QStringLiteral("名称")),
                          rows.text(i, QStringLiteral("英文名")),
                          rows.text(i, QStringLiteral("用户号")),
                          rows.text(i, QStringLiteral("父关联")),
                          rows.integer(i, QStringLiteral("父计数")),
                          rows.integer(i, QStringLiteral("平计数")),
                          rows.integer(i, QStringLiteral("子计数")),
                          rows.text(i, QStringLiteral("释义")),
                          rows.value(i, QStringLiteral("用否")).toBool() ? 1 : 0};
        if (withScore) {
            values.append(rows.real(i, QStringLiteral("得分")));
        }
        local.exec(insert, values);
    }
    // A result of zero is what SyncListTables treats as failure.
    return rows.size();
}

// The version parameters the sync copies, as the server and the local row name them.
const QStringList kVersionColumns{
    QStringLiteral("软件名称"), QStringLiteral("英文名称"),  QStringLiteral("版权人"),
    QStringLiteral("下载次数"), QStringLiteral("新版号"),    QStringLiteral("新版日期"),
    QStringLiteral("新版说明"), QStringLiteral("SQL数据库"), QStringLiteral("Sql串地址"),
    QStringLiteral("链接域名"), QStringLiteral("链接页面"),  QStringLiteral("升级地址"),
    QStringLiteral("备注")};

// 新版日期 is turned into date-time text, and a missing date becomes neverDate. Any other null becomes
// an empty string, so the local update writes '' rather than NULL.
QVariant localValue(const db::Rows& row, const QString& column) {
    const QVariant value = row.value(0, column);
    if (column == QStringLiteral("新版日期")) {
        return db::dateTimeText(db::toDateTime(value, app::neverDate()));
    }
    return value.isNull() ? QVariant(QString()) : value;
}

}  // namespace

// The zero checks come after both comparisons so that they override them, because 0 means the
// server gave no answer.
VersionStatus CompareVersions(float program, float serverProgram, float localData,
                              float serverData) {
    VersionStatus s;
    compareProgram(s, program, serverProgram);
    compareBaseData(s, program, serverProgram, localData, serverData);
    // With serverProgram 0 and program 1.2, compareProgram would report the local program as
    // newer. This branch replaces that text and shows the upgrade page.
    if (serverProgram == 0) {
        s.programText = QStringLiteral("未能连接远程服务器，无法获知主程序的最新版本！");
        s.upgradePage = true;
        s.webSearch = true;
    }
    if (serverData == 0) {
        s.baseDataText = QStringLiteral("未能连接远程服务器，无法升级本地基础参数数据库！");
        s.update = false;
    }
    return s;
}

void RefreshServerVersions(Context& ctx) {
    // Both versions start at 0, and ProbeServer is only tried when the machine is online. After a
    // failed probe they are set to 0 again, whatever the probe left in them.
    ctx.state.ServerVerVb6 = 0;
    ctx.state.ServerVerSql = 0;
    if (IsOnline(ctx) && !ProbeServer(ctx, ctx.state.RemoteConnectionString)) {
        ctx.state.ServerVerVb6 = 0;
        ctx.state.ServerVerSql = 0;
    }
}

bool SyncListTables(Context& ctx, db::Connection& local, db::Connection& server,
                    const SyncProgress& progress) {
    Q_UNUSED(ctx);
    int done = 0;
    // One step per list kind, where only the Type list carries 得分. The loop stops at the first
    // empty server table, and tables already replaced stay in the open transaction for the caller
    // to roll back.
    for (const app::ListKind kind : app::allListKinds) {
        const QString table = app::listTableName(kind);
        if (copyListTable(local, server, table, kind == app::ListKind::Type) == 0) {
            app::log::failed(app::log::remote(), "SyncListTables",
                             QStringLiteral("the server's list %1 is empty").arg(table));
            return false;
        }
        if (progress) {
            // done counts up through the list kinds. SyncBaseData reports kSyncSteps of kSyncSteps
            // itself once everything has committed.
            progress(++done, kSyncSteps);
        }
    }
    return true;
}

bool SyncVersionTable(Context& ctx, db::Connection& local, db::Connection& server) {
    // The same column list names the server's fields and the local assignments, so the two sides
    // must use identical column names.
    const db::Rows from =
        server.query(QStringLiteral("select top 1 ") + kVersionColumns.join(u',') +
                         QStringLiteral(" from 版本表 where ( 软件ID=? )"),
                     {app::softwareId()});
    if (from.isEmpty()) {
        app::log::failed(app::log::remote(), "SyncVersionTable",
                         QStringLiteral("the server has no version row"));
        return false;
    }
    QStringList assignments;
    db::Params values;
    for (const QString& column : kVersionColumns) {
        assignments << column + QStringLiteral(" = ?");
        values << localValue(from, column);
    }
    // This last parameter binds the 软件ID in the Where clause.
    values << app::softwareId();
    const qint64 changed =
        local.exec(QStringLiteral("Update 版本表 Set ") + assignments.join(QStringLiteral(", ")) +
                       QStringLiteral(" Where ( 软件ID = ? )"),
                   values);
    // No changed row is taken to mean that the local row is missing.
    if (changed == 0) {
        app::log::failed(app::log::remote(), "SyncVersionTable",
                         QStringLiteral("no local version row"));
        return false;
    }
    Q_UNUSED(ctx);
    return true;
}

SyncResult SyncBaseData(Context& ctx, const SyncProgress& progress, db::ConnectionPtr server) {
    // result follows the stage reached. An exception while copying the lists returns ListsFailed,
    // and one during the version row or the commit returns VersionFailed.
    SyncResult result = SyncResult::ListsFailed;
    try {
        if (!server) {
            // A connection passed in by the caller is used as it is; otherwise a connection to the
            // server in use is opened.
            server = ctx.openRemote();
        }
        db::ConnectionPtr local = ctx.openLocal();
        db::Transaction transaction(*local);
        // The early returns leave without calling commit.
        if (!SyncListTables(ctx, *local, *server, progress)) {
            return SyncResult::ListsFailed;
        }
        result = SyncResult::VersionFailed;
        if (!SyncVersionTable(ctx, *local, *server)) {
            return SyncResult::VersionFailed;
        }
        transaction.commit();
    } catch (const std::exception& error) {
        // The transaction is rolled back: the old lists and version row stay.
        app::log::caught(app::log::remote(), "SyncBaseData", error);
        return result;
    }
    if (progress) {
        progress(kSyncSteps, kSyncSteps);
    }
    // The connection strings change only when the reloaded version row loads.
    if (app::LoadVersionInfo(ctx)) {
        UseVersionConnectionStrings(ctx);
    }
    return SyncResult::Done;
}

void UseVersionConnectionStrings(Context& ctx) {
    app::ProgramState& s = ctx.state;
    s.RemoteConnectionPrimary = Unscramble(s.VersionInfo.SqlDatabase, ctx.settings.scrambleKey);
    s.RemoteConnectionFallback = Unscramble(s.VersionInfo.SqlAddress, ctx.settings.scrambleKey);
    // Only a different primary ends the login. Syncing the same server keeps its sessions.
    if (s.RemoteConnectionString != s.RemoteConnectionPrimary) {
        // Another server: its tokens and login belong to the old one.
        s.RemoteLoggedIn = false;
        DropSessions(ctx);
    }
    s.RemoteConnectionString = s.RemoteConnectionPrimary;
}

bool PublishVersionTable(Context& ctx) {
    // The local read and the server call each have their own try block, and a failure in either
    // returns false.
    db::Rows row;
    try {
        row = ctx.openLocal()->query(
            QStringLiteral("select top 1 软件ID,新版说明,SQL数据库,SQL串地址,备注 from 版本表 "
                           "where ( 软件ID=? )"),
            {app::softwareId()});
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "PublishVersionTable", error);
        return false;
    }
    if (row.isEmpty()) {
        return false;
    }
    try {
        const db::Rows answer = CallServer(
            ctx, Caller::User, QStringLiteral("lanvik_publish_version"),
            {row.text(0, QStringLiteral("新版说明")), row.text(0, QStringLiteral("SQL数据库")),
             row.text(0, QStringLiteral("Sql串地址")), row.text(0, QStringLiteral("备注"))},
            refusedWhen(-1));
        // Only an answer whose first value is 1 counts as written.
        return !answer.isEmpty() && answer.value(0, 0).toInt() == 1;
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "PublishVersionTable", error);
        return false;
    }
}

bool ResetVersionUsage(Context& ctx) {
    // The same date fills the three date columns in the row and in memory.
    const QDateTime never = app::neverDate();
    try {
        const qint64 changed = ctx.openLocal()->exec(
            QStringLiteral("Update 版本表 Set 原版说明 = '', 本机分钟 = 0, 本机计数 = 0, "
                           "初用人 = '', 前次人 = '', 本次人 = '', 初用日期 = ?, 前次日期 = ?, "
                           "本次日期 = ? Where ( 软件ID = ? )"),
            {db::dateTimeText(never), db::dateTimeText(never), db::dateTimeText(never),
             app::softwareId()});
        // With no row for this software id, VersionInfo is left untouched.
        if (changed == 0) {
            return false;
        }
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "ResetVersionUsage", error);
        return false;
    }
    // Memory mirrors the row only after the update has succeeded.
    app::VersionInfoRecord& v = ctx.state.VersionInfo;
    v.OwnServerAddress.clear();
    v.LocalMinutes = 0;
    v.LocalCount = 0;
    v.FirstUser.clear();
    v.PreviousUser.clear();
    v.ThisUser.clear();
    v.FirstDate = v.PreviousDate = v.ThisDate = never;
    return true;
}

}  // namespace remote
