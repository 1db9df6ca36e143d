/*
 * Runs a study session in a dialog, one question at a time, from a StudySession created after all
 * controls exist. ShowQuestion resets the controls, fills the texts, lays them out for the
 * question's type and restarts the countdown. Answering through option toggles, the submit button
 * or the countdown ending leads to CheckAnswer, which lets the session judge and then shows the
 * verdict, the wrong-option marks and the answer panel. The navigation slots move the session and
 * call ShowQuestion again. The flags answered_, showPanel_ and showPicture2_, the selection
 * selected_ and the remaining_ seconds tie these steps together, and they are cleared for each
 * question.
 */
#include "study/FrmKuanPing.h"

#include "app/Settings.h"
#include "app/Text.h"
#include "records/ListTables.h"
#include "app/Roles.h"
#include "study/StudyLayout.h"
#include "question/RichTextModel.h"
#include "study/StudyView.h"
#include "ui/Contrast.h"
#include "ui/HelpWindow.h"
#include "ui/MediaView.h"
#include "ui/NamedWidgets.h"
#include "ui/QuestionPicture.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace study {

namespace {

// The timer interval and the seconds that Countdown subtracts must describe the same tick: 500 ms
// is 0.5 s.
constexpr int kTickMs = 500;
constexpr double kTickSeconds = 0.5;
// The remaining_ value used when no countdown is shown.
constexpr double kNoCountdown = 999999;
// The verdict colours, made darker on a light palette until they are readable.
const QColor kRightColor(64, 255, 64);
const QColor kWrongColor(255, 128, 128);
// Room for the frame a window manager adds around the window.
const QMargins kFrameAllowance(8, 32, 8, 8);
// The mark column keeps this width even when every mark is hidden, so the letters do not shift.
constexpr int kMarkWidth = 24;
constexpr int kAnimationSize = 96;

using ui::makeLabel;

using ui::makeButton;

// 0 gives "A", 1 gives "B", and so on.
QString letterAt(int index) {
    return QString(QChar(u'A' + index));
}

// Stored text that is already rich text is used as it is; anything else is converted to rich text
// first.
QString richOrPlain(const QString& stored) {
    return richtext::isRichText(stored) ? stored : richtext::fromPlainText(stored);
}

}  // namespace

// The font is chosen and set before the controls are built, so every control inherits it,
// including the essay box whose height is fixed from its font metrics. A stored text size wins;
// otherwise the size is fitted to the layout width, capped at the available screen width. The
// session is created last because ShowQuestion reads it.
FrmKuanPing::FrmKuanPing(Context& ctx, int questionSeconds, QSize layoutSize, QWidget* parent)
    : QDialog(parent), ctx_(ctx), questionSeconds_(questionSeconds), layoutSize_(layoutSize) {
    setObjectName(QStringLiteral("FrmKuanPing"));
    setWindowTitle(ctx.state.StudyCaption);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    const QScreen* s = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    // The chosen text size, or the standard one for the width the window will take.
    int points = font().pointSize();
    if (ctx.settings.itemTextSize > 0) {
        points = StepTextPoints(ctx.settings.itemTextSize, 0);
    } else if (s != nullptr && points > 0) {
        const int room = s->availableGeometry().width();
        points = StandardTextPoints(
            points, layoutSize.isEmpty() ? room : std::min(layoutSize.width(), room));
    }
    // The font is changed only when a new size was found and it differs, so a font without a point
    // size is left alone.
    if (points > 0 && points != font().pointSize()) {
        QFont f = font();
        f.setPointSize(points);
        setFont(f);
    }
    buildControls();
    setTabOrderOfControls();
    if (s != nullptr) {
        placeOn(s->availableGeometry(), s->size());
    }
    session_ = std::make_unique<StudySession>(ctx);
    count_->setText(QStringLiteral("/") + QString::number(session_->count()));
    ShowQuestion();
}

FrmKuanPing::~FrmKuanPing() = default;

