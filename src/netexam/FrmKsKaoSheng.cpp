/*
 * Manages the examinees of a category in a grid, with buttons that add, edit and delete examinees,
 * issue passwords, generate and delete exam sets, collate and rank results, and help one examinee
 * by extending, reopening or resetting his exam. Access is decided once in the constructor; a
 * refused user gets the locked state with every button disabled. Each action calls an ExamAdmin
 * function, reports its result code in a message and usually calls Refresh, which reruns the last
 * query with the same category and ordering. Generating a whole category runs off the UI thread
 * under the busy panel, with a progress bar and a cancel flag; other actions show the panel only
 * around one blocking call.
 */
#include "netexam/FrmKsKaoSheng.h"

#include "app/AppInfo.h"
#include "app/Csv.h"
#include "app/OffThread.h"
#include "app/Roles.h"
#include "app/Text.h"
#include "netexam/ExamAdmin.h"
#include "netexam/FrmKsJianKong.h"
#include "netexam/FrmKsLeibie.h"
#include "netexam/FrmKsMiMa.h"
#include "netexam/FrmKsTuBiao.h"
#include "netexam/FrmKsYueJuan.h"
#include "ui/NamedWidgets.h"
#include "ui/Printing.h"
#include "ui/RowsTable.h"
#include "ui/ScreenFit.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace netexam {

namespace {

// These are grid column indexes read by currentKey, currentCategory and currentExaminee. They must
// match the column order of the grid that query fills.
constexpr int keyColumn = 0;
constexpr int categoryColumn = 1;
constexpr int examineeColumn = 2;

// Reported when a call finds no matching remote record; ExtendTime and Reset also use it as their
// "nothing done" message.
const QString noRecord = QStringLiteral("远程数据库中，无对应记录！出错了");

// Describes one button: its object name and caption, both UTF-8 text, and the member slot its
// click runs.
struct ButtonDef {
    const char* name;
    const char* caption;
    void (FrmKsKaoSheng::*slot)();
};

}  // namespace

FrmKsKaoSheng::FrmKsKaoSheng(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmKsKaoSheng"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 考生管理"));
    buildControls();
    ui::fitOnScreen(*this, QSize(1340, 720));
    // admitted_ is decided only here. The slots do not check it again, but showAudit refuses to
    // query while it is false.
    admitted_ = app::Roles::of(ctx_.state).mayManageExaminees();
    if (!admitted_) {
        // lock disables every entry of buttons_, including the close button. reject checks only
        // working_, so the window can still be closed from its frame or with Escape.
        lock();
        return;
    }
    // opened_ turns on only after this first load, so ShowCategory does nothing before then.
    loadCategories();
    query(QString(), false);
    opened_ = true;
}

