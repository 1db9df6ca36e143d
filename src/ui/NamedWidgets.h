#pragma once

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The windows find their controls, and the tests drive them, by object name: these make the
// controls the windows build most, already named.
namespace ui {

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent);
// Enter belongs to the window (its default action), not to whichever button has the focus.
QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent);

}  // namespace ui
