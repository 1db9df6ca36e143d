/*
 * Switches the remote connection between an own server address and the default strings that the
 * version row holds in scrambled form. SaveOwnServer trims and checks the typed address, builds a
 * connection string from it and probes it. Only a working address becomes the primary, fallback
 * and current connection, and that address is then stored locally. Each switch ends the remote
 * login, so sessions never outlive the server they were opened on.
 */
#include "remote/ServerChoice.h"

#include "app/Log.h"

#include "app/Text.h"
#include "db/Error.h"
#include "remote/RemoteConnection.h"
#include "remote/Scramble.h"
#include "app/ServerApi.h"

namespace remote {

namespace {

// Drops the remote login and its sessions, and caps credibility at 6: a user at 8 falls to 6,
// while one at 4 stays at 4.
void endRemoteLogin(app::Context& ctx) {
    ctx.state.RemoteLoggedIn = false;
    DropSessions(ctx);
    if (ctx.state.CurrentUser.Credibility > 6) {
        ctx.state.CurrentUser.Credibility = 6;
    }
}

// Both strings are unscrambled with the same settings key. The login ends before the primary
// becomes current.
void useDefaultStrings(app::Context& ctx) {
    app::ProgramState& s = ctx.state;
    s.RemoteConnectionPrimary = Unscramble(s.VersionInfo.SqlDatabase, ctx.settings.scrambleKey);
    s.RemoteConnectionFallback = Unscramble(s.VersionInfo.SqlAddress, ctx.settings.scrambleKey);
    endRemoteLogin(ctx);
    s.RemoteConnectionString = s.RemoteConnectionPrimary;
}

// A failed write is only logged. VersionInfo keeps its old address in that case, because the
// assignment comes after exec.
bool storeOwnAddress(app::Context& ctx, const QString& address) {
    try {
        ctx.openLocal()->exec(
            QStringLiteral("Update 版本表 Set 原版说明 = ? Where ( 软件ID = 'QorTiKu100')"),
            {address});
        ctx.state.VersionInfo.OwnServerAddress = address;
        return true;
    } catch (const db::Error& error) {
        app::log::caught(app::log::remote(), "storeOwnAddress", error);
        return false;
    }
}

}  // namespace

bool SaveOwnServer(app::Context& ctx, const QString& typedAddress) {
    const QString address = text::trimSpaces(typedAddress);
    if (!text::isSet(address)) {
        ctx.dialogs.message(QStringLiteral("服务器地址不能为空，请正确设置！"));
        return false;
    }
    const QString connection = OwnServerConnectionString(ctx, address);
    if (connection.isEmpty()) {
        ctx.dialogs.message(QStringLiteral("服务器地址只能是主机名或IP地址，请正确设置！"));
        return false;
    }
    if (!ProbeServer(ctx, connection)) {
        ctx.dialogs.message(
            QStringLiteral("专用网络连接出现异常，无法登陆专用服务器？请修改网络地址！\n\n"
                           "已经改换为默认服务器，并请重新进行网络登录操作......"),
            QStringLiteral("Error!"));
        useDefaultStrings(ctx);
        return false;
    }
    ctx.dialogs.message(QStringLiteral("专用网络连接正常，专用服务器运行正常，已存储该网址。\n\n"
                                       "请进行其他网络操作......"),
                        QStringLiteral("OK.OK.OK"));
    ctx.state.RemoteConnectionPrimary = connection;
    ctx.state.RemoteConnectionFallback = connection;
    ctx.state.RemoteConnectionString = connection;
    endRemoteLogin(ctx);
    // The result is ignored, so the own server stays in use even if its address could not be
    // stored.
    storeOwnAddress(ctx, address);
    return true;
}

bool SaveDefaultServer(app::Context& ctx) {
    useDefaultStrings(ctx);
    // useDefaultStrings has already switched over and ended the login, so the defaults stay in use
    // even when OpenRemote fails.
    if (!OpenRemote(ctx)) {
        ctx.dialogs.message(QStringLiteral("默认网络连接出现异常，无法登陆互联网默认服务器？"),
                            QStringLiteral("Error!"));
        return false;
    }
    ctx.dialogs.message(QStringLiteral("默认网络连接正常，互联网默认服务器运行正常！\n\n"
                                       "请重新进行网络登录操作......"),
                        QStringLiteral("OK.OK.OK"));
    return true;
}

}  // namespace remote
