#pragma once

#include "app/Context.h"
#include "question/Answer.h"
#include "study/StudySession.h"

#include <QDialog>
#include <QSize>

#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMovie;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;
class QTimer;

namespace ui {
class MediaView;
}

namespace study {

// The study view: walks the study set one question at a time, checks each answer at once,
// shows the verdict and the explanation and counts the attempt.
class FrmKuanPing : public QDialog {
    Q_OBJECT
public:
    // `layoutSize` in pixels: the size chosen on the main window; empty, or the size the
    // screen's class gives, maximises the window (see PlaceWindow).
    FrmKuanPing(Context& ctx, int questionSeconds, QSize layoutSize, QWidget* parent = nullptr);
    ~FrmKuanPing() override;

    StudySession& session() { return *session_; }
    bool answered() const { return answered_; }
    double remainingSeconds() const { return remaining_; }
    bool countdownRunning() const;
    bool optionSelected(int index) const { return selected_[static_cast<size_t>(index)]; }

    // Opens the question editor on a question; until the editor exists nothing is set and
    // the jump stays disabled.
    std::function<void(const QString& questionId)> openEditor;
    // The screen the editor would open on; empty: the window's own screen.
    void setScreenPixels(const QSize& pixels) { screenPixels_ = pixels; }
    // Maximises the window on, or fits it into, that available area of a screen.
    void placeOn(const QRect& available, const QSize& screenPixels);
    // The text size in points; Ctrl++ / Ctrl+- step it and the settings remember it.
    int textPoints() const;
    void stepTextSize(int steps);

public Q_SLOTS:
    void ShowQuestion();
    void ToggleOption(int index);
    void CheckAnswer();
    void NextQuestion();
    void NavigateFirst();
    void NavigateLast();
    void NavigatePrevious();
    void MarkDifficult();
    void Countdown();
    void ToggleCountdown();
    void JumpToEditor();
    void HideAnswerPanel();
    // "我答对了": the typed answer just marked wrong counts as right.
    void SelfGradeRight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    QWidget* buildTopBar();
    QWidget* buildOptions();
    QWidget* buildAnswerFrame();
    QWidget* buildAnswerPanel();
    QWidget* buildBottomBar();
    void resetQuestionControls();
    void fillTexts(const StudyQuestion& q);
    void applyTypeLayout(const StudyQuestion& q);
    void showCodeNames(const StudyQuestion& q);
    void showQuestionPicture(const StudyQuestion& q);
    void showRoleControls(const StudyQuestion& q);
    void startCountdown();
    void stopCountdown();
    void showPosition();
    void showVerdict(const Verdict& verdict);
    void playAnimation(bool right);
    bool showExplanationPicture(const StudyQuestion& q);
    void showMarks();
    void stopAndNext();
    bool answerKey(const QKeyEvent* event);
    bool filterKey(QObject* watched, const QKeyEvent* event);
    void setTabOrderOfControls();
    void showOwnAnswer(const Verdict& verdict);
    void colourVerdict();
    QString typedText() const;
    QString animationPath(const QString& name) const;

    Context& ctx_;
    int questionSeconds_;
    QSize layoutSize_;
    std::unique_ptr<StudySession> session_;

    question::OptionMarks selected_{};
    double remaining_ = 0;
    bool answered_ = false;
    bool showPanel_ = false;
    bool showPicture2_ = false;
    bool countdownShown_ = true;
    bool verdictRight_ = false;
    QSize screenPixels_;

    QTextBrowser* question_ = nullptr;
    std::array<QLabel*, question::kMaxOptions> optionTexts_{};
    std::array<QLabel*, question::kMaxOptions> letters_{};
    std::array<QLabel*, question::kMaxOptions> marks_{};
    QTextBrowser* explanation_ = nullptr;
    QGroupBox* answerFrame_ = nullptr;
    QLineEdit* typedAnswer_ = nullptr;
    QPlainTextEdit* essay_ = nullptr;
    QLabel* ownAnswer_ = nullptr;
    QPushButton* selfRight_ = nullptr;
    QPushButton* submit_ = nullptr;
    QLabel* okErr_ = nullptr;
    QMovie* okErrMovie_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* difficult_ = nullptr;
    QLineEdit* jump_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* countdown_ = nullptr;
    QTimer* timer_ = nullptr;
    ui::MediaView* picture1_ = nullptr;
    ui::MediaView* picture2_ = nullptr;
    QGroupBox* answerPanel_ = nullptr;
    QLabel* storedAnswer_ = nullptr;
    QLabel* page_ = nullptr;
    std::array<QLabel*, 5> codeNames_{};
    QWidget* technical_ = nullptr;
    QLabel* owner_ = nullptr;
    QLabel* number_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* cmdNext_ = nullptr;
};

}  // namespace study
