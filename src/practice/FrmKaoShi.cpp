#include "practice/FrmKaoShi.h"

#include "app/Log.h"

#include "app/AppInfo.h"
#include "app/Text.h"
#include "db/Error.h"
#include "records/ListTables.h"
#include "practice/PracticeBuild.h"
#include "practice/ResultReport.h"
#include "question/Answer.h"
#include "app/Roles.h"
#include "ui/ItemGrid.h"
#include "ui/ItemPanel.h"
#include "ui/MediaView.h"
#include "ui/NamedWidgets.h"
#include "ui/QuestionPicture.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace practice {

namespace {

constexpr int kTickMs = 1000;

QString testCaption() {
    return QStringLiteral("提交试卷");
}
QString reviewCaption() {
    return QStringLiteral("查看成绩");
}
QString leaveCaption() {
    return QStringLiteral("退出");
}
QString sealCaption() {
    return QStringLiteral("封卷");
}

using ui::makeLabel;

using ui::makeButton;

bool isTechnicalUser(const app::CurrentUserRecord& user) {
    return app::Roles::of(user).isTechnicalUser();
}

}  // namespace

FrmKaoShi::FrmKaoShi(Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmKaoShi"));
    resize(1180, 720);
    buildControls();
    load();
}

FrmKaoShi::~FrmKaoShi() = default;

// ---- building ------------------------------------------------------------------------------

void FrmKaoShi::buildControls() {
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("MyTimer"));
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &FrmKaoShi::Tick);

    panel_ = new ui::ItemPanel(this);
    connect(panel_, &ui::ItemPanel::answerRequested, this, &FrmKaoShi::Answer);
    auto* middle = new QHBoxLayout;
    middle->addWidget(panel_, 1);
    middle->addWidget(buildSideBar());

    auto* main = new QVBoxLayout(this);
    main->addWidget(buildTopBar());
    main->addLayout(middle, 1);
    main->addWidget(buildBottomBar());
}

QWidget* FrmKaoShi::buildTopBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("第"), bar));
    number_ = makeLabel(QStringLiteral("lblLabels11"), QString(), bar);
    number_->setStyleSheet(QStringLiteral("font-size: 14pt; font-weight: bold; color: #1a4f8b;"));
    row->addWidget(number_);
    row->addWidget(new QLabel(QStringLiteral("题"), bar));
    row->addSpacing(16);
    for (size_t i = 0; i < names_.size(); ++i) {
        names_[i] = makeLabel(QStringLiteral("lblLabels%1").arg(i + 3), QString(), bar);
        names_[i]->setStyleSheet(QStringLiteral("color: #555;"));
        row->addWidget(names_[i]);
    }
    row->addStretch(1);
    tech9_ = makeLabel(QStringLiteral("lblLabels9"), QStringLiteral("[技术信息]"), bar);
    tech9_->setCursor(Qt::PointingHandCursor);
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

