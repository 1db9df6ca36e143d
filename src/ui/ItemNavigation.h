#pragma once

#include <QWidget>

#include <optional>

class QKeyEvent;
class QPushButton;

namespace ui {

// The moves of a test window over its items 1..count: previous at the first item stays
// there, next past the last one starts again at the first.
class ItemNavigator {
public:
    void reset(int count);
    int count() const { return count_; }
    // 0 when there are no items.
    int position() const { return position_; }
    void first();
    void last();
    void previous();
    // True when the last item was passed and the first one is shown again.
    bool next();
    // False (and no move) outside 1..count.
    bool goTo(int item);

private:
    int count_ = 0;
    int position_ = 0;
};

// The keys of the test windows: Enter answers or moves on, Home and End, Page Up and Page
// Down (with Ctrl the first and the last item).
enum class ItemKey { None, Enter, First, Last, Previous, Next };
ItemKey itemKeyFor(const QKeyEvent& event);
// The option a key chooses: A..E or 1..5 (also on the keypad) without Ctrl, Alt or Meta give
// 0..4; any other key -1.
int optionKeyFor(const QKeyEvent& event);
// Ctrl+= and Ctrl++ give 1 (larger text), Ctrl+- gives -1 (smaller), Ctrl+0 gives 0 (the
// standard size); any other key std::nullopt.
std::optional<int> textSizeKeyFor(const QKeyEvent& event);

// The navigation buttons cmdFirst, cmdPrevious, cmdNext and cmdLast.
class ItemNavBar : public QWidget {
    Q_OBJECT
public:
    explicit ItemNavBar(QWidget* parent = nullptr);
    QPushButton* nextButton() const { return next_; }

Q_SIGNALS:
    void firstClicked();
    void previousClicked();
    void nextClicked();
    void lastClicked();

private:
    QPushButton* next_ = nullptr;
};

}  // namespace ui
