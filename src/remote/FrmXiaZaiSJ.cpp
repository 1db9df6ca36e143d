/*
 * Lists server papers by category or the user's own, downloads the selected paper's questions and,
 * by credibility level, reviews, rates, prices or deletes server papers. Every listing starts a
 * ten-second countdown, driven by timer_ and Tick, that locks the list controls and the download
 * button. Download calls ConfirmDownload, then runs DownloadPaper through app::RunOffUiThread with
 * queued progress calls and the atomic cancelRequested_. Afterwards the local paper list, standing
 * and labels are reloaded. The review actions call their remote function with the selected id and
 * relist on success.
 */
#include "remote/FrmXiaZaiSJ.h"

#include "app/AppInfo.h"
#include "app/OffThread.h"
#include "app/Log.h"
#include "records/Papers.h"
#include "remote/PaperDownload.h"
#include "remote/RemoteConnection.h"
#include "ui/NamedWidgets.h"
#include "ui/RowsTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace remote {

namespace {

// Length of the lock after each listing, counted down once per second by Tick.
constexpr int kDelaySeconds = 10;

const std::array<QString, 8> kCaptions{
    QStringLiteral("成功新下载试卷数为："),   QStringLiteral("成功新修改试卷数为："),
    QStringLiteral("新下载试题数为："),       QStringLiteral("新修改试题数为："),
    QStringLiteral("更新带图片的试题数为："), QStringLiteral("更新试题中图片总数为："),
    QStringLiteral("下载试题出错数为："),     QStringLiteral("进度：")};

const QString kDownloadCaption = QStringLiteral("下 载 -- 该选中试卷的试题");

}  // namespace

FrmXiaZaiSJ::FrmXiaZaiSJ(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmXiaZaiSJ"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 下载及审核试卷"));
    buildControls();
    const int level = ctx_.state.CurrentUser.Credibility;
    const bool online = IsOnline(ctx_);
    // Download needs both a connection and a positive DownloadPageSize for the user's credibility
    // level.
    download_->setEnabled(online && DownloadPageSize(level) > 0);
    if (online) {
        // When offline, standing_ stays default-constructed and showLabels still uses it.
        standing_ = LoadServerStanding(ctx_);
    }
    showLabels();
    ListCategory();
}

