/*
 * Declares the Qt implementation of app::Dialogs: every public method overrides the interface, ask
 * is a private helper, and busyDepth_ is the only state.
 */
#pragma once

#include "app/Dialogs.h"

#include <QLineEdit>

class QWidget;

namespace ui {

// Message boxes, questions and file choices as Qt dialogs, parented to the active window.
class QtDialogs final : public app::Dialogs {
public:
    void message(const QString& text, const QString& title) override;
    bool askYesNo(const QString& text, const QString& title) override;
    bool askText(const QString& prompt, QString& answer, const QString& title) override;
    bool askPassword(const QString& prompt, QString& answer, const QString& title) override;
    QString chooseOpenFile(const QString& caption, const QString& filter) override;
    QString chooseSaveFile(const QString& caption, const QString& filter) override;
    void beep() override;
    void busy(bool on) override;

private:
    // Shared by askText and askPassword, which pass only different echo modes; it is static
    // because it uses no member.
    static bool ask(const QString& prompt, QString& answer, const QString& title,
                    QLineEdit::EchoMode echo);

    // busy(true) calls not yet matched by busy(false); the wait cursor is set while this is above
    // zero.
    int busyDepth_ = 0;
};

}  // namespace ui
