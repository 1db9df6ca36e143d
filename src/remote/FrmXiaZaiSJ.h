#pragma once

#include "app/Context.h"
#include "db/Rows.h"
#include "remote/PaperSharing.h"

#include <QDialog>

#include <array>
#include <atomic>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace remote {

// Paper download and review: the server's papers by category or the user's own, the
// download of the selected paper into the local bank (off the window's thread, with progress
// and a cancel button), and review, reverse review, credibility, price and delete for users
// of high credibility. Every listing is followed by a ten-second wait.
class FrmXiaZaiSJ : public QDialog {
    Q_OBJECT
public:
    explicit FrmXiaZaiSJ(Context& ctx, QWidget* parent = nullptr);

    // ComboDrop, CommandZiJi, cmdRefresh.
    void ListCategory();
    void ListOwn();
    void Refresh();
    // One second of TimerYanShi.
    void Tick();
    // Com下载数据 and the reviewers' buttons.
    void Download();
    void Review();
    void Unreview();
    void SetLevel();
    void SetPrice();
    void Delete();
    void CancelDownload();
    bool transferring() const { return transferring_; }

protected:
    void reject() override;

private:
    void buildControls();
    QWidget* buildReviewBar();
    void list(bool own);
    void startDelay();
    void showLabels();
    void showCounters(const TransferCounters& counters);
    void showProgress(const TransferProgress& progress);
    void setTransferring(bool on);
    int currentRow() const;
    QString currentId() const;

    Context& ctx_;
    db::Rows papers_;
    bool own_ = false;
    int countdown_ = 0;
    ServerStanding standing_;
    QTableWidget* grid_ = nullptr;
    QComboBox* category_ = nullptr;
    QComboBox* number_ = nullptr;
    QLabel* categoryLabel_ = nullptr;
    QLabel* s1_ = nullptr;
    QLabel* s2_ = nullptr;
    QLabel* s3_ = nullptr;
    std::array<QLabel*, 8> info_{};
    QLabel* com_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* ownButton_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* download_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
    QTimer* timer_ = nullptr;
    std::atomic<bool> cancelRequested_{false};
    bool transferring_ = false;
};

}  // namespace remote
