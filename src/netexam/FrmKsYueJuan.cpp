/*
 * Lists a category's items that wait for hand marking and lets the administrator score the current
 * one. Refresh reloads items_ from MarkingList and refills the grid; showCurrent, run on every
 * change of current cell and after each refresh, limits the score box to the current item's points
 * and preloads its present score; Mark sends the score for the current item's key and refreshes
 * when the server stores it. Grid rows index straight into items_, so the two must always be
 * refilled together.
 */
#include "netexam/FrmKsYueJuan.h"

#include "netexam/ExamAdmin.h"
#include "netexam/FrmKsLeibie.h"
#include "ui/NamedWidgets.h"
#include "ui/RowsTable.h"
#include "ui/ScreenFit.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace netexam {

FrmKsYueJuan::FrmKsYueJuan(app::Context& ctx, QString category, QWidget* parent)
    : QDialog(parent), ctx_(ctx), category_(std::move(category)) {
    setObjectName(QStringLiteral("FrmKsYueJuan"));
    setWindowTitle(QStringLiteral("人工阅卷 - 考类[") + category_ + u']');
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("grdDataGrid"));
    score_ = new QDoubleSpinBox(this);
    score_->setObjectName(QStringLiteral("Text得分"));
    score_->setDecimals(2);
    score_->setSingleStep(0.5);
    reason_ = new QLineEdit(this);
    reason_->setObjectName(QStringLiteral("Text原因"));
    reason_->setPlaceholderText(QStringLiteral("评分说明（可不填）"));
    auto* mark = ui::makeButton(QStringLiteral("Command评分"), QStringLiteral("给 分"), this);
    auto* refresh = ui::makeButton(QStringLiteral("cmdRefresh"), QStringLiteral("刷 新"), this);
    auto* close = ui::makeButton(QStringLiteral("cmdClose"), QStringLiteral("关 闭"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("得分："), this));
    bar->addWidget(score_);
    bar->addWidget(reason_, 1);
    bar->addWidget(mark);
    bar->addWidget(refresh);
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(bar);
    ui::fitOnScreen(*this, QSize(1100, 600));
    connect(mark, &QPushButton::clicked, this, &FrmKsYueJuan::Mark);
    connect(refresh, &QPushButton::clicked, this, &FrmKsYueJuan::Refresh);
    connect(close, &QPushButton::clicked, this, &FrmKsYueJuan::accept);
    connect(grid_, &QTableWidget::currentCellChanged, this, &FrmKsYueJuan::showCurrent);
    // The first load runs after the currentCellChanged connection, so showCurrent also runs and
    // leaves the score box disabled when no item is listed.
    Refresh();
}

void FrmKsYueJuan::Refresh() {
    // The row is read before reloading so that the same position is selected again, as long as the
    // new list still has that many rows.
    const int row = grid_->currentRow();
    items_ = MarkingList(ctx_, category_).value_or(db::Rows());
    ui::fillTable(grid_, items_);
    if (row >= 0 && row < grid_->rowCount()) {
        grid_->setCurrentCell(row, 0);
    }
    // Called directly because setCurrentCell is skipped when the old row is gone, and the score
    // box must still follow whatever row is now current.
    showCurrent();
}

void FrmKsYueJuan::showCurrent() {
    const int row = grid_->currentRow();
    // Checking against items_.size() as well as below zero keeps real() from reading a row the
    // list does not have.
    if (row < 0 || row >= items_.size()) {
        score_->setEnabled(false);
        return;
    }
    score_->setEnabled(true);
    // The range is set before the value, so the spin box clamps the stored score into 0 to the
    // item's points: a stored 7 on a 5-point item shows 5.
    score_->setRange(0, items_.real(row, QStringLiteral("得分数")));
    score_->setValue(items_.real(row, QStringLiteral("考试得分")));
}

void FrmKsYueJuan::Mark() {
    const int row = grid_->currentRow();
    if (row < 0 || row >= items_.size()) {
        ctx_.dialogs.message(QStringLiteral("请先选择要评分的试题！"));
        return;
    }
    // The item is named to the server by its 主键 column, not by its position in the grid.
    const int result =
        MarkItem(ctx_, static_cast<long>(items_.integer(row, QStringLiteral("主键"))),
                 score_->value(), reason_->text().trimmed());
    // Codes: 1 stored, then the reason is cleared and the list reloaded; 0 wrong item type; -3
    // score out of range; -1 refused. Any other value shows nothing, and on every code but 1 the
    // typed reason stays in the box for another try.
    switch (result) {
        case 1:
            reason_->clear();
            Refresh();
            break;
        case 0:
            ctx_.dialogs.message(QStringLiteral("该题不是填空题或解答题，不能人工评分！"));
            break;
        case -3:
            ctx_.dialogs.message(QStringLiteral("得分必须在 0 到该题的分值之间！"));
            break;
        case -1:
            ctx_.dialogs.message(refusedMessage);
            break;
        default:
            break;
    }
}

}  // namespace netexam
