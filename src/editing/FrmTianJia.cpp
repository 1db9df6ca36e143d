/*
 * Edits questions in a dialog, either every question of the current user's paper or the single
 * question named by the edit target, one row at a time through an EditSet. form_ binds line edits,
 * code combos and seven rich-text boxes to the columns, while the answer line and the picture
 * views are kept by hand next to it. showRecord copies the current row into row_ and all widgets,
 * and collect reads the screen back over row_ for saving. editing_ switches between browsing and
 * editing: setEditState enables one group of buttons or the other, and the insert and format tools
 * act only while it is on, on the rich box that last had focus.
 */
#include "editing/FrmTianJia.h"

#include "app/Roles.h"
#include "app/Text.h"
#include "records/CurrentPaper.h"
#include "records/UserState.h"

#include "records/PictureStore.h"
#include "editing/QuestionEdit.h"
#include "question/Answer.h"
#include "question/RichTextModel.h"
#include "question/QuestionType.h"
#include "ui/MediaView.h"
#include "ui/NamedWidgets.h"
#include "ui/RecordForm.h"
#include "ui/RichTextBox.h"
#include "ui/ScreenFit.h"

#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace editing {

namespace {

// Size step passed to changeFontSize by the larger-text button, and negated for the smaller-text
// button.
constexpr double kFontStep = 2;
// The four move buttons carry two characters each: narrow, so that the button row fits a
// small screen.
constexpr int kMoveButtonWidth = 40;
// Width cap for each format button, so that the ten of them fit in one row.
constexpr int kFormatButtonWidth = 56;
// The least height of the text boxes (about three lines and two lines): the boxes share what
// the screen leaves and the window scrolls below that.
constexpr int kQuestionBoxHeight = 64;
constexpr int kOptionBoxHeight = 40;
constexpr int kExplanationBoxHeight = 48;
// Height cap of each insert-character button, whose width is capped at 32.
constexpr int kInsertButtonHeight = 28;

// These three lists are space-separated and split into combo items in addInsertLists.
const QString kSymbolCombo = QStringLiteral("★ ☆ ○ ● ◎ ◇ ◆ □ ■ △ ▲ ↑ ↓ ‖ ° ′ ″ ∵ ∴ ∑ ∏ ≠ ≡ ∧ ∨");
const QString kNumberCombo = QStringLiteral("① ② ③ ④ ⑤ ⑥ ⑦ ⑧ ⑨ ⑩ ⑴ ⑵ ⑶ ⑷ ⑸ Ⅰ Ⅱ Ⅲ Ⅳ Ⅴ Ⅵ");
const QString kPinyinCombo = QStringLiteral("ā á ǎ à ē é ě è ī í ǐ ì ō ó ǒ ò ū ú ǔ ù ǖ ǘ ǚ ǜ ü");

using ui::makeButton;

// Insert and format buttons leave the focus in the rich-text box they act on.
QPushButton* makeToolButton(const QString& name, const QString& text, QWidget* parent) {
    QPushButton* button = makeButton(name, text, parent);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

using ui::makeLabel;

// Maps an option index to its column: 0 gives 选A and 4 gives 选E.
QString optionColumn(int index) {
    return QStringLiteral("选") + QChar(u'A' + index);
}

// The combo only writes into its target line when the user picks an item, since activated is not
// emitted for changes made in code; it never reads the line back.
QComboBox* valueCombo(const QString& name, const QString& values, QLineEdit* target,
                      QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(values.split(u' '));
    QObject::connect(combo, &QComboBox::activated, target,
                     [combo, target](int index) { target->setText(combo->itemText(index)); });
    return combo;
}

}  // namespace

// The list is built once on first call and shared; button names and grid positions follow its
// order.
const QStringList& InsertCharacters() {
    static const QStringList characters =
        QStringLiteral(
            "∞ ∝ ∽ ≌ ≈ ～ ≥ ≤ × ± ÷ ‰ → ← √ ⊥ ∩ ∪ ∥ ∠ ℃ ∮ ※ § ∫ α β γ δ Δ ε ζ η θ λ "
            "Λ μ ν ξ Ξ ρ π ∈ σ Σ τ φ Φ χ ψ Ψ ω Ω")
            .split(u' ');
    return characters;
}

// The widgets are built before OpenQuestions, which shows the first row into them and may start an
// add.
FrmTianJia::FrmTianJia(Context& ctx, const app::EditTarget& target, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmTianJia"));
    buildControls();
    OpenQuestions(target);
    ui::fitOnScreen(*this, QSize(1240, 720));
}

FrmTianJia::~FrmTianJia() = default;

// ---- building ------------------------------------------------------------------------------

// Everything but the button row scrolls, so that the row stays on a small screen.
void FrmTianJia::buildControls() {
    auto* main = new QVBoxLayout(this);
    auto* page = new QWidget(this);
    auto* content = new QVBoxLayout(page);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(4);
    content->addWidget(buildFields());
    // Only the text grid stretches, so extra height goes to the question and option boxes.
    content->addWidget(buildTexts(), 1);
    content->addWidget(buildExplanation());
    content->addWidget(buildInsertButtons());
    content->addWidget(buildFormatButtons());
    main->addWidget(ui::makeScrollPage(QStringLiteral("ScrollTianJia"), page, this), 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buildNavigation());
    bottom->addStretch(1);
    bottom->addWidget(buildActions());
    main->addLayout(bottom);
    // This runs before set_ exists, which is why setEditState checks set_ for null.
    setEditState(false);
}

QWidget* FrmTianJia::buildFields() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    const auto& lists = ctx_.state.Lists;
    const struct {
        const char16_t* column;
        bool editable;
    } lines[] = {
        {u"用户号", false},   {u"发表号", false}, {u"排序", true},    {u"发表日期", false},
        {u"修改日期", false}, {u"答题数", false}, {u"答对数", false}, {u"下载数", true},
        {u"答题秒数", true},  {u"得分数", true},  {u"虚拟金", false}, {u"问TXT", false},
    };
    int at = 0;
    for (const auto& l : lines) {
        const QString column = QString::fromUtf16(l.column);
        QLineEdit* line = form_.addLine(column, box, l.editable);
        // Six fields per row, each in a label and an editor cell: field 7 lands in row 1, label
        // column 2, editor column 3.
        grid->addWidget(new QLabel(ui::FieldCaption(column), box), at / 6, (at % 6) * 2);
        grid->addWidget(line, at / 6, (at % 6) * 2 + 1);
        ++at;
    }
    // Ceiling division of 12 fields at six per row gives row 2 for the value combos, and the list
    // combos go one row below.
    const int comboRow = (at + 5) / 6;
    valueLists_[0] = valueCombo(QStringLiteral("Combo答题秒数"),
                                QStringLiteral("5 10 15 20 30 45 60 90 120 150 180 210"),
                                form_.line(QStringLiteral("答题秒数")), box);
    valueLists_[1] =
        valueCombo(QStringLiteral("Combo得分数"), QStringLiteral("0.5 1 1.5 2 2.5 3 4 5 6 8 10"),
                   form_.line(QStringLiteral("得分数")), box);
    grid->addWidget(valueLists_[0], comboRow, 0, 1, 2);
    grid->addWidget(valueLists_[1], comboRow, 2, 1, 2);
    // Whether the gold combo is shown is decided in OpenQuestions from the reviewer role.
    gold_ = valueCombo(QStringLiteral("Combo虚拟金"), QStringLiteral("0 1 2 5 10 20 50 100"),
                       form_.line(QStringLiteral("虚拟金")), box);
    grid->addWidget(gold_, comboRow, 4, 1, 2);
    for (int i = 0; i < app::listKindCount; ++i) {
        const auto kind = static_cast<app::ListKind>(i);
        const QString column = app::listTableName(kind).mid(1);
        auto* combo = new ui::CodeCombo(lists[static_cast<size_t>(i)], box);
        form_.addCode(column, combo);
        grid->addWidget(new QLabel(ui::FieldCaption(column), box), comboRow + 1, i * 2);
        grid->addWidget(combo, comboRow + 1, i * 2 + 1);
    }
    // Picking a type recomputes the option and answer defaults for that type.
    connect(form_.code(QStringLiteral("性质")), &QComboBox::activated, this,
            &FrmTianJia::TypeChosen);
    // Label which goes to grid column 6 + which*2, so 8 for the first picture and 10 for the
    // second; the event filter turns a click on it into RemovePicture.
    for (int which = 1; which <= 2; ++which) {
        QLabel* name = makeLabel(QStringLiteral("Lab") + PictureTypeColumn(which), QString(), box);
        name->setToolTip(QStringLiteral("点击清空此图片"));
        name->setCursor(Qt::PointingHandCursor);
        name->installEventFilter(this);
        pictureNames_[static_cast<size_t>(which - 1)] = name;
        grid->addWidget(name, comboRow, 6 + which * 2, 1, 2);
    }
    return box;
}

