#pragma once

#include "app/ProgramState.h"

#include <QDialog>

namespace ui {

// The about window: the program's name, its version, and the rights holder, product and
// remarks of the version row.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(const app::VersionInfoRecord& version, QWidget* parent = nullptr);
};

}  // namespace ui