void FrmKsKaoSheng::buildControls() {
    categories_ = new QComboBox(this);
    categories_->setObjectName(QStringLiteral("Combo考类"));
    categories_->setMinimumWidth(200);
    newExaminee_ = new QLineEdit(this);
    newExaminee_->setObjectName(QStringLiteral("Text考生"));
    newExaminee_->setPlaceholderText(QStringLiteral("新考生ID号"));
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("grdDataGrid"));
    audit_ = new QTableWidget(this);
    audit_->setObjectName(QStringLiteral("grdAudit"));
    audit_->setMaximumHeight(130);
    position_ = new QLineEdit(this);
    position_->setObjectName(QStringLiteral("TextJiLu"));
    position_->setReadOnly(true);
    position_->setMaximumWidth(160);

    // The buttons come in three rows. buildControls collects every button, plus close, in
    // buttons_, so that setWorking and lock can enable or disable them all together.
    const ButtonDef top[] = {
        {"Command添加考生", "添加考生", &FrmKsKaoSheng::AddExaminee},
        {"Command考类排名", "按排名显示", &FrmKsKaoSheng::ShowByRank},
        {"cmdRefresh", "刷 新", &FrmKsKaoSheng::Refresh},
    };
    const ButtonDef work[] = {
        {"Command考类密码", "生成考类密码", &FrmKsKaoSheng::RegeneratePasswords},
        {"Command补发密码", "补发本人密码", &FrmKsKaoSheng::ReissuePassword},
        {"Command考生", "生成本人试题", &FrmKsKaoSheng::GenerateOne},
        {"Command整理", "生成考类试题", &FrmKsKaoSheng::GenerateCategory},
        {"Command删除", "删除考类试题", &FrmKsKaoSheng::DeleteSets},
        {"Command成绩", "成绩整理排名", &FrmKsKaoSheng::Collate},
        {"cmdDelete", "删除考生", &FrmKsKaoSheng::DeleteExaminee},
        {"cmdAdd", "添 加", &FrmKsKaoSheng::AddRow},
        {"cmdUpdate", "保 存", &FrmKsKaoSheng::Update},
        {"dcButPrint", "打印窗口", &FrmKsKaoSheng::Print},
    };
    const ButtonDef help[] = {
        {"Command延长时间", "延长时间", &FrmKsKaoSheng::ExtendTime},
        {"Command重开考试", "重开考试", &FrmKsKaoSheng::Reopen},
        {"Command重置试题", "重置试题集", &FrmKsKaoSheng::Reset},
        {"Command人工阅卷", "人工阅卷", &FrmKsKaoSheng::OpenMarking},
        {"Command考场监控", "考场监控", &FrmKsKaoSheng::OpenMonitor},
        {"Command成绩图表", "成绩图表", &FrmKsKaoSheng::OpenCharts},
        {"Command导出成绩", "导出成绩CSV", &FrmKsKaoSheng::ExportResults},
        {"Command打印成绩", "打印排名表", &FrmKsKaoSheng::PrintResults},
    };
    // The lambda is generic so that it takes each array by reference together with its own length.
    const auto row = [this](const auto& defs, QHBoxLayout* layout) {
        for (const ButtonDef& def : defs) {
            QPushButton* b =
                ui::makeButton(QString::fromUtf8(def.name), QString::fromUtf8(def.caption), this);
            connect(b, &QPushButton::clicked, this, def.slot);
            buttons_ << b;
            layout->addWidget(b);
        }
    };
    auto* topRow = new QHBoxLayout;
    topRow->addWidget(new QLabel(QStringLiteral("考类："), this));
    topRow->addWidget(categories_);
    topRow->addWidget(new QLabel(QStringLiteral("考生："), this));
    topRow->addWidget(newExaminee_);
    row(top, topRow);
    topRow->addStretch(1);
    topRow->addWidget(position_);
    auto* workRow = new QHBoxLayout;
    row(work, workRow);
    auto* helpRow = new QHBoxLayout;
    row(help, helpRow);
    QPushButton* close = ui::makeButton(QStringLiteral("cmdClose"), QStringLiteral("关 闭"), this);
    connect(close, &QPushButton::clicked, this, &FrmKsKaoSheng::reject);
    buttons_ << close;
    helpRow->addStretch(1);
    helpRow->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topRow);
    layout->addWidget(grid_, 1);
    layout->addWidget(buildWorkFrame());
    layout->addWidget(new QLabel(QStringLiteral("当前考生的审计记录："), this));
    layout->addWidget(audit_);
    layout->addLayout(workRow);
    layout->addLayout(helpRow);

    // activated fires only when the user picks an entry, not when loadCategories sets the text in
    // code, so reloading the list does not run a new query.
    connect(categories_, &QComboBox::activated, this, &FrmKsKaoSheng::ShowCategory);
    // The position box follows every cell move, but the audit trail is reloaded only when the row
    // changes, so moving along a row costs no server call.
    connect(grid_, &QTableWidget::currentCellChanged, this,
            [this](int current, int, int previous, int) {
                showPosition();
                if (current != previous) {
                    showAudit();
                }
            });
    // Rows edited by hand are remembered for Update. query blocks the grid's signals while it
    // fills, so loading rows does not mark them as changed.
    connect(grid_, &QTableWidget::cellChanged, this, [this](int r, int) { changed_.insert(r); });
}