QWidget* FrmTianJia::buildTexts() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Box 0 holds the question and boxes 1 to 5 hold options A to E, so option i is boxes_[i+1];
    // boxes_[6] is the explanation box, built separately.
    for (int i = 0; i < 6; ++i) {
        auto* rich = new ui::RichTextBox(box);
        rich->setObjectName(QStringLiteral("RichTextBox%1").arg(i + 1));
        rich->setMinimumHeight(i == 0 ? kQuestionBoxHeight : kOptionBoxHeight);
        form_.addRich(i == 0 ? QStringLiteral("问题") : optionColumn(i - 1), rich);
        // focused_ remembers the last rich box that took focus, and it is the target of the insert
        // and format tools.
        connect(rich, &ui::RichTextBox::focused, this,
                [this](ui::RichTextBox* b) { focused_ = b; });
        boxes_[static_cast<size_t>(i)] = rich;
        const QString caption =
            i == 0 ? ui::FieldCaption(QStringLiteral("问题")) : QString(QChar(u'A' + i - 1));
        grid->addWidget(new QLabel(caption, box), i, 0);
        grid->addWidget(rich, i, 1);
    }
    auto* picture = new QVBoxLayout;
    pictures_[0] = new ui::MediaView(box);
    pictures_[0]->setObjectName(QStringLiteral("ZurPicGif1"));
    pictures_[0]->setMinimumWidth(240);
    QPushButton* upload = makeButton(QStringLiteral("ComUpLoad1"), QStringLiteral("上传图片"), box);
    connect(upload, &QPushButton::clicked, this, [this] { UploadPicture(1); });
    picture->addWidget(pictures_[0], 1);
    picture->addWidget(upload);
    auto* answerRow = new QHBoxLayout;
    answer_ = new QLineEdit(box);
    answer_->setObjectName(QStringLiteral("RtxtBox14"));
    answerChoices_ = new QComboBox(box);
    answerChoices_->setObjectName(QStringLiteral("ComboDaAn"));
    connect(answerChoices_, &QComboBox::activated, this, &FrmTianJia::ChooseAnswer);
    answerRow->addWidget(new QLabel(ui::FieldCaption(QStringLiteral("答案")), box));
    answerRow->addWidget(answer_, 1);
    answerRow->addWidget(answerChoices_);
    picture->addLayout(answerRow);
    // The picture column spans all six text rows in grid column 2.
    grid->addLayout(picture, 0, 2, 6, 1);
    grid->setRowStretch(0, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    return box;
}

