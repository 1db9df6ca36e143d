/*
 * Edits the exam categories in a table, for users whose role may manage them. storedNames_ runs
 * parallel to the grid's rows and keeps each row's name as last loaded (empty for a row added
 * here), so saving and deleting address the stored record by that name even after the name cell is
 * edited. changed_ collects the indexes of edited rows from cellChanged, and every grid change the
 * code makes itself runs under a signal blocker so it is not counted as an edit. Refresh reloads
 * the table and clears both; without admission nothing is ever loaded.
 */
#include "netexam/FrmKsLeibie.h"

#include "app/AppInfo.h"
#include "app/Roles.h"
#include "netexam/ExamAdmin.h"
#include "ui/NamedWidgets.h"
#include "ui/RowsTable.h"
#include "ui/ScreenFit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace netexam {

const QString lockedMessage = QStringLiteral("用户身份不允许执行此远程操作，已锁定各项按钮！");
const QString lockedCaption = QStringLiteral("没有操作数据的权限，显示空白页！");
const QString refusedMessage = QStringLiteral("用户身份不允许执行此远程操作！");

namespace {

// Column positions that the name and the condition string are read from; they follow the column
// order of the rows that fillEditableTable shows.
constexpr int nameColumn = 1;
constexpr int conditionColumn = 4;

}  // namespace

FrmKsLeibie::FrmKsLeibie(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmKsLeibie"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 考类设置"));
    buildControls();
    ui::fitOnScreen(*this, QSize(1200, 640));
    admitted_ = app::Roles::of(ctx_.state).mayManageExamCategories();
    // Not admitted: lock says so and disables everything, and Refresh is skipped, so the grid
    // stays empty and hidden.
    if (!admitted_) {
        lock();
        return;
    }
    Refresh();
}

void FrmKsLeibie::buildControls() {
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("grdDataGrid"));
    position_ = new QLineEdit(this);
    position_->setObjectName(QStringLiteral("TextJiLu"));
    position_->setReadOnly(true);
    position_->setMaximumWidth(180);
    // The connections below take the buttons by index in this order, so reordering these pairs
    // changes which slot each button calls.
    const std::pair<const char*, const char*> names[] = {
        {"Command测试", "测试条件串"}, {"cmdAdd", "添 加"},    {"cmdDelete", "删 除"},
        {"cmdRefresh", "刷 新"},       {"cmdUpdate", "保 存"}, {"cmdClose", "关 闭"},
    };
    auto* bar = new QHBoxLayout;
    bar->addWidget(position_);
    bar->addStretch(1);
    for (const auto& [name, caption] : names) {
        QPushButton* b = ui::makeButton(QString::fromUtf8(name), QString::fromUtf8(caption), this);
        buttons_ << b;
        bar->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(bar);

    connect(buttons_[0], &QPushButton::clicked, this, &FrmKsLeibie::TestCondition);
    connect(buttons_[1], &QPushButton::clicked, this, &FrmKsLeibie::AddRow);
    connect(buttons_[2], &QPushButton::clicked, this, &FrmKsLeibie::DeleteRow);
    connect(buttons_[3], &QPushButton::clicked, this, &FrmKsLeibie::Refresh);
    connect(buttons_[4], &QPushButton::clicked, this, &FrmKsLeibie::Update);
    connect(buttons_[5], &QPushButton::clicked, this, &FrmKsLeibie::reject);
    connect(grid_, &QTableWidget::currentCellChanged, this, &FrmKsLeibie::showPosition);
    // The column is dropped: an edit anywhere in a row marks the whole row for saving.
    connect(grid_, &QTableWidget::cellChanged, this, [this](int row, int) { cellChanged(row); });
}

void FrmKsLeibie::lock() {
    ctx_.dialogs.message(lockedMessage);
    for (QPushButton* b : buttons_) {
        b->setEnabled(false);
    }
    grid_->setEnabled(false);
    grid_->hide();
    setWindowTitle(lockedCaption);
    showPosition();
}

void FrmKsLeibie::showPosition() {
    const int row = grid_->currentRow();
    // currentRow is -1 when there is no current cell, for example on an empty grid, and then the
    // position is reported as unknown.
    position_->setText(row >= 0 && row < grid_->rowCount()
                           ? QStringLiteral("第 ") + QString::number(row + 1) +
                                 QStringLiteral(" 条记录")
                           : QStringLiteral("未知记录位置"));
}

void FrmKsLeibie::cellChanged(int row) {
    changed_.insert(row);
}

QString FrmKsLeibie::rowName(int row) const {
    const QTableWidgetItem* item = grid_->item(row, nameColumn);
    return item != nullptr ? item->text() : QString();
}