QWidget* FrmKsKaoSheng::buildWorkFrame() {
    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("FrameWork"));
    frame_->setFrameShape(QFrame::Box);
    frameText_ = new QLabel(QStringLiteral("正在处理远程数据，请稍候……"), frame_);
    progress_ = new QProgressBar(frame_);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    cancelButton_ = ui::makeButton(QStringLiteral("Command取消"), QStringLiteral("取 消"), frame_);
    cancelButton_->setEnabled(false);
    connect(cancelButton_, &QPushButton::clicked, this, &FrmKsKaoSheng::CancelWork);
    auto* layout = new QHBoxLayout(frame_);
    layout->addWidget(frameText_);
    layout->addWidget(progress_, 1);
    layout->addWidget(cancelButton_);
    // The filter lets a mouse press on the panel dismiss it; see eventFilter.
    frame_->installEventFilter(this);
    frame_->hide();
    return frame_;
}

bool FrmKsKaoSheng::eventFilter(QObject* watched, QEvent* event) {
    // Clicking the busy panel hides it, unless work is still running.
    if (watched == frame_ && event->type() == QEvent::MouseButtonPress && !working_) {
        frame_->hide();
        // Returning true swallows the press so it goes no further.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FrmKsKaoSheng::lock() {
    ctx_.dialogs.message(lockedMessage);
    for (QPushButton* b : buttons_) {
        b->setEnabled(false);
    }
    categories_->setEnabled(false);
    grid_->setEnabled(false);
    grid_->hide();
    audit_->hide();
    setWindowTitle(lockedCaption);
    // Nothing has been queried, so the position box shows 记录未定位！.
    showPosition();
}

// ---- the grid ---------------------------------------------------------------------------------

void FrmKsKaoSheng::loadCategories() {
    // The previous selection is kept across the reload when that name is still listed. A failed
    // CategoryNames call leaves the box empty.
    const QString current = categories_->currentText();
    categories_->clear();
    categories_->addItems(CategoryNames(ctx_).value_or(QStringList()));
    if (!current.isEmpty()) {
        categories_->setCurrentText(current);
    }
}

// shownCategory_ and byRank_ record this query so that Refresh can repeat it exactly. A failed
// ListExaminees call shows an empty grid rather than the old rows.
void FrmKsKaoSheng::query(const QString& category, bool byRank) {
    shownCategory_ = category;
    byRank_ = byRank;
    rows_ = ListExaminees(ctx_, category, byRank).value_or(db::Rows());
    {
        const QSignalBlocker quiet(grid_);
        ui::fillEditableTable(grid_, ExamineeGrid(rows_),
                              {QStringLiteral("主键"), QStringLiteral("密码")});
    }
    // After a reload the row indexes no longer point to the old edits, so unsaved edits are
    // dropped here.
    changed_.clear();
    showPosition();
    showAudit();
}

void FrmKsKaoSheng::showPosition() {
    const int row = grid_->currentRow();
    // The position is shown 1-based: row index 4 reads 第 5 条记录.
    position_->setText(row >= 0 && row < grid_->rowCount()
                           ? QStringLiteral("第 ") + QString::number(row + 1) +
                                 QStringLiteral(" 条记录")
                           : QStringLiteral("记录未定位！"));
}

void FrmKsKaoSheng::showAudit() {
    const QString category = currentCategory();
    const QString examinee = currentExaminee();
    // Without both a category and an examinee on the current row, or without admission, the audit
    // grid is emptied instead of queried.
    if (category.isEmpty() || examinee.isEmpty() || !admitted_) {
        ui::fillTable(audit_, db::Rows());
        return;
    }
    ui::fillTable(audit_, AuditTrail(ctx_, category, examinee).value_or(db::Rows()));
}

QString FrmKsKaoSheng::currentCategory() const {
    return ui::currentText(grid_, categoryColumn);
}

QString FrmKsKaoSheng::currentExaminee() const {
    return ui::currentText(grid_, examineeColumn);
}

// An empty or non-numeric key cell converts to 0.
long FrmKsKaoSheng::currentKey() const {
    return ui::currentText(grid_, keyColumn).toLong();
}

void FrmKsKaoSheng::ShowCategory() {
    const QString category = categories_->currentText();
    if (opened_ && !category.isEmpty()) {
        query(category, false);
    }
}

// The ranking uses the category of the current grid row, not the one in the combo box, and does
// nothing when no row supplies a category.
void FrmKsKaoSheng::ShowByRank() {
    const QString category = currentCategory();
    if (category.isEmpty()) {
        return;
    }
    showFrame(true);
    query(category, true);
    showFrame(false);
}

// The selection is kept at the same index, clamped to the new last row in the examinee column. For
// example, row 9 with only 7 rows left selects row 6.
void FrmKsKaoSheng::Refresh() {
    const int row = grid_->currentRow();
    query(shownCategory_, byRank_);
    if (row >= 0 && grid_->rowCount() > 0) {
        grid_->setCurrentCell(std::min(row, grid_->rowCount() - 1), examineeColumn);
    }
}

void FrmKsKaoSheng::AddRow() {
    ctx_.dialogs.message(QStringLiteral("程序中禁止此项，仅留为参考。"));
}

// Changed rows are saved in ascending order. A result of -2 selects the bad row and stops; -1
// shows the refusal; any negative result stops with the later rows unsaved and changed_ left as it
// is. Only when every row succeeds does Refresh reload the grid and clear changed_.
void FrmKsKaoSheng::Update() {
    QList<int> rows = changed_.values();
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        QHash<QString, QString> cells = ui::rowTexts(grid_, row);
        // The key picks the record to update. The key and password cells are removed, so they are
        // never written from the grid.
        const long key = cells.value(QStringLiteral("主键")).toLong();
        cells.remove(QStringLiteral("主键"));
        cells.remove(QStringLiteral("密码"));
        const int result = SaveExamineeRow(ctx_, key, cells);
        if (result == -2) {
            grid_->setCurrentCell(row, examineeColumn);
            ctx_.dialogs.message(QStringLiteral("第 ") + QString::number(row + 1) +
                                 QStringLiteral(" 条记录有无效的值（考类、考试人不能为空，"
                                                "日期和数字须有效）。没有保存此条及以后的记录。"));
            return;
        }
        if (result == -1) {
            ctx_.dialogs.message(refusedMessage);
        }
        if (result < 0) {
            return;
        }
    }
    Refresh();
}