QWidget* FrmTianJia::buildExplanation() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    // The frame starts shown, so the toggle's first caption offers to hide it.
    toggleExplanation_ =
        makeButton(QStringLiteral("CommXianShi"), QStringLiteral("隐 藏 解 答"), box);
    connect(toggleExplanation_, &QPushButton::clicked, this, &FrmTianJia::ToggleExplanation);
    QPushButton* show =
        makeButton(QStringLiteral("dcBut显示解答"), QStringLiteral("显示解答"), box);
    connect(show, &QPushButton::clicked, this, &FrmTianJia::ShowExplanation);
    QPushButton* hide = makeButton(QStringLiteral("CommYingCang"), QStringLiteral("隐藏解答"), box);
    connect(hide, &QPushButton::clicked, this, &FrmTianJia::HideExplanation);
    buttons->addWidget(toggleExplanation_);
    buttons->addWidget(show);
    buttons->addWidget(hide);
    buttons->addStretch(1);
    column->addLayout(buttons);

    explanationFrame_ = new QGroupBox(ui::FieldCaption(QStringLiteral("解答")), box);
    explanationFrame_->setObjectName(QStringLiteral("FrameDaAn"));
    auto* row = new QHBoxLayout(explanationFrame_);
    auto* rich = new ui::RichTextBox(explanationFrame_);
    rich->setObjectName(QStringLiteral("RichTextBox7"));
    rich->setMinimumHeight(kExplanationBoxHeight);
    form_.addRich(QStringLiteral("解答"), rich);
    connect(rich, &ui::RichTextBox::focused, this, [this](ui::RichTextBox* b) { focused_ = b; });
    boxes_[6] = rich;
    pictures_[1] = new ui::MediaView(explanationFrame_);
    pictures_[1]->setObjectName(QStringLiteral("ZurPicGif2"));
    pictures_[1]->setMinimumWidth(200);
    QPushButton* upload =
        makeButton(QStringLiteral("ComUpLoad2"), QStringLiteral("上传图片"), explanationFrame_);
    connect(upload, &QPushButton::clicked, this, [this] { UploadPicture(2); });
    row->addWidget(rich, 3);
    row->addWidget(pictures_[1], 2);
    row->addWidget(upload);
    column->addWidget(explanationFrame_);
    return box;
}

