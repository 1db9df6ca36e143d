/*
 * A dialog that collects the settings for a practice test (item counts per group, minutes, points,
 * pass mark, where points come from, and the stage, category and difficulty filters), saves them
 * and then starts a new test or continues the stored one in a modal test window. The constructor
 * builds five boxes whose fields are filled from the stored settings; the narrow drop-downs beside
 * the fields only copy an entry into their field. Clickable labels and read-only fields have no
 * signals of their own, so the event filter turns mouse releases on them into paper-list, filter
 * or points-source actions. In settings mode only saving is offered; otherwise the new-test and
 * continue buttons replace it.
 */
#include "practice/FrmSetKS.h"

#include "app/AppInfo.h"
#include "app/Text.h"
#include "records/CurrentPaper.h"
#include "records/UserState.h"
#include "records/ListTables.h"
#include "records/Papers.h"
#include "practice/FrmKaoShi.h"
#include "practice/PracticeBuild.h"
#include "practice/StudyRange.h"
#include "ui/NamedWidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace practice {

namespace {

// Used whenever the time field's number rounds to less than five minutes.
constexpr long kDefaultMinutes = 90;

// Shown in the paper label when no current paper could be loaded; that label is clickable and
// opens the paper list.
QString noPaperText() {
    return QStringLiteral("* * * * * * * * * * 点击此处设置当前试卷　　　");
}

using ui::makeLabel;

QLineEdit* makeField(const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setMaximumWidth(110);
    return field;
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = ui::makeButton(name, text, parent);
    button->setMinimumHeight(32);
    return button;
}

// A drop-down that only offers entries: its choice is written into the field beside it.
QComboBox* makeDrop(const QString& name, const QStringList& entries, QWidget* parent) {
    auto* drop = new QComboBox(parent);
    drop->setObjectName(name);
    drop->addItems(entries);
    // No entry is shown at 26 px wide, so the box acts as a bare arrow. Each choice is copied into
    // the field and the index is reset to -1 again.
    drop->setCurrentIndex(-1);
    drop->setFixedWidth(26);
    drop->setMaxVisibleItems(16);
    return drop;
}

// Negative counts become 0, and anything above kMaxTestItems is cut to it. For example, -3 gives
// 0.
long clampCount(long count) {
    return count < 0 ? 0 : qMin(count, kMaxTestItems);
}

}  // namespace

FrmSetKS::FrmSetKS(Context& ctx, Mode mode, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmSetKS"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" --- 模拟测试参数设置"));
    settingsMode_ = mode == Mode::Settings;
    title_ = ctx.state.VersionInfo.SoftwareDisplay;

    auto* grid = new QGridLayout(this);
    grid->addWidget(buildCounts(), 0, 0);
    grid->addWidget(buildPoints(), 0, 1);
    grid->addWidget(buildSources(), 1, 0, 1, 2);
    grid->addWidget(buildRange(), 2, 0, 1, 2);
    grid->addWidget(buildButtons(), 3, 0, 1, 2);

    // Buttons exist only after buildButtons, so visibility is set here. Continuing is offered only
    // when stored practice items already exist at the time the dialog is built.
    save_->setVisible(settingsMode_);
    newTest_->setVisible(!settingsMode_);
    oldTest_->setVisible(!settingsMode_ && HasPracticeItems(ctx_));
    // Settings are loaded before the study range because ShowStudyRange reads the filter codes
    // that LoadTestSettings writes into the fields.
    LoadTestSettings();
    ShowStudyRange();
    showRenameCaption();
}

// ---- building ------------------------------------------------------------------------------

QWidget* FrmSetKS::buildCounts() {
    auto* box = new QGroupBox(QStringLiteral("试题数量"), this);
    auto* grid = new QGridLayout(box);
    const char* const captions[] = {"试卷总题数：", "判断题和单选题：", "多选题：", "填空题：",
                                    "解答题："};
    // Row 0 is the total and rows 1–4 are the four item groups. The lambda carries the row so
    // ChooseCount knows which field changed.
    for (int i = 0; i < 5; ++i) {
        const auto k = static_cast<size_t>(i);
        counts_[k] = makeField(QStringLiteral("TextTiShu%1").arg(i), box);
        countDrops_[k] = makeDrop(QStringLiteral("DropTiShu%1").arg(i),
                                  i == 0 ? TotalCountEntries() : GroupCountEntries(), box);
        connect(countDrops_[k], &QComboBox::activated, this,
                [this, i](int entry) { ChooseCount(i, entry); });
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), box), i, 0);
        grid->addWidget(counts_[k], i, 1);
        grid->addWidget(countDrops_[k], i, 2);
    }
    return box;
}

