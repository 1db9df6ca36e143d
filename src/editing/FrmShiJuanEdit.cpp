/*
 * Shows paper records one at a time from an EditSet in a form built from a ui::RecordForm, and
 * leaves every add, save, delete and paper-wide question change to the editing:: functions of the
 * same names. Each button slot calls one of those functions or moves the set, and then calls
 * showPaper when the set or the current row may have changed. showPaper copies the current row
 * into row_ and the form, updates the position counters, and re-derives which buttons are enabled
 * from the PaperButtons result. row_ is the row as last shown, and form_.collect overlays the
 * edited fields on it when saving.
 */
#include "editing/FrmShiJuanEdit.h"

#include "app/Roles.h"
#include "app/Text.h"
#include "editing/PaperEdit.h"
#include "ui/NamedWidgets.h"
#include "ui/RecordForm.h"
#include "ui/ScreenFit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace editing {

namespace {

using ui::makeButton;

}  // namespace

// The controls must exist before OpenPapers, because OpenPapers may call showPaper, which writes
// into count_, number_, form_ and every button; the window is fitted to the screen only once its
// content is laid out.
FrmShiJuanEdit::FrmShiJuanEdit(Context& ctx, const app::EditTarget& target, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmShiJuanEdit"));
    setWindowTitle(QStringLiteral("编辑试卷"));
    buildControls();
    OpenPapers(target);
    ui::fitOnScreen(*this, QSize(1000, 600));
}

FrmShiJuanEdit::~FrmShiJuanEdit() = default;

// The boxes scroll on a small screen; the buttons stay below them.
void FrmShiJuanEdit::buildControls() {
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui::makeScrollPage(QStringLiteral("ScrollShiJuan"), buildFields(), this), 1);
    main->addWidget(buildButtons());
}

QWidget* FrmShiJuanEdit::buildFields() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    // Reviewers may edit the four reviewer columns below; for everyone else those lines are
    // read-only.
    const bool reviewer = app::Roles::of(ctx_.state).isReviewer();
    const struct {
        const char16_t* column;
        bool editable;
    } lines[] = {
        {u"排序", true},       {u"编号", false},      {u"名称", true},
        {u"用户号", false},    {u"父关联", true},     {u"位关联", true},
        {u"备注", true},       {u"修改否", true},     {u"总题数", false},
        {u"知识题数", false},  {u"判断题数", false},  {u"单选题数", false},
        {u"多选题数", false},  {u"填空题数", false},  {u"解答题数", false},
        {u"未审题数", false},  {u"图片题数", false},  {u"信誉度", reviewer},
        {u"虚拟金", reviewer}, {u"审核员", reviewer}, {u"审核日期", reviewer},
        {u"上传数", false},    {u"下载数", false},    {u"新建日期", false},
        {u"修改日期", false},  {u"总分钟数", true},   {u"总得分数", true},
    };
    // Each line takes a label cell and an editor cell, so four fields fill eight grid columns:
    // field 9 goes to row 9/4 = 2, label in column (9%4)*2 = 2, editor in column 3.
    constexpr int kPerRow = 4;
    int at = 0;
    for (const auto& l : lines) {
        const QString column = QString::fromUtf16(l.column);
        QLineEdit* line = form_.addLine(column, box, l.editable);
        grid->addWidget(new QLabel(ui::FieldCaption(column), box), at / kPerRow,
                        (at % kPerRow) * 2);
        grid->addWidget(line, at / kPerRow, (at % kPerRow) * 2 + 1);
        ++at;
    }
    // Ceiling division gives the first free row after the lines: 27 lines at four per row fill
    // rows 0 to 6, so (27+3)/4 = 7 is where the list rows begin.
    int row = (at + kPerRow - 1) / kPerRow;
    for (int i = 0; i < app::listKindCount; ++i) {
        const auto kind = static_cast<app::ListKind>(i);
        // The column name is the list table's name without its first character.
        const QString column = app::listTableName(kind).mid(1);
        auto* combo = new ui::CodeCombo(ctx_.state.list(kind), box);
        form_.addCode(column, combo);
        // The loop index also indexes the fixed array of five normalise buttons.
        normalise_[static_cast<size_t>(i)] =
            makeButton(QStringLiteral("ComGuiYiHua%1").arg(i + 1), QStringLiteral("归一化"), box);
        normalise_[static_cast<size_t>(i)]->setToolTip(
            QStringLiteral("把本试卷所有试题的[%1]设为试卷的[%1]").arg(ui::FieldCaption(column)));
        connect(normalise_[static_cast<size_t>(i)], &QPushButton::clicked, this,
                [this, i] { NormaliseParameter(i + 1); });
        grid->addWidget(new QLabel(ui::FieldCaption(column), box), row, 0);
        grid->addWidget(combo, row, 1, 1, 3);
        grid->addWidget(normalise_[static_cast<size_t>(i)], row, 4);
        ++row;
    }
    return box;
}

