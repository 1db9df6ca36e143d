#pragma once

#include "app/Context.h"
#include "app/EditTarget.h"
#include "records/StudySet.h"

#include <QDialog>
#include <QMainWindow>
#include <QSize>

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace practice {
class FrmSetKS;
}

namespace study {

class FrmKuanPing;

// The main window: who is working, what is selected, the motto, and the buttons that start
// every other function.
class FrmLogin : public QMainWindow {
    Q_OBJECT
public:
    explicit FrmLogin(Context& ctx, QWidget* parent = nullptr);

    int questionSeconds() const { return questionSeconds_; }
    QSize layoutSize() const { return layoutSize_; }

    // Shows a new study view; the default runs it modally. Tests look at it instead.
    std::function<void(FrmKuanPing&)> studyRunner;
    // Shows the test settings window the same way.
    std::function<void(practice::FrmSetKS&)> settingsRunner;
    // Open the question editor and the paper editor (set to the real windows); tests may
    // replace them.
    std::function<void(const app::EditTarget&)> questionEditorOpener;
    std::function<void(const app::EditTarget&)> paperEditorOpener;
    // The window of a later part of the program; its button stays disabled until it is set.
    std::function<void()> importOpener;
    // Runs a modal window of another part; the default is exec(). Tests look at it instead.
    std::function<void(QDialog&)> dialogRunner;

    // The server choice, after the network check.
    void OpenServerChoice();
    void OpenCompaction();
    // Only for the author with reviewer credibility (app::Roles::mayUseSqlConsole); returns
    // whether the console opened.
    bool OpenSqlConsole();
    // The upload and download buttons: after the network check and the server, for a user
    // logged in on the server; otherwise the remote login. Each returns whether its window
    // would open.
    bool OpenPaperUpload();
    bool OpenPaperDownload();
    // The online exam: the examinee login once the server is reached.
    bool OpenOnlineExam();

    // The screen decides which study sizes are offered; a test passes its own.
    void applyScreenSize(const QSize& screenPixels);
    // Each returns whether its window would open.
    bool OpenQuestionEditor(const QSize& screenPixels);
    bool OpenPaperEditor();
    bool OpenImport();
    bool CurrentPaperGuard();
    // The test settings window in its settings ("设置参数") or practice-test ("模拟测试") mode.
    void OpenTestSettings(const QString& mode);

public Q_SLOTS:
    void Activate();
    void ShowSelection();
    void ShowMotto();
    // The number of wrong-book questions due today (LabDue).
    void ShowDueCount();
    void ShowTitles();
    void TogglePaperList();
    void ChooseCurrentPaper(int row);
    void StartStudy(study::StudyMode mode);
    // The statistics window; a question double-clicked there is studied on its own.
    void OpenStatistics();
    void ChooseSeconds(int index);
    void ChooseSize(int index);
    void Busy(bool on);
    // The remote-account button: after the network and server checks, the remote login
    // window, or the profile window for a user logged in on the server. The user display
    // is refreshed when it closes.
    void openRemoteAccount();
    // Lab信誉 (maker and author only): the versions are read from the server again, then
    // the version and synchronisation window opens. Returns whether it opened.
    bool OpenVersionWindow();
    // Marks the five remote buttons with whether the machine has a network connection.
    void showOnlineFlags();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runDialog(QDialog& dialog);
    // After a child window: the current paper is counted and read again (the window may have
    // added, deleted or imported questions, or loaded another paper), then shown.
    void childWindowClosed();
    void refreshCurrentPaper();
    void runStudyView();
    void runQuestionEditor(const app::EditTarget& target);
    void runPaperEditor(const app::EditTarget& target);
    void buildControls();
    QWidget* buildHeader();
    QWidget* buildStatus();
    QWidget* buildSelection();
    QWidget* buildSettings();
    QWidget* buildButtons();
    QPushButton* addButton(const QString& name, const QString& caption);
    void disableUntilBuilt(QPushButton* button, const QString& tooltip);
    void showUser();
    void labelClicked(QObject* label);
    QSize screenPixels() const;
    // The network check, the server and the remote login before a shared-bank window.
    bool remoteReady();

    Context& ctx_;
    int questionSeconds_ = 60;
    QSize layoutSize_;
    QSize detectedLayout_{1024, 768};

    QLabel* title_ = nullptr;
    QLabel* currentPaper_ = nullptr;
    QListWidget* paperList_ = nullptr;
    QLabel* lx_[6] = {};
    QLabel* user_ = nullptr;
    QLabel* credibility_ = nullptr;
    QLabel* net_ = nullptr;
    QLabel* motto_ = nullptr;
    QLabel* due_ = nullptr;
    QLabel* top01_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* dbVersion_ = nullptr;
    QComboBox* seconds_ = nullptr;
    QButtonGroup* sizes_ = nullptr;
    QLabel* busyText_ = nullptr;
    QProgressBar* busyAnim_ = nullptr;
    QTimer* mottoTimer_ = nullptr;
    QPushButton* remoteAccount_ = nullptr;
    QWidget* buttonBox_ = nullptr;
};

}  // namespace study