void FrmKsLeibie::Refresh() {
    const std::optional<db::Rows> rows = ListCategories(ctx_);
    {
        // Without the blocker, filling the table would fire cellChanged for every cell and mark
        // every loaded row as changed.
        const QSignalBlocker quiet(grid_);
        ui::fillEditableTable(grid_, rows.value_or(db::Rows()), {});
    }
    // Rebuilt from the freshly loaded names, so that entry r belongs to grid row r again.
    storedNames_.clear();
    for (int r = 0; r < grid_->rowCount(); ++r) {
        storedNames_ << rowName(r);
    }
    changed_.clear();
    showPosition();
}

void FrmKsLeibie::TestCondition() {
    const int row = grid_->currentRow();
    const QTableWidgetItem* item = row >= 0 ? grid_->item(row, conditionColumn) : nullptr;
    ctx_.dialogs.message(TestConditionMessage(ctx_, item != nullptr ? item->text() : QString()));
}

void FrmKsLeibie::AddRow() {
    const int row = grid_->rowCount();
    {
        const QSignalBlocker quiet(grid_);
        grid_->insertRow(row);
        for (int c = 0; c < grid_->columnCount(); ++c) {
            grid_->setItem(row, c, new QTableWidgetItem);
        }
    }
    // An empty stored name is what Update later passes to SaveCategoryRow for this row; the row is
    // marked changed here because its items were created with signals blocked.
    storedNames_ << QString();
    changed_.insert(row);
    grid_->setFocus();
    grid_->setCurrentCell(row, nameColumn);
    grid_->editItem(grid_->item(row, nameColumn));
}

void FrmKsLeibie::DeleteRow() {
    const int row = grid_->currentRow();
    if (row < 0) {
        return;
    }
    if (!ctx_.dialogs.askYesNo(QStringLiteral("确信要删除你选中的[ ") + rowName(row) +
                                   QStringLiteral(" ]考类信息吗？---但不删除考生及试题集"),
                               QStringLiteral("请谨慎操作！"))) {
        return;
    }
    const QString stored = storedNames_.value(row);
    // A row with no stored name was never saved, so it is only removed from the grid; a negative
    // result keeps the row in place.
    if (!stored.isEmpty()) {
        const int result = DeleteCategory(ctx_, stored);
        if (result == -1) {
            ctx_.dialogs.message(refusedMessage);
        } else if (result == -2) {
            ctx_.dialogs.message(QStringLiteral("结考时间必须晚于开考时间；未保存。"));
        }
        if (result < 0) {
            return;
        }
    }
    {
        const QSignalBlocker quiet(grid_);
        grid_->removeRow(row);
    }
    storedNames_.removeAt(row);
    // Edited rows below the removed one move up by one: removing row 2 with changed {1, 2, 5}
    // leaves {1, 4}.
    QSet<int> shifted;
    for (int r : std::as_const(changed_)) {
        if (r != row) {
            shifted.insert(r > row ? r - 1 : r);
        }
    }
    changed_ = shifted;
    // Keeps the selection on the same index, or on the new last row when the last row was removed.
    grid_->setCurrentCell(std::min(row, grid_->rowCount() - 1), nameColumn);
    showPosition();
}

void FrmKsLeibie::Update() {
    // Every changed row is checked before any is saved, so one bad row saves nothing; sorting
    // makes the topmost bad row the one reported.
    QList<int> rows = changed_.values();
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        if (rowName(row).trimmed().isEmpty()) {
            grid_->setCurrentCell(row, nameColumn);
            ctx_.dialogs.message(QStringLiteral("考类不能为空！"));
            return;
        }
        if (const std::optional<BadCell> bad = CheckCategoryRow(ui::rowTexts(grid_, row))) {
            grid_->setCurrentCell(row, nameColumn);
            ctx_.dialogs.message(QStringLiteral("第 ") + QString::number(row + 1) +
                                 QStringLiteral(" 条记录的[") + bad->column +
                                 QStringLiteral("]不是有效的值：") + bad->text +
                                 QStringLiteral("。没有保存任何记录。"));
            return;
        }
    }
    // Saves in row order and stops at the first negative result; rows saved before it stay saved,
    // and the Refresh below reloads from the server, dropping any edits that were not saved.
    for (int row : rows) {
        const int result = SaveCategoryRow(ctx_, storedNames_.value(row), ui::rowTexts(grid_, row));
        if (result == -1) {
            ctx_.dialogs.message(refusedMessage);
        } else if (result == -2) {
            ctx_.dialogs.message(QStringLiteral("结考时间必须晚于开考时间；未保存。"));
        }
        if (result < 0) {
            break;
        }
    }
    Refresh();
}

}  // namespace netexam
