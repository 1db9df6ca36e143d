/*
 * Shared base of the exam item dialogs. It builds a top bar with the item number and list names, a
 * side bar with times, the item grid and the submit and leave buttons, and a bottom bar with
 * navigation, marking, zoom, text size and answers. A derived window calls buildControls, then
 * openItems or openEmpty. Every move through nav_ ends in ShowItem, which fills the panel and
 * labels from itemAt and the virtual hooks. Text size is saved in ctx_.settings on each change,
 * and colours are recomputed whenever the palette changes.
 */
#include "ui/ExamItemWindow.h"

#include "app/Roles.h"
#include "app/Settings.h"
#include "question/Answer.h"
#include "records/ListTables.h"
#include "ui/Contrast.h"
#include "ui/ItemGrid.h"
#include "ui/ItemPanel.h"
#include "ui/MediaView.h"
#include "ui/NamedWidgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Interval of the timer whose ticks go to the derived window's Tick.
constexpr int kTickMs = 1000;

// The role is read from the shared program state on every call, so a change shows at the next item
// or click.
bool isTechnicalUser(const app::Context& ctx) {
    return app::Roles::of(ctx.state).isTechnicalUser();
}

}  // namespace

QString ExamItemWindow::testCaption() {
    return QStringLiteral("提交试卷");
}
QString ExamItemWindow::reviewCaption() {
    return QStringLiteral("查看成绩");
}
QString ExamItemWindow::leaveCaption() {
    return QStringLiteral("退出");
}

// No controls are built here, so every widget pointer stays null until buildControls runs. ctx_ is
// held by reference and must outlive the window.
ExamItemWindow::ExamItemWindow(app::Context& ctx, const QString& objectName, QWidget* parent)
    : QDialog(parent), ctx_(ctx) {
    setObjectName(objectName);
}

ExamItemWindow::~ExamItemWindow() = default;

// ---- building ------------------------------------------------------------------------------

void ExamItemWindow::buildControls() {
    // The timer is created and connected but not started here.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("MyTimer"));
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &ExamItemWindow::Tick);

    // The panel must exist before buildBottomBar runs, because the zoom buttons connect to its
    // picture view.
    panel_ = new ItemPanel(this);
    connect(panel_, &ItemPanel::answerRequested, this, &ExamItemWindow::Answer);
    auto* middle = new QHBoxLayout;
    middle->addWidget(panel_, 1);
    middle->addWidget(buildSideBar());

    status_ = makeLabel(QStringLiteral("LabZhuangTai"), QString(), this);
    status_->hide();

    main_ = new QVBoxLayout(this);
    main_->addWidget(buildTopBar());
    main_->addLayout(middle, 1);
    main_->addWidget(status_);
    main_->addWidget(buildBottomBar());
    // A saved size of 0 or less means the standard size. That size depends on the screen and is
    // set again in fitInto.
    const int saved = ctx_.settings.itemTextSize;
    panel_->setTextSize(saved > 0 ? saved : standardTextSize());
    // Runs last because it styles labels created by the three bar builders above.
    applyColours();
}

// ---- size, text and colours ----------------------------------------------------------------

namespace {

// Available widths of 1600 or more count as a large screen.
constexpr int kLargeScreenWidth = 1600;
// Window frames as a window manager typically draws them, until the real one is known.
const QSize kFrameGuess(16, 40);
// A user-chosen text size is kept between these bounds.
constexpr qreal kSmallestText = 8;
constexpr qreal kLargestText = 36;

}  // namespace