QWidget* FrmSetKS::buildPoints() {
    auto* box = new QGroupBox(QStringLiteral("时间与分值"), this);
    auto* grid = new QGridLayout(box);
    const char* const captions[] = {"考试时间：",   "判断题和单选题每题：", "多选题每题：",
                                    "填空题每题：", "解答题每题：",         "多选题每选对一项："};
    // Row 0 holds minutes, rows 1–4 hold points per item for each group, and row 5 holds partial
    // credit per correct multi-choice option. Each row gets its own entry list.
    for (int i = 0; i < 6; ++i) {
        const auto k = static_cast<size_t>(i);
        points_[k] = makeField(QStringLiteral("TextFen%1").arg(i), box);
        const QStringList entries = i == 0   ? MinuteEntries()
                                    : i == 5 ? PartialEntries()
                                             : PointEntries();
        pointDrops_[k] = makeDrop(QStringLiteral("DropFen%1").arg(i), entries, box);
        connect(pointDrops_[k], &QComboBox::activated, this,
                [this, i](int entry) { ChoosePoints(i, entry); });
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i]), box), i, 0);
        grid->addWidget(points_[k], i, 1);
        grid->addWidget(pointDrops_[k], i, 2);
    }
    // The pass mark is on a 100-point scale, so only 1 to 100 can be entered.
    passMark_ = new QSpinBox(box);
    passMark_->setObjectName(QStringLiteral("SpinJiGe"));
    passMark_->setRange(1, 100);
    passMark_->setSuffix(QStringLiteral(" 分"));
    passMark_->setToolTip(QStringLiteral("百分制成绩达到此分数即为合格"));
    grid->addWidget(new QLabel(QStringLiteral("及格分（百分制）："), box), 6, 0);
    grid->addWidget(passMark_, 6, 1);
    chineseCheck_ = new QCheckBox(QStringLiteral("填空题答案不分简繁体、全半角和中英文标点"), box);
    chineseCheck_->setObjectName(QStringLiteral("ChkZhongWen"));
    chineseCheck_->setToolTip(
        QStringLiteral("选中后，输入的答案与标准答案只在简体/繁体字、全角/半角字符或中文/英文"
                       "标点上不同时，也判为正确"));
    grid->addWidget(chineseCheck_, 7, 0, 1, 3);
    return box;
}

QWidget* FrmSetKS::buildSources() {
    auto* box = new QGroupBox(QStringLiteral("分值来源"), this);
    auto* row = new QHBoxLayout(box);
    auto* group = new QButtonGroup(this);
    const char* const captions[] = {"按上面设定的分值", "按标准分值（1、2、2、5 分）",
                                    "按试题自带的分值"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(box);
        option->setObjectName(QStringLiteral("OptionF%1").arg(i + 1));
        // Button ids are 1 to 3, the same numbers SelectSource and the event filter use. Id 1 is
        // sources_[0].
        group->addButton(option, i + 1);
        sources_[static_cast<size_t>(i)] = option;
        auto* caption =
            makeLabel(QStringLiteral("LabelF%1").arg(i + 1), QString::fromUtf8(captions[i]), box);
        caption->setCursor(Qt::PointingHandCursor);
        // The captions are plain labels, so clicking them selects the option only through
        // eventFilter, which matches their object names.
        caption->installEventFilter(this);
        row->addWidget(option);
        row->addWidget(caption);
        row->addSpacing(16);
    }
    row->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, &FrmSetKS::SelectSource);
    return box;
}