QWidget* FrmShiJuanEdit::buildButtons() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    auto* nav = new QHBoxLayout;
    // names, captions and slots are parallel arrays indexed by the same i as moves_, in the order
    // first, previous, next, last.
    const char16_t* names[] = {u"cmdFirst", u"cmdPrevious", u"cmdNext", u"cmdLast"};
    const char16_t* captions[] = {u"|<", u"<", u">", u">|"};
    void (FrmShiJuanEdit::*slots[])() = {&FrmShiJuanEdit::MoveFirst, &FrmShiJuanEdit::MovePrevious,
                                         &FrmShiJuanEdit::MoveNext, &FrmShiJuanEdit::MoveLast};
    number_ = new QLineEdit(box);
    number_->setObjectName(QStringLiteral("TextJiLu"));
    number_->setReadOnly(true);
    number_->setMaximumWidth(60);
    count_ = new QLabel(QStringLiteral("0"), box);
    count_->setObjectName(QStringLiteral("LabJiLu"));
    for (size_t i = 0; i < moves_.size(); ++i) {
        moves_[i] = makeButton(QString::fromUtf16(names[i]), QString::fromUtf16(captions[i]), box);
        connect(moves_[i], &QPushButton::clicked, this, slots[i]);
        nav->addWidget(moves_[i]);
        // The position box, the slash and the count go right after the previous button, so the row
        // reads |< < n / total > >|.
        if (i == 1) {
            nav->addWidget(number_);
            nav->addWidget(new QLabel(QStringLiteral("/"), box));
            nav->addWidget(count_);
        }
    }
    nav->addStretch(1);
    column->addLayout(nav);

    auto* actions = new QHBoxLayout;
    add_ = makeButton(QStringLiteral("cmdAdd"), QStringLiteral("添加"), box);
    update_ = makeButton(QStringLiteral("cmdUpdate"), QStringLiteral("保存"), box);
    delete_ = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("删除"), box);
    cancel_ = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"), box);
    QPushButton* reload = makeButton(QStringLiteral("cmdRefresh"), QStringLiteral("刷新"), box);
    current_ = makeButton(QStringLiteral("Com默认ID"), QStringLiteral("设为当前试卷"), box);
    renumber_ = makeButton(QStringLiteral("CommYouHua"), QStringLiteral("优化顺序号"), box);
    claim_ = makeButton(QStringLiteral("dcBut单机试题"), QStringLiteral("单机试题归属"), box);
    QPushButton* close = makeButton(QStringLiteral("cmdClose"), QStringLiteral("关闭"), box);
    connect(add_, &QPushButton::clicked, this, &FrmShiJuanEdit::AddPaper);
    connect(update_, &QPushButton::clicked, this, &FrmShiJuanEdit::SavePaper);
    connect(delete_, &QPushButton::clicked, this, &FrmShiJuanEdit::DeletePaper);
    connect(cancel_, &QPushButton::clicked, this, &FrmShiJuanEdit::CancelPaper);
    connect(reload, &QPushButton::clicked, this, &FrmShiJuanEdit::Reload);
    connect(current_, &QPushButton::clicked, this, &FrmShiJuanEdit::MakeCurrentPaper);
    connect(renumber_, &QPushButton::clicked, this, &FrmShiJuanEdit::RenumberQuestions);
    connect(claim_, &QPushButton::clicked, this, &FrmShiJuanEdit::ClaimStandaloneQuestions);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton* b :
         {add_, update_, cancel_, delete_, reload, current_, renumber_, claim_, close}) {
        actions->addWidget(b);
    }
    column->addLayout(actions);
    return box;
}

// ---- opening and showing -------------------------------------------------------------------

void FrmShiJuanEdit::OpenPapers(const app::EditTarget& target) {
    // An empty set starts straight in adding mode without a showPaper first; if that add is
    // refused, the form stays blank and the count keeps its initial "0".
    set_ = OpenPaperSet(ctx_);
    if (set_->recordCount() == 0) {
        AddPaper();
    } else {
        if (text::isSet(target.paperId)) {
            // The result of moveToKey is not checked, so an unknown paper id leaves the set on
            // whatever row it opened at.
            set_->moveToKey(target.paperId);
        }
        showPaper();
        // AddPaper mode first shows the target paper and then starts a new one.
        if (target.mode == app::EditTarget::Mode::AddPaper) {
            AddPaper();
        }
    }
}

