/*
 * Shows one row per examinee of a category, as returned by Monitor, in a modal grid that refreshes
 * on a QTimer and on the refresh button. Each Refresh converts the raw rows through shown(), which
 * also counts online and submitted examinees for the summary label, and puts the selection back on
 * the same row index. When Monitor fails, the timer stops, and the next successful Refresh starts
 * it again.
 */
#include "netexam/FrmKsJianKong.h"

#include "netexam/ExamAdmin.h"
#include "ui/NamedWidgets.h"
#include "ui/RowsTable.h"
#include "ui/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace netexam {

namespace {

// The monitor's rows as the grid shows them: 在线 and 考毕否 as words.
db::Rows shown(const db::Rows& rows, int& online, int& finished) {
    // The output always has exactly these seven columns in this order: the status text takes the
    // place of the raw 在线 and 考毕否 flags, and the heartbeat becomes a time string.
    const QStringList columns{QStringLiteral("考试人"),   QStringLiteral("姓名"),
                              QStringLiteral("状态"),     QStringLiteral("剩余分钟"),
                              QStringLiteral("心跳时间"), QStringLiteral("已答题数"),
                              QStringLiteral("总题数")};
    QList<QVariantList> out;
    // online and finished are only added to, never reset, so the caller must pass counters that
    // start at zero, as Refresh does.
    for (int r = 0; r < rows.size(); ++r) {
        const bool in = rows.value(r, QStringLiteral("在线")).toBool();
        // Any 考毕否 value above zero counts as submitted. The status checks done first, so a row
        // with both flags set reads 已交卷 but is still counted in online as well.
        const bool done = rows.integer(r, QStringLiteral("考毕否")) > 0;
        online += in ? 1 : 0;
        finished += done ? 1 : 0;
        // An invalid or null heartbeat shows as an empty cell instead of a formatted time.
        const QDateTime beat = rows.value(r, QStringLiteral("心跳时间")).toDateTime();
        out << QVariantList{rows.text(r, QStringLiteral("考试人")),
                            rows.text(r, QStringLiteral("姓名")),
                            done ? QStringLiteral("已交卷")
                                 : (in ? QStringLiteral("正在考试") : QStringLiteral("未在线")),
                            rows.integer(r, QStringLiteral("剩余分钟")),
                            beat.isValid() ? beat.toString(QStringLiteral("HH:mm:ss")) : QString(),
                            rows.integer(r, QStringLiteral("已答题数")),
                            rows.integer(r, QStringLiteral("总题数"))};
    }
    return db::Rows(columns, out);
}

}  // namespace

// The first Refresh runs before the timer starts, so the grid is already filled when the dialog
// opens. If that Refresh fails, its stop() has no effect on the idle timer, and start() below
// begins polling anyway.
FrmKsJianKong::FrmKsJianKong(app::Context& ctx, QString category, QWidget* parent)
    : QDialog(parent), ctx_(ctx), category_(std::move(category)) {
    setObjectName(QStringLiteral("FrmKsJianKong"));
    setWindowTitle(QStringLiteral("考场监控 - 考类[") + category_ + u']');
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("grdDataGrid"));
    summary_ = ui::makeLabel(QStringLiteral("Label汇总"), QString(), this);
    auto* refresh = ui::makeButton(QStringLiteral("cmdRefresh"), QStringLiteral("刷 新"), this);
    auto* close = ui::makeButton(QStringLiteral("cmdClose"), QStringLiteral("关 闭"), this);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerShuaXin"));
    // With refreshSeconds at 5, the interval is 5000 ms.
    timer_->setInterval(refreshSeconds * 1000);
    auto* bar = new QHBoxLayout;
    bar->addWidget(summary_, 1);
    bar->addWidget(refresh);
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(bar);
    ui::fitOnScreen(*this, QSize(900, 560));
    connect(refresh, &QPushButton::clicked, this, &FrmKsJianKong::Refresh);
    connect(close, &QPushButton::clicked, this, &FrmKsJianKong::accept);
    connect(timer_, &QTimer::timeout, this, &FrmKsJianKong::Refresh);
    Refresh();
    timer_->start();
}

void FrmKsJianKong::Refresh() {
    const std::optional<db::Rows> rows = Monitor(ctx_, category_);
    if (!rows) {
        // The server is away: stop asking until the user refreshes.
        timer_->stop();
        return;
    }
    // The selected row is read before fillTable rebuilds the grid. It is restored at column 0 only
    // if the new grid still has that many rows.
    const int row = grid_->currentRow();
    int online = 0;
    int finished = 0;
    ui::fillTable(grid_, shown(*rows, online, finished));
    if (row >= 0 && row < grid_->rowCount()) {
        grid_->setCurrentCell(row, 0);
    }
    // The total comes from the raw row count. For example, 30 rows with 12 online and 8 submitted
    // read 考生 30 人，正在考试 12 人，已交卷 8 人.
    summary_->setText(
        QStringLiteral("考生 %1 人，正在考试 %2 人，已交卷 %3 人；%4 刷新（每 %5 秒）")
            .arg(rows->size())
            .arg(online)
            .arg(finished)
            .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")))
            .arg(refreshSeconds));
    // This restarts polling after a failed refresh stopped it, once a manual refresh succeeds.
    if (!timer_->isActive()) {
        timer_->start();
    }
}

}  // namespace netexam
