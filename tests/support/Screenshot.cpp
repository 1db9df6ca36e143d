/*
 * Shows a window, waits for the window manager to settle it, and saves a picture, taking the
 * folder, palette and file-name suffix from environment variables. saveScreenshot shows the
 * window, then polls its frame geometry until the frame has stayed put and the window is exposed.
 * It then grabs either the screen area under the frame or the window itself.
 * applyScreenshotPalette only changes the application's style and palette.
 */
#include "support/Screenshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

// How long the window manager gets to frame, place and maximise a window, and how long the
// window's geometry must then stay put before the picture is taken.
constexpr int kSettleLimitMs = 3000;
constexpr int kSettledForMs = 300;
constexpr int kStepMs = 20;

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2b, 0x2b, 0x2b);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor disabled(0x80, 0x80, 0x80);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(0x3c, 0x3c, 0x3c));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    p.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
    p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x65, 0xca));
    p.setColor(QPalette::HighlightedText, Qt::white);
    // setColor without a group sets every group, so this loop must run last to make only the three
    // text roles grey in the Disabled group.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, disabled);
    }
    return p;
}

// Keeps events flowing while waiting; the total can overrun ms by up to one 20 ms step.
void pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(kStepMs);
    }
}

// Until the window is exposed and its frame has kept its place for a while.
void waitForWindowManager(QWidget& window) {
    QElapsedTimer timer;
    timer.start();
    // A null starting rect makes the first frame count as a move, which sets stableSince.
    QRect last;
    qint64 stableSince = 0;
    // Example: if the frame last moves at 500 ms and the window is exposed, the loop ends at the
    // first poll at or after 800 ms; otherwise it stops at 3000 ms.
    while (timer.elapsed() < kSettleLimitMs) {
        QApplication::processEvents();
        const QRect frame = window.frameGeometry();
        if (frame != last) {
            last = frame;
            stableSince = timer.elapsed();
        }
        const bool exposed = window.windowHandle() && window.windowHandle()->isExposed();
        if (exposed && timer.elapsed() - stableSince >= kSettledForMs) {
            break;
        }
        QThread::msleep(kStepMs);
    }
    pause(kStepMs * 5);  // the last paint after the final resize
}

}  // namespace

QString screenshotDir() {
    return qEnvironmentVariable("LANVIK_SCREENSHOT_DIR");
}

void applyScreenshotPalette() {
    if (qEnvironmentVariable("LANVIK_SCREENSHOT_PALETTE") != QStringLiteral("dark")) {
        return;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(darkPalette());
}

bool saveScreenshot(QWidget& window, const QString& name, bool maximised) {
    // An already visible window is not shown again unless maximised is asked for.
    if (maximised) {
        window.showMaximized();
    } else if (!window.isVisible()) {
        window.show();
    }
    window.raise();
    window.activateWindow();
    waitForWindowManager(window);
    // For example, folder /tmp/s, name review and suffix -dark give /tmp/s/review-dark.png.
    const QString path = screenshotDir() + u'/' + name +
                         qEnvironmentVariable("LANVIK_SCREENSHOT_SUFFIX") + QStringLiteral(".png");
    QScreen* screen = window.screen();
    if (QGuiApplication::platformName() == QStringLiteral("xcb") && screen) {
        // The frame as it stands on the screen, title bar included, cut to the screen.
        const QRect frame = window.frameGeometry().intersected(screen->geometry());
        // Window id 0 grabs from the whole X screen, so the cut rectangle is in screen
        // coordinates.
        return screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
            .save(path);
    }
    return window.grab().save(path);
}