void FrmKsKaoSheng::Print() {
    ui::PrintWidget(ctx_.dialogs, this);
}

// ---- busy panel -------------------------------------------------------------------------------

void FrmKsKaoSheng::showFrame(bool on) {
    if (on) {
        progress_->setRange(0, 0);
        cancelButton_->setEnabled(false);
    }
    frame_->setVisible(on);
}

// While working_ is set, reject ignores close requests and a click on the panel no longer hides
// it.
void FrmKsKaoSheng::setWorking(bool on) {
    working_ = on;
    for (QPushButton* b : buttons_) {
        b->setEnabled(!on);
    }
    categories_->setEnabled(!on);
    grid_->setEnabled(!on);
    cancelButton_->setEnabled(on);
}

// This only sets the flag. GenerateCategory hands cancel_ to GenerateSets, the one place that
// reads it.
void FrmKsKaoSheng::CancelWork() {
    cancel_ = true;
}

// Every way of closing the dialog ends here and is ignored while work is running.
void FrmKsKaoSheng::reject() {
    if (!working_) {
        QDialog::reject();
    }
}

// ---- examinees and sets -----------------------------------------------------------------------

void FrmKsKaoSheng::AddExaminee() {
    const QString category = categories_->currentText();
    // The cleaned id is written back to the box so the user sees exactly what will be sent.
    const QString examinee = text::cleanInput(newExaminee_->text());
    newExaminee_->setText(examinee);
    if (category.isEmpty()) {
        ctx_.dialogs.message(QStringLiteral("考类不能为空！"));
        return;
    }
    if (examinee.isEmpty()) {
        ctx_.dialogs.message(QStringLiteral("考生不能为空！"));
        return;
    }
    // The result codes mean: 1 added (the grid is refreshed first), 0 the examinee already exists,
    // 2 several duplicate records, -1 refused. Any other code shows no message.
    switch (netexam::AddExaminee(ctx_, category, examinee)) {
        case 1:
            Refresh();
            ctx_.dialogs.message(QStringLiteral("已经顺利添加该考生ID号！"));
            break;
        case 0:
            ctx_.dialogs.message(QStringLiteral("该考生已经存在，不用重复添加！"));
            break;
        case 2:
            ctx_.dialogs.message(QStringLiteral("有多个重复考生记录，错误！"));
            break;
        case -1:
            ctx_.dialogs.message(refusedMessage);
            break;
        default:
            break;
    }
}