QWidget* FrmKaoShi::buildSideBar() {
    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    auto* times = new QGridLayout;
    timeLeft_ = makeLabel(QStringLiteral("labTime1"), QString(), side);
    timeAllowed_ = makeLabel(QStringLiteral("labTime2"), QString(), side);
    timeLeft_->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: #b03a2e;"));
    times->addWidget(new QLabel(QStringLiteral("剩余时间（分钟）："), side), 0, 0);
    times->addWidget(timeLeft_, 0, 1);
    times->addWidget(new QLabel(QStringLiteral("考试时间（分钟）："), side), 1, 0);
    times->addWidget(timeAllowed_, 1, 1);
    column->addLayout(times);
    grid_ = new ui::ItemGrid(side);
    connect(grid_, &ui::ItemGrid::itemClicked, this, &FrmKaoShi::GoToItem);
    column->addWidget(grid_);
    column->addStretch(1);
    submit_ = makeButton(QStringLiteral("dcButTiJiao"), testCaption(), side);
    exit_ = makeButton(QStringLiteral("dcButMyExit"), sealCaption(), side);
    exit_->setToolTip(QStringLiteral("封卷后可在【模拟测试】中点击【继续测试】接着答题"));
    submit_->setMinimumHeight(36);
    exit_->setMinimumHeight(36);
    connect(submit_, &QPushButton::clicked, this, &FrmKaoShi::SubmitClicked);
    connect(exit_, &QPushButton::clicked, this, &FrmKaoShi::ExitClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(submit_);
    buttons->addWidget(exit_);
    column->addLayout(buttons);
    retake_ = makeButton(QStringLiteral("dcBut重做错题"), QStringLiteral("只重做做错的题"), side);
    retake_->setToolTip(QStringLiteral("用本次测试中答错和未答的题目重新测试"));
    retake_->hide();
    connect(retake_, &QPushButton::clicked, this, &FrmKaoShi::RetakeWrong);
    column->addWidget(retake_);
    print_ = makeButton(QStringLiteral("dcBut打印成绩"), QStringLiteral("打印成绩 / PDF"), side);
    print_->hide();
    connect(print_, &QPushButton::clicked, this, &FrmKaoShi::PrintClicked);
    column->addWidget(print_);
    pass_ = makeLabel(QStringLiteral("LabPass"), QString(), side);
    pass_->setWordWrap(true);
    pass_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(pass_);
    return side;
}

QWidget* FrmKaoShi::buildBottomBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    navBar_ = new ui::ItemNavBar(bar);
    connect(navBar_, &ui::ItemNavBar::firstClicked, this, &FrmKaoShi::MoveFirst);
    connect(navBar_, &ui::ItemNavBar::previousClicked, this, &FrmKaoShi::MovePrevious);
    connect(navBar_, &ui::ItemNavBar::nextClicked, this, &FrmKaoShi::MoveNext);
    connect(navBar_, &ui::ItemNavBar::lastClicked, this, &FrmKaoShi::MoveLast);
    row->addWidget(navBar_);
    mark_ = makeButton(QStringLiteral("CmdBiaoJi"), QStringLiteral("标记"), bar);
    mark_->setToolTip(QStringLiteral("标记本题，稍后再看"));
    connect(mark_, &QPushButton::clicked, this, &FrmKaoShi::Mark);
    row->addWidget(mark_);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("你的回答："), bar));
    saved_ = makeLabel(QStringLiteral("lblLabels14"), QString(), bar);
    saved_->setStyleSheet(QStringLiteral("font-weight: bold;"));
    row->addWidget(saved_);
    row->addSpacing(16);
    rightAnswer_ = makeLabel(QStringLiteral("LabDaAn"), QString(), bar);
    rightAnswer_->setStyleSheet(QStringLiteral("color: #1a7f37; font-weight: bold;"));
    row->addWidget(rightAnswer_);
    row->addStretch(1);
    auto* zoomIn = makeButton(QStringLiteral("dcButZoomIn"), QStringLiteral("放大图片"), bar);
    auto* zoomOut = makeButton(QStringLiteral("dcButZoomOut"), QStringLiteral("缩小图片"), bar);
    connect(zoomIn, &QPushButton::clicked, panel_->picture(), &ui::MediaView::zoomIn);
    connect(zoomOut, &QPushButton::clicked, panel_->picture(), &ui::MediaView::zoomOut);
    edit_ = makeButton(QStringLiteral("dcButEdit"), QStringLiteral("编辑此题"), bar);
    connect(edit_, &QPushButton::clicked, this, &FrmKaoShi::EditQuestion);
    row->addWidget(zoomIn);
    row->addWidget(zoomOut);
    row->addWidget(edit_);
    return bar;
}

// ---- opening -------------------------------------------------------------------------------

bool FrmKaoShi::reviewMode() const {
    return session_->reviewing();
}

bool FrmKaoShi::timerRunning() const {
    return timer_->isActive();
}

const ExamItem* FrmKaoShi::current() const {
    return nav_.position() >= 1 ? &session_->item(nav_.position()) : nullptr;
}