QWidget* FrmSetKS::buildRange() {
    auto* box = new QGroupBox(QStringLiteral("学习范围"), this);
    auto* grid = new QGridLayout(box);
    // Both the caption and the paper name toggle the paper list through the event filter.
    paperLink_ = makeLabel(QStringLiteral("LabTop1"), QStringLiteral("当前试卷："), box);
    paper_ = makeLabel(QStringLiteral("LabTop3"), QString(), box);
    for (QLabel* l : {paperLink_, paper_}) {
        l->setCursor(Qt::PointingHandCursor);
        l->setToolTip(QStringLiteral("点击选择当前试卷"));
        l->installEventFilter(this);
    }
    paper_->setStyleSheet(QStringLiteral("font-weight: bold; color: #1a4f8b;"));
    grid->addWidget(paperLink_, 0, 0);
    grid->addWidget(paper_, 0, 1, 1, 3);
    // The list stays hidden until toggled. Its row 0 is a placeholder line, so row numbers match
    // the paper list record's 1-based entries.
    paperList_ = new QListWidget(box);
    paperList_->setObjectName(QStringLiteral("ListTop"));
    paperList_->hide();
    connect(paperList_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ChoosePaper(paperList_->row(item)); });
    grid->addWidget(paperList_, 1, 0, 1, 4);

    // Each filter has its caption, its field number (2, 3 or 5), which is shared with filterField,
    // filterName, filterKind and the object names, and the addresses of the members for its code
    // field and its name field.
    const std::tuple<const char*, int, QLineEdit**, QLineEdit**> filters[] = {
        {"阶段：", 2, &stage_, &stageName_},
        {"类别：", 3, &category_, &categoryName_},
        {"难度：", 5, &difficulty_, &difficultyName_},
    };
    int row = 2;
    for (const auto& [caption, field, code, name] : filters) {
        *code = makeField(QStringLiteral("txtFields%1").arg(field), box);
        (*code)->setReadOnly(true);
        (*code)->setCursor(Qt::PointingHandCursor);
        (*code)->setToolTip(QStringLiteral("点击选择"));
        (*code)->installEventFilter(this);
        *name = new QLineEdit(box);
        (*name)->setObjectName(QStringLiteral("TextDrop%1").arg(field));
        (*name)->setReadOnly(true);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), box), row, 0);
        grid->addWidget(*code, row, 1);
        grid->addWidget(*name, row, 2);
        ++row;
    }
    // One hidden drop-down serves all three filters; dropField_ remembers which filter opened it.
    filterDrop_ = new QComboBox(box);
    filterDrop_->setObjectName(QStringLiteral("ComboDrop"));
    filterDrop_->hide();
    connect(filterDrop_, &QComboBox::activated, this, &FrmSetKS::ChooseFilter);
    // It sits in column 3 across the three filter rows (2–4), beside whichever filter is opened.
    grid->addWidget(filterDrop_, 2, 3, 3, 1, Qt::AlignTop);

    scope_ = makeLabel(QStringLiteral("LabFanWei"), QString(), box);
    papers_ = makeLabel(QStringLiteral("LabJuanShu"), QString(), box);
    questions_ = makeLabel(QStringLiteral("LabTiShu"), QString(), box);
    pictures_ = makeLabel(QStringLiteral("LabTuShu"), QString(), box);
    auto* counts = new QHBoxLayout;
    counts->addWidget(scope_);
    counts->addWidget(papers_);
    counts->addSpacing(16);
    counts->addWidget(new QLabel(QStringLiteral("试题："), box));
    counts->addWidget(questions_);
    counts->addSpacing(16);
    counts->addWidget(new QLabel(QStringLiteral("图片题："), box));
    counts->addWidget(pictures_);
    counts->addStretch(1);
    // After the three filter rows, row is 5, so the counts line goes below them.
    grid->addLayout(counts, row, 0, 1, 4);
    grid->setColumnStretch(2, 1);
    return box;
}

QWidget* FrmSetKS::buildButtons() {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    save_ = makeButton(QStringLiteral("dcBut保存"), QStringLiteral("保存设置"), box);
    newTest_ = makeButton(QStringLiteral("dcBut新模拟"), QStringLiteral("开始新的模拟测试"), box);
    oldTest_ = makeButton(QStringLiteral("dcBut旧测试"), QStringLiteral("继续上次的测试"), box);
    auto* reset = makeButton(QStringLiteral("dcBut初始化"), QStringLiteral("初始化答题信息"), box);
    softName_ = new QLineEdit(box);
    softName_->setObjectName(QStringLiteral("txtSoftName"));
    softName_->setMaximumWidth(180);
    softName_->setPlaceholderText(QStringLiteral("4-12 个字"));
    rename_ = makeButton(QStringLiteral("ComBut改名"), QString(), box);
    auto* quit = makeButton(QStringLiteral("dcBut退出"), QStringLiteral("退出"), box);
    connect(save_, &QPushButton::clicked, this, &FrmSetKS::Save);
    connect(newTest_, &QPushButton::clicked, this, &FrmSetKS::NewTest);
    connect(oldTest_, &QPushButton::clicked, this, &FrmSetKS::OldTest);
    connect(reset, &QPushButton::clicked, this, &FrmSetKS::ResetStatistics);
    connect(rename_, &QPushButton::clicked, this, &FrmSetKS::Rename);
    connect(quit, &QPushButton::clicked, this, &QDialog::close);
    for (QPushButton* b : {save_, newTest_, oldTest_}) {
        b->setStyleSheet(QStringLiteral("font-weight: bold;"));
        row->addWidget(b);
    }
    row->addWidget(reset);
    row->addStretch(1);
    row->addWidget(softName_);
    row->addWidget(rename_);
    row->addWidget(quit);
    return box;
}

