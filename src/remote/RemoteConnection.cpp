/*
 * Decides whether the remote server can be reached and keeps the connection string in use pointing
 * at one that answers. OpenRemote probes the primary string and, when it fails, switches the
 * program state to the fallback for the rest of the run and drops session tokens. Each probe opens
 * a connection and runs ReadVb6SqlVersion, which also refreshes the server versions and clock kept
 * in the program state. IsOnline only consults the host name and the operating system's
 * interfaces, without contacting the server, and OwnServerConnectionString builds a string for a
 * typed address from settings and the unscrambled server password.
 */
#include "remote/RemoteConnection.h"

#include "app/Log.h"

#include "db/ConnectionString.h"
#include "db/Error.h"
#include "remote/Scramble.h"
#include "app/ServerApi.h"

#include <QRegularExpression>

#include <ifaddrs.h>
#include <net/if.h>

namespace remote {

namespace {

// The version query gives up after this many seconds, which fails the probe.
const int commandTimeoutSeconds = 15;

QString failMessage() {
    return QStringLiteral(
        "无法打开远程数据库！可能网络出现问题或远程服务器忙碌无应答？\n\n"
        "请检查网络线路。如线路连接良好，可稍后再试；如总不能连接，请联系管理员。");
}

bool anyInterfaceUp() {
    ifaddrs* list = nullptr;
    // getifaddrs failing counts as offline.
    if (getifaddrs(&list) != 0) {
        return false;
    }
    bool up = false;
    // Stops at the first interface with an address that is up, running and not loopback.
    for (ifaddrs* i = list; i != nullptr && !up; i = i->ifa_next) {
        const unsigned flags = i->ifa_flags;
        up = i->ifa_addr != nullptr && (flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0 &&
             (flags & IFF_LOOPBACK) == 0;
    }
    freeifaddrs(list);
    return up;
}

// The host of a "Server=HOST\INSTANCE,PORT" entry.
QString serverHost(const QString& connectionString) {
    QString server = db::ConnectionString(connectionString).value(QStringLiteral("Server"));
    // Example: "srv\INST,1433" gives "srv": the port is cut first, then the instance.
    server = server.section(u',', 0, 0).section(u'\\', 0, 0).trimmed();
    return server;
}

bool isThisMachine(const QString& host) {
    // "." and "localhost" in any case, any 127.x address and IPv6 loopback count as local, so
    // IsOnline holds without any network.
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 || host == u'.') {
        return true;
    }
    return host.startsWith(QStringLiteral("127.")) || host == QStringLiteral("::1") ||
           host == QStringLiteral("[::1]");
}

void readVersion(Context& ctx, db::Connection& connection) {
    connection.setTimeoutSeconds(commandTimeoutSeconds);
    const db::Rows rows = connection.callFunction(QStringLiteral("ReadVb6SqlVersion"), {});
    if (rows.isEmpty()) {
        throw db::Error(QStringLiteral("ReadVb6SqlVersion returned nothing"));
    }
    // All three values are read before any is stored, so a failure on any column leaves the state
    // fields unchanged.
    const float verVb6 = static_cast<float>(rows.real(0, QStringLiteral("verVb6")));
    const float verSql = static_cast<float>(rows.real(0, QStringLiteral("verSql")));
    const QDateTime now =
        db::toDateTime(rows.value(0, QStringLiteral("SqlNow")), ctx.state.ServerNow);
    ctx.state.ServerVerVb6 = verVb6;
    ctx.state.ServerVerSql = verSql;
    ctx.state.ServerNow = now;
}

QString bothFailedMessage() {
    return QStringLiteral(
        "两个【远程数据库连接串】都无法使用? 远程服务器无法应答！ \n\n"
        "如在局域网内部，可安装【微软局域网及互联网数据补丁SQLNCLI.MSI】后再试！");
}

QString fallbackFailedMessage() {
    return QStringLiteral(
        "备用【远程数据库连接串】也无法使用? 远程服务器无法应答！\n\n"
        "如在局域网内部，可安装【微软局域网及互联网数据补丁SQLNCLI.MSI】后再试！");
}

}  // namespace

void ResetRemoteState(Context& ctx) {
    ctx.state.RemoteLoggedIn = false;
    ctx.state.ExamLoginPassed = false;
    ctx.state.ServerNow = ctx.clock.now();
    ctx.state.RemoteOpenFailMessage = failMessage();
}

bool IsOnline(const Context& ctx) {
    return isThisMachine(serverHost(ctx.state.RemoteConnectionString)) || anyInterfaceUp();
}

bool ProbeServer(Context& ctx, const QString& connectionString) {
    // A pooled connection may have lost its server since it was last used; one fresh try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        db::ConnectionPtr connection;
        try {
            connection = ctx.open(connectionString);
            readVersion(ctx, *connection);
            return true;
        } catch (const std::exception& error) {
            app::log::caught(app::log::remote(), "ProbeServer", error);
            // A second try only when the connection opened and has since become unusable; a
            // failure to open, or an error on a usable connection, ends the probe at once.
            if (connection == nullptr || connection->isUsable()) {
                return false;
            }
        }
    }
    return false;
}

bool OpenRemote(Context& ctx) {
    app::ProgramState& s = ctx.state;
    if (ProbeServer(ctx, s.RemoteConnectionString)) {
        return true;
    }
    // When the fallback equals the primary there is nothing else to try, which gets the
    // fallback-failed message.
    if (s.RemoteConnectionFallback != s.RemoteConnectionString) {
        s.RemoteConnectionString = s.RemoteConnectionFallback;
        // Tokens belong to the server that gave them.
        DropSessions(ctx);
        if (ProbeServer(ctx, s.RemoteConnectionString)) {
            return true;
        }
        ctx.dialogs.message(bothFailedMessage());
        return false;
    }
    ctx.dialogs.message(fallbackFailedMessage());
    return false;
}

QString OwnServerConnectionString(const Context& ctx, const QString& address) {
    // Host names, IPv4 and IPv6 addresses only: ';' or '=' would add keys to the string.
    static const QRegularExpression host(QStringLiteral("^[A-Za-z0-9.:\\-\\[\\]]{1,253}$"));
    // The whole address must be 1 to 253 characters from letters, digits, '.', ':', '-', '[' and
    // ']', so ';', '=' or a backslash can never get into the string.
    if (!host.match(address).hasMatch()) {
        return {};
    }
    return QStringLiteral("Provider=sqloledb;Server=") + address + u'\\' +
           ctx.settings.serverInstance + u',' + QString::number(ctx.settings.serverPort) +
           QStringLiteral(";database=QorTiKu100;Uid=") + ctx.settings.serverUser +
           QStringLiteral(";Pwd=") +
           Unscramble(ctx.state.VersionInfo.ScrambledServerPassword, ctx.settings.scrambleKey) +
           QStringLiteral(";Max Pool Size=512");
}

}  // namespace remote
