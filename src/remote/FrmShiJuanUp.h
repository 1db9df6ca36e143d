#pragma once

#include "app/Context.h"
#include "db/Rows.h"
#include "remote/PaperSharing.h"

#include <QDialog>

#include <array>
#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace remote {

// Paper upload: the local papers the user may publish, his standing on the server, and the
// upload of the selected paper with its questions, run off the window's thread with a
// progress bar and a cancel button.
class FrmShiJuanUp : public QDialog {
    Q_OBJECT
public:
    explicit FrmShiJuanUp(Context& ctx, QWidget* parent = nullptr);

    // Com上传数据.
    void Upload();
    // Stops a running upload between two questions.
    void CancelUpload();
    bool transferring() const { return transferring_; }

protected:
    void reject() override;

private:
    void buildControls();
    void loadGrid();
    void showStanding();
    void showCounters(const TransferCounters& counters);
    void showProgress(const TransferProgress& progress);
    void setTransferring(bool on);

    Context& ctx_;
    ServerStanding standing_;
    db::Rows papers_;
    QTableWidget* grid_ = nullptr;
    QLabel* s1_ = nullptr;
    QLabel* s2_ = nullptr;
    QLabel* s3_ = nullptr;
    std::array<QLabel*, 8> info_{};
    QLabel* com_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPushButton* upload_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
    std::atomic<bool> cancelRequested_{false};
    bool transferring_ = false;
};

}  // namespace remote