// PlaceWindow decides between a maximised window and a computed geometry. Either way the opposite
// window state is set or cleared, so placing again changes the window correctly.
void FrmKuanPing::placeOn(const QRect& available, const QSize& screenPixels) {
    const WindowPlacement place =
        PlaceWindow(layoutSize_, screenPixels, available, kFrameAllowance);
    if (place.maximised) {
        setGeometry(available.marginsRemoved(kFrameAllowance));
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(place.geometry);
}

int FrmKuanPing::textPoints() const {
    return font().pointSize();
}

// Stores and saves the stepped size, so the next study window starts at it; the actual stepping is
// done by StepTextPoints.
void FrmKuanPing::stepTextSize(int steps) {
    const int points = StepTextPoints(textPoints(), steps);
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
    ctx_.settings.itemTextSize = points;
    app::Settings::saveItemTextSize(points);
}

// The timer is created stopped; only startCountdown and ToggleCountdown start it.
void FrmKuanPing::buildControls() {
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("TimerMiao"));
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &FrmKuanPing::Countdown);

    question_ = new QTextBrowser(this);
    question_->setObjectName(QStringLiteral("RichTextBox1"));
    question_->setOpenLinks(false);
    question_->setFocusPolicy(Qt::ClickFocus);
    picture1_ = new ui::MediaView(this);
    picture1_->setObjectName(QStringLiteral("ZurPicGif1"));
    picture1_->setMinimumWidth(260);

    auto* questionRow = new QHBoxLayout;
    questionRow->addWidget(question_, 3);
    questionRow->addWidget(picture1_, 2);

    auto* main = new QVBoxLayout(this);
    main->addWidget(buildTopBar());
    main->addLayout(questionRow, 3);
    main->addWidget(buildOptions(), 2);
    main->addWidget(buildAnswerFrame());
    main->addWidget(buildAnswerPanel(), 2);
    main->addWidget(buildBottomBar());
}

// The five code-name labels are in the order location, stage, category, type and difficulty, which
// showCodeNames assumes, and codeNames_ may not hold more entries than the names array.
QWidget* FrmKuanPing::buildTopBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const char* const names[] = {"LabWeiZhi", "LabJieDuan", "LabLeiBie", "LabXingZhi", "LabNanDu"};
    for (size_t i = 0; i < codeNames_.size(); ++i) {
        codeNames_[i] = makeLabel(QString::fromLatin1(names[i]), QString(), bar);
        row->addWidget(codeNames_[i]);
    }
    page_ = makeLabel(QStringLiteral("LabPage"), QString(), bar);
    row->addWidget(page_);
    technical_ = new QWidget(bar);
    technical_->setObjectName(QStringLiteral("lblLabels"));
    auto* tech = new QHBoxLayout(technical_);
    tech->setContentsMargins(0, 0, 0, 0);
    owner_ = makeLabel(QStringLiteral("txtFields用户号"), QString(), technical_);
    number_ = makeLabel(QStringLiteral("txtFields发表号"), QString(), technical_);
    tech->addWidget(new QLabel(QStringLiteral("用户号:"), technical_));
    tech->addWidget(owner_);
    tech->addWidget(new QLabel(QStringLiteral("发表号:"), technical_));
    tech->addWidget(number_);
    row->addWidget(technical_);
    row->addStretch(1);
    countdown_ = makeLabel(QStringLiteral("LabJiShi"), QString(), bar);
    countdown_->setToolTip(QStringLiteral("点击暂停或继续计时"));
    // Events of the countdown label, such as clicks, go to this window's event filter.
    countdown_->installEventFilter(this);
    row->addWidget(countdown_);
    const auto textSizeButton = [this, bar, row](const char* name, const QString& text,
                                                 const QString& tip, int steps) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(tip);
        // Each button captures its own step, -1 or +1, for stepTextSize.
        connect(b, &QToolButton::clicked, this, [this, steps] { stepTextSize(steps); });
        row->addWidget(b);
    };
    textSizeButton("dcButSmaller", QStringLiteral("A－"), QStringLiteral("缩小文字 (Ctrl+-)"), -1);
    textSizeButton("dcButLarger", QStringLiteral("A＋"), QStringLiteral("放大文字 (Ctrl++)"), 1);
    return bar;
}