void FrmKsKaoSheng::RegeneratePasswords() {
    const QString category = currentCategory();
    if (category.isEmpty() ||
        !ctx_.dialogs.askYesNo(QStringLiteral("确定要重新生成此考类中全部考生的密码吗？"))) {
        return;
    }
    showFrame(true);
    QList<IssuedPassword> issued;
    // n is the count that RegeneratePasswords returns. The issued passwords are shown in a
    // FrmKsMiMa window after the grid refreshes.
    const long n = netexam::RegeneratePasswords(ctx_, category, &issued);
    showFrame(false);
    ctx_.dialogs.message(QStringLiteral("已生成该考类 ") + QString::number(n) +
                         QStringLiteral(" 个考生的密码！"));
    Refresh();
    if (!issued.isEmpty()) {
        showPasswords(category, issued);
    }
}

void FrmKsKaoSheng::ReissuePassword() {
    const QString examinee = currentExaminee();
    if (examinee.isEmpty() ||
        !ctx_.dialogs.askYesNo(QStringLiteral("确定要重新生成考生[ ") + examinee +
                               QStringLiteral(" ]的密码吗？原密码将失效。"))) {
        return;
    }
    // The current row's key selects the record; nullopt means no matching record was found.
    const std::optional<IssuedPassword> issued = netexam::ReissuePassword(ctx_, currentKey());
    if (!issued) {
        ctx_.dialogs.message(noRecord);
        return;
    }
    Refresh();
    // currentCategory is read after Refresh, so it comes from the row that Refresh reselected at
    // the same index.
    showPasswords(currentCategory(), {*issued});
}

