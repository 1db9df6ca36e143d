#pragma once

#include "app/Dialogs.h"

namespace app {

// The dialogs of work that asks nobody (a worker thread, a command-line tool): questions are
// answered No, no file is chosen, and messages go nowhere unless a subclass keeps them.
class SilentDialogs : public Dialogs {
public:
    void message(const QString&, const QString&) override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    bool askText(const QString&, QString&, const QString&) override { return false; }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&) override { return {}; }
    void beep() override {}
    void busy(bool) override {}
};

}  // namespace app