// ---- the fields ----------------------------------------------------------------------------

void FrmSetKS::LoadTestSettings() {
    showSettings(practice::LoadTestSettings(ctx_));
}

void FrmSetKS::showSettings(const TestSettings& s) {
    showCounts(s.total, s.counts);
    points_[0]->setText(MinutesText(s.minutes));
    for (size_t g = 0; g < s.points.size(); ++g) {
        points_[g + 1]->setText(PointsText(s.points[g]));
    }
    points_[5]->setText(PartialText(s.partial));
    passMark_->setValue(s.passMark);
    chineseCheck_->setChecked(s.chineseAnswerCheck);
    // The source value minus one indexes the option buttons, matching fieldSettings, where
    // sources_[0] means Boxes.
    sources_[static_cast<size_t>(s.source) - 1]->setChecked(true);
    stage_->setText(s.stage);
    category_->setText(s.category);
    difficulty_->setText(s.difficulty);
    // Names are looked up only after all three codes are in their fields.
    for (int field : {2, 3, 5}) {
        showFilterName(field);
    }
    // This runs last, so a source other than Boxes overwrites the loaded per-item points with the
    // standard ones.
    ShowPointsSource();
}

void FrmSetKS::showCounts(long total, const std::array<long, kGroupCount>& counts) {
    counts_[0]->setText(CountText(total));
    for (size_t g = 0; g < counts.size(); ++g) {
        counts_[g + 1]->setText(CountText(counts[g]));
    }
}

TestSettings FrmSetKS::fieldSettings() const {
    TestSettings s;
    // Only the leading number of each field counts. The total goes through ClampTotal, and group
    // counts go through clampCount.
    s.total = ClampTotal(text::leadingNumber(counts_[0]->text()));
    for (size_t g = 0; g < s.counts.size(); ++g) {
        s.counts[g] = clampCount(text::leadingNumber(counts_[g + 1]->text()));
        s.points[g] = static_cast<float>(text::leadingReal(points_[g + 1]->text()));
    }
    // "4.6" rounds to 5 and is kept; "4.4" rounds to 4 and becomes 90.
    s.minutes = std::lround(text::leadingReal(points_[0]->text()));
    if (s.minutes < 5) {
        s.minutes = kDefaultMinutes;
    }
    // Partial credit cannot exceed the multi-choice points per item (s.points[1], the points_[2]
    // field). For example, 3 with a per-item value of 2 gives 2.
    s.partial = qMin(static_cast<float>(text::leadingReal(points_[5]->text())), s.points[1]);
    s.passMark = passMark_->value();
    s.chineseAnswerCheck = chineseCheck_->isChecked();
    s.source = sources_[0]->isChecked()   ? PointsSource::Boxes
               : sources_[1]->isChecked() ? PointsSource::Standard
                                          : PointsSource::Questions;
    s.difficulty = text::trimSpaces(difficulty_->text());
    s.stage = text::trimSpaces(stage_->text());
    s.category = text::trimSpaces(category_->text());
    return s;
}