void FrmXiaZaiSJ::buildControls() {
    categoryLabel_ = ui::makeLabel(QStringLiteral("Label类别"), QStringLiteral("类别："), this);
    category_ = new QComboBox(this);
    category_->setObjectName(QStringLiteral("ComboDrop"));
    const app::ListTable& categories = ctx_.state.list(app::ListKind::Category);
    // The first entry carries an empty code as its data, and list passes currentData as the
    // category argument.
    category_->addItem(QStringLiteral("（全部类别）"), QString());
    // Starts at 1, so entry 0 of the category table is never offered. Names and Codes are read at
    // the same index.
    for (int i = 1; i < categories.Codes.size(); ++i) {
        category_->addItem(categories.Names.value(i), categories.Codes.value(i));
    }
    ownButton_ = ui::makeButton(QStringLiteral("CommandZiJi"), QStringLiteral("自己的试卷"), this);
    refresh_ = ui::makeButton(QStringLiteral("cmdRefresh"), QStringLiteral("刷 新"), this);
    s1_ = ui::makeLabel(QStringLiteral("LabelS1"), QString(), this);
    s2_ = ui::makeLabel(QStringLiteral("LabelS2"), QString(), this);
    s3_ = ui::makeLabel(QStringLiteral("LabelS3"), QString(), this);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("grdDataGrid"));
    auto* counters = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        info_[i] =
            ui::makeLabel(QStringLiteral("LabXinXi") + QString::number(i + 1), kCaptions[i], this);
        counters->addWidget(info_[i], i / 4, i % 4);
    }
    com_ = ui::makeLabel(QStringLiteral("LabelCom"), QString(), this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 1);
    bar_->setValue(0);
    download_ = ui::makeButton(QStringLiteral("Com下载数据"), kDownloadCaption, this);
    cancel_ = ui::makeButton(QStringLiteral("Com取消下载"), QStringLiteral("取消下载"), this);
    cancel_->setEnabled(false);
    close_ = ui::makeButton(QStringLiteral("cmdClose"), QStringLiteral("关 闭"), this);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerYanShi"));
    // One-second ticks; startDelay starts the timer and Tick stops it at zero.
    timer_->setInterval(1000);

    auto* top = new QHBoxLayout;
    top->addWidget(categoryLabel_);
    top->addWidget(category_, 1);
    top->addWidget(ownButton_);
    top->addWidget(refresh_);
    top->addSpacing(20);
    top->addWidget(new QLabel(QStringLiteral("已下载试卷数："), this));
    top->addWidget(s1_);
    top->addWidget(new QLabel(QStringLiteral("　可下载试卷数："), this));
    top->addWidget(s2_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(com_, 1);
    bottom->addWidget(download_);
    bottom->addWidget(cancel_);
    bottom->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(s3_);
    layout->addWidget(grid_, 1);
    layout->addLayout(counters);
    layout->addWidget(bar_);
    layout->addWidget(buildReviewBar());
    layout->addLayout(bottom);

    connect(category_, &QComboBox::activated, this, &FrmXiaZaiSJ::ListCategory);
    connect(ownButton_, &QPushButton::clicked, this, &FrmXiaZaiSJ::ListOwn);
    connect(refresh_, &QPushButton::clicked, this, &FrmXiaZaiSJ::Refresh);
    connect(timer_, &QTimer::timeout, this, &FrmXiaZaiSJ::Tick);
    connect(download_, &QPushButton::clicked, this, &FrmXiaZaiSJ::Download);
    connect(cancel_, &QPushButton::clicked, this, &FrmXiaZaiSJ::CancelDownload);
    connect(close_, &QPushButton::clicked, this, &FrmXiaZaiSJ::reject);
}

QWidget* FrmXiaZaiSJ::buildReviewBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const int level = ctx_.state.CurrentUser.Credibility;
    auto* review = ui::makeButton(QStringLiteral("Com审核试卷"), QStringLiteral("审核试卷"), bar);
    auto* unreview = ui::makeButton(QStringLiteral("Com反向审核"), QStringLiteral("反向审核"), bar);
    number_ = new QComboBox(bar);
    number_->setObjectName(QStringLiteral("Combo数字"));
    // The digits 0 to 9 supply the value for both SetLevel and SetPrice.
    for (int n = 0; n <= 9; ++n) {
        number_->addItem(QString::number(n));
    }
    auto* setLevel =
        ui::makeButton(QStringLiteral("Com设置信誉度"), QStringLiteral("设置信誉度"), bar);
    auto* setPrice =
        ui::makeButton(QStringLiteral("Com设置虚拟金"), QStringLiteral("设置虚拟金"), bar);
    auto* remove = ui::makeButton(QStringLiteral("cmdDelete"), QStringLiteral("删除试卷"), bar);
    // Level 7 or more may review and unreview, 8 may also set the level, and 9 may also set the
    // price and delete. For example, level 8 gets the first three buttons only.
    review->setEnabled(level >= 7);
    unreview->setEnabled(level >= 7);
    setLevel->setEnabled(level >= 8);
    setPrice->setEnabled(level >= 9);
    remove->setEnabled(level >= 9);
    for (QWidget* w :
         std::initializer_list<QWidget*>{review, unreview, number_, setLevel, setPrice, remove}) {
        row->addWidget(w);
    }
    row->addStretch(1);
    connect(review, &QPushButton::clicked, this, &FrmXiaZaiSJ::Review);
    connect(unreview, &QPushButton::clicked, this, &FrmXiaZaiSJ::Unreview);
    connect(setLevel, &QPushButton::clicked, this, &FrmXiaZaiSJ::SetLevel);
    connect(setPrice, &QPushButton::clicked, this, &FrmXiaZaiSJ::SetPrice);
    connect(remove, &QPushButton::clicked, this, &FrmXiaZaiSJ::Delete);
    return bar;
}