void FrmKaoShi::load() {
    app::BusyPointer busy(ctx_.dialogs);
    const app::CurrentUserRecord& user = ctx_.state.CurrentUser;
    session_ = std::make_unique<PracticeSession>(ctx_);
    showMode();
    setWindowTitle(app::applicationTitle() +
                   (text::isSet(user.PaperId)
                        ? QStringLiteral(" --- 当前试卷集 ：《 ") + ctx_.state.CurrentPaper.Name +
                              QStringLiteral(" 》")
                        : QStringLiteral(" --- 根据用户自定义的选择条件进行模拟测试")));
    nav_.reset(session_->count());
    if (nav_.count() < 1) {
        openEmpty();
        return;
    }
    grid_->setItemCount(nav_.count());
    paintItems();
    showTimes();
    ShowItem();
    if (!reviewMode()) {
        session_->startClock(ctx_.clock.now());
        timer_->start();
    }
}

void FrmKaoShi::showMode() {
    submit_->setText(session_->reviewing() ? reviewCaption() : testCaption());
    const bool reviewed = session_->reviewing() && session_->count() > 0;
    retake_->setVisible(reviewed);
    print_->setVisible(reviewed);
    const PracticeSession::Totals t = session_->totals();
    pass_->setText(reviewed ? PassText(t.score, t.total, ctx_.state.CurrentUser.PassMark)
                            : QString());
    exit_->setText(session_->leavingAsks() ? sealCaption() : leaveCaption());
}

void FrmKaoShi::openEmpty() {
    ctx_.dialogs.message(
        QStringLiteral("根据您设置的条件，【考题库】中无相关试题，请重新设置测试条件！"));
    grid_->disableAll();
    submit_->setEnabled(false);
    showMode();
    navBar_->nextButton()->hide();
    mark_->hide();
    panel_->clearItem();
    panel_->setAnswerEnabled(false);
    edit_->setEnabled(false);
    timer_->stop();
}

void FrmKaoShi::paintItems() {
    const bool review = reviewMode();
    for (int i = 1; i <= nav_.count(); ++i) {
        const ExamItem& it = session_->item(i);
        if (review) {
            grid_->paint(i, question::IsRightAnswer(it.givenAnswer, it.answer)
                                ? ui::ItemGrid::Right
                                : ui::ItemGrid::Wrong);
            continue;
        }
        int colour = ui::ItemGrid::Plain;
        if (it.answered()) {
            colour = ui::ItemGrid::Answered;
        }
        if (it.marked()) {
            colour = ui::ItemGrid::Marked;
        }
        grid_->paint(i, colour);
    }
}

void FrmKaoShi::showTimes() {
    timeLeft_->setText(QString::number(session_->minutesLeft()));
    timeAllowed_->setText(QString::number(session_->minutesAllowed()));
}

// ---- showing an item -----------------------------------------------------------------------

void FrmKaoShi::ShowItem() {
    const ExamItem* it = current();
    if (it == nullptr) {
        return;
    }
    const bool review = reviewMode();
    panel_->showItem(*it, review);
    const QString number = QString::number(nav_.position());
    mark_->setText(QStringLiteral("标记 ") + number);
    number_->setText(number);
    saved_->setText(it->givenAnswer);
    rightAnswer_->setText(review ? QStringLiteral("正确答案：") + it->answer : QString());
    showNames(*it);
    showPicture(*it);
    showTechnical(*it);
    grid_->setCurrent(nav_.position());
    session_->shown(nav_.position());
}

void FrmKaoShi::showNames(const ExamItem& item) {
    const QString codes[] = {item.location, item.stage, item.category, item.typeCode,
                             item.difficulty};
    for (size_t i = 0; i < names_.size(); ++i) {
        const auto kind = app::allListKinds[i];
        const int index = records::ListIndexOfCode(ctx_.state, kind, codes[i]);
        names_[i]->setText(index < 0 || codes[i].isEmpty()
                               ? QString()
                               : ctx_.state.list(kind).Names.at(index).trimmed());
    }
}

void FrmKaoShi::showPicture(const ExamItem& item) {
    ui::MediaView* view = panel_->picture();
    view->setVisible(ui::showQuestionPicture(ctx_, *view, item.questionId, item.picture, 1));
}