// Column 0 holds the marks, 1 the letters, 2 the option texts (which take all spare width) and 3
// the animation; the empty stretch row below the options keeps them at the top.
QWidget* FrmKuanPing::buildOptions() {
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(2, 1);
    // The marks and the animation keep their room while hidden and the rows stay at the
    // top, so that choosing an option moves no option.
    grid->setColumnMinimumWidth(0, kMarkWidth);
    grid->setColumnMinimumWidth(3, kAnimationSize);
    grid->setRowStretch(question::kMaxOptions, 1);
    for (int i = 0; i < question::kMaxOptions; ++i) {
        const auto k = static_cast<size_t>(i);
        // The letter shows as "A." and so on. Its focus frame is drawn with the palette highlight,
        // and a transparent border of the same width keeps the text from shifting when focus
        // arrives.
        letters_[k] = makeLabel(QStringLiteral("Lab") + letterAt(i), letterAt(i) + u'.', box);
        letters_[k]->setCursor(Qt::PointingHandCursor);
        letters_[k]->setFocusPolicy(Qt::TabFocus);
        letters_[k]->setToolTip(
            QStringLiteral("选择或取消此项 (%1 或 %2)").arg(letterAt(i)).arg(i + 1));
        letters_[k]->setStyleSheet(
            QStringLiteral("QLabel { border: 1px solid transparent; padding: 0 2px; }"
                           "QLabel:focus { border-color: palette(highlight); }"));
        marks_[k] = makeLabel(QStringLiteral("Lab") + letterAt(i) + QStringLiteral("ok"),
                              question::RightMark(), box);
        marks_[k]->setFixedWidth(kMarkWidth);
        // The option text labels are named RichTextBox2 onward, one number above the option's
        // index plus one.
        optionTexts_[k] =
            makeLabel(QStringLiteral("RichTextBox") + QString::number(i + 2), QString(), box);
        optionTexts_[k]->setTextFormat(Qt::RichText);
        optionTexts_[k]->setWordWrap(true);
        optionTexts_[k]->setCursor(Qt::PointingHandCursor);
        // Both the letter and the text of each option send their events to this window's event
        // filter.
        letters_[k]->installEventFilter(this);
        optionTexts_[k]->installEventFilter(this);
        grid->addWidget(marks_[k], i, 0);
        grid->addWidget(letters_[k], i, 1);
        grid->addWidget(optionTexts_[k], i, 2);
    }
    okErr_ = makeLabel(QStringLiteral("GifOkErr"), QString(), box);
    okErr_->setFixedSize(kAnimationSize, kAnimationSize);
    okErr_->setScaledContents(true);
    // The animation spans every option row in column 3 and is centred there.
    grid->addWidget(okErr_, 0, 3, question::kMaxOptions, 1, Qt::AlignCenter);
    return box;
}

QWidget* FrmKuanPing::buildAnswerFrame() {
    answerFrame_ = new QGroupBox(this);
    answerFrame_->setObjectName(QStringLiteral("FrameHuiDa"));
    auto* row = new QHBoxLayout(answerFrame_);
    typedAnswer_ = new QLineEdit(answerFrame_);
    typedAnswer_->setObjectName(QStringLiteral("TextHuiDa"));
    typedAnswer_->setToolTip(QStringLiteral("输入答案后按 Enter 提交"));
    essay_ = new QPlainTextEdit(answerFrame_);
    essay_->setObjectName(QStringLiteral("TextJieDa"));
    essay_->setTabChangesFocus(true);
    essay_->setToolTip(QStringLiteral("写出解答，按 Ctrl+Enter 提交"));
    // Four lines of the current font plus 12 pixels, fixed at build time.
    essay_->setFixedHeight(essay_->fontMetrics().lineSpacing() * 4 + 12);
    essay_->installEventFilter(this);
    submit_ = makeButton(QStringLiteral("dcButHuiDa"), QStringLiteral("提交答案"), answerFrame_);
    submit_->setToolTip(QStringLiteral("提交答案 (Enter)"));
    connect(submit_, &QPushButton::clicked, this, &FrmKuanPing::CheckAnswer);
    row->addWidget(typedAnswer_, 1);
    row->addWidget(essay_, 1);
    row->addWidget(submit_);
    // Shown or hidden, the frame keeps its room: the options above it stay where they are.
    QSizePolicy policy = answerFrame_->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    answerFrame_->setSizePolicy(policy);
    return answerFrame_;
}