// ---- listing ---------------------------------------------------------------------------------

void FrmXiaZaiSJ::ListCategory() {
    list(false);
}

void FrmXiaZaiSJ::ListOwn() {
    list(true);
}

// Repeats the last kind of listing, own or by category, which is why the review actions relist
// through here.
void FrmXiaZaiSJ::Refresh() {
    list(own_);
}

// Own listings still pass the combo's current category along with own = true.
void FrmXiaZaiSJ::list(bool own) {
    own_ = own;
    try {
        papers_ = ListServerPapers(ctx_, category_->currentData().toString(), own);
    } catch (const std::exception& error) {
        // On failure the error is logged, the grid is emptied and the stored remote-open message
        // is shown; the countdown still starts below.
        app::log::caught(app::log::remote(), "FrmXiaZaiSJ list", error);
        papers_ = db::Rows();
        ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
    }
    ui::fillTable(grid_, papers_);
    startDelay();
}

// Replaces both the category caption and the download caption with the remaining seconds.
void FrmXiaZaiSJ::startDelay() {
    for (QWidget* w : std::initializer_list<QWidget*>{category_, ownButton_, refresh_, download_}) {
        w->setEnabled(false);
    }
    countdown_ = kDelaySeconds;
    categoryLabel_->setText(QString::number(countdown_) + QStringLiteral(" 秒"));
    download_->setText(QStringLiteral("请等待：") + categoryLabel_->text());
    timer_->start();
}

void FrmXiaZaiSJ::Tick() {
    // Decrements before checking. From 10 the label shows 9 after the first second, and the tenth
    // tick reaches 0, stops the timer and restores the captions.
    --countdown_;
    categoryLabel_->setText(QString::number(countdown_) + QStringLiteral(" 秒"));
    download_->setText(QStringLiteral("请等待：") + categoryLabel_->text());
    if (countdown_ > 0) {
        return;
    }
    timer_->stop();
    for (QWidget* w : std::initializer_list<QWidget*>{category_, ownButton_, refresh_}) {
        w->setEnabled(true);
    }
    // Download comes back only when online.
    download_->setEnabled(IsOnline(ctx_));
    categoryLabel_->setText(QStringLiteral("类别："));
    download_->setText(kDownloadCaption);
}

void FrmXiaZaiSJ::showLabels() {
    // s2_ shows the quota DownloadQuota derives from this same count.
    const long foreign = LocalForeignPapers(ctx_);
    s1_->setText(QString::number(foreign));
    s2_->setText(QString::number(DownloadQuota(ctx_.state, foreign)));
    s3_->setText(StandingText(ctx_.state, standing_));
}

// ---- download --------------------------------------------------------------------------------

int FrmXiaZaiSJ::currentRow() const {
    const int row = grid_->currentRow();
    // Returns -1 both for no selection and for a row beyond papers_, for example after a relist
    // shrank the rows.
    return row >= 0 && row < papers_.size() ? row : -1;
}

QString FrmXiaZaiSJ::currentId() const {
    const int row = currentRow();
    // Returns an empty id when nothing valid is selected; the review functions receive it
    // unchanged.
    return row >= 0 ? papers_.text(row, QStringLiteral("编号")) : QString();
}

void FrmXiaZaiSJ::showCounters(const TransferCounters& c) {
    const std::array<int, 7> values{
        c.papersNew,    c.papersModified, c.questionsNew, c.questionsModified,
        c.withPictures, c.pictures,       c.errors};
    for (int i = 0; i < 7; ++i) {
        info_[i]->setText(kCaptions[i] + u' ' + QString::number(values[i]));
    }
}

void FrmXiaZaiSJ::showProgress(const TransferProgress& progress) {
    info_[7]->setText(kCaptions[7] + ProgressText(progress));
    bar_->setRange(0, qMax(1, progress.count));
    bar_->setValue(progress.index);
}