void FrmShiJuanEdit::showPaper() {
    row_ = set_->current();
    form_.show(row_);
    count_->setText(QString::number(set_->recordCount()));
    // A non-positive position leaves the record box empty rather than showing 0.
    number_->setText(set_->position() > 0 ? QString::number(set_->position()) : QString());
    SetPaperButtons();
}

// The PaperButtons flags are computed from the row owner's 用户号 and the adding state, and each
// button then also requires a non-empty row where it acts on that row.
void FrmShiJuanEdit::SetPaperButtons() {
    const bool adding = set_->adding();
    const PaperButtons buttons =
        editing::SetPaperButtons(ctx_, row_.value(QStringLiteral("用户号")), adding);
    for (QPushButton* b : normalise_) {
        b->setEnabled(buttons.normalise && !adding && !row_.isEmpty());
    }
    update_->setEnabled(buttons.update && !row_.isEmpty());
    renumber_->setEnabled(buttons.renumber && !row_.isEmpty());
    for (QPushButton* b : moves_) {
        b->setEnabled(buttons.browse);
    }
    add_->setEnabled(buttons.browse);
    delete_->setEnabled(buttons.browse && !row_.isEmpty());
    current_->setEnabled(!adding && !row_.isEmpty());
    cancel_->setEnabled(adding);
    // The claim button is hidden only when the signed-in user id is exactly 单机用户.
    claim_->setVisible(ctx_.state.CurrentUser.UserId != QStringLiteral("单机用户"));
    claim_->setEnabled(buttons.claim);
    form_.setEditing(buttons.update && !row_.isEmpty());
    // 编号 can be typed only while a new paper is being added; an existing paper's key stays fixed.
    form_.setLineEditable(QStringLiteral("编号"), adding);
}

// ---- actions -------------------------------------------------------------------------------

void FrmShiJuanEdit::AddPaper() {
    if (editing::AddPaper(ctx_, *set_)) {
        showPaper();
    }
}

void FrmShiJuanEdit::SavePaper() {
    // collect starts from row_, so the columns the form does not show keep their stored values.
    Record row = form_.collect(row_);
    if (editing::SavePaper(ctx_, *set_, row)) {
        showPaper();
    }
}

void FrmShiJuanEdit::DeletePaper() {
    // A row being added has no stored key yet, so nothing is deleted; after a delete the dialog
    // closes instead of moving to another paper.
    if (!set_->adding() &&
        editing::DeletePaper(ctx_, set_->currentKey(), row_.value(QStringLiteral("用户号")))) {
        accept();
    }
}

void FrmShiJuanEdit::CancelPaper() {
    set_->cancelAdd();
    showPaper();
}

void FrmShiJuanEdit::Reload() {
    // The key is read before set_ is replaced, because the old set is destroyed by the assignment;
    // if the paper no longer exists the view falls back to the first row.
    const QString key = set_->currentKey();
    set_ = OpenPaperSet(ctx_);
    if (!set_->moveToKey(key)) {
        set_->moveFirst();
    }
    showPaper();
}

void FrmShiJuanEdit::MoveFirst() {
    set_->moveFirst();
    showPaper();
}

void FrmShiJuanEdit::MovePrevious() {
    set_->movePrevious();
    showPaper();
}

void FrmShiJuanEdit::MoveNext() {
    set_->moveNext();
    showPaper();
}

void FrmShiJuanEdit::MoveLast() {
    set_->moveLast();
    showPaper();
}

void FrmShiJuanEdit::MakeCurrentPaper() {
    // On success the dialog closes, handing control back with the new current paper chosen.
    if (!set_->adding() && editing::MakeCurrentPaper(ctx_, set_->currentKey())) {
        accept();
    }
}

void FrmShiJuanEdit::RenumberQuestions() {
    if (!set_->adding()) {
        editing::RenumberQuestions(ctx_, set_->currentKey(), row_.value(QStringLiteral("用户号")));
    }
}

void FrmShiJuanEdit::NormaliseParameter(int k) {
    if (set_->adding()) {
        return;
    }
    const QString column = ParameterColumn(k);
    // The code comes from the list combo on screen, so an unsaved choice in the form is what all
    // questions receive.
    editing::NormaliseParameter(ctx_, k, set_->currentKey(), form_.code(column)->code());
}

void FrmShiJuanEdit::ClaimStandaloneQuestions() {
    if (editing::ClaimStandaloneQuestions(ctx_)) {
        // Reopening reloads the records after their ownership changed; the position is not
        // restored and follows where the new set opens.
        set_ = OpenPaperSet(ctx_);
        showPaper();
    }
}

}  // namespace editing
