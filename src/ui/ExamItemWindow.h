#pragma once

#include "app/Context.h"
#include "question/Answer.h"
#include "question/ExamItem.h"
#include "ui/ItemNavigation.h"

#include <QColor>
#include <QDialog>

#include <array>

class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QPushButton;
class QTimer;

namespace ui {

class ItemGrid;
class ItemPanel;

// What the practice test window and the networked exam window share: one item at a time in
// the item panel, the grid of item buttons, the times, the submit and leave buttons, the
// navigation with its keys, marking, the technical frame (FrameYC) for technical users, and
// the one-second timer. A window supplies its items, its mode and what answering, marking,
// the timer, submitting and leaving do.
class ExamItemWindow : public QDialog {
    Q_OBJECT
public:
    ~ExamItemWindow() override;

    virtual bool reviewMode() const = 0;
    int itemCount() const { return nav_.count(); }
    int currentItem() const { return nav_.position(); }
    // nullptr without items.
    const practice::ExamItem* current() const;
    ItemGrid& grid() const { return *grid_; }
    ItemPanel& panel() const { return *panel_; }
    bool timerRunning() const;

    // Sizes the window to `available` (a screen's available geometry, frame included) and
    // places it there: all of it on a small screen, most of it on a large one. The first
    // showing does this with the window's screen.
    void fitInto(const QRect& available);
    // The point size of the item texts, remembered for the next test window.
    qreal textSize() const;
    // The colour of the right answer under the item: readable on the window's background.
    QColor rightAnswerColour() const;

public Q_SLOTS:
    void ShowItem();
    virtual void Answer() = 0;
    virtual void Mark() = 0;
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();
    void GoToItem(int item);
    virtual void Tick() = 0;
    virtual void SubmitClicked() = 0;
    virtual void ExitClicked() = 0;
    // One step larger (1) or smaller (-1), or the standard size (0).
    void ChangeTextSize(int step);

protected:
    ExamItemWindow(app::Context& ctx, const QString& objectName, QWidget* parent);

    // Builds the controls; the derived window calls it first in its constructor.
    void buildControls();
    // Item `number` (1..itemCount()).
    virtual const practice::ExamItem& itemAt(int number) const = 0;
    // Shows the item's first picture in the panel (or hides the view).
    virtual void showPicture(const practice::ExamItem& item) = 0;
    // What a window shows of an item beyond the shared controls.
    virtual void showExtras(const practice::ExamItem& item) { Q_UNUSED(item); }
    // How the review tells a typed answer right; exactly unless a window says otherwise.
    virtual question::AnswerComparison answerComparison() const {
        return question::AnswerComparison::Exact;
    }

    // Starts over with `count` items: buttons enabled and painted, the first item shown.
    void openItems(int count);
    // No items: the grid and the submit button disabled, the next and mark buttons hidden,
    // the answer button disabled, the timer stopped.
    void openEmpty();
    // Test mode: answered, then marked (the mark wins); review: right or wrong.
    void paintItems();
    void showTimes(long left, long allowed);
    // The captions of the mode: submit or view the result; `sealCaption` while leaving asks
    // first, else "退出".
    void showModeCaptions(bool leavingAsks, const QString& sealCaption);
    // Closes the window without asking again.
    void leave();
    // A button added to the bottom bar after the zoom buttons.
    void addBottomButton(QPushButton* button);
    // A widget under the item, above the status line.
    void addBelowItem(QWidget* widget);

    static QString testCaption();
    static QString reviewCaption();
    static QString leaveCaption();

    app::Context& ctx_;
    ItemNavigator nav_;
    bool leaving_ = false;

    ItemGrid* grid_ = nullptr;
    ItemPanel* panel_ = nullptr;
    ItemNavBar* navBar_ = nullptr;
    QTimer* timer_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPushButton* mark_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QLabel* timeAllowed_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* saved_ = nullptr;
    QLabel* rightAnswer_ = nullptr;
    // The status line under the item (empty and hidden unless a window uses it).
    QLabel* status_ = nullptr;

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    QWidget* buildTopBar();
    QWidget* buildSideBar();
    QWidget* buildBottomBar();
    void showNames(const practice::ExamItem& item);
    void showTechnical(const practice::ExamItem& item);
    void applyColours();
    qreal standardTextSize() const;

    QHBoxLayout* bottomRow_ = nullptr;
    QVBoxLayout* main_ = nullptr;
    std::array<QLabel*, 5> names_{};
    QLabel* tech9_ = nullptr;
    QLabel* tech10_ = nullptr;
    QFrame* technical_ = nullptr;
    QLabel* typeField_ = nullptr;
    QLabel* owner_ = nullptr;
    QLabel* examinee_ = nullptr;
    QLabel* pictureName_ = nullptr;
    QLabel* answerField_ = nullptr;
    bool fitted_ = false;
    bool colouring_ = false;
    // Larger text on a large screen until the user chooses a size.
    bool largeScreen_ = false;
};

}  // namespace ui