void FrmSetKS::ChooseCount(int field, int entry) {
    // An entry from an unknown row or outside the drop-down's list is ignored.
    if (field < 0 || field > 4 || entry < 0 || entry >= countDrops_[field]->count()) {
        return;
    }
    counts_[static_cast<size_t>(field)]->setText(
        countDrops_[static_cast<size_t>(field)]->itemText(entry));
    countDrops_[static_cast<size_t>(field)]->setCurrentIndex(-1);
    // The raw leading numbers are read, not clamped. BalanceCounts gets the changed row so it can
    // adjust the others around it.
    long total = text::leadingNumber(counts_[0]->text());
    std::array<long, kGroupCount> counts{};
    for (size_t g = 0; g < counts.size(); ++g) {
        counts[g] = text::leadingNumber(counts_[g + 1]->text());
    }
    BalanceCounts(total, counts, field);
    showCounts(total, counts);
}

void FrmSetKS::ChoosePoints(int field, int entry) {
    if (field < 0 || field > 5 || entry < 0 || entry >= pointDrops_[field]->count()) {
        return;
    }
    const auto k = static_cast<size_t>(field);
    points_[k]->setText(pointDrops_[k]->itemText(entry));
    pointDrops_[k]->setCurrentIndex(-1);
    // points_[2] is the multi-choice points per item. After any choice, partial credit above it is
    // lowered to it, for example 2.5 becomes 2 when an item is worth 2.
    const double multiple = text::leadingReal(points_[2]->text());
    if (text::leadingReal(points_[5]->text()) > multiple) {
        points_[5]->setText(PartialText(static_cast<float>(multiple)));
    }
}

void FrmSetKS::SelectSource(int source) {
    // Ids outside 1–3 leave the options alone but still refresh the point fields.
    if (source >= 1 && source <= 3) {
        sources_[static_cast<size_t>(source) - 1]->setChecked(true);
    }
    ShowPointsSource();
}

void FrmSetKS::ShowPointsSource() {
    // With a source other than Boxes, the four per-item fields become read-only, their drop-downs
    // hide, and they show kStandardPoints in order. Minutes and partial credit are left alone.
    const bool boxes = sources_[0]->isChecked();
    for (size_t g = 1; g <= kStandardPoints.size(); ++g) {
        pointDrops_[g]->setVisible(boxes);
        points_[g]->setReadOnly(!boxes);
        if (!boxes) {
            points_[g]->setText(PointsText(kStandardPoints[g - 1]));
        }
    }
}

// ---- the study range -----------------------------------------------------------------------

void FrmSetKS::ShowStudyRange() {
    // Without a current paper, the range is every paper matching the three filters. With one, it
    // is that single paper and its stored counts.
    if (!LoadRangePaper(ctx_)) {
        paper_->setText(noPaperText());
        const RangeCounts counts = CountRange(
            ctx_, RangeCondition(difficulty_->text(), stage_->text(), category_->text()));
        scope_->setText(QStringLiteral("试卷范围："));
        papers_->setText(QString::number(counts.papers) + QStringLiteral(" 套试卷"));
        questions_->setText(QString::number(counts.questions) + QStringLiteral(" 道"));
        pictures_->setText(QString::number(counts.pictures) + QStringLiteral(" 道"));
        return;
    }
    const app::CurrentPaperRecord& paper = ctx_.state.CurrentPaper;
    paper_->setText(paper.Name);
    scope_->setText(QStringLiteral("当前试卷："));
    papers_->setText(QStringLiteral("1 套试卷"));
    questions_->setText(QString::number(paper.TotalCount) + QStringLiteral(" 道"));
    pictures_->setText(QString::number(paper.PictureCount) + QStringLiteral(" 道"));
}

void FrmSetKS::TogglePaperList() {
    // A second click hides the list. Otherwise the list is reloaded from the records each time it
    // opens.
    if (!paperList_->isHidden()) {
        paperList_->hide();
        return;
    }
    records::LoadPaperList(ctx_);
    paperList_->clear();
    // This placeholder is row 0; choosing it passes an empty id to ChoosePaper.
    paperList_->addItem(QStringLiteral(" - - - - - - - - - - - - - - - - - - - -"));
    const app::PaperListRecord& list = ctx_.state.PaperList;
    for (long i = 1; i <= list.Count; ++i) {
        paperList_->addItem(text::zeroPadded(list.Totals.at(i), 3) + QStringLiteral("道 - ") +
                            list.Names.at(i));
    }
    paperList_->show();
    paperList_->raise();
}