void FrmKaoShi::showTechnical(const ExamItem& item) {
    edit_->setVisible(app::Roles::of(ctx_.state).mayModify(item.owner));
    edit_->setEnabled(static_cast<bool>(openEditor));
    edit_->setToolTip(openEditor ? QStringLiteral("退出测试，编辑此题")
                                 : QStringLiteral("此功能将在试题编辑模块完成后开放"));
    const bool technical = isTechnicalUser(ctx_.state.CurrentUser);
    tech9_->setVisible(technical);
    tech10_->setVisible(technical);
    tech10_->setText(item.questionId);
    if (!technical) {
        technical_->hide();
    }
    typeField_->setText(item.typeCode);
    owner_->setText(item.owner);
    examinee_->setText(item.examinee);
    pictureName_->setText(item.picture);
    answerField_->setText(item.answer);
}

// ---- answering and marking -----------------------------------------------------------------

void FrmKaoShi::Answer() {
    if (reviewMode()) {
        MoveNext();
        return;
    }
    const ExamItem* it = current();
    if (it == nullptr) {
        return;
    }
    if (it->examinee.compare(ctx_.state.CurrentUser.UserId, Qt::CaseInsensitive) != 0) {
        ctx_.dialogs.message(QStringLiteral("你不能回答{其它用户}保存的测试题！"));
        return;
    }
    const bool typed = question::IsTyped(it->type);
    const QString given = typed
                              ? question::NormaliseAnswer(panel_->typedText(), question::kTestTyped)
                              : panel_->markedLetters();
    try {
        session_->answer(nav_.position(), given);
    } catch (const db::Error& e) {
        app::log::caught(app::log::practice(), "Answer", e);
        // Nothing was written: the item stays as it was and the user can answer again.
        ctx_.dialogs.message(QStringLiteral("保存回答时出错了，请再回答一次！\n\n") + e.message());
        return;
    }
    saved_->setText(given);
    grid_->paint(nav_.position(), ui::ItemGrid::Answered);
    MoveNext();
    panel_->setFocus();
}

void FrmKaoShi::Mark() {
    if (reviewMode() || current() == nullptr) {
        return;
    }
    grid_->paint(nav_.position(), ui::ItemGrid::Marked);
    try {
        session_->mark(nav_.position());
    } catch (const db::Error& e) {
        app::log::caught(app::log::practice(), "Mark", e);
        ctx_.dialogs.message(e.message());
    }
}

// ---- moving --------------------------------------------------------------------------------

void FrmKaoShi::MoveFirst() {
    nav_.first();
    ShowItem();
}

void FrmKaoShi::MovePrevious() {
    nav_.previous();
    ShowItem();
}

void FrmKaoShi::MoveNext() {
    if (nav_.count() < 1) {
        return;
    }
    if (nav_.next()) {
        ctx_.dialogs.message(QStringLiteral("已经到达了数据库尾部！将自动跳转到第一题。"));
    }
    ShowItem();
}

void FrmKaoShi::MoveLast() {
    nav_.last();
    ShowItem();
}

void FrmKaoShi::GoToItem(int item) {
    if (nav_.goTo(item)) {
        ShowItem();
    }
}

// ---- time ----------------------------------------------------------------------------------

void FrmKaoShi::Tick() {
    if (reviewMode() || !timer_->isActive()) {
        return;
    }
    // A submission that could not be written is tried again at the next minute.
    for (;;) {
        const PracticeSession::Tick tick = session_->tick(ctx_.clock.now());
        if (tick.minutes > 0) {
            showTimes();
        }
        if (!tick.timeUp) {
            return;
        }
        if (submit()) {
            timer_->stop();
            ctx_.dialogs.message(QStringLiteral("考试时间已用完，已完成强制交卷！"));
            return;
        }
    }
}

// ---- submitting and leaving ----------------------------------------------------------------

void FrmKaoShi::SubmitClicked() {
    if (reviewMode()) {
        showResult();
        return;
    }
    if (!ctx_.dialogs.askYesNo(QStringLiteral("请确认是否【提交所有回案】，完成本次模拟测试？"),
                               QStringLiteral("要交卷吗？"))) {
        return;
    }
    submit();
}

