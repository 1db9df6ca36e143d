/*
 * Handles the study view's keyboard and the clicks on its labels. Key presses on watched child
 * controls go through eventFilter to filterKey, which takes the keys those controls would
 * otherwise swallow. Keys that reach the dialog itself go to keyPressEvent, which tries answerKey
 * first and then the moves, the text size, help and the editor jump. Mouse releases on an option's
 * letter or text toggle that option, on the countdown label toggle the countdown, and on the count
 * label move on. setTabOrderOfControls also makes the dialog filter every push button, so that
 * Space there can answer.
 */
#include "study/FrmKuanPing.h"

#include "study/StudyView.h"
#include "ui/HelpWindow.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// The study view's keys and clicks on its labels: the options by letter and number, Enter to
// answer or jump, the moves, the text size and the tab order.
namespace study {

// Returning true consumes the event, so the watched control never sees it; anything not handled
// here falls back to QDialog's filter.
bool FrmKuanPing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        filterKey(watched, static_cast<const QKeyEvent*>(event))) {
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease) {
        return QDialog::eventFilter(watched, event);
    }
    for (int i = 0; i < question::kMaxOptions; ++i) {
        const auto k = static_cast<size_t>(i);
        if (watched == letters_[k] || watched == optionTexts_[k]) {
            ToggleOption(i);
            return true;
        }
    }
    if (watched == countdown_) {
        ToggleCountdown();
        return true;
    }
    if (watched == count_) {
        stopAndNext();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Keys on the controls that would take them otherwise: Enter in the number box jumps,
// Ctrl+Enter in the essay box submits, Space or Enter on an option letter toggles it, Space
// on a button answers a true/false question.
bool FrmKuanPing::filterKey(QObject* watched, const QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == jump_) {
        if (enter) {
            stopAndNext();
        }
        // Only Enter is consumed in the number box; every other key reaches the line edit, so the
        // number can still be typed.
        return enter;
    }
    if (watched == essay_) {
        // Plain Enter stays in the essay box as a new line. Ctrl+Enter submits only while the
        // question is still unanswered.
        if (enter && event->modifiers().testFlag(Qt::ControlModifier) && !answered_) {
            CheckAnswer();
            return true;
        }
        return false;
    }
    for (int i = 0; i < question::kMaxOptions; ++i) {
        if (watched == letters_[static_cast<size_t>(i)] && (enter || key == Qt::Key_Space)) {
            ToggleOption(i);
            return true;
        }
    }
    // If answerKey declines, for example because the question is not true/false or is already
    // answered, returning false lets the button take Space as its own click.
    if (qobject_cast<QPushButton*>(watched) != nullptr && key == Qt::Key_Space) {
        return answerKey(event);
    }
    return false;
}

// A–E and 1–5 toggle a shown option; Space chooses 对 on a true/false question.
bool FrmKuanPing::answerKey(const QKeyEvent* event) {
    // Keypad and Shift are masked out so that keypad digits and shifted letters still count. Any
    // other modifier, such as Ctrl, declines here, so Ctrl+ and Ctrl+- fall through to
    // keyPressEvent's switch.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    const int type = session_->question().type;
    if (event->key() == Qt::Key_Space) {
        if (!question::IsTrueFalse(type) || answered_) {
            return false;
        }
        ToggleOption(0);
        return true;
    }
    const int index = OptionIndexOfKey(event->key());
    // A negative index means the key names no option. A letter that is hidden on the current
    // question is ignored.
    if (index < 0 || !question::OffersOptions(type) ||
        !letters_[static_cast<size_t>(index)]->isVisibleTo(this)) {
        return false;
    }
    ToggleOption(index);
    return true;
}

void FrmKuanPing::setTabOrderOfControls() {
    QList<QWidget*> order(letters_.begin(), letters_.end());
    order << typedAnswer_ << essay_ << submit_ << selfRight_ << next_ << cmdNext_ << jump_
          << difficult_;
    // The controls are chained pairwise in list order: the option letters first, then the answer
    // boxes and the buttons.
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order.at(i - 1), order.at(i));
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->installEventFilter(this);
    }
}

void FrmKuanPing::changeEvent(QEvent* event) {
    // The verdict colours are redone after a palette change, such as a theme switch, but only
    // while a verdict is on screen.
    if (event->type() == QEvent::PaletteChange && answered_) {
        colourVerdict();
    }
    QDialog::changeEvent(event);
}

void FrmKuanPing::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (answerKey(event)) {
        event->accept();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Plus:
        // Equal counts as plus, because on common layouts plus is Shift+Equal.
        case Qt::Key_Equal:
        case Qt::Key_Minus:
            if (!ctrl) {
                QDialog::keyPressEvent(event);
                return;
            }
            stepTextSize(event->key() == Qt::Key_Minus ? -1 : 1);
            break;
        case Qt::Key_Home:
            NavigateFirst();
            break;
        case Qt::Key_End:
            NavigateLast();
            break;
        case Qt::Key_PageUp:
            ctrl ? NavigateFirst() : NavigatePrevious();
            break;
        case Qt::Key_PageDown:
            ctrl ? NavigateLast() : stopAndNext();
            break;
        case Qt::Key_Escape:
        case Qt::Key_F12:
            HideAnswerPanel();
            break;
        case Qt::Key_F10:
            JumpToEditor();
            break;
        case Qt::Key_F1:
            ui::showHelp(this);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter checks the answer while the answer frame is visible and unanswered; otherwise
            // it moves on, so a second Enter after the verdict advances to the next question.
            if (answerFrame_->isVisibleTo(this) && !answered_) {
                CheckAnswer();
            } else {
                stopAndNext();
            }
            break;
        default:
            QDialog::keyPressEvent(event);
            return;
    }
    event->accept();
}

}  // namespace study