// The stored answer, the user's own answer with the self-grade button, and the explanation are
// stacked in column 0, with the second picture beside all three.
QWidget* FrmKuanPing::buildAnswerPanel() {
    answerPanel_ = new QGroupBox(this);
    answerPanel_->setObjectName(QStringLiteral("FrameDaAn"));
    auto* grid = new QGridLayout(answerPanel_);
    storedAnswer_ = makeLabel(QStringLiteral("LabMyDaAn"), QString(), answerPanel_);
    storedAnswer_->setWordWrap(true);
    storedAnswer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ownAnswer_ = makeLabel(QStringLiteral("LabNiDaAn"), QString(), answerPanel_);
    ownAnswer_->setWordWrap(true);
    ownAnswer_->setTextFormat(Qt::PlainText);
    ownAnswer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    selfRight_ =
        makeButton(QStringLiteral("dcButZiPing"), QStringLiteral("我答对了"), answerPanel_);
    selfRight_->setToolTip(QStringLiteral("与正确答案意思相同、只是写法不同时，按此计为答对"));
    connect(selfRight_, &QPushButton::clicked, this, &FrmKuanPing::SelfGradeRight);
    auto* own = new QHBoxLayout;
    own->addWidget(ownAnswer_, 1);
    own->addWidget(selfRight_);
    explanation_ = new QTextBrowser(answerPanel_);
    explanation_->setObjectName(QStringLiteral("RichTextBox7"));
    explanation_->setFocusPolicy(Qt::ClickFocus);
    picture2_ = new ui::MediaView(answerPanel_);
    picture2_->setObjectName(QStringLiteral("ZurPicGif2"));
    picture2_->setMinimumWidth(220);
    grid->addWidget(storedAnswer_, 0, 0);
    grid->addLayout(own, 1, 0);
    grid->addWidget(explanation_, 2, 0);
    grid->addWidget(picture2_, 0, 1, 3, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    return answerPanel_;
}

QWidget* FrmKuanPing::buildBottomBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    auto* first = makeButton(QStringLiteral("cmdFirst"), QStringLiteral("|<"), bar);
    auto* previous = makeButton(QStringLiteral("cmdPrevious"), QStringLiteral("<"), bar);
    cmdNext_ = makeButton(QStringLiteral("cmdNext"), QStringLiteral(">"), bar);
    auto* last = makeButton(QStringLiteral("cmdLast"), QStringLiteral(">|"), bar);
    first->setToolTip(QStringLiteral("第一题 (Home)"));
    previous->setToolTip(QStringLiteral("上一题 (PageUp)"));
    cmdNext_->setToolTip(QStringLiteral("下一题 (PageDown)"));
    last->setToolTip(QStringLiteral("最后一题 (End)"));
    connect(first, &QPushButton::clicked, this, &FrmKuanPing::NavigateFirst);
    connect(previous, &QPushButton::clicked, this, &FrmKuanPing::NavigatePrevious);
    // cmdNext_ and next_ both stop the countdown before moving on.
    connect(cmdNext_, &QPushButton::clicked, this, &FrmKuanPing::stopAndNext);
    connect(last, &QPushButton::clicked, this, &FrmKuanPing::NavigateLast);
    jump_ = new QLineEdit(bar);
    jump_->setObjectName(QStringLiteral("TextJiLu"));
    jump_->setMaximumWidth(80);
    jump_->setAlignment(Qt::AlignRight);
    jump_->setToolTip(QStringLiteral("输入题号后按 Enter 跳转"));
    jump_->installEventFilter(this);
    count_ = makeLabel(QStringLiteral("LabJiLu"), QString(), bar);
    count_->installEventFilter(this);
    difficult_ = makeButton(QStringLiteral("dcButNum"), QString(), bar);
    difficult_->setToolTip(QStringLiteral("将本题设置为难点试题"));
    connect(difficult_, &QPushButton::clicked, this, &FrmKuanPing::MarkDifficult);
    next_ = makeButton(QStringLiteral("dcButNext"), QStringLiteral("下一题"), bar);
    next_->setMinimumWidth(200);
    next_->setToolTip(QStringLiteral("下一题 (Enter)"));
    connect(next_, &QPushButton::clicked, this, &FrmKuanPing::stopAndNext);
    edit_ = makeButton(QStringLiteral("dcButEdit"), QStringLiteral("编辑此题"), bar);
    connect(edit_, &QPushButton::clicked, this, &FrmKuanPing::JumpToEditor);
    auto* zoomIn = makeButton(QStringLiteral("dcButZoomIn"), QStringLiteral("放大图片"), bar);
    auto* zoomOut = makeButton(QStringLiteral("dcButZoomOut"), QStringLiteral("缩小图片"), bar);
    // Zooming acts only on the question picture, not on the one in the answer panel.
    connect(zoomIn, &QPushButton::clicked, picture1_, &ui::MediaView::zoomIn);
    connect(zoomOut, &QPushButton::clicked, picture1_, &ui::MediaView::zoomOut);
    for (QWidget* w : std::initializer_list<QWidget*>{first, previous, cmdNext_, last, jump_,
                                                      count_, difficult_, next_}) {
        row->addWidget(w);
    }
    row->addStretch(1);
    row->addWidget(zoomIn);
    row->addWidget(zoomOut);
    row->addWidget(edit_);
    return bar;
}

bool FrmKuanPing::countdownRunning() const {
    return timer_->isActive();
}