bool FrmKaoShi::submit() {
    // The test stays open for answers until the database knows it is submitted: a result
    // shown over a test still marked as running would be a submission that did not happen.
    if (!SetTestMarker(ctx_, QString())) {
        ctx_.dialogs.message(QStringLiteral("交卷时出错了，试卷没有提交！请稍后再交卷。"),
                             QStringLiteral("交卷失败"));
        return false;
    }
    session_->submitted();
    session_->recordResult();
    showMode();
    showResult();
    return true;
}

void FrmKaoShi::showResult() {
    if (nav_.count() < 1) {
        return;
    }
    nav_.first();
    paintItems();
    ShowItem();
    const PracticeSession::Totals t = session_->totals();
    ctx_.dialogs.message(ResultText(t.score, t.total), QStringLiteral("考试成绩"));
}

void FrmKaoShi::RetakeWrong() {
    if (!reviewMode()) {
        return;
    }
    const long kept = RetakeWrongItems(ctx_);
    if (kept < 0) {
        ctx_.dialogs.message(QStringLiteral("生成错题测试时出错了，请稍后再试！"));
        return;
    }
    if (kept == 0) {
        ctx_.dialogs.message(QStringLiteral("本次测试全部答对，没有需要重做的题目。"));
        return;
    }
    load();
}

bool FrmKaoShi::printResultToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    QTextDocument document;
    document.setHtml(ResultReportHtml(*session_, windowTitle(), ctx_.state.CurrentUser.PassMark));
    document.print(&printer);
    return printer.printerState() != QPrinter::Error && QFileInfo(path).size() > 0;
}

void FrmKaoShi::PrintClicked() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    QTextDocument document;
    document.setHtml(ResultReportHtml(*session_, windowTitle(), ctx_.state.CurrentUser.PassMark));
    document.print(&printer);
    if (printer.printerState() == QPrinter::Error) {
        ctx_.dialogs.message(QStringLiteral("无法打印，请检查打印机或文件！"));
    }
}

void FrmKaoShi::ExitClicked() {
    if (session_->leavingAsks() &&
        !ctx_.dialogs.askYesNo(QStringLiteral("确认是否要封卷，等有时间再测试？"),
                               QStringLiteral("封卷："))) {
        return;
    }
    leave();
}

void FrmKaoShi::leave() {
    leaving_ = true;
    timer_->stop();
    done(QDialog::Accepted);
}

void FrmKaoShi::EditQuestion() {
    const ExamItem* it = current();
    if (it == nullptr || !openEditor || !app::Roles::of(ctx_.state).mayModify(it->owner)) {
        return;
    }
    const QString id = it->questionId;
    leave();
    openEditor(id);
}

// ---- events --------------------------------------------------------------------------------

void FrmKaoShi::keyPressEvent(QKeyEvent* event) {
    switch (ui::itemKeyFor(*event)) {
        case ui::ItemKey::Enter:
            if (panel_->answerAvailable()) {
                Answer();
            } else {
                MoveNext();
            }
            break;
        case ui::ItemKey::First:
            MoveFirst();
            break;
        case ui::ItemKey::Last:
            MoveLast();
            break;
        case ui::ItemKey::Previous:
            MovePrevious();
            break;
        case ui::ItemKey::Next:
            MoveNext();
            break;
        case ui::ItemKey::None:
            QDialog::keyPressEvent(event);
            return;
    }
    event->accept();
}

void FrmKaoShi::reject() {
    // Escape leaves the way the seal button does.
    ExitClicked();
}

void FrmKaoShi::closeEvent(QCloseEvent* event) {
    if (leaving_) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    ExitClicked();
}

bool FrmKaoShi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tech9_ && event->type() == QEvent::MouseButtonRelease) {
        if (isTechnicalUser(ctx_.state.CurrentUser)) {
            technical_->setVisible(technical_->isHidden());
            technical_->raise();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace practice