void FrmSetKS::ChoosePaper(int row) {
    const app::PaperListRecord& list = ctx_.state.PaperList;
    // Row 0 or a row beyond Count gives an empty id.
    const QString id = row > 0 && row <= list.Count ? list.Ids.at(row) : QString();
    paperList_->hide();
    if (!records::ChooseCurrentPaper(ctx_, id)) {
        ctx_.dialogs.message(QStringLiteral("[向数据库中写入试卷号]时出错了！"));
    }
    // The user is reloaded and the range redrawn even when the write failed, so the display
    // follows what the records hold.
    app::LoadUser(ctx_, ctx_.state.CurrentUser.UserId);
    ShowStudyRange();
}

QLineEdit* FrmSetKS::filterField(int field) const {
    // Any field number other than 2 or 3 gives the difficulty field, and the same holds in
    // filterName and filterKind.
    return field == 2 ? stage_ : field == 3 ? category_ : difficulty_;
}

QLineEdit* FrmSetKS::filterName(int field) const {
    return field == 2 ? stageName_ : field == 3 ? categoryName_ : difficultyName_;
}

namespace {

app::ListKind filterKind(int field) {
    return field == 2   ? app::ListKind::Stage
           : field == 3 ? app::ListKind::Category
                        : app::ListKind::Difficulty;
}

}  // namespace

void FrmSetKS::showFilterName(int field) {
    const QString code = text::trimSpaces(filterField(field)->text());
    // An unset code leaves the name empty instead of looking it up.
    filterName(field)->setText(text::isSet(code) ? records::ListName(ctx_, filterKind(field), code)
                                                 : QString());
}

void FrmSetKS::OpenFilterDrop(int field) {
    if (field != 2 && field != 3 && field != 5) {
        return;
    }
    // The field is remembered here so ChooseFilter writes into the filter that opened the
    // drop-down.
    dropField_ = field;
    filterDrop_->clear();
    // The first entry lifts the filter.
    filterDrop_->addItem(QStringLiteral("（不限）"), QString());
    const app::ListTable& list = ctx_.state.list(filterKind(field));
    // Count is capped at the number of codes so at() stays in range. Names.value yields an empty
    // name if the names list is shorter.
    const qsizetype n = qMin(static_cast<qsizetype>(list.Count), list.Codes.size());
    for (qsizetype i = 0; i < n; ++i) {
        // List rows without a code are not offered.
        if (text::isSet(list.Codes.at(i))) {
            filterDrop_->addItem(list.Names.value(i), list.Codes.at(i));
        }
    }
    filterDrop_->setCurrentIndex(-1);
    filterDrop_->show();
    // The popup opens only once the dialog is on screen; before that the drop-down is just shown.
    if (isVisible()) {
        filterDrop_->showPopup();
    }
}

void FrmSetKS::ChooseFilter(int entry) {
    // A dropField_ of 0 means no filter has opened the drop-down yet.
    if (dropField_ == 0 || entry < 0 || entry >= filterDrop_->count()) {
        return;
    }
    const QString code = filterDrop_->itemData(entry).toString();
    filterField(dropField_)->setText(code);
    // The "不限" entry carries an empty code, so both the filter code and its name are cleared.
    filterName(dropField_)->setText(text::isSet(code) ? filterDrop_->itemText(entry) : QString());
    filterDrop_->hide();
    // With a current paper the range shows that paper alone, so the filters change the counts only
    // when no paper is set.
    if (!text::isSet(ctx_.state.CurrentUser.PaperId)) {
        ShowStudyRange();
    }
}

// ---- the buttons ---------------------------------------------------------------------------

bool FrmSetKS::saveFields(TestSettings& saved) {
    // A failed save returns without touching the fields or closing the dialog.
    saved = fieldSettings();
    if (!SaveTestSettings(ctx_, saved)) {
        return false;
    }
    // What was saved is what a new test is made of; the fields show it.
    showCounts(saved.total, saved.counts);
    return true;
}

void FrmSetKS::Save() {
    // The source is applied again so the fields, and therefore the save, carry the standard points
    // when Boxes is not chosen.
    ShowPointsSource();
    TestSettings saved;
    if (!saveFields(saved)) {
        return;
    }
    app::LoadUser(ctx_, ctx_.state.CurrentUser.UserId);
    close();
}

void FrmSetKS::NewTest() {
    TestSettings saved;
    if (!saveFields(saved)) {
        return;
    }
    // The user is reloaded after the save, before the test is built from the saved values.
    app::LoadUser(ctx_, ctx_.state.CurrentUser.UserId);
    PracticePlan plan;
    plan.counts = saved.counts;
    plan.source = saved.source;
    plan.boxes = saved.points;
    // If building fails, the dialog stays open and no test window appears.
    if (!BuildPracticeTest(ctx_, plan)) {
        return;
    }
    openTestWindow();
}

