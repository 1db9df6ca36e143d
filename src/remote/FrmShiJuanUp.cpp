/*
 * Lists the local papers the current user may upload, shows his standing on the server and uploads
 * the selected paper. Upload calls ConfirmUpload, then runs UploadPaper through
 * app::RunOffUiThread. The worker posts progress back to this window through queued calls and
 * polls the atomic cancelRequested_, which CancelUpload sets. While transferring_ is set the
 * controls are locked and reject ignores closing. Each finished upload refreshes the counters,
 * standing and grid.
 */
#include "remote/FrmShiJuanUp.h"

#include "app/AppInfo.h"
#include "app/OffThread.h"
#include "remote/PaperUpload.h"
#include "remote/RemoteConnection.h"
#include "ui/NamedWidgets.h"
#include "ui/RowsTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace remote {

namespace {

const std::array<QString, 8> kCaptions{
    QStringLiteral("成功新上传试卷数为："),   QStringLiteral("成功新修改试卷数为："),
    QStringLiteral("新上传试题数为："),       QStringLiteral("新修改试题数为："),
    QStringLiteral("更新带图片的试题数为："), QStringLiteral("更新试题中图片总数为："),
    QStringLiteral("上传试题出错数为："),     QStringLiteral("进度：")};

// The leading space separates the number from its caption.
QString counter(int value) {
    return u' ' + QString::number(value);
}

}  // namespace

FrmShiJuanUp::FrmShiJuanUp(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmShiJuanUp"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 上传试卷"));
    buildControls();
    // Opening.
    if (!IsOnline(ctx_)) {
        upload_->setEnabled(false);
        ctx_.dialogs.message(QStringLiteral(" 网络出现问题，退出后，请检查网络连接情况！"));
    } else {
        standing_ = LoadServerStanding(ctx_);
        showStanding();
    }
    loadGrid();
}

