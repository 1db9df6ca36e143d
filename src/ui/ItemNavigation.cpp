/*
 * Holds a test window's position over its items and turns key events into navigation moves, option
 * choices and text-size steps; it also builds the four navigation buttons. ItemNavigator keeps
 * position at 0 when count is 0 and within 1..count otherwise; every move preserves that. The key
 * helpers only read the event and return a value, leaving the action to the caller. ItemNavBar
 * forwards its button clicks as signals.
 */
#include "ui/ItemNavigation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

namespace ui {

// Negative counts clamp to 0, so position() is 0 exactly when there are no items.
void ItemNavigator::reset(int count) {
    count_ = count < 0 ? 0 : count;
    position_ = count_ > 0 ? 1 : 0;
}

void ItemNavigator::first() {
    position_ = count_ > 0 ? 1 : 0;
}

// With no items this sets 0, the same as reset.
void ItemNavigator::last() {
    position_ = count_;
}

void ItemNavigator::previous() {
    if (position_ > 1) {
        --position_;
    }
}

// Returns true only on wraparound: with count 3, next from 3 goes to 1 and returns true, and next
// from 1 goes to 2 and returns false. With no items it returns false and does not move.
bool ItemNavigator::next() {
    if (count_ < 1) {
        return false;
    }
    if (position_ >= count_) {
        position_ = 1;
        return true;
    }
    ++position_;
    return false;
}

bool ItemNavigator::goTo(int item) {
    if (item < 1 || item > count_) {
        return false;
    }
    position_ = item;
    return true;
}

// Ctrl is read only for Page Up and Page Down; Return, Enter, Home and End give the same result
// whatever the modifiers.
ItemKey itemKeyFor(const QKeyEvent& event) {
    const bool ctrl = event.modifiers().testFlag(Qt::ControlModifier);
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ItemKey::Enter;
        case Qt::Key_Home:
            return ItemKey::First;
        case Qt::Key_End:
            return ItemKey::Last;
        case Qt::Key_PageUp:
            return ctrl ? ItemKey::First : ItemKey::Previous;
        case Qt::Key_PageDown:
            return ctrl ? ItemKey::Last : ItemKey::Next;
        default:
            return ItemKey::None;
    }
}

// Letters and digits land in the same range: Key_C gives 2, and so does Key_3. Shift is not
// excluded, so Shift+A also gives 0. The subtraction works because Qt numbers Key_A..Key_E and
// Key_1..Key_5 consecutively.
int optionKeyFor(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return -1;
    }
    const int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_E) {
        return key - Qt::Key_A;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_5) {
        return key - Qt::Key_1;
    }
    return -1;
}

// Both Key_Equal and Key_Plus give 1, so Ctrl with the unshifted key also enlarges the text.
std::optional<int> textSizeKeyFor(const QKeyEvent& event) {
    if (!event.modifiers().testFlag(Qt::ControlModifier)) {
        return std::nullopt;
    }
    switch (event.key()) {
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return 1;
        case Qt::Key_Minus:
            return -1;
        case Qt::Key_0:
            return 0;
        default:
            return std::nullopt;
    }
}

namespace {

// autoDefault is off so that a focused navigation button does not take Enter away from the window.
QPushButton* navButton(const char* name, const QString& caption, const QString& tip,
                       QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(tip);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// Only the Next button is kept in a member, for nextButton(); the others live on as children of
// this widget.
ItemNavBar::ItemNavBar(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* first =
        navButton("cmdFirst", QStringLiteral("|< 第一题"), QStringLiteral("第一题 (Home)"), this);
    auto* previous = navButton("cmdPrevious", QStringLiteral("< 上一题"),
                               QStringLiteral("上一题 (PageUp)"), this);
    next_ =
        navButton("cmdNext", QStringLiteral("下一题 >"), QStringLiteral("下一题 (PageDown)"), this);
    auto* last =
        navButton("cmdLast", QStringLiteral("最后一题 >|"), QStringLiteral("最后一题 (End)"), this);
    connect(first, &QPushButton::clicked, this, &ItemNavBar::firstClicked);
    connect(previous, &QPushButton::clicked, this, &ItemNavBar::previousClicked);
    connect(next_, &QPushButton::clicked, this, &ItemNavBar::nextClicked);
    connect(last, &QPushButton::clicked, this, &ItemNavBar::lastClicked);
    for (QPushButton* b : {first, previous, next_, last}) {
        row->addWidget(b);
    }
}

}  // namespace ui