QString FrmKuanPing::animationPath(const QString& name) const {
    // A picture of the same name in the question picture folder replaces our own.
    const QString own = ctx_.state.QuestionPictureDir + name;
    return QFileInfo::exists(own) ? own : QStringLiteral(":/ui/resources/") + name;
}

// ---- showing a question --------------------------------------------------------------------

void FrmKuanPing::ShowQuestion() {
    // Resetting first stops the timer and clears answered_, the selection and the verdict from the
    // question before.
    resetQuestionControls();
    ctx_.dialogs.busy(true);
    const StudyQuestion& q = session_->question();
    fillTexts(q);
    // A page number is shown, with a full-width P before it, only when it is 1 or more.
    page_->setText(q.page >= 1 ? QStringLiteral("Ｐ") + QString::number(q.page) : QString());
    applyTypeLayout(q);
    showCodeNames(q);
    showQuestionPicture(q);
    showRoleControls(q);
    // Puts the current position into the jump box, which NextQuestion reads.
    showPosition();
    startCountdown();
    ctx_.dialogs.busy(false);
    // A typed answer wants the text box; every other question the next button.
    if (!question::OffersOptions(q.type)) {
        (essay_->isVisibleTo(this) ? static_cast<QWidget*>(essay_) : typedAnswer_)->setFocus();
    } else {
        cmdNext_->setFocus();
    }
}

// Only the first two option texts are shown by default, and applyTypeLayout then decides. Every
// mark is reset to the right-answer symbol because showVerdict may have switched some to the
// wrong-answer one. The empty palette on next_ drops the verdict colour.
void FrmKuanPing::resetQuestionControls() {
    for (int i = 0; i < question::kMaxOptions; ++i) {
        const auto k = static_cast<size_t>(i);
        optionTexts_[k]->setVisible(i < 2);
        letters_[k]->hide();
        marks_[k]->setText(question::RightMark());
        marks_[k]->hide();
    }
    selected_ = {};
    explanation_->hide();
    answerFrame_->hide();
    answerPanel_->hide();
    okErr_->clear();
    okErr_->hide();
    picture2_->clear();
    typedAnswer_->clear();
    essay_->clear();
    ownAnswer_->clear();
    ownAnswer_->hide();
    selfRight_->hide();
    stopCountdown();
    answered_ = false;
    showPanel_ = false;
    showPicture2_ = false;
    next_->setText(QStringLiteral("下一题"));
    next_->setPalette(QPalette());
}

// All option texts are filled even when hidden. The stored answer is set now but stays out of
// sight until CheckAnswer shows the panel.
void FrmKuanPing::fillTexts(const StudyQuestion& q) {
    question_->setHtml(richOrPlain(q.question));
    for (size_t k = 0; k < optionTexts_.size(); ++k) {
        optionTexts_[k]->setText(richOrPlain(q.options[k]));
    }
    explanation_->setHtml(richOrPlain(q.explanation));
    storedAnswer_->setText(QStringLiteral("正确答案：") + q.answer);
}

// A type without options gets the essay box for the worked group and the single-line box for any
// other group, with the frame shown at once. An option type keeps the frame hidden until
// ToggleRule asks for the submit button.
void FrmKuanPing::applyTypeLayout(const StudyQuestion& q) {
    if (!question::OffersOptions(q.type)) {
        answerFrame_->setTitle(QStringLiteral(" 请在文本框中输入你的回答 "));
        const bool essay = question::GroupOf(q.type) == question::TypeGroup::Worked;
        typedAnswer_->setVisible(!essay);
        essay_->setVisible(essay);
        answerFrame_->show();
        optionTexts_[0]->hide();
        optionTexts_[1]->hide();
        return;
    }
    answerFrame_->setTitle(QStringLiteral(" 选择多个选项后，提交答案 "));
    typedAnswer_->hide();
    essay_->hide();
    for (int i = 0; i < question::kMaxOptions; ++i) {
        const auto k = static_cast<size_t>(i);
        bool shown = true;
        // True/false shows only the options its code has, and a knowledge item only its non-empty
        // ones. Other types always show A and B, and C onward only when the code has that option
        // and its text is non-empty.
        if (question::IsTrueFalse(q.type)) {
            shown = question::HasOption(q.type, i);
        } else if (question::IsKnowledge(q.type)) {
            // A knowledge item shows only the options it has (the editor fills E).
            shown = text::isSet(richtext::toPlainText(q.options[k]));
        } else if (i >= 2) {
            // Only the options of the type: a four-option code never shows a leftover 选E.
            shown =
                question::HasOption(q.type, i) && text::isSet(richtext::toPlainText(q.options[k]));
        }
        letters_[k]->setVisible(shown);
        optionTexts_[k]->setVisible(shown);
        // The mark of a shown option keeps its room while hidden: ticking it moves nothing.
        QSizePolicy policy = marks_[k]->sizePolicy();
        // Only a shown option's mark keeps its room while hidden; a hidden option's row collapses
        // completely.
        policy.setRetainSizeWhenHidden(shown);
        marks_[k]->setSizePolicy(policy);
    }
}

