#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;

// The windows find their controls, and the tests drive them, by object name: these make the
// controls the windows build most, already named.
namespace ui {

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent);
// Enter belongs to the window (its default action), not to whichever button has the focus.
QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent);
// A frameless scroll area holding `page`, which it widens and heightens to its own size
// and scrolls once the page needs more than that.
QScrollArea* makeScrollPage(const QString& name, QWidget* page, QWidget* parent);

}  // namespace ui