void ExamItemWindow::fitInto(const QRect& available) {
    // Set first, because standardTextSize reads it. The panel's size is reset only when the user
    // has not chosen one.
    largeScreen_ = available.width() >= kLargeScreenWidth;
    if (ctx_.settings.itemTextSize <= 0) {
        panel_->setTextSize(standardTextSize());
    }
    // The frame is the decorated geometry minus the client geometry. It is empty before the window
    // manager has decorated the window, so a guess is used then.
    QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isEmpty()) {
        frame = kFrameGuess;
    }
    // A small screen gets all of its room; a large one most of it, centred.
    QSize room = available.size() - frame;
    if (largeScreen_) {
        // For 1920x1080 available with the guessed 16x40 frame, the room is 1904x1040, scaled to
        // 1714x936.
        room = (QSizeF(room) * 0.9).toSize();
    }
    // The size grows to the minimum size hint but never past the room on screen. On a screen
    // smaller than the hint, the room wins.
    resize(room.expandedTo(minimumSizeHint()).boundedTo(available.size() - frame));
    const QSize outer = size() + frame;
    // Continuing the example, the outer size is 1730x976, placed 95 and 52 pixels in. std::max
    // keeps the top-left corner on the screen when the window is larger.
    move(available.x() + std::max(0, (available.width() - outer.width()) / 2),
         available.y() + std::max(0, (available.height() - outer.height()) / 2));
}

qreal ExamItemWindow::standardTextSize() const {
    // pointSizeF is not positive for a font set in pixels, so 10 is used instead. A 9-point font
    // gives 11 on a small screen and 14 on a large one.
    const qreal base =
        QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10;
    return base + (largeScreen_ ? 5 : 2);
}

qreal ExamItemWindow::textSize() const {
    return panel_->textSize();
}

void ExamItemWindow::ChangeTextSize(int step) {
    // Step 0 restores the standard size; other steps are clamped, so 36 + 1 stays 36.
    const qreal size = step == 0
                           ? standardTextSize()
                           : std::clamp(panel_->textSize() + step, kSmallestText, kLargestText);
    panel_->setTextSize(size);
    // Storing 0 keeps following the standard size, which fitInto may still change. A chosen size
    // is stored truncated to a whole point.
    ctx_.settings.itemTextSize = step == 0 ? 0 : static_cast<int>(size);
    app::Settings::saveItemTextSize(ctx_.settings.itemTextSize);
}

void ExamItemWindow::applyColours() {
    // Set while the style sheets change, so changeEvent does not start another pass during this
    // one.
    colouring_ = true;
    const QColor back = palette().color(QPalette::Window);
    // Each wanted colour is adjusted against the current window background and written as a name
    // into the style sheet.
    const auto colour = [&](QColor wanted) { return ReadableOn(wanted, back).name(); };
    number_->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: %1;")
                               .arg(colour(QColor(0x1a, 0x4f, 0x8b))));
    for (QLabel* name : names_) {
        name->setStyleSheet(QStringLiteral("color: %1;").arg(colour(QColor(0x55, 0x55, 0x55))));
    }
    timeLeft_->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: %1;")
                                 .arg(colour(QColor(0xb0, 0x3a, 0x2e))));
    // Uses the same rule as rightAnswerColour so that derived windows can reuse that colour.
    rightAnswer_->setStyleSheet(
        QStringLiteral("color: %1; font-weight: bold;").arg(rightAnswerColour().name()));
    colouring_ = false;
}

QColor ExamItemWindow::rightAnswerColour() const {
    return ReadableOn(QColor(0x1a, 0x7f, 0x37), palette().color(QPalette::Window));
}

void ExamItemWindow::showEvent(QShowEvent* event) {
    // Only the first showing fits the window to its screen; later showings keep the size and place
    // it had.
    if (!fitted_) {
        fitted_ = true;
        // Without a screen the window keeps its current size.
        if (const QScreen* s = screen()) {
            fitInto(s->availableGeometry());
        }
        QDialog::showEvent(event);
        // The keyboard starts on the first item's options or its answer box.
        panel_->focusFirst();
        return;
    }
    QDialog::showEvent(event);
}

void ExamItemWindow::changeEvent(QEvent* event) {
    // A palette change, such as a switch between light and dark themes, restyles the labels.
    if (event->type() == QEvent::PaletteChange && !colouring_) {
        applyColours();
    }
    QDialog::changeEvent(event);
}