void FrmSetKS::OldTest() {
    openTestWindow();
}

void FrmSetKS::openTestWindow() {
    // The settings dialog closes first. The test window then lives on the stack for the duration
    // of this call.
    close();
    FrmKaoShi test(ctx_, parentWidget());
    if (questionEditorOpener) {
        // Bridges the test window's question-id callback to the editor opener, which takes an edit
        // target.
        test.openEditor = [this](const QString& id) {
            questionEditorOpener(app::EditTarget::question(id));
        };
    }
    // When a runner is set it replaces the modal exec.
    if (testRunner) {
        testRunner(test);
    } else {
        test.exec();
    }
}

void FrmSetKS::ResetStatistics() {
    if (!ctx_.dialogs.askYesNo(QStringLiteral(
            "要整理试卷并{初始化答题信息}吗？---即清空[难点学习]记录。\n\n"
            "点击【是】将本机所有试题的答题数、答对数重置为零！需等待一小段时间！"))) {
        return;
    }
    // The busy state surrounds only the reset itself, so the result message appears after it ends.
    ctx_.dialogs.busy(true);
    const bool reset = ResetAnswerStatistics(ctx_);
    ctx_.dialogs.busy(false);
    ctx_.dialogs.message(
        reset ? QStringLiteral("已完成【初始化试卷信息】，已将答题数、答对数重置为零！")
              : QStringLiteral("初始化答题信息时出错了，答题数、答对数没有全部重置为零！"));
}

void FrmSetKS::showRenameCaption() {
    // The caption offers the default name whenever the current title differs from it, and the text
    // box otherwise.
    rename_->setText(title_ != DefaultSoftwareTitle()
                         ? QStringLiteral("将软件名称改为《") + DefaultSoftwareTitle() +
                               QStringLiteral("》")
                         : QStringLiteral("将软件名称改为[左侧文本框中的文字]"));
}

void FrmSetKS::Rename() {
    QString wanted;
    // A changed title can only be reverted to the default, after confirmation; the text box is
    // used only while the default is in force.
    if (title_ != DefaultSoftwareTitle()) {
        if (!ctx_.dialogs.askYesNo(
                QStringLiteral("要将软件的标题名称改回《") + DefaultSoftwareTitle() +
                    QStringLiteral("》吗？\n\n点击确定按钮，将写入软件默认的显示名称！"),
                QStringLiteral("更改软件的标题名称"))) {
            return;
        }
        wanted = DefaultSoftwareTitle();
    } else {
        wanted = softName_->text();
        // The message gives the required length as 4 to 12; the check itself is SoftwareTitleFits.
        if (!SoftwareTitleFits(wanted)) {
            ctx_.dialogs.message(
                QStringLiteral("修改【软件标题名】，要求{文本框}中的文本长度必须在 4-12 之间！"));
            return;
        }
    }
    if (!WriteSoftwareTitle(ctx_, wanted)) {
        ctx_.dialogs.message(QStringLiteral("程序代码或数据库出现错误，无法修改【软件标题名】！"));
        return;
    }
    ctx_.dialogs.message(
        QStringLiteral("已成功设置【软件标题名】，可退出软件再启动后查看显示效果！"));
    // title_ changes only after a successful write, so the caption flips between its two forms.
    title_ = wanted;
    showRenameCaption();
}

// ---- events --------------------------------------------------------------------------------

bool FrmSetKS::eventFilter(QObject* watched, QEvent* event) {
    // Only mouse releases are handled; other events and other widgets go to the base filter.
    if (event->type() != QEvent::MouseButtonRelease) {
        return QDialog::eventFilter(watched, event);
    }
    if (watched == paperLink_ || watched == paper_) {
        TogglePaperList();
        return true;
    }
    for (int field : {2, 3, 5}) {
        if (watched == filterField(field)) {
            OpenFilterDrop(field);
            return true;
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Source captions are recognised by the LabelF1–LabelF3 object names given in
        // buildSources.
        if (watched->objectName() == QStringLiteral("LabelF%1").arg(i + 1)) {
            SelectSource(i + 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace practice