// The codes are in the order of app::allListKinds, and an empty or unknown code leaves its label
// blank.
void FrmKuanPing::showCodeNames(const StudyQuestion& q) {
    const QString codes[] = {q.location, q.stage, q.category, q.typeCode, q.difficulty};
    for (size_t i = 0; i < codeNames_.size(); ++i) {
        const auto kind = app::allListKinds[i];
        const int index = records::ListIndexOfCode(ctx_.state, kind, codes[i]);
        codeNames_[i]->setText(index < 0 || codes[i].isEmpty()
                                   ? QString()
                                   : ctx_.state.list(kind).Names.at(index).trimmed());
    }
}

void FrmKuanPing::showQuestionPicture(const StudyQuestion& q) {
    // The question picture is shown only when ui::showQuestionPicture reports that it displayed
    // one.
    picture1_->setVisible(ui::showQuestionPicture(ctx_, *picture1_, q.id, q.picture, 1));
}

void FrmKuanPing::showRoleControls(const StudyQuestion& q) {
    // The edit button is visible when the role may modify the question's owner, but it is enabled
    // only once an openEditor callback exists.
    const bool mayEdit = app::Roles::of(ctx_.state).mayModify(q.owner);
    edit_->setVisible(mayEdit);
    edit_->setEnabled(static_cast<bool>(openEditor));
    edit_->setToolTip(openEditor ? QStringLiteral("跳转编辑此试题 (F10)")
                                 : QStringLiteral("此功能将在试题编辑模块完成后开放"));
    const bool technical = app::Roles::of(ctx_.state).isTechnicalUser();
    technical_->setVisible(technical);
    owner_->setText(q.owner);
    number_->setText(q.id);
}

void FrmKuanPing::showPosition() {
    const QString number = QString::number(session_->position());
    jump_->setText(number);
    difficult_->setText(QStringLiteral("第 %1 题 设为难点").arg(number));
}

// ---- countdown -----------------------------------------------------------------------------

void FrmKuanPing::startCountdown() {
    // With a shown countdown, remaining_ restarts at questionSeconds_ for each question; otherwise
    // it gets kNoCountdown and the timer stays off.
    if (countdownShown_) {
        remaining_ = questionSeconds_;
        countdown_->setText(CountdownText(remaining_));
        timer_->start();
    } else {
        remaining_ = kNoCountdown;
    }
}

void FrmKuanPing::stopCountdown() {
    timer_->stop();
}

void FrmKuanPing::Countdown() {
    // Each tick takes 0.5 s off, and the display never goes below 0. For example, 30 question
    // seconds run out after 60 ticks; the timer then stops and the answer is judged as it stands,
    // except on a knowledge item.
    if (answered_ || !countdownShown_) {
        return;
    }
    remaining_ -= kTickSeconds;
    countdown_->setText(CountdownText(std::max(remaining_, 0.0)));
    if (remaining_ > 0) {
        return;
    }
    stopCountdown();
    // A reading card is read, not answered: its time running out is no wrong answer.
    if (!question::IsKnowledge(session_->question().type)) {
        CheckAnswer();
    }
}

void FrmKuanPing::ToggleCountdown() {
    // Pausing shows dashes and keeps remaining_; resuming shows it again and restarts the timer
    // from there, so no time is lost. After answering, this does nothing.
    if (answered_) {
        return;
    }
    if (timer_->isActive()) {
        timer_->stop();
        countdown_->setText(QStringLiteral("---秒"));
    } else {
        countdown_->setText(CountdownText(remaining_));
        timer_->start();
    }
}

// ---- answering -----------------------------------------------------------------------------