// The window is non-modal: open() returns at once, and WA_DeleteOnClose deletes the window when it
// is closed.
void FrmKsKaoSheng::showPasswords(const QString& category, const QList<IssuedPassword>& issued) {
    auto* window = new FrmKsMiMa(ctx_, PasswordTable(category, issued), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
}

void FrmKsKaoSheng::GenerateOne() {
    const QString category = currentCategory();
    const QString examinee = currentExaminee();
    if (category.isEmpty() || examinee.isEmpty()) {
        return;
    }
    if (!ctx_.dialogs.askYesNo(
            QStringLiteral("确定要生成单个考生[ ") + examinee + QStringLiteral(" ] 、考类[ ") +
            category + QStringLiteral(" ] 的试题集吗？") + QStringLiteral("\r\n\r\n") +
            QStringLiteral("注意：这将删除以前的远程考试数据，生成新的试题集。"))) {
        return;
    }
    showFrame(true);
    // The category must load first. Only 1 continues; -1 gets no message here, and any other code
    // reports noRecord.
    const int loaded = LoadExamCategory(ctx_, Caller::User, category);
    if (loaded != 1) {
        showFrame(false);
        if (loaded != -1) {
            ctx_.dialogs.message(noRecord);
        }
        return;
    }
    // n is the item count that GenerateExamSet returns for this one examinee.
    const long n = GenerateExamSet(ctx_, examinee, category);
    showFrame(false);
    ctx_.dialogs.message(QStringLiteral("已成功生成该考生的 ") + QString::number(n) +
                         QStringLiteral(" 道试题！"));
    Refresh();
}

void FrmKsKaoSheng::GenerateCategory() {
    const QString category = currentCategory();
    if (category.isEmpty()) {
        ctx_.dialogs.message(QStringLiteral("处理远程数据库时出现错误，可能远程连接线路已断开？"));
        return;
    }
    if (!ctx_.dialogs.askYesNo(
            QStringLiteral("确定要生成考类[") + category +
            QStringLiteral(
                "]下所有考生的试题集吗？这将删除以前的远程考试数据，生成新的试题集。"))) {
        return;
    }
    showFrame(true);
    const int loaded = LoadExamCategory(ctx_, Caller::User, category);
    if (loaded != 1) {
        showFrame(false);
        if (loaded != -1) {
            ctx_.dialogs.message(noRecord);
        }
        return;
    }
    // A nullopt result ends silently; an empty list gets its own message.
    const std::optional<QStringList> examinees = CategoryExaminees(ctx_, category);
    if (!examinees || examinees->isEmpty()) {
        showFrame(false);
        if (examinees) {
            ctx_.dialogs.message(QStringLiteral("该考类中无考生记录，无法完成处理？？？"));
        }
        return;
    }
    // Progress counts examinees: 40 examinees give a range of 0 to 40.
    progress_->setRange(0, static_cast<int>(examinees->size()));
    progress_->setValue(0);
    cancel_ = false;
    setWorking(true);
    GenerationResult result;
    // The code after this call reads result, so it relies on RunOffUiThread returning only once
    // the lambda has finished. Progress reports come from the worker thread, so they are queued
    // onto the dialog's thread instead of touching the bar directly.
    app::RunOffUiThread(ctx_, [&](app::Context& worker) {
        result = GenerateSets(
            worker, category, *examinees,
            [this](int done, int) {
                QMetaObject::invokeMethod(
                    this, [this, done] { progress_->setValue(done); }, Qt::QueuedConnection);
            },
            cancel_);
    });
    // The buttons are enabled again before the summary. After a cancel, the summary reports the
    // examinees and items finished before the cancel.
    setWorking(false);
    showFrame(false);
    ctx_.dialogs.message((result.cancelled ? QStringLiteral("已取消：在取消之前，已成功生成 ")
                                           : QStringLiteral("已成功生成 ")) +
                         QString::number(result.examinees) + QStringLiteral(" 个考生的共 ") +
                         QString::number(result.items) + QStringLiteral(" 道试题！"));
    Refresh();
}

void FrmKsKaoSheng::DeleteSets() {
    const QString category = currentCategory();
    if (category.isEmpty() ||
        !ctx_.dialogs.askYesNo(
            QStringLiteral("真的要删除考类[") + category +
            QStringLiteral("]下所有考生的试题集吗？这将删除以前的远程考试数据。"))) {
        return;
    }
    showFrame(true);
    // A result of -1 shows the refusal; any other negative result returns without a message.
    const int result = DeleteCategorySets(ctx_, category);
    showFrame(false);
    if (result == -1) {
        ctx_.dialogs.message(refusedMessage);
    }
    if (result < 0) {
        return;
    }
    ctx_.dialogs.message(QStringLiteral("已成功删除[此考类下所有考生]的试题集！ 数据自动刷新。"));
    Refresh();
}

void FrmKsKaoSheng::Collate() {
    const QString category = currentCategory();
    // Collation also loads the category first. An empty category or any load result other than 1
    // gives the same generic error.
    if (category.isEmpty() || LoadExamCategory(ctx_, Caller::User, category) != 1) {
        ctx_.dialogs.message(QStringLiteral("程序出错了？"));
        return;
    }
    showFrame(true);
    const int result = CollateCategory(ctx_, category);
    // Refresh runs before the result is checked, so the grid shows whatever state the collation
    // left, even when it failed.
    Refresh();
    showFrame(false);
    if (result == -1) {
        ctx_.dialogs.message(refusedMessage);
    }
    if (result < 0) {
        return;
    }
    ctx_.dialogs.message(QStringLiteral("已顺利完成：[") + category +
                         QStringLiteral("]考类下所有考生的成绩整理任务。"));
}

void FrmKsKaoSheng::DeleteExaminee() {
    // The row index is taken before the deletion so a nearby row can be selected afterwards. The
    // exam set is deleted first; if that fails, the examinee row is kept. A refused row deletion
    // still ends with Refresh.
    const int row = grid_->currentRow();
    const QString examinee = currentExaminee();
    if (row < 0 ||
        !ctx_.dialogs.askYesNo(QStringLiteral("确信要删除你选中的[ ") + examinee +
                                   QStringLiteral(" ]考生在该考类下的信息及相关试题集吗？"),
                               QStringLiteral("请谨慎操作！"))) {
        return;
    }
    if (!DeleteExamSet(ctx_, examinee, currentCategory())) {
        ctx_.dialogs.message(QStringLiteral("删除此人的考类试题集时，出现错误！"));
        return;
    }
    ctx_.dialogs.message(QStringLiteral("已成功删除此人的考类试题集！"));
    if (DeleteExamineeRow(ctx_, currentKey()) == -1) {
        ctx_.dialogs.message(refusedMessage);
    }
    Refresh();
    if (grid_->rowCount() > 0) {
        grid_->setCurrentCell(std::min(row, grid_->rowCount() - 1), examineeColumn);
    }
}

// ---- results ----------------------------------------------------------------------------------

void FrmKsKaoSheng::ExportResults() {
    const QString category = currentCategory();
    if (category.isEmpty()) {
        return;
    }
    // AuditTrail is asked only when the ranked list loaded. A failure of either call leaves audit
    // empty, so the one check below covers both and ends silently.
    const std::optional<db::Rows> ranked = ListExaminees(ctx_, category, true);
    const std::optional<db::Rows> audit = ranked ? AuditTrail(ctx_, category) : std::nullopt;
    if (!audit) {
        return;
    }
    const QString path =
        ctx_.dialogs.chooseSaveFile(QStringLiteral("导出成绩"), QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    if (!app::csv::writeFile(path, ResultTable(*ranked, *audit))) {
        ctx_.dialogs.message(QStringLiteral("无法写入文件：") + path);
        return;
    }
    // The count reported is the number of ranked rows written.
    ctx_.dialogs.message(QStringLiteral("已导出 ") + QString::number(ranked->size()) +
                         QStringLiteral(" 个考生的成绩：") + path);
}

void FrmKsKaoSheng::PrintResults() {
    const QString category = currentCategory();
    if (category.isEmpty()) {
        return;
    }
    // The ranked list is printed only when it loads; a failure prints nothing and shows no
    // message.
    if (const std::optional<db::Rows> ranked = ListExaminees(ctx_, category, true)) {
        ui::PrintHtml(ctx_.dialogs, RankedListHtml(category, *ranked));
    }
}

// ---- help for one examinee --------------------------------------------------------------------

bool FrmKsKaoSheng::askReason(QString& reason) {
    // The reason is trimmed. A cancelled prompt returns false without a message, and a blank
    // reason returns false with one. Every one-examinee help action requires a reason.
    reason.clear();
    if (!ctx_.dialogs.askText(QStringLiteral("请输入原因（将记入审计记录）："), reason)) {
        return false;
    }
    reason = reason.trimmed();
    if (reason.isEmpty()) {
        ctx_.dialogs.message(QStringLiteral("必须填写原因！"));
        return false;
    }
    return true;
}

// This is the shared report for help actions: 1 refreshes and then shows done, 0 shows none, -1
// shows the refusal, and other codes show nothing.
void FrmKsKaoSheng::tellResult(int result, const QString& done, const QString& none) {
    if (result == 1) {
        Refresh();
        ctx_.dialogs.message(done);
    } else if (result == 0) {
        ctx_.dialogs.message(none);
    } else if (result == -1) {
        ctx_.dialogs.message(refusedMessage);
    }
}

void FrmKsKaoSheng::ExtendTime() {
    const QString examinee = currentExaminee();
    if (examinee.isEmpty()) {
        return;
    }
    // The prompt offers 10 minutes. The trimmed answer must be an integer from 1 to 600: " 15 "
    // gives 15, while "0" or "abc" is refused before any reason is asked.
    QString answer = QStringLiteral("10");
    if (!ctx_.dialogs.askText(
            QStringLiteral("为考生[ ") + examinee + QStringLiteral(" ]延长的分钟数（1～600）："),
            answer)) {
        return;
    }
    bool ok = false;
    const int minutes = answer.trimmed().toInt(&ok);
    if (!ok || minutes < 1 || minutes > 600) {
        ctx_.dialogs.message(QStringLiteral("分钟数必须是 1 到 600 之间的整数！"));
        return;
    }
    QString reason;
    if (!askReason(reason)) {
        return;
    }
    tellResult(ExtendExam(ctx_, currentCategory(), examinee, minutes, reason),
               QStringLiteral("已为考生[ ") + examinee + QStringLiteral(" ]延长 ") +
                   QString::number(minutes) + QStringLiteral(" 分钟。"),
               noRecord);
}

// Reopen asks only for a reason, with no yes/no confirmation. A result of 0 means the examinee has
// not submitted yet.
void FrmKsKaoSheng::Reopen() {
    const QString examinee = currentExaminee();
    QString reason;
    if (examinee.isEmpty() || !askReason(reason)) {
        return;
    }
    tellResult(ReopenExam(ctx_, currentCategory(), examinee, reason),
               QStringLiteral("已重新开放考生[ ") + examinee + QStringLiteral(" ]的考试。"),
               QStringLiteral("该考生尚未交卷，无须重开。"));
}

// Reset asks for confirmation first and then for a reason, so the destructive call is reached only
// after both succeed.
void FrmKsKaoSheng::Reset() {
    const QString examinee = currentExaminee();
    if (examinee.isEmpty() ||
        !ctx_.dialogs.askYesNo(QStringLiteral("确定要清除考生[ ") + examinee +
                                   QStringLiteral(" ]的全部回答，让他重新开始考试吗？"),
                               QStringLiteral("请谨慎操作！"))) {
        return;
    }
    QString reason;
    if (!askReason(reason)) {
        return;
    }
    tellResult(ResetExam(ctx_, currentCategory(), examinee, reason),
               QStringLiteral("已重置考生[ ") + examinee + QStringLiteral(" ]的试题集。"),
               noRecord);
}

// Each child window runs modally as a local object. Only the marking window is followed by
// Refresh.
void FrmKsKaoSheng::OpenMarking() {
    const QString category = currentCategory();
    if (!category.isEmpty()) {
        FrmKsYueJuan window(ctx_, category, this);
        window.exec();
        Refresh();
    }
}

void FrmKsKaoSheng::OpenMonitor() {
    const QString category = currentCategory();
    if (!category.isEmpty()) {
        FrmKsJianKong window(ctx_, category, this);
        window.exec();
    }
}

void FrmKsKaoSheng::OpenCharts() {
    const QString category = currentCategory();
    if (!category.isEmpty()) {
        FrmKsTuBiao window(ctx_, category, this);
        window.exec();
    }
}

}  // namespace netexam
