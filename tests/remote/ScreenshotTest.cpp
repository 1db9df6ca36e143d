/*
 * Saves PNG pictures of the remote login, profile, password and version windows into
 * LANVIK_SCREENSHOT_DIR, and skips when it is unset. The login window is shot as the standalone
 * user. If a test server is set and the test account logs in (RemoteLogin returns 1),
 * CompleteRemoteLogin fills the session state; otherwise the user id and credibility are set by
 * hand so the profile can still be drawn.
 */
#include "app/AppInfo.h"
#include "remote/FrmFar.h"
#include "remote/FrmYcUser1.h"
#include "remote/FrmYcUserMM.h"
#include "remote/FrmYcZhuCe.h"
#include "remote/RemoteAccount.h"
#include "support/TestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

// Processing events after show lets layout and painting finish before grab. The file is saved as
// dir/name.png.
void shoot(QWidget& window, const QString& dir, const char* name) {
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(dir + u'/' + QString::fromUtf8(name) + QStringLiteral(".png")));
}

// Pictures of the account and version windows, made when LANVIK_SCREENSHOT_DIR is set. The
// profile shows a server row when the test server is there.
TEST(RemoteScreenshots, Screenshots) {
    const QString dir = qEnvironmentVariable("LANVIK_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    TestEnv env;
    app::ProgramState& s = env.ctx.state;
    s.CurrentUser.UserId = app::standaloneUser();
    {
        remote::FrmYcZhuCe login(env.ctx);
        shoot(login, dir, "remote-login");
    }
    const QString server = qEnvironmentVariable("LANVIK_TEST_SERVER");
    s.RemoteConnectionString = server;
    s.RemoteOpenFailMessage = QStringLiteral("fail");
    if (!server.isEmpty() &&
        remote::RemoteLogin(env.ctx, QStringLiteral("Zur"), QStringLiteral("ZurTest9")) == 1) {
        remote::CompleteRemoteLogin(env.ctx);
    } else {
        s.CurrentUser.UserId = QStringLiteral("Zur");
        s.CurrentUser.Credibility = 9;
    }
    {
        remote::FrmYcUser1 profile(env.ctx);
        shoot(profile, dir, "remote-profile");
    }
    {
        remote::FrmYcUserMM password(env.ctx);
        shoot(password, dir, "remote-password");
    }
    // Same program version on both sides, with local base data 2.1 and server base data 2.15: the
    // case in which the version window offers a base-data upgrade.
    s.ProgramVersion = 1.0f;
    s.ServerVerVb6 = 1.0f;
    s.VersionInfo.NewVersion = 2.1f;
    s.ServerVerSql = 2.15f;
    remote::FrmFar versions(env.ctx);
    shoot(versions, dir, "version-sync");
}

}  // namespace