// The top row reads "第 n 题", then the five list names and the technical link. The technical frame
// sits hidden below that row.
QWidget* ExamItemWindow::buildTopBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("第"), bar));
    number_ = makeLabel(QStringLiteral("lblLabels11"), QString(), bar);
    row->addWidget(number_);
    row->addWidget(new QLabel(QStringLiteral("题"), bar));
    row->addSpacing(16);
    for (size_t i = 0; i < names_.size(); ++i) {
        // The list name labels are named lblLabels3 to lblLabels7.
        names_[i] = makeLabel(QStringLiteral("lblLabels%1").arg(i + 3), QString(), bar);
        row->addWidget(names_[i]);
    }
    row->addStretch(1);
    tech9_ = makeLabel(QStringLiteral("lblLabels9"), QStringLiteral("[技术信息]"), bar);
    tech9_->setCursor(Qt::PointingHandCursor);
    // The filter turns the label into a link; see eventFilter.
    tech9_->installEventFilter(this);
    tech10_ = makeLabel(QStringLiteral("lblLabels10"), QString(), bar);
    row->addWidget(tech9_);
    row->addWidget(tech10_);

    technical_ = new QFrame(this);
    technical_->setObjectName(QStringLiteral("FrameYC"));
    technical_->setFrameShape(QFrame::StyledPanel);
    auto* fields = new QHBoxLayout(technical_);
    typeField_ = makeLabel(QStringLiteral("txtFields6"), QString(), technical_);
    owner_ = makeLabel(QStringLiteral("lblLabels0"), QString(), technical_);
    examinee_ = makeLabel(QStringLiteral("lblLabels15"), QString(), technical_);
    pictureName_ = makeLabel(QStringLiteral("lblLabels17"), QString(), technical_);
    answerField_ = makeLabel(QStringLiteral("lblLabels18"), QString(), technical_);
    // The captions are UTF-8 literals, turned into strings with fromUtf8 below.
    const std::pair<const char*, QLabel*> shown[] = {{"性质:", typeField_},
                                                     {"用户号:", owner_},
                                                     {"考试人:", examinee_},
                                                     {"图片:", pictureName_},
                                                     {"答案:", answerField_}};
    for (const auto& [caption, label] : shown) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption), technical_));
        fields->addWidget(label);
    }
    fields->addStretch(1);
    technical_->hide();

    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar);
    column->addWidget(technical_);
    return box;
}