QWidget* FrmTianJia::buildInsertButtons() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(1);
    const QStringList& characters = InsertCharacters();
    // The 53 characters fill row 0 with 27 buttons and row 1 with the remaining 26.
    constexpr int kPerRow = 27;
    for (int i = 0; i < characters.size(); ++i) {
        const QString character = characters.at(i);
        QPushButton* button = makeToolButton(
            QStringLiteral("dcButZiFu%1").arg(i + 1, 2, 10, QLatin1Char('0')), character, box);
        button->setMaximumSize(32, kInsertButtonHeight);
        // Ξ has always gone in without the length check.
        const bool check = character != QStringLiteral("Ξ");
        connect(button, &QPushButton::clicked, this,
                [this, character, check] { InsertCharacter(character, check); });
        grid->addWidget(button, i / kPerRow, i % kPerRow);
    }
    return box;
}

// The drop-downs of symbols, numbers and pinyin, which insert like the insert buttons.
void FrmTianJia::addInsertLists(QWidget* box, QHBoxLayout* row) {
    const struct {
        const char16_t* name;
        const char16_t* placeholder;
        const QString& values;
    } combos[] = {{u"Combo符号", u"符号", kSymbolCombo},
                  {u"Combo序号", u"序号", kNumberCombo},
                  {u"Combo拼音", u"拼音", kPinyinCombo}};
    for (const auto& c : combos) {
        auto* combo = new QComboBox(box);
        combo->setObjectName(QString::fromUtf16(c.name));
        combo->setPlaceholderText(QString::fromUtf16(c.placeholder));
        combo->addItems(c.values.split(u' '));
        // No item is selected, so the placeholder shows; each pick is reset to -1 again so that
        // the placeholder comes back after the insert.
        combo->setCurrentIndex(-1);
        // No focus, so the caret stays in the rich box the character goes into.
        combo->setFocusPolicy(Qt::NoFocus);
        connect(combo, &QComboBox::activated, this, [this, combo](int index) {
            InsertCharacter(combo->itemText(index));
            combo->setCurrentIndex(-1);
        });
        row->addWidget(combo);
    }
}

QWidget* FrmTianJia::buildFormatButtons() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // Each button moves its change into the click handler, and formatFocused applies it to the
    // focused box.
    const auto add = [&](const char16_t* name, const char16_t* caption,
                         std::function<void(ui::RichTextBox&)> change) {
        QPushButton* button =
            makeToolButton(QString::fromUtf16(name), QString::fromUtf16(caption), box);
        button->setMaximumWidth(kFormatButtonWidth);
        connect(button, &QPushButton::clicked, this,
                [this, change = std::move(change)] { formatFocused(change); });
        row->addWidget(button);
    };
    add(u"cmdDaZi", u"字大", [](ui::RichTextBox& b) { b.changeFontSize(kFontStep); });
    add(u"cmdXiaoZi", u"字小", [](ui::RichTextBox& b) { b.changeFontSize(-kFontStep); });
    add(u"cmdShangBiao", u"上标", [](ui::RichTextBox& b) { b.toggleVerticalAlignment(true); });
    add(u"cmdXiaBiao", u"下标", [](ui::RichTextBox& b) { b.toggleVerticalAlignment(false); });
    add(u"cmdCuTi", u"粗体", [](ui::RichTextBox& b) { b.toggleBold(); });
    add(u"cmdHong", u"红色", [](ui::RichTextBox& b) { b.setColor(QColor(255, 0, 0)); });
    add(u"cmdLv", u"绿色", [](ui::RichTextBox& b) { b.setColor(QColor(0, 255, 0)); });
    add(u"cmdLan", u"蓝色", [](ui::RichTextBox& b) { b.setColor(QColor(0, 0, 255)); });
    add(u"cmdZi", u"紫色", [](ui::RichTextBox& b) { b.setColor(QColor(128, 0, 128)); });
    add(u"cmdHei", u"黑色", [](ui::RichTextBox& b) { b.setColor(QColor(0, 0, 0)); });
    row->addSpacing(16);
    addInsertLists(box, row);
    row->addStretch(1);
    return box;
}

