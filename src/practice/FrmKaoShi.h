#pragma once

#include "app/Context.h"
#include "practice/PracticeSession.h"
#include "ui/ItemNavigation.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace ui {
class ItemGrid;
class ItemPanel;
}  // namespace ui

namespace practice {

// The practice test window: the items of the current user's test one at a time, the grid of
// item buttons, the countdown in minutes, marking, answering (saved and scored at once),
// sealing to continue later and submission with the result. After submission it serves for
// the review: items coloured right or wrong, the right options marked.
class FrmKaoShi : public QDialog {
    Q_OBJECT
public:
    explicit FrmKaoShi(Context& ctx, QWidget* parent = nullptr);
    ~FrmKaoShi() override;

    bool reviewMode() const;
    int itemCount() const { return nav_.count(); }
    int currentItem() const { return nav_.position(); }
    const ExamItem* current() const;
    ui::ItemGrid& grid() const { return *grid_; }
    ui::ItemPanel& panel() const { return *panel_; }
    bool timerRunning() const;

    // Opens the question editor on the current item's question; the edit button stays
    // disabled until it is set.
    std::function<void(const QString& questionId)> openEditor;
    // The printable report (score and reviewed test) to a PDF file; false when it could not
    // be written.
    bool printResultToPdf(const QString& path);

public Q_SLOTS:
    void ShowItem();
    void Answer();
    void Mark();
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();
    void GoToItem(int item);
    // The one-second timer: the session counts the seconds the clock has moved on since the
    // last tick; at the time allowed the test is submitted.
    void Tick();
    void SubmitClicked();
    void ExitClicked();
    void EditQuestion();
    // Review mode: a new test of the items that were not answered right.
    void RetakeWrong();
    // Review mode: the score report and the reviewed test to a printer or a PDF file.
    void PrintClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void buildControls();
    QWidget* buildTopBar();
    QWidget* buildSideBar();
    QWidget* buildBottomBar();
    void load();
    void openEmpty();
    void paintItems();
    void showNames(const ExamItem& item);
    void showPicture(const ExamItem& item);
    void showTechnical(const ExamItem& item);
    void showTimes();
    void showMode();
    // False, after saying so, when the submission could not be written.
    bool submit();
    void showResult();
    void leave();

    Context& ctx_;
    std::unique_ptr<PracticeSession> session_;
    ui::ItemNavigator nav_;
    bool leaving_ = false;

    ui::ItemGrid* grid_ = nullptr;
    ui::ItemPanel* panel_ = nullptr;
    ui::ItemNavBar* navBar_ = nullptr;
    QTimer* timer_ = nullptr;
    QPushButton* submit_ = nullptr;
    QPushButton* exit_ = nullptr;
    QPushButton* retake_ = nullptr;
    QPushButton* print_ = nullptr;
    QLabel* pass_ = nullptr;
    QPushButton* mark_ = nullptr;
    QPushButton* edit_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QLabel* timeAllowed_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* saved_ = nullptr;
    QLabel* rightAnswer_ = nullptr;
    std::array<QLabel*, 5> names_{};
    QLabel* tech9_ = nullptr;
    QLabel* tech10_ = nullptr;
    QFrame* technical_ = nullptr;
    QLabel* typeField_ = nullptr;
    QLabel* owner_ = nullptr;
    QLabel* examinee_ = nullptr;
    QLabel* pictureName_ = nullptr;
    QLabel* answerField_ = nullptr;
};

}  // namespace practice