void FrmKuanPing::ToggleOption(int index) {
    // After the answer is judged, a click no longer changes the selection and only brings back the
    // answer panel, when it had something to show.
    if (index < 0 || index >= question::kMaxOptions) {
        return;
    }
    if (answered_) {
        if (showPanel_) {
            answerPanel_->show();
            answerPanel_->raise();
        }
        return;
    }
    const auto k = static_cast<size_t>(index);
    // The selection flips and its mark follows. ToggleRule then decides from the type and the new
    // count whether to judge at once, show the submit button or wait.
    selected_[k] = !selected_[k];
    marks_[k]->setVisible(selected_[k]);
    switch (question::ToggleRule(session_->question().type, question::SelectedCount(selected_))) {
        case question::OptionAction::Check:
            CheckAnswer();
            break;
        case question::OptionAction::ShowSubmit:
            answerFrame_->show();
            break;
        case question::OptionAction::Nothing:
            break;
    }
}

// The order matters: the picture and the timer stop first and answered_ is set before judging, so
// a late tick does not judge twice. A typed type always shows the panel; an option type shows it
// only for an explanation picture or explanation text.
void FrmKuanPing::CheckAnswer() {
    const StudyQuestion& q = session_->question();
    picture1_->stop();
    answerFrame_->hide();
    stopCountdown();
    showPanel_ = false;
    showPicture2_ = false;
    answered_ = true;
    if (!question::OffersOptions(q.type)) {
        showPanel_ = true;
    }
    if (showExplanationPicture(q)) {
        showPanel_ = true;
        showPicture2_ = true;
    }
    const bool hasExplanation = text::isSet(explanation_->toPlainText());
    explanation_->setVisible(hasExplanation);
    showPanel_ = showPanel_ || hasExplanation;
    if (showPanel_) {
        picture2_->setVisible(showPicture2_);
        answerPanel_->show();
        answerPanel_->raise();
    }
    // The session judges from both the option selection and the typed text, and each type uses
    // whichever applies.
    const Verdict verdict = session_->judge(selected_, typedText());
    showVerdict(verdict);
    showOwnAnswer(verdict);
    // A right knowledge item with no second picture and no explanation moves on at once, with
    // nothing left to read.
    if (verdict.right && question::IsKnowledge(q.type) &&
        !text::isSet(q.picture2, QStringLiteral("  ")) && !hasExplanation) {
        NextQuestion();
        return;
    }
    next_->setFocus();
}

bool FrmKuanPing::showExplanationPicture(const StudyQuestion& q) {
    return ui::showQuestionPicture(ctx_, *picture2_, q.id, q.picture2, 2);
}

// The worked group reads the essay box, and every other group the single-line box.
QString FrmKuanPing::typedText() const {
    const bool essay = question::GroupOf(session_->question().type) == question::TypeGroup::Worked;
    return essay ? essay_->toPlainText() : typedAnswer_->text();
}

// Used only for types without options. The self-grade button needs the verdict to allow it, the
// setting to be on and a non-empty answer.
void FrmKuanPing::showOwnAnswer(const Verdict& verdict) {
    if (question::OffersOptions(session_->question().type)) {
        return;
    }
    const QString typed = typedText().trimmed();
    ownAnswer_->setText(QStringLiteral("你的回答：") +
                        (typed.isEmpty() ? QStringLiteral("（未作答）") : typed));
    ownAnswer_->show();
    selfRight_->setVisible(verdict.selfCheck && ctx_.settings.studySelfCheck && !typed.isEmpty());
}

void FrmKuanPing::SelfGradeRight() {
    // When the session cannot record the self-grade, the question stays wrong and the button goes
    // away, so it is not retried.
    if (!session_->gradeSelfRight()) {
        ctx_.dialogs.message(QStringLiteral("未能记下自评，本题仍按答错计。"));
        selfRight_->hide();
        return;
    }
    selfRight_->hide();
    ownAnswer_->setText(ownAnswer_->text() + QStringLiteral("（自评：答对）"));
    playAnimation(true);
    next_->setText(VerdictCaption(true));
    verdictRight_ = true;
    colourVerdict();
    next_->setFocus();
}

// The verdict colour is made readable against the button background of this window's palette.
void FrmKuanPing::colourVerdict() {
    const QColor background = palette().color(QPalette::Button);
    QPalette p = next_->palette();
    p.setColor(QPalette::ButtonText,
               ui::ReadableOn(verdictRight_ ? kRightColor : kWrongColor, background));
    next_->setPalette(p);
}

