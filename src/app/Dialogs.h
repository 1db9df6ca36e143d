#pragma once

#include <QString>

namespace app {

// Every message box, question and file choice goes through this, so that logic stays
// testable: tests script the answers and read back the exact texts.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // An empty title means the application title.
    virtual void message(const QString& text, const QString& title = QString()) = 0;
    virtual bool askYesNo(const QString& text, const QString& title = QString()) = 0;
    // Returns false when the user cancels.
    virtual bool askText(const QString& prompt, QString& answer,
                         const QString& title = QString()) = 0;
    // The same for a password: the window does not show what is typed.
    virtual bool askPassword(const QString& prompt, QString& answer,
                             const QString& title = QString()) {
        return askText(prompt, answer, title);
    }
    virtual QString chooseOpenFile(const QString& caption, const QString& filter) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& filter) = 0;
    virtual void beep() = 0;
    virtual void busy(bool on) = 0;
};

// The busy pointer while it lives (or until release()), however the work ends.
class BusyPointer {
public:
    explicit BusyPointer(Dialogs& dialogs) : dialogs_(dialogs) { dialogs_.busy(true); }
    ~BusyPointer() { release(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    void release() {
        if (on_) {
            on_ = false;
            dialogs_.busy(false);
        }
    }

private:
    Dialogs& dialogs_;
    bool on_ = true;
};

}  // namespace app
