#pragma once

#include <QColor>
#include <QWidget>

#include <array>

class QPushButton;

namespace ui {

// The numbered item buttons of the test windows (dcButton1..120) and the five colour
// samples (dcButColor1..5) whose colours paint them: 1 answered, 2 marked, 3 right, 4 wrong
// or unanswered, 5 no item. Colour 0 is the button's own.
class ItemGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtons = 120;
    enum Colour { Plain = 0, Answered = 1, Marked = 2, Right = 3, Wrong = 4, NoItem = 5 };

    explicit ItemGrid(QWidget* parent = nullptr);

    // Buttons 1..count are enabled in their own colour, the rest disabled in colour 5.
    void setItemCount(int count);
    void disableAll();
    void paint(int item, int colour);
    int colourOf(int item) const;
    // The item shown now gets a frame.
    void setCurrent(int item);
    // An answer on its way to the server: the button shows "…" after its number, in italics,
    // whatever its colour.
    void setPending(int item, bool pending);
    bool isPending(int item) const;
    QColor sampleColour(int colour) const;
    // The text colour of a button in that colour: readable on it, whatever the palette.
    QColor textColour(int colour) const;

Q_SIGNALS:
    void itemClicked(int item);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle(int item);
    void applyStyles();

    std::array<QPushButton*, kButtons> buttons_{};
    std::array<int, kButtons> colours_{};
    std::array<bool, kButtons> pending_{};
    std::array<QPushButton*, 5> samples_{};
    int current_ = 0;
    bool styling_ = false;
};

}  // namespace ui