QWidget* ExamItemWindow::buildSideBar() {
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    auto* times = new QGridLayout;
    timeLeft_ = makeLabel(QStringLiteral("labTime1"), QString(), side);
    timeAllowed_ = makeLabel(QStringLiteral("labTime2"), QString(), side);
    times->addWidget(new QLabel(QStringLiteral("剩余时间（分钟）："), side), 0, 0);
    times->addWidget(timeLeft_, 0, 1);
    times->addWidget(new QLabel(QStringLiteral("考试时间（分钟）："), side), 1, 0);
    times->addWidget(timeAllowed_, 1, 1);
    column->addLayout(times);
    grid_ = new ItemGrid(side);
    // A click on a grid button goes to GoToItem, which shows the item only if the navigator
    // accepts the number.
    connect(grid_, &ItemGrid::itemClicked, this, &ExamItemWindow::GoToItem);
    column->addWidget(grid_);
    column->addStretch(1);
    // The buttons start with the test-mode captions; showModeCaptions changes them.
    submit_ = makeButton(QStringLiteral("dcButTiJiao"), testCaption(), side);
    exit_ = makeButton(QStringLiteral("dcButMyExit"), leaveCaption(), side);
    submit_->setMinimumHeight(36);
    exit_->setMinimumHeight(36);
    exit_->setToolTip(QStringLiteral("退出 (Esc)"));
    connect(submit_, &QPushButton::clicked, this, &ExamItemWindow::SubmitClicked);
    connect(exit_, &QPushButton::clicked, this, &ExamItemWindow::ExitClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(submit_);
    buttons->addWidget(exit_);
    column->addLayout(buttons);
    return side;
}

QWidget* ExamItemWindow::buildBottomBar() {
    // Two rows, so that the window stays narrow enough for a small screen: moving, marking
    // and the view's tools; then the answers (wrapped, however long) and the window's own
    // buttons.
    auto* bar = new QWidget(this);
    // Both rows are kept in this column layout; bottomRow_ is kept so that buttons can be added
    // later.
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);
    navBar_ = new ItemNavBar(bar);
    connect(navBar_, &ItemNavBar::firstClicked, this, &ExamItemWindow::MoveFirst);
    connect(navBar_, &ItemNavBar::previousClicked, this, &ExamItemWindow::MovePrevious);
    connect(navBar_, &ItemNavBar::nextClicked, this, &ExamItemWindow::MoveNext);
    connect(navBar_, &ItemNavBar::lastClicked, this, &ExamItemWindow::MoveLast);
    row->addWidget(navBar_);
    mark_ = makeButton(QStringLiteral("CmdBiaoJi"), QStringLiteral("标记"), bar);
    mark_->setToolTip(QStringLiteral("标记本题，稍后再看"));
    connect(mark_, &QPushButton::clicked, this, &ExamItemWindow::Mark);
    row->addWidget(mark_);
    row->addStretch(1);
    auto* zoomIn = makeButton(QStringLiteral("dcButZoomIn"), QStringLiteral("放大图片"), bar);
    auto* zoomOut = makeButton(QStringLiteral("dcButZoomOut"), QStringLiteral("缩小图片"), bar);
    // These connect straight to the panel's picture view and need no handling by the window.
    connect(zoomIn, &QPushButton::clicked, panel_->picture(), &MediaView::zoomIn);
    connect(zoomOut, &QPushButton::clicked, panel_->picture(), &MediaView::zoomOut);
    row->addWidget(zoomIn);
    row->addWidget(zoomOut);
    auto* larger = makeButton(QStringLiteral("dcButZiDa"), QStringLiteral("A+"), bar);
    auto* smaller = makeButton(QStringLiteral("dcButZiXiao"), QStringLiteral("A-"), bar);
    larger->setToolTip(QStringLiteral("放大文字 (Ctrl + = 或 Ctrl + +)"));
    smaller->setToolTip(QStringLiteral("缩小文字 (Ctrl + -)；恢复标准大小：Ctrl + 0"));
    // Each click moves the text size by one point, within the clamp in ChangeTextSize.
    connect(larger, &QPushButton::clicked, this, [this] { ChangeTextSize(1); });
    connect(smaller, &QPushButton::clicked, this, [this] { ChangeTextSize(-1); });
    row->addWidget(larger);
    row->addWidget(smaller);

    bottomRow_ = new QHBoxLayout;
    rows->addLayout(bottomRow_);
    bottomRow_->addWidget(new QLabel(QStringLiteral("你的回答："), bar), 0, Qt::AlignTop);
    saved_ = makeLabel(QStringLiteral("lblLabels14"), QString(), bar);
    // Bold by its font, not a style sheet: a style sheet would fix its colour to the palette
    // it was first shown with.
    QFont bold = saved_->font();
    bold.setBold(true);
    saved_->setFont(bold);
    rightAnswer_ = makeLabel(QStringLiteral("LabDaAn"), QString(), bar);
    for (QLabel* answer : {saved_, rightAnswer_}) {
        answer->setWordWrap(true);
        answer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    bottomRow_->addWidget(saved_, 1);
    bottomRow_->addSpacing(16);
    bottomRow_->addWidget(rightAnswer_, 2);
    return bar;
}

void ExamItemWindow::addBottomButton(QPushButton* button) {
    // The button goes at the end of the answers row, after the right-answer label.
    bottomRow_->addWidget(button);
}

void ExamItemWindow::addBelowItem(QWidget* widget) {
    // Inserted just before the status label, so widgets stack in call order above it.
    main_->insertWidget(main_->indexOf(status_), widget);
}

// ---- opening -------------------------------------------------------------------------------

bool ExamItemWindow::timerRunning() const {
    return timer_->isActive();
}

const practice::ExamItem* ExamItemWindow::current() const {
    // Positions are 1-based, and a position below 1 means there are no items.
    return nav_.position() >= 1 ? &itemAt(nav_.position()) : nullptr;
}

void ExamItemWindow::openItems(int count) {
    // The navigator is reset before the grid and the painting, which read its count. ShowItem then
    // shows whatever position the reset leaves.
    nav_.reset(count);
    grid_->setItemCount(count);
    paintItems();
    ShowItem();
}

void ExamItemWindow::openEmpty() {
    // With a count of 0, current() is null, so later ShowItem calls do nothing.
    nav_.reset(0);
    grid_->disableAll();
    submit_->setEnabled(false);
    navBar_->nextButton()->hide();
    mark_->hide();
    panel_->clearItem();
    panel_->setAnswerEnabled(false);
    timer_->stop();
}

void ExamItemWindow::showModeCaptions(bool leavingAsks, const QString& sealCaption) {
    submit_->setText(reviewMode() ? reviewCaption() : testCaption());
    exit_->setText(leavingAsks ? sealCaption : leaveCaption());
}

void ExamItemWindow::paintItems() {
    const bool review = reviewMode();
    // Items are numbered from 1 to the count, as itemAt expects.
    for (int i = 1; i <= nav_.count(); ++i) {
        const practice::ExamItem& it = itemAt(i);
        if (review) {
            // In review a typed answer is judged by the window's answerComparison.
            grid_->paint(i, it.isRight(answerComparison()) ? ItemGrid::Right : ItemGrid::Wrong);
            continue;
        }
        int colour = ItemGrid::Plain;
        if (it.answered()) {
            colour = ItemGrid::Answered;
        }
        // A mark overrides the answered colour.
        if (it.marked()) {
            colour = ItemGrid::Marked;
        }
        grid_->paint(i, colour);
    }
}

void ExamItemWindow::showTimes(long left, long allowed) {
    timeLeft_->setText(QString::number(left));
    timeAllowed_->setText(QString::number(allowed));
}

// ---- showing an item -----------------------------------------------------------------------

void ExamItemWindow::ShowItem() {
    const practice::ExamItem* it = current();
    // Nothing changes while there is no item.
    if (it == nullptr) {
        return;
    }
    const bool review = reviewMode();
    panel_->showItem(*it, review);
    const QString number = QString::number(nav_.position());
    mark_->setText(QStringLiteral("标记 ") + number);
    number_->setText(number);
    saved_->setText(it->givenAnswer);
    // The right answer is shown only in review and is cleared during a test.
    rightAnswer_->setText(review ? QStringLiteral("正确答案：") + it->answer : QString());
    showNames(*it);
    showPicture(*it);
    showTechnical(*it);
    showExtras(*it);
    grid_->setCurrent(nav_.position());
    // Before the first showing, showEvent sets the focus instead.
    if (isVisible()) {
        panel_->focusFirst();
    }
}

void ExamItemWindow::showNames(const practice::ExamItem& item) {
    // The order must match app::allListKinds, one code for each of the five name labels.
    const QString codes[] = {item.location, item.stage, item.category, item.typeCode,
                             item.difficulty};
    for (size_t i = 0; i < names_.size(); ++i) {
        const auto kind = app::allListKinds[i];
        const int index = records::ListIndexOfCode(ctx_.state, kind, codes[i]);
        // An empty or unknown code leaves the label empty; found names are trimmed.
        names_[i]->setText(index < 0 || codes[i].isEmpty()
                               ? QString()
                               : ctx_.state.list(kind).Names.at(index).trimmed());
    }
}

void ExamItemWindow::showTechnical(const practice::ExamItem& item) {
    // The link's visibility is set on every item. The frame is also closed for a user who is not
    // technical, even if it was open.
    const bool technical = isTechnicalUser(ctx_);
    tech9_->setVisible(technical);
    tech10_->setVisible(technical);
    tech10_->setText(item.questionId);
    if (!technical) {
        technical_->hide();
    }
    // The fields are filled for every user, since only the frame's visibility hides them.
    typeField_->setText(item.typeCode);
    owner_->setText(item.owner);
    examinee_->setText(item.examinee);
    pictureName_->setText(item.picture);
    answerField_->setText(item.answer);
}

// ---- moving --------------------------------------------------------------------------------

void ExamItemWindow::MoveFirst() {
    nav_.first();
    ShowItem();
}

void ExamItemWindow::MovePrevious() {
    nav_.previous();
    ShowItem();
}

void ExamItemWindow::MoveNext() {
    // Without items there is nothing to move to, and no end-of-list message is shown.
    if (nav_.count() < 1) {
        return;
    }
    // next() reports a wrap past the last item, which is announced before the first item is shown.
    if (nav_.next()) {
        ctx_.dialogs.message(QStringLiteral("已经到达了数据库尾部！将自动跳转到第一题。"));
    }
    ShowItem();
}

void ExamItemWindow::MoveLast() {
    nav_.last();
    ShowItem();
}

void ExamItemWindow::GoToItem(int item) {
    if (nav_.goTo(item)) {
        ShowItem();
    }
}

// ---- leaving and events --------------------------------------------------------------------

void ExamItemWindow::leave() {
    // Set before done() so that closeEvent lets the resulting close through.
    leaving_ = true;
    timer_->stop();
    done(QDialog::Accepted);
}

void ExamItemWindow::keyPressEvent(QKeyEvent* event) {
    // Text size keys are checked first, so they win over option keys.
    if (const std::optional<int> step = textSizeKeyFor(*event)) {
        ChangeTextSize(*step);
        event->accept();
        return;
    }
    // A letter or digit the typed answer did not take chooses an option.
    if (const int option = optionKeyFor(*event); option >= 0 && current() != nullptr) {
        panel_->toggleOption(option);
        event->accept();
        return;
    }
    switch (itemKeyFor(*event)) {
        case ItemKey::Enter:
            // Enter answers while an answer can be given; otherwise it moves on.
            if (panel_->answerAvailable()) {
                Answer();
            } else {
                MoveNext();
            }
            break;
        case ItemKey::First:
            MoveFirst();
            break;
        case ItemKey::Last:
            MoveLast();
            break;
        case ItemKey::Previous:
            MovePrevious();
            break;
        case ItemKey::Next:
            MoveNext();
            break;
        case ItemKey::None:
            // Unhandled keys go to QDialog, which turns Escape into reject().
            QDialog::keyPressEvent(event);
            return;
    }
    event->accept();
}

// QDialog::reject is not called, so the dialog ends only if ExitClicked ends it.
void ExamItemWindow::reject() {
    // Escape leaves the way the leave button does.
    ExitClicked();
}

void ExamItemWindow::closeEvent(QCloseEvent* event) {
    if (leaving_) {
        QDialog::closeEvent(event);
        return;
    }
    // A close from the title bar is refused here, and ExitClicked decides what happens.
    event->ignore();
    ExitClicked();
}

bool ExamItemWindow::eventFilter(QObject* watched, QEvent* event) {
    // A release on the link toggles the frame for technical users. The event is consumed for every
    // user.
    if (watched == tech9_ && event->type() == QEvent::MouseButtonRelease) {
        if (isTechnicalUser(ctx_)) {
            technical_->setVisible(technical_->isHidden());
            // Raised so that the frame draws above its neighbours.
            technical_->raise();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ui
