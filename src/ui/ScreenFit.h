#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// Windows open on the screen: no larger than the part of the screen a window may use (the
// screen less the task bar), and wholly inside it.
namespace ui {

// Room left for a title bar and borders when the window manager has not told us yet.
inline constexpr QSize kFrameAllowance{8, 36};

// The usable part of the screen `window` is on (the primary screen before it is placed).
QRect availableArea(const QWidget& window);

// Sizes `window` to `wanted`, shrunk to fit `area` with its frame, and moves it so that
// frame and all lie inside `area` (centred when it was not placed yet).
void fitOnScreen(QWidget& window, const QSize& wanted, const QRect& area);
void fitOnScreen(QWidget& window, const QSize& wanted);

}  // namespace ui
