/*
 * Sizes and places a top-level window within a screen's available area, allowing for the frame the
 * window manager adds. fitOnScreen shrinks the wanted size to the room left beside the frame, but
 * never below the window's minimum size. It then centres a window not yet moved, or keeps its
 * position, and clamps the frame inside the area where it fits.
 */
#include "ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// The frame the window manager puts round the window, or the allowance before it is known.
QSize frameExtra(const QWidget& window) {
    // Where the frame is not known yet the difference is zero, and each dimension takes the larger
    // of it and kFrameAllowance.
    const QSize known = window.frameGeometry().size() - window.geometry().size();
    return known.expandedTo(kFrameAllowance);
}

}  // namespace

QRect availableArea(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen at all, a fixed 1024×728 area is assumed.
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 728);
}

void fitOnScreen(QWidget& window, const QSize& wanted, const QRect& area) {
    const QSize extra = frameExtra(window);
    const QSize room = area.size() - extra;
    // The minimum size wins over the room, so a window can still overflow a small screen.
    const QSize size = wanted.boundedTo(room).expandedTo(window.minimumSize());
    window.resize(size);
    const QSize outer = size + extra;
    const bool placed = window.testAttribute(Qt::WA_Moved);
    QPoint at = placed ? window.pos()
                       : area.topLeft() + QPoint((area.width() - outer.width()) / 2,
                                                 (area.height() - outer.height()) / 2);
    at.setX(
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
    at.setY(
        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    window.move(at);
}

void fitOnScreen(QWidget& window, const QSize& wanted) {
    fitOnScreen(window, wanted, availableArea(window));
}

}  // namespace ui