QWidget* FrmTianJia::buildNavigation() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const char16_t* names[] = {u"cmdFirst", u"cmdPrevious", u"cmdNext", u"cmdLast"};
    const char16_t* captions[] = {u"|<", u"<", u">", u">|"};
    const char16_t* tips[] = {u"第一题", u"上一题", u"下一题", u"最后一题"};
    void (FrmTianJia::*slots[])() = {&FrmTianJia::MoveFirst, &FrmTianJia::MovePrevious,
                                     &FrmTianJia::MoveNext, &FrmTianJia::MoveLast};
    // Unlike the paper editor, this box is editable because it doubles as the jump target.
    number_ = new QLineEdit(box);
    number_->setObjectName(QStringLiteral("TextJiLu"));
    number_->setMaximumWidth(70);
    count_ = makeLabel(QStringLiteral("LabJiLu"), QStringLiteral("0"), box);
    for (size_t i = 0; i < moves_.size(); ++i) {
        moves_[i] = makeButton(QString::fromUtf16(names[i]), QString::fromUtf16(captions[i]), box);
        moves_[i]->setMaximumWidth(kMoveButtonWidth);
        moves_[i]->setToolTip(QString::fromUtf16(tips[i]));
        connect(moves_[i], &QPushButton::clicked, this, slots[i]);
        row->addWidget(moves_[i]);
        if (i == 1) {
            row->addWidget(number_);
            row->addWidget(new QLabel(QStringLiteral("/"), box));
            row->addWidget(count_);
        }
    }
    refresh_ = makeButton(QStringLiteral("cmdRefresh"), QStringLiteral("跳转"), box);
    connect(refresh_, &QPushButton::clicked, this, &FrmTianJia::JumpToRecord);
    // Enter in the box jumps just like the jump button, but stays live even while the buttons are
    // disabled.
    connect(number_, &QLineEdit::returnPressed, this, &FrmTianJia::JumpToRecord);
    row->addWidget(refresh_);
    return box;
}

QWidget* FrmTianJia::buildActions() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    add_ = makeButton(QStringLiteral("cmdAdd"), QStringLiteral("添加"), box);
    edit_ = makeButton(QStringLiteral("cmdEdit"), QStringLiteral("编辑"), box);
    update_ = makeButton(QStringLiteral("cmdUpdate"), QStringLiteral("保存"), box);
    cancel_ = makeButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"), box);
    delete_ = makeButton(QStringLiteral("cmdDelete"), QStringLiteral("删除"), box);
    QPushButton* papers =
        makeButton(QStringLiteral("ComManSetup"), QStringLiteral("试卷管理"), box);
    QPushButton* close = makeButton(QStringLiteral("cmdClose"), QStringLiteral("关闭"), box);
    connect(add_, &QPushButton::clicked, this, &FrmTianJia::AddQuestion);
    connect(edit_, &QPushButton::clicked, this, &FrmTianJia::EditQuestion);
    connect(update_, &QPushButton::clicked, this, &FrmTianJia::SaveQuestion);
    connect(cancel_, &QPushButton::clicked, this, &FrmTianJia::CancelEdit);
    connect(delete_, &QPushButton::clicked, this, &FrmTianJia::DeleteQuestion);
    connect(papers, &QPushButton::clicked, this, &FrmTianJia::ComManSetup);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    for (QPushButton* b : {add_, edit_, update_, cancel_, delete_, papers, close}) {
        row->addWidget(b);
    }
    return box;
}

// ---- opening and showing -------------------------------------------------------------------

void FrmTianJia::OpenQuestions(const app::EditTarget& target) {
    app::ProgramState& state = ctx_.state;
    // A target with a question id opens that one question only; otherwise the whole current paper
    // is loaded.
    single_ = text::isSet(target.questionId);
    if (!single_) {
        app::LoadCurrentPaper(ctx_, state.CurrentUser.PaperId);
        setWindowTitle(QStringLiteral("  《") + state.CurrentPaper.Name + QStringLiteral("》"));
        set_ = OpenPaperQuestions(ctx_, state.CurrentUser.PaperId);
    } else {
        setWindowTitle(QStringLiteral("  管理【单条试题记录】"));
        set_ = OpenSingleQuestion(ctx_, target.questionId);
        // A single-question view has nothing to add to or move through, so those buttons are
        // hidden.
        add_->hide();
        add_->setEnabled(false);
        for (QPushButton* b : moves_) {
            b->hide();
        }
    }
    const bool goldShown = app::Roles::of(state).isReviewer();
    gold_->setVisible(goldShown);
    // editing_ is still false here, so the gold combo starts disabled even for reviewers.
    gold_->setEnabled(goldShown && editing_);
    if (set_->recordCount() == 0) {
        count_->setText(QStringLiteral("0"));
        // An empty paper starts an add at once, but an empty single-question set only shows zero.
        if (!single_) {
            AddQuestion();
        }
    } else {
        set_->moveFirst();
        showRecord();
    }
    if (single_) {
        // The question's paper gives the codes and names; the user's own paper stays his.
        records::LoadPaperKeepingChoice(ctx_, row_.value(QStringLiteral("试卷号")));
    }
}