// For a wrong option answer, WrongAnswerMarks compares the selection with the stored answer
// (spaces trimmed) and decides, for each option, whether it shows the right mark, the wrong mark
// or none.
void FrmKuanPing::showVerdict(const Verdict& verdict) {
    playAnimation(verdict.right);
    next_->setText(VerdictCaption(verdict.right));
    verdictRight_ = verdict.right;
    colourVerdict();
    if (!verdict.right && question::OffersOptions(session_->question().type)) {
        const auto shown =
            question::WrongAnswerMarks(selected_, text::trimSpaces(session_->question().answer));
        for (size_t k = 0; k < marks_.size(); ++k) {
            marks_[k]->setVisible(shown[k] != question::OptionMark::Hidden);
            marks_[k]->setText(shown[k] == question::OptionMark::Wrong ? question::WrongMark()
                                                                       : question::RightMark());
        }
    }
}

// The previous movie is stopped and deleted before a new one takes its place; each movie is
// parented to the window, and the label only displays it.
void FrmKuanPing::playAnimation(bool right) {
    if (okErrMovie_ != nullptr) {
        okErrMovie_->stop();
        delete okErrMovie_;
        okErrMovie_ = nullptr;
    }
    okErrMovie_ = new QMovie(
        animationPath(right ? QStringLiteral("QorOk.gif") : QStringLiteral("QorErr.gif")),
        QByteArray(), this);
    okErr_->setMovie(okErrMovie_);
    okErr_->show();
    okErrMovie_->start();
}

// ---- moving --------------------------------------------------------------------------------

void FrmKuanPing::stopAndNext() {
    // The countdown stops before moving, so no tick arrives between the questions.
    stopCountdown();
    NextQuestion();
}

void FrmKuanPing::NextQuestion() {
    // Passes the number at the start of the jump box text, which is the current position unless
    // the user typed another. When next reports true, a beep and a message say the end was reached
    // and it starts again from the first question.
    const long typed = text::leadingNumber(jump_->text());
    if (session_->next(typed)) {
        ctx_.dialogs.beep();
        ctx_.dialogs.message(QStringLiteral("已经到达了数据库尾部！将自动跳转到第一题。"));
    }
    ShowQuestion();
}

void FrmKuanPing::NavigateFirst() {
    session_->first();
    ShowQuestion();
}

void FrmKuanPing::NavigateLast() {
    session_->last();
    ShowQuestion();
}

void FrmKuanPing::NavigatePrevious() {
    // A true result from previous gets a beep, and the question is shown either way.
    if (session_->previous()) {
        ctx_.dialogs.beep();
    }
    ShowQuestion();
}

void FrmKuanPing::MarkDifficult() {
    // The confirmation appears only when marking succeeded, but the window moves on to the next
    // question in both cases.
    if (session_->markDifficult()) {
        ctx_.dialogs.message(
            QStringLiteral("已将本题设置为[难点试题]。\n\n在【难点学习】模块中,可优先复习此题！"));
    }
    NextQuestion();
}

void FrmKuanPing::HideAnswerPanel() {
    answerPanel_->hide();
}

void FrmKuanPing::JumpToEditor() {
    // In order: the screen size (screenPixels_ when valid, else the window's screen), the role,
    // the callback and the user's confirmation; any failing check returns and leaves the window
    // open.
    countdown_->setText(QStringLiteral("--- 秒"));
    const QScreen* screen = this->screen();
    const QSize pixels = screenPixels_.isValid() ? screenPixels_
                         : screen != nullptr     ? screen->size()
                                                 : QSize();
    if (!EditorScreenFits(pixels)) {
        ctx_.dialogs.message(
            QStringLiteral("编辑试题时，屏幕分辨率需大于1240*720。请调整屏幕分辨率！"),
            QStringLiteral("注意屏幕分辨率："));
        return;
    }
    const StudyQuestion& q = session_->question();
    if (!app::Roles::of(ctx_.state).mayModify(q.owner)) {
        ctx_.dialogs.message(QStringLiteral("权限不足，无法跳转！"), QStringLiteral("退出？"));
        return;
    }
    if (!openEditor) {
        return;
    }
    if (!ctx_.dialogs.askYesNo(QStringLiteral("是否退出学习界面，跳转编辑此试题？"),
                               QStringLiteral("退出？"))) {
        return;
    }
    // The window closes before the editor opens for the question's id.
    close();
    openEditor(q.id);
}

// ---- events (the keys are in FrmKuanPingKeys.cpp) ----------------------------------------

void FrmKuanPing::closeEvent(QCloseEvent* event) {
    // Stopping the timer and clearing the busy state on close means no tick arrives after closing
    // and no busy cursor is left behind.
    stopCountdown();
    ctx_.dialogs.busy(false);
    QDialog::closeEvent(event);
}

}  // namespace study
