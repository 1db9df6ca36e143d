#pragma once

#include "ui/ScreenFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Whether a window fits a screen: every visible button lies inside the screen's available
// geometry, so the user can reach it. A button inside a scroll area counts as reachable when
// the scroll area's visible part lies inside (the user scrolls to it).

// The room a window's own content gets inside an available area: the window manager's
// title bar takes the top (room for a tall one).
constexpr int kTitleBarHeight = 32;
inline QRect clientArea(const QRect& available) {
    return available.adjusted(0, kTitleBarHeight, 0, 0);
}

// What the window manager does to a window in that client area: it places the window at the
// area's corner, maximised (the whole area) when asked, never smaller than the window's
// minimum size (which it cannot shrink below).
inline void placeWithin(QWidget& window, const QRect& available, bool maximised) {
    window.show();
    if (maximised) {
        window.setGeometry(available);
    } else {
        window.move(available.topLeft());
    }
    QApplication::processEvents();
}

// The name a report uses for a button: its object name, else its text.
inline QString buttonName(const QAbstractButton& button) {
    return button.objectName().isEmpty() ? button.text() : button.objectName();
}

// The part of the screen a button takes up that must lie inside: the button itself, or for
// a button in a scroll area the scroll area's viewport.
inline QRect reachRect(const QAbstractButton& button) {
    for (const QWidget* w = button.parentWidget(); w; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
            area && area->viewport() == w) {
            return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        }
    }
    return QRect(button.mapToGlobal(QPoint(0, 0)), button.size());
}

// The visible buttons of the window that lie (partly) outside `available`, in global
// coordinates, each as "name (x,y w×h)"; empty when everything can be reached.
inline QStringList buttonsOutside(const QWidget& window, const QRect& available) {
    QStringList outside;
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible()) {
            continue;
        }
        const QRect rect = reachRect(*button);
        if (!available.contains(rect)) {
            outside << QStringLiteral("%1 (%2,%3 %4×%5)")
                           .arg(buttonName(*button))
                           .arg(rect.x())
                           .arg(rect.y())
                           .arg(rect.width())
                           .arg(rect.height());
        }
    }
    return outside;
}

// The window with the frame a window manager adds round it, as ui::fitOnScreen allows for.
inline QRect outerRect(const QWidget& window) {
    return QRect(window.pos(), window.size() + ui::kFrameAllowance);
}

// The visible buttons of a window placed by ui::fitOnScreen that lie outside `area` once a
// window manager has put its title bar above the window's content.
inline QStringList buttonsOffArea(const QWidget& window, const QRect& area) {
    return buttonsOutside(window, area.translated(0, -ui::kFrameAllowance.height()));
}

// The common laptop screens less a task bar of 40 px at the bottom.
inline const QRect kLaptopAreas[] = {QRect(0, 0, 1366, 728), QRect(0, 0, 1024, 728)};

// A window that opens larger than the screen it is on, or past its edge, as "window (x,y w×h)";
// empty when it opens on it. A window whose minimum size is larger than that screen opens at
// that minimum where the screen is too small.
inline QStringList opensOffItsScreen(QWidget& window) {
    window.show();
    QApplication::processEvents();
    const QRect screen = ui::availableArea(window);
    const QRect outer = outerRect(window);
    const QSize least = window.minimumSize() + ui::kFrameAllowance;
    const QSize most = (screen.size() - ui::kFrameAllowance).expandedTo(window.minimumSize());
    const bool tooLarge = window.width() > most.width() || window.height() > most.height();
    const bool fits = least.width() <= screen.width() && least.height() <= screen.height();
    if (!tooLarge && (screen.contains(outer) || !fits)) {
        return {};
    }
    return {QStringLiteral("window (%1,%2 %3×%4)")
                .arg(outer.x())
                .arg(outer.y())
                .arg(outer.width())
                .arg(outer.height())};
}

// What lies off `area` when ui::fitOnScreen opens the window there, at its smallest and at
// the largest the area allows: the window with its frame, or one of its buttons. Empty when
// the window fits at any size it may be given.
inline QStringList offAreaAtAnySize(QWidget& window, const QRect& area) {
    QStringList off;
    for (const QSize wanted : {QSize(0, 0), area.size()}) {
        window.show();  // the layout sets the window's minimum size
        ui::fitOnScreen(window, wanted, area);
        QApplication::processEvents();
        const QRect outer = outerRect(window);
        if (!area.contains(outer)) {
            off << QStringLiteral("window (%1,%2 %3×%4)")
                       .arg(outer.x())
                       .arg(outer.y())
                       .arg(outer.width())
                       .arg(outer.height());
        }
        off << buttonsOffArea(window, area);
    }
    return off;
}

// For a check on what lies off the screen: passes when nothing does, else fails naming it.
inline ::testing::AssertionResult nothingOff(const QStringList& off) {
    if (off.isEmpty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "off the screen: " << off.join(QStringLiteral(", ")).toStdString();
}

// A window a fit test opens afresh for every area: its name in failures, and how it opens.
struct WindowOpener {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> open;
};

// Every window, opened afresh for each laptop area, opens on its own screen and keeps its
// buttons on the area at any size it opens at.
inline void expectFitLaptopScreens(const std::vector<WindowOpener>& windows) {
    for (const WindowOpener& w : windows) {
        for (const QRect& area : kLaptopAreas) {
            SCOPED_TRACE(std::string(w.name) + " " + std::to_string(area.width()));
            const std::unique_ptr<QWidget> window = w.open();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(nothingOff(opensOffItsScreen(*window)));
            EXPECT_TRUE(nothingOff(offAreaAtAnySize(*window, area)));
        }
    }
}