void FrmTianJia::showRecord() {
    row_ = set_->current();
    form_.show(row_);
    // The answer has its own line outside form_, so it is filled by hand.
    answer_->setText(row_.value(QStringLiteral("答案")));
    for (QLabel* name : pictureNames_) {
        name->clear();
    }
    // An empty row clears and hides both pictures and the answer choices, and stops before the
    // type defaults, which need a real row.
    if (row_.isEmpty()) {
        for (ui::MediaView* picture : pictures_) {
            picture->clear();
            picture->hide();
        }
        answerChoices_->clear();
        showPosition();
        return;
    }
    form_.setLineEditable(QStringLiteral("发表号"), set_->adding());
    showTypeDefaults(set_->adding());
    showPictures();
    // The explanation counts as present when its plain text is non-empty or when the second
    // picture has a type, and the toggle caption reflects this.
    const bool explained = text::isSet(richtext::toPlainText(row_.value(QStringLiteral("解答")))) ||
                           text::isSet(row_.value(QStringLiteral("图片2")));
    toggleExplanation_->setText(explained ? QStringLiteral("编辑解答")
                                          : QStringLiteral("添加解答"));
    showPosition();
}

void FrmTianJia::showTypeDefaults(bool newRow) {
    // The form has just been filled, so collect gives the shown row; only option boxes whose
    // default differs are rewritten, so that untouched boxes keep their rich formatting.
    const Record before = collect();
    Record shown = before;
    ApplyTypeDefaults(shown, newRow);
    for (int i = 0; i < 5; ++i) {
        const QString column = optionColumn(i);
        if (shown.value(column) != before.value(column)) {
            boxes_[static_cast<size_t>(i + 1)]->setStored(shown.value(column));
        }
    }
    answer_->setText(shown.value(QStringLiteral("答案")));
    fillAnswerChoices();
}

void FrmTianJia::fillAnswerChoices() {
    const int type = question::TypeCode(form_.code(QStringLiteral("性质"))->code());
    const AnswerChoices choices = FillAnswerChoices(type, answer_->text());
    answerChoices_->clear();
    answerChoices_->addItems(choices.choices);
    // For typed answers the answer line is used as is; otherwise the line is replaced by the
    // chosen answer and the combo is set to it, with indexOf giving -1, meaning no selection, if
    // it is absent.
    answerChoices_->setVisible(!choices.typed);
    if (!choices.typed) {
        answer_->setText(choices.answer);
        answerChoices_->setCurrentIndex(static_cast<int>(choices.choices.indexOf(choices.answer)));
    }
}

void FrmTianJia::showPictures() {
    for (int which = 1; which <= 2; ++which) {
        showPicture(which);
    }
}

void FrmTianJia::showPicture(int which) {
    // which is 1 or 2 and selects index 0 or 1 of the views and labels.
    const auto k = static_cast<size_t>(which - 1);
    ui::MediaView* view = pictures_[k];
    const QString type = row_.value(PictureTypeColumn(which));
    pictureNames_[k]->setText(text::isSet(type) ? ui::FieldCaption(PictureTypeColumn(which)) +
                                                      QStringLiteral("：") + type
                                                : QString());
    view->clear();
    // A view stays hidden when it has no picture type or while adding; a failed load still shows
    // the view, but empty.
    if (!text::isSet(type) || set_->adding()) {
        view->hide();
        return;
    }
    const QString file = PictureViewFile(ctx_.state, which, type);
    if (LoadPictureFile(ctx_, row_.value(QStringLiteral("发表号")), file, which)) {
        view->showFile(file);
    }
    view->show();
}

void FrmTianJia::showPosition() {
    count_->setText(QString::number(set_->recordCount()));
    number_->setText(set_->position() > 0 ? QString::number(set_->position()) : QString());
}

