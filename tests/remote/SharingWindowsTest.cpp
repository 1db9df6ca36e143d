/*
 * Tests the paper-sharing windows while logged in as the administrator on the throw-away server.
 * It checks the download window's ten-second countdown, takes screenshots of both windows, and
 * checks that each remote window keeps its buttons on laptop screens. SetUp loads the local list
 * tables, opens a user session and sets the logged-in state with credibility 9, so the
 * administrator buttons are shown.
 */
#include "records/ListTables.h"
#include "remote/FrmCnnLocal.h"
#include "remote/FrmFar.h"
#include "remote/FrmShiJuanUp.h"
#include "remote/FrmXiaZaiSJ.h"
#include "remote/FrmYcUser1.h"
#include "remote/FrmYcUserMM.h"
#include "remote/FrmYcZhuCe.h"
#include "app/ServerApi.h"
#include "support/TestEnv.h"
#include "support/WindowFit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The sharing windows logged in on the throw-away server as the administrator.
namespace {

class SharingWindows : public ::testing::Test {
protected:
    void SetUp() override {
        const QString client = qEnvironmentVariable("LANVIK_TEST_SERVER");
        if (client.isEmpty()) {
            GTEST_SKIP() << "no test server";
        }
        app::ProgramState& s = env.ctx.state;
        // The chained assignment gives all three strings the client value.
        s.RemoteConnectionString = s.RemoteConnectionPrimary = s.RemoteConnectionFallback = client;
        s.RemoteOpenFailMessage = QStringLiteral("fail");
        records::LoadListTables(env.ctx);
        ASSERT_EQ(
            remote::OpenUserSession(env.ctx, QStringLiteral("Zur"), QStringLiteral("ZurTest9"))
                .kind,
            remote::LoginResult::Kind::Accepted);
        s.RemoteLoggedIn = true;
        s.CurrentUser.UserId = QStringLiteral("Zur");
        s.CurrentUser.Credibility = 9;
    }

    template <typename T>
    static T* child(QWidget& window, const char* name) {
        return window.findChild<T*>(QString::fromUtf8(name));
    }

    TestEnv env;
};

// The window opens already waiting at 10. Each Tick counts down by one, so after nine ticks it
// shows 1. The tenth tick enables both buttons and restores their texts, and Refresh starts the
// wait again at 10.
TEST_F(SharingWindows, EveryListingIsFollowedByTenSecondsOfWaiting) {
    remote::FrmXiaZaiSJ window(env.ctx);
    auto* download = child<QPushButton>(window, "Com下载数据");
    auto* refresh = child<QPushButton>(window, "cmdRefresh");
    auto* label = child<QLabel>(window, "Label类别");
    // While waiting, both buttons are disabled, the label shows "N 秒" and the download button
    // repeats the label after its prefix.
    const auto waiting = [&](int seconds) {
        EXPECT_FALSE(download->isEnabled());
        EXPECT_FALSE(refresh->isEnabled());
        EXPECT_EQ(label->text(), QString::number(seconds) + QStringLiteral(" 秒"));
        EXPECT_EQ(download->text(), QStringLiteral("请等待：") + label->text());
    };
    waiting(10);
    for (int second = 9; second > 0; --second) {
        window.Tick();
        waiting(second);
    }
    window.Tick();
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(label->text(), QStringLiteral("类别："));
    EXPECT_EQ(download->text(), QStringLiteral("下 载 -- 该选中试卷的试题"));
    window.Refresh();
    waiting(10);
}

// Pictures of both windows, made when LANVIK_SCREENSHOT_DIR is set.
TEST_F(SharingWindows, Screenshots) {
    const QString dir = qEnvironmentVariable("LANVIK_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    remote::FrmShiJuanUp upload(env.ctx);
    // Both windows are shot at a fixed 1280×720. The upload window is closed before the download
    // window is built.
    upload.resize(1280, 720);
    upload.show();
    QApplication::processEvents();
    EXPECT_TRUE(upload.grab().save(dir + QStringLiteral("/paper-upload.png")));
    upload.close();

    remote::FrmXiaZaiSJ download(env.ctx);
    download.resize(1280, 720);
    download.show();
    QApplication::processEvents();
    EXPECT_TRUE(download.grab().save(dir + QStringLiteral("/paper-download.png")));
}

// The sharing, account and connection windows, as the administrator sees them (every button
// shown), keep every button on a laptop screen with a task bar at any size they open at.
TEST_F(SharingWindows, ButtonsStayOnLaptopScreens) {
    // Each entry pairs a name with a factory, so a fresh window can be built for each check.
    expectFitLaptopScreens({
        {"upload", [&] { return std::make_unique<remote::FrmShiJuanUp>(env.ctx); }},
        {"download", [&] { return std::make_unique<remote::FrmXiaZaiSJ>(env.ctx); }},
        {"login", [&] { return std::make_unique<remote::FrmYcZhuCe>(env.ctx); }},
        {"profile", [&] { return std::make_unique<remote::FrmYcUser1>(env.ctx); }},
        {"password", [&] { return std::make_unique<remote::FrmYcUserMM>(env.ctx); }},
        {"versions", [&] { return std::make_unique<remote::FrmFar>(env.ctx); }},
        {"connection", [&] { return std::make_unique<remote::FrmCnnLocal>(env.ctx); }},
    });
}

}  // namespace
