#pragma once

class QWidget;

namespace ui {

// The program's help (F1): one window, raised again when it is already open.
void showHelp(QWidget* parent);

}  // namespace ui