void FrmXiaZaiSJ::setTransferring(bool on) {
    transferring_ = on;
    for (QWidget* w : std::initializer_list<QWidget*>{download_, grid_, close_, category_,
                                                      ownButton_, refresh_}) {
        w->setEnabled(!on);
    }
    cancel_->setEnabled(on);
}

void FrmXiaZaiSJ::Download() {
    const int row = currentRow();
    // A missing selection is refused here before anything is asked.
    if (row < 0) {
        ctx_.dialogs.message(QStringLiteral("你没有选择试卷，请选择【单个试卷】后再操作！"));
        return;
    }
    ListedPaper paper;
    paper.id = papers_.text(row, QStringLiteral("编号"));
    paper.total = static_cast<long>(papers_.integer(row, QStringLiteral("总题数")));
    paper.price = static_cast<int>(papers_.integer(row, QStringLiteral("虚拟金")));
    paper.reviewDate = papers_.value(row, QStringLiteral("审核日期")).toDateTime();
    // An empty result ends the download; otherwise the int goes to DownloadPaper. showLabels runs
    // first, so the labels refresh even when the user declines.
    const std::optional<int> xzcs = ConfirmDownload(ctx_, paper);
    showLabels();
    if (!xzcs) {
        return;
    }
    showCounters(TransferCounters());
    info_[7]->setText(kCaptions[7]);
    com_->clear();
    // Cleared before the worker starts so a cancel from a previous download does not stop this
    // one.
    cancelRequested_ = false;
    setTransferring(true);
    TransferReport report;
    // report is captured by reference and read after RunOffUiThread returns. Progress is queued to
    // showProgress on the window's thread.
    app::RunOffUiThread(ctx_, [&](Context& worker) {
        report = DownloadPaper(
            worker, paper.id, *xzcs,
            [this](const TransferProgress& p) {
                QMetaObject::invokeMethod(
                    this, [this, p] { showProgress(p); }, Qt::QueuedConnection);
            },
            cancelRequested_);
    });
    // setTransferring(false) enables download_ unconditionally, and the next line limits it to
    // online.
    setTransferring(false);
    download_->setEnabled(IsOnline(ctx_));
    showCounters(report.counters);
    com_->setText(report.progressText);
    if (!report.message.isEmpty()) {
        ctx_.dialogs.message(report.message, report.title);
    }
    // The local paper list is reloaded since the download may have added or changed papers.
    records::LoadPaperList(ctx_);
    standing_ = LoadServerStanding(ctx_);
    showLabels();
}

void FrmXiaZaiSJ::CancelDownload() {
    cancelRequested_ = true;
}

void FrmXiaZaiSJ::reject() {
    // Closing is ignored while a download runs.
    if (transferring_) {
        return;
    }
    QDialog::reject();
}

// ---- review ----------------------------------------------------------------------------------

void FrmXiaZaiSJ::Review() {
    // Each review action relists only when its remote call reports success.
    if (ReviewPaper(ctx_, currentId())) {
        Refresh();
    }
}

void FrmXiaZaiSJ::Unreview() {
    if (UnreviewPaper(ctx_, currentId())) {
        Refresh();
    }
}

void FrmXiaZaiSJ::SetLevel() {
    if (SetPaperLevel(ctx_, currentId(), number_->currentText().toInt())) {
        Refresh();
    }
}

void FrmXiaZaiSJ::SetPrice() {
    if (SetPaperPrice(ctx_, currentId(), number_->currentText().toInt())) {
        Refresh();
    }
}

void FrmXiaZaiSJ::Delete() {
    const int row = currentRow();
    // The question total of the selected row, or 0 when none is selected, is passed along with the
    // id.
    const long total =
        row >= 0 ? static_cast<long>(papers_.integer(row, QStringLiteral("总题数"))) : 0;
    if (DeleteServerPaper(ctx_, currentId(), total)) {
        Refresh();
    }
}

}  // namespace remote
