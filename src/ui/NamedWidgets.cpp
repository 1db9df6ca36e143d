/*
 * Factories that create a label, a button or a scroll page under the given parent and set its
 * object name before returning it; the parent owns each result.
 */
#include "ui/NamedWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace ui {

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QScrollArea* makeScrollPage(const QString& name, QWidget* page, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // setWidget makes the scroll area the owner of the page.
    scroll->setWidget(page);
    return scroll;
}

}  // namespace ui