void FrmShiJuanUp::buildControls() {
    s1_ = ui::makeLabel(QStringLiteral("LabelS1"), QString(), this);
    s2_ = ui::makeLabel(QStringLiteral("LabelS2"), QString(), this);
    s3_ = ui::makeLabel(QStringLiteral("LabelS3"), QString(), this);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("grdDataGrid"));
    auto* counters = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        info_[i] =
            ui::makeLabel(QStringLiteral("LabXinXi") + QString::number(i + 1), kCaptions[i], this);
        // Eight labels in two rows of four; for example, i = 5 goes to row 1, column 1.
        counters->addWidget(info_[i], i / 4, i % 4);
    }
    com_ = ui::makeLabel(QStringLiteral("LabelCom"), QString(), this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 1);
    bar_->setValue(0);
    upload_ =
        ui::makeButton(QStringLiteral("Com上传数据"), QStringLiteral("上 传 -- 选中的试卷"), this);
    cancel_ = ui::makeButton(QStringLiteral("Com取消上传"), QStringLiteral("取消上传"), this);
    cancel_->setEnabled(false);
    close_ = ui::makeButton(QStringLiteral("cmdClose"), QStringLiteral("关 闭"), this);

    auto* standing = new QHBoxLayout;
    standing->addWidget(new QLabel(QStringLiteral("服务器中的试卷数："), this));
    standing->addWidget(s1_);
    standing->addWidget(new QLabel(QStringLiteral("　可上传试卷数："), this));
    standing->addWidget(s2_);
    standing->addSpacing(20);
    standing->addWidget(s3_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(com_, 1);
    buttons->addWidget(upload_);
    buttons->addWidget(cancel_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(standing);
    layout->addWidget(grid_, 1);
    layout->addLayout(counters);
    layout->addWidget(bar_);
    layout->addLayout(buttons);

    connect(upload_, &QPushButton::clicked, this, &FrmShiJuanUp::Upload);
    connect(cancel_, &QPushButton::clicked, this, &FrmShiJuanUp::CancelUpload);
    connect(close_, &QPushButton::clicked, this, &FrmShiJuanUp::reject);
}

void FrmShiJuanUp::loadGrid() {
    const app::ProgramState& s = ctx_.state;
    const QString sql = UploadGridSql(s);
    try {
        papers_ = ctx_.openLocal()->query(
            sql, sql.contains(u'?') ? db::Params{s.CurrentUser.UserId} : db::Params{});
    } catch (const std::exception&) {
        // A failed query leaves an empty grid instead of propagating the exception.
        papers_ = db::Rows();
    }
    ui::fillTable(grid_, papers_);
}

void FrmShiJuanUp::showStanding() {
    s1_->setText(QString::number(standing_.serverPapers));
    const long quota = UploadQuota(ctx_.state, standing_);
    // A negative quota leaves the field blank.
    s2_->setText(quota >= 0 ? QString::number(quota) : QString());
    s3_->setText(StandingText(ctx_.state, standing_));
}

void FrmShiJuanUp::showCounters(const TransferCounters& c) {
    const std::array<int, 7> values{
        c.papersNew,    c.papersModified, c.questionsNew, c.questionsModified,
        c.withPictures, c.pictures,       c.errors};
    for (int i = 0; i < 7; ++i) {
        // When the paper itself failed, the two paper counters show an error word instead of
        // numbers; the question counters keep their numbers.
        const bool failed = c.paperFailed && i < 2;
        info_[i]->setText(kCaptions[i] + (failed ? QStringLiteral(" 错误") : counter(values[i])));
    }
}

void FrmShiJuanUp::showProgress(const TransferProgress& progress) {
    info_[7]->setText(kCaptions[7] + ProgressText(progress));
    // qMax keeps the maximum at least 1. A count of 0 would give QProgressBar a 0..0 range, which
    // it draws as a busy indicator.
    bar_->setRange(0, qMax(1, progress.count));
    bar_->setValue(progress.index);
}

void FrmShiJuanUp::setTransferring(bool on) {
    transferring_ = on;
    upload_->setEnabled(!on);
    grid_->setEnabled(!on);
    close_->setEnabled(!on);
    cancel_->setEnabled(on);
}

void FrmShiJuanUp::Upload() {
    const int row = grid_->currentRow();
    LocalPaper paper;
    // Without a valid selection the paper stays default-constructed, and ConfirmUpload decides
    // what to do with it.
    if (row >= 0 && row < papers_.size()) {
        paper.id = papers_.text(row, QStringLiteral("编号"));
        paper.name = papers_.text(row, QStringLiteral("名称"));
        paper.owner = papers_.text(row, QStringLiteral("用户号"));
        paper.total = static_cast<long>(papers_.integer(row, QStringLiteral("总题数")));
    }
    // An empty result ends here. Otherwise its value is passed to UploadPaper as the existed flag.
    const std::optional<bool> existed = ConfirmUpload(ctx_, paper, standing_);
    if (!existed) {
        return;
    }
    showCounters(TransferCounters());
    info_[7]->setText(kCaptions[7]);
    com_->clear();
    // Reset before the worker starts so an earlier cancel does not stop this upload.
    cancelRequested_ = false;
    setTransferring(true);
    TransferReport report;
    // report is captured by reference and read after RunOffUiThread returns. Progress reaches
    // showProgress through a queued call, so the widgets are touched only on the window's thread.
    app::RunOffUiThread(ctx_, [&](Context& worker) {
        report = UploadPaper(
            worker, paper.id, *existed,
            [this](const TransferProgress& p) {
                QMetaObject::invokeMethod(
                    this, [this, p] { showProgress(p); }, Qt::QueuedConnection);
            },
            cancelRequested_);
    });
    setTransferring(false);
    showCounters(report.counters);
    com_->setText(report.progressText);
    if (!report.message.isEmpty()) {
        ctx_.dialogs.message(report.message, report.title);
    }
    // Standing and grid are reloaded after every upload, whatever its outcome.
    standing_ = LoadServerStanding(ctx_);
    showStanding();
    loadGrid();
}

void FrmShiJuanUp::CancelUpload() {
    cancelRequested_ = true;
}

void FrmShiJuanUp::reject() {
    // Both Escape and the close button end here, and both are ignored while a transfer runs.
    if (transferring_) {
        return;
    }
    QDialog::reject();
}

}  // namespace remote