void FrmTianJia::setEditState(bool on) {
    editing_ = on;
    form_.setEditing(on);
    answer_->setReadOnly(!on);
    answerChoices_->setEnabled(on);
    for (QComboBox* list : valueLists_) {
        list->setEnabled(on);
    }
    gold_->setEnabled(on && app::Roles::of(ctx_.state).isReviewer());
    update_->setVisible(on);
    cancel_->setVisible(on);
    // Browsing buttons are the opposite of editing: they are off while an edit is open.
    for (QPushButton* b : {add_, edit_, delete_, refresh_}) {
        b->setEnabled(!on);
    }
    for (QPushButton* b : moves_) {
        b->setEnabled(!on);
    }
    // A single-question view never allows add, whatever the mode.
    if (single_) {
        add_->setEnabled(false);
    }
    if (set_ != nullptr) {
        form_.setLineEditable(QStringLiteral("发表号"), on && set_->adding());
    }
}

Record FrmTianJia::collect() const {
    Record record = form_.collect(row_);
    // The answer line is not part of form_, so its text is added over the form's answer column.
    record.insert(QStringLiteral("答案"), answer_->text());
    return record;
}

// ---- actions -------------------------------------------------------------------------------

void FrmTianJia::AddQuestion() {
    // editing::AddQuestion gets the current editing_ state; the form only enters editing when it
    // accepts, and then the question box is focused with its text selected.
    if (!editing::AddQuestion(ctx_, *set_, editing_)) {
        return;
    }
    setEditState(true);
    showRecord();
    boxes_[0]->setFocus();
    boxes_[0]->selectAll();
}

void FrmTianJia::EditQuestion() {
    // Editing needs a row and permission from the row owner's 用户号.
    if (row_.isEmpty() || !MayChangeQuestion(ctx_, row_.value(QStringLiteral("用户号")))) {
        return;
    }
    setEditState(true);
}

void FrmTianJia::SaveQuestion() {
    Record row = collect();
    const bool saved = editing::SaveQuestion(ctx_, *set_, row);
    // These three lines are refreshed from whatever SaveQuestion left in row, even when the save
    // failed, and the form stays in editing in that case.
    for (const QString& column :
         {QStringLiteral("排序"), QStringLiteral("下载数"), QStringLiteral("答题秒数")}) {
        form_.line(column)->setText(row.value(column));
    }
    if (saved) {
        setEditState(false);
        showRecord();
    }
}

void FrmTianJia::CancelEdit() {
    // Only a row being added is dropped; cancelling an edit of a stored row just reshows it from
    // the set.
    if (set_->adding()) {
        set_->cancelAdd();
    }
    setEditState(false);
    showRecord();
}

void FrmTianJia::DeleteQuestion() {
    if (editing::DeleteQuestion(ctx_, *set_)) {
        showRecord();
    }
}

void FrmTianJia::JumpToRecord() {
    // Enter in the jump box reaches here even while the buttons are off: an edit in progress
    // is saved or cancelled first.
    const long count = set_->recordCount();
    if (editing_ || count == 0) {
        return;
    }
    // A blank box means the first record, and any number is clamped to the set: with 8 records, 20
    // goes to 8 and 0 goes to 1.
    const long wanted = text::isSet(number_->text()) ? text::leadingNumber(number_->text()) : 1;
    set_->moveTo(std::clamp(wanted, 1L, count));
    showRecord();
}

void FrmTianJia::MoveFirst() {
    set_->moveFirst();
    showRecord();
}

void FrmTianJia::MovePrevious() {
    set_->movePrevious();
    showRecord();
}

void FrmTianJia::MoveNext() {
    set_->moveNext();
    showRecord();
}

void FrmTianJia::MoveLast() {
    set_->moveLast();
    showRecord();
}

void FrmTianJia::ChooseAnswer(int index) {
    // A negative index carries no item, so the answer is left unchanged.
    if (index >= 0) {
        answer_->setText(answerChoices_->itemText(index));
    }
}

void FrmTianJia::TypeChosen() {
    showTypeDefaults(set_->adding());
}

void FrmTianJia::formatFocused(const std::function<void(ui::RichTextBox&)>& change) {
    // Falls back to the question box when no rich box has had focus; focus is returned to the box
    // so that the next tool press hits it again.
    ui::RichTextBox* box = focused_ != nullptr ? focused_ : boxes_[0];
    if (editing_) {
        change(*box);
        box->setFocus();
    }
}

