/*
 * Implements the application's dialog interface with Qt's static dialogs. Each is parented to
 * whatever window is active and takes the application title when no title is given. Text and
 * password questions share ask, which differs between them only in echo mode. busy counts nested
 * calls, so the wait cursor is set once and restored only after the outermost off.
 */
#include "ui/QtDialogs.h"

#include "app/AppInfo.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace ui {

namespace {

QString titleOr(const QString& title) {
    return title.isEmpty() ? app::applicationTitle() : title;
}

// Null when no window of the program is active; the dialogs are then top-level.
QWidget* parentWindow() {
    return QApplication::activeWindow();
}

}  // namespace

void QtDialogs::message(const QString& text, const QString& title) {
    QMessageBox::information(parentWindow(), titleOr(title), text);
}

bool QtDialogs::askYesNo(const QString& text, const QString& title) {
    return QMessageBox::question(parentWindow(), titleOr(title), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtDialogs::askText(const QString& prompt, QString& answer, const QString& title) {
    return ask(prompt, answer, title, QLineEdit::Normal);
}

bool QtDialogs::askPassword(const QString& prompt, QString& answer, const QString& title) {
    return ask(prompt, answer, title, QLineEdit::Password);
}

bool QtDialogs::ask(const QString& prompt, QString& answer, const QString& title,
                    QLineEdit::EchoMode echo) {
    bool ok = false;
    const QString typed =
        QInputDialog::getText(parentWindow(), titleOr(title), prompt, echo, answer, &ok);
    // The answer passed in is the dialog's initial text; it is overwritten only on OK, so a cancel
    // leaves the caller's value.
    if (ok) {
        answer = typed;
    }
    return ok;
}

QString QtDialogs::chooseOpenFile(const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parentWindow(), caption, QString(), filter);
}

QString QtDialogs::chooseSaveFile(const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(parentWindow(), caption, QString(), filter);
}

void QtDialogs::beep() {
    QApplication::beep();
}

// on, on, off leaves depth 1 and the wait cursor up, and the second off restores it; an off at
// depth 0 is ignored, so an unmatched call pops no cursor set elsewhere.
void QtDialogs::busy(bool on) {
    if (on) {
        if (busyDepth_++ == 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    } else if (busyDepth_ > 0 && --busyDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace ui
