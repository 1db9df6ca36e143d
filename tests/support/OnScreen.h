#pragma once

#include "ui/ScreenFit.h"

#include <QAbstractButton>
#include <QRect>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

// Whether a window placed on a screen leaves its controls where the user can reach them.

// The window with the frame a window manager adds round it.
inline QRect outerRect(const QWidget& window) {
    return QRect(window.pos(), window.size() + ui::kFrameAllowance);
}

// The visible buttons of `window` that lie outside `area` on the screen. A button on the page
// of a scroll area is reached by scrolling: the scroll area's view stands in for it.
inline QStringList buttonsOffArea(const QWidget& window, const QRect& area) {
    QStringList off;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&window)) {
            continue;
        }
        const QWidget* shown = button;
        for (QWidget* up = button->parentWidget(); up != nullptr && up != &window;
             up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                shown = scroll->viewport();
            }
        }
        // The client area starts below the title bar.
        const QPoint client = window.pos() + QPoint(0, ui::kFrameAllowance.height());
        const QRect onScreen(shown->mapTo(&window, QPoint(0, 0)) + client, shown->size());
        if (!area.contains(onScreen)) {
            off << button->objectName();
        }
    }
    return off;
}