void FrmTianJia::InsertCharacter(const QString& character, bool checkLength) {
    ui::RichTextBox* box = focused_ != nullptr ? focused_ : boxes_[0];
    if (!editing_) {
        return;
    }
    // The check is on the plain length before the insert, so a box already at kMaxRichTextLength
    // refuses further characters.
    if (checkLength && box->plainLength() >= kMaxRichTextLength) {
        ctx_.dialogs.message(QStringLiteral("插入的字符，将超出输入控件的最大长度限制！"));
        return;
    }
    box->insertCharacter(character);
}

void FrmTianJia::UploadPicture(int which) {
    // The question key, owner permission and chosen file are checked in that order, and the first
    // refusal ends the upload.
    const QString refusal = UploadKeyRefusal(row_.value(QStringLiteral("发表号")));
    if (!refusal.isEmpty()) {
        ctx_.dialogs.message(refusal);
        return;
    }
    if (!MayChangeQuestion(ctx_, row_.value(QStringLiteral("用户号")))) {
        return;
    }
    const PictureUpload upload = CheckPictureUpload(
        ctx_.dialogs.chooseOpenFile(QStringLiteral("选择图片文件"), PictureFileFilter()));
    if (!upload.accepted) {
        if (!upload.message.isEmpty()) {
            ctx_.dialogs.message(upload.message, upload.title);
        }
        return;
    }
    // The question is saved first (a new one gets its row), so that a refused save never
    // leaves a picture behind without its name.
    Record row = collect();
    if (!editing::SaveQuestion(ctx_, *set_, row)) {
        return;
    }
    // row_ is set to the saved row so that the views refer to it; the second save, run only after
    // the picture is stored, writes the columns StoreUploadedPicture filled into row.
    row_ = row;
    const QString failed = StoreUploadedPicture(ctx_, row, upload, which);
    if (!failed.isEmpty()) {
        ctx_.dialogs.message(failed);
    } else {
        editing::SaveQuestion(ctx_, *set_, row);
    }
    // Any upload, failed or not, ends editing and reshows the record.
    setEditState(false);
    showRecord();
}

void FrmTianJia::RemovePicture(int which) {
    // Nothing is cleared for an empty row, a row being added, a picture that is not there, or a
    // user not allowed to change the question.
    if (row_.isEmpty() || set_->adding() || !HasPicture(row_, which) ||
        !MayChangeQuestion(ctx_, row_.value(QStringLiteral("用户号")))) {
        return;
    }
    if (!ctx_.dialogs.askYesNo(
            QStringLiteral("确实要清空数据库中的当前图片吗？\n  是 -- 清空图片；否 -- 不清空！"))) {
        return;
    }
    Record row = collect();
    ForgetPicture(row, which);
    if (!editing::SaveQuestion(ctx_, *set_, row)) {
        return;
    }
    // The stored picture is cleared only after the row without it has been saved.
    ClearPicture(ctx_, row.value(QStringLiteral("发表号")), which);
    setEditState(false);
    showRecord();
}

void FrmTianJia::ToggleExplanation() {
    // isVisibleTo(this) reads the frame's own show state, so the toggle works even while the
    // dialog itself is not visible.
    if (explanationFrame_->isVisibleTo(this)) {
        HideExplanation();
    } else {
        ShowExplanation();
    }
}

void FrmTianJia::ShowExplanation() {
    explanationFrame_->show();
    toggleExplanation_->setText(QStringLiteral("隐 藏 解 答"));
}

void FrmTianJia::HideExplanation() {
    explanationFrame_->hide();
    toggleExplanation_->setText(QStringLiteral("重 现 解 答"));
}

void FrmTianJia::ComManSetup() {
    // The target is taken before accept, from the row's 试卷号, or the user's paper when that is
    // empty; the opener is called only when it is set.
    const app::EditTarget target = app::EditTarget::paper(
        text::orDefault(row_.value(QStringLiteral("试卷号")), ctx_.state.CurrentUser.PaperId));
    accept();
    if (paperEditorOpener) {
        paperEditorOpener(target);
    }
}

bool FrmTianJia::eventFilter(QObject* watched, QEvent* event) {
    // A mouse release on either picture label asks to remove that picture; the event is still
    // passed on and not consumed.
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int which = 1; which <= 2; ++which) {
            if (watched == pictureNames_[static_cast<size_t>(which - 1)]) {
                RemovePicture(which);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace editing
