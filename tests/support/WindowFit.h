#pragma once

#include "ui/ScreenFit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QRect>
#include <QStringList>
#include <QWidget>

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
