/*
 * Runs a practice test over a PracticeSession: load builds the session and opens its items, Answer
 * and Mark write through it, a timer's Tick submits when time is up, and submit turns the session
 * to review. In review the window shows the pass line, explanations and the retake and print
 * buttons, Answer only moves on and SubmitClicked reopens the result dialog. session_ is replaced
 * whole on each load, including the one after RetakeWrong, and every mode check reads the session.
 */
#include "practice/FrmKaoShi.h"

#include "app/AppInfo.h"
#include "app/Log.h"
#include "app/Roles.h"
#include "app/Text.h"
#include "db/Error.h"
#include "practice/FrmChengJi.h"
#include "practice/PracticeBuild.h"
#include "practice/ResultReport.h"
#include "question/Answer.h"
#include "question/RichTextModel.h"
#include "ui/ItemGrid.h"
#include "ui/ItemPanel.h"
#include "ui/MediaView.h"
#include "ui/NamedWidgets.h"
#include "ui/QuestionPicture.h"

#include <QFileInfo>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

namespace practice {

namespace {

QString sealCaption() {
    return QStringLiteral("封卷");
}

}  // namespace

FrmKaoShi::FrmKaoShi(Context& ctx, QWidget* parent)
    : ExamItemWindow(ctx, QStringLiteral("FrmKaoShi"), parent) {
    buildControls();
    exit_->setToolTip(QStringLiteral("封卷后可在【模拟测试】中点击【继续测试】接着答题 (Esc)"));
    edit_ = ui::makeButton(QStringLiteral("dcButEdit"), QStringLiteral("编辑此题"), this);
    connect(edit_, &QPushButton::clicked, this, &FrmKaoShi::EditQuestion);
    addBottomButton(edit_);
    retake_ =
        ui::makeButton(QStringLiteral("dcBut重做错题"), QStringLiteral("只重做做错的题"), this);
    retake_->setToolTip(QStringLiteral("用本次测试中答错和未答的题目重新测试"));
    retake_->hide();
    connect(retake_, &QPushButton::clicked, this, &FrmKaoShi::RetakeWrong);
    addBottomButton(retake_);
    print_ =
        ui::makeButton(QStringLiteral("dcBut打印成绩"), QStringLiteral("打印成绩 / PDF"), this);
    print_->hide();
    connect(print_, &QPushButton::clicked, this, &FrmKaoShi::PrintClicked);
    addBottomButton(print_);
    pass_ = ui::makeLabel(QStringLiteral("LabPass"), QString(), this);
    pass_->setWordWrap(true);
    QFont bold = pass_->font();
    bold.setBold(true);
    pass_->setFont(bold);
    addBelowItem(pass_);
    explanation_ = ui::makeLabel(QStringLiteral("LabJieDa"), QString(), this);
    explanation_->setWordWrap(true);
    explanation_->setTextFormat(Qt::RichText);
    explanation_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    explanation_->hide();
    addBelowItem(explanation_);
    selfRight_ = ui::makeButton(QStringLiteral("dcButZiPing"), QStringLiteral("我答对了"), this);
    selfRight_->setToolTip(QStringLiteral("与正确答案意思相同、只是写法不同时，按此计为答对"));
    selfRight_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    selfRight_->hide();
    connect(selfRight_, &QPushButton::clicked, this, &FrmKaoShi::SelfGradeRight);
    addBelowItem(selfRight_);
    // load runs last, after every button and label exists, because showMode and the item display
    // set their visibility and text.
    load();
}

FrmKaoShi::~FrmKaoShi() = default;

// ---- opening -------------------------------------------------------------------------------

bool FrmKaoShi::reviewMode() const {
    return session_->reviewing();
}

void FrmKaoShi::load() {
    app::BusyPointer busy(ctx_.dialogs);
    const app::CurrentUserRecord& user = ctx_.state.CurrentUser;
    // A new session replaces any earlier one, so a reload after RetakeWrong keeps no state from
    // the previous test.
    session_ = std::make_unique<PracticeSession>(ctx_);
    showMode();
    setWindowTitle(app::applicationTitle() +
                   (text::isSet(user.PaperId)
                        ? QStringLiteral(" --- 当前试卷集 ：《 ") + ctx_.state.CurrentPaper.Name +
                              QStringLiteral(" 》")
                        : QStringLiteral(" --- 根据用户自定义的选择条件进行模拟测试")));
    // With no matching items the window opens empty, starts no clock and disables editing, since
    // there is no item to edit.
    if (session_->count() < 1) {
        ctx_.dialogs.message(
            QStringLiteral("根据您设置的条件，【考题库】中无相关试题，请重新设置测试条件！"));
        openEmpty();
        showMode();
        edit_->setEnabled(false);
        return;
    }
    showTimes();
    openItems(session_->count());
    // A session that is already reviewing starts neither clock nor timer, so Tick stays idle.
    if (!reviewMode()) {
        session_->startClock(ctx_.clock.now());
        timer_->start();
    }
}

void FrmKaoShi::showMode() {
    showModeCaptions(session_->leavingAsks(), sealCaption());
    // Retake, print and the pass line show only when a test with items is under review; otherwise
    // the pass line is emptied and hidden.
    const bool reviewed = session_->reviewing() && session_->count() > 0;
    retake_->setVisible(reviewed);
    print_->setVisible(reviewed);
    const PracticeSession::Totals t = session_->totals();
    pass_->setText(reviewed ? PassText(t.score, t.total, ctx_.state.CurrentUser.PassMark)
                            : QString());
    pass_->setVisible(reviewed);
}

void FrmKaoShi::showTimes() {
    ExamItemWindow::showTimes(session_->minutesLeft(), session_->minutesAllowed());
}

// ---- showing an item -----------------------------------------------------------------------

void FrmKaoShi::showPicture(const ExamItem& item) {
    ui::MediaView* view = panel_->picture();
    view->setVisible(ui::showQuestionPicture(ctx_, *view, item.questionId, item.picture, 1));
}

void FrmKaoShi::showExtras(const ExamItem& item) {
    session_->shown(nav_.position());
    // The review explains each item; while the test runs the explanation stays hidden.
    const QString explanation = richtext::toPlainText(item.explanation).trimmed();
    explanation_->setText(QStringLiteral("<b>解答：</b>") +
                          explanation.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")));
    explanation_->setVisible(reviewMode() && !explanation.isEmpty());
    // Self-grading is offered only when the setting is on and the session allows it for the item
    // now shown.
    selfRight_->setVisible(ctx_.settings.practiceSelfCheck &&
                           session_->selfGradable(nav_.position()));
    // Shown when the roles allow changing this item's owner's items, but enabled only when
    // openEditor is set; the tooltip tells which case holds.
    edit_->setVisible(app::Roles::of(ctx_.state).mayModify(item.owner));
    edit_->setEnabled(static_cast<bool>(openEditor));
    edit_->setToolTip(openEditor ? QStringLiteral("退出测试，编辑此题")
                                 : QStringLiteral("此功能将在试题编辑模块完成后开放"));
}

// ---- answering and marking -----------------------------------------------------------------

void FrmKaoShi::Answer() {
    // In review the answer button only advances to the next item.
    if (reviewMode()) {
        MoveNext();
        return;
    }
    const ExamItem* it = current();
    if (it == nullptr) {
        return;
    }
    // The item's examinee must equal the current user id, compared case-insensitively, so ABC and
    // abc match.
    if (it->examinee.compare(ctx_.state.CurrentUser.UserId, Qt::CaseInsensitive) != 0) {
        ctx_.dialogs.message(QStringLiteral("你不能回答{其它用户}保存的测试题！"));
        return;
    }
    // Typed items take the typed text normalised for tests; the others take the marked option
    // letters.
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
    // The saved answer and the grid colour change only after the session has stored the answer.
    saved_->setText(given);
    grid_->paint(nav_.position(), ui::ItemGrid::Answered);
    MoveNext();
}

void FrmKaoShi::Mark() {
    if (reviewMode() || current() == nullptr) {
        return;
    }
    // The cell is painted marked before the session writes the mark; an error from that write is
    // logged and shown.
    grid_->paint(nav_.position(), ui::ItemGrid::Marked);
    try {
        session_->mark(nav_.position());
    } catch (const db::Error& e) {
        app::log::caught(app::log::practice(), "Mark", e);
        ctx_.dialogs.message(e.message());
    }
}

// ---- time ----------------------------------------------------------------------------------

void FrmKaoShi::Tick() {
    // Does nothing in review or once the timer has stopped.
    if (reviewMode() || !timer_->isActive()) {
        return;
    }
    // A submission that could not be written is tried again at the next minute.
    for (;;) {
        const PracticeSession::Tick tick = session_->tick(ctx_.clock.now());
        // The remaining time is redrawn only when the tick reports that whole minutes passed.
        if (tick.minutes > 0) {
            showTimes();
        }
        if (!tick.timeUp) {
            return;
        }
        if (submit()) {
            // The timer stops only after a successful submission.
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
    int unanswered = 0;
    int marked = 0;
    // Items are numbered from 1 to count; the counts feed the confirmation text, and with nothing
    // open only the question itself is asked.
    for (int i = 1; i <= session_->count(); ++i) {
        unanswered += session_->item(i).answered() ? 0 : 1;
        marked += session_->item(i).marked() ? 1 : 0;
    }
    const QString open = OpenItemsText(unanswered, marked);
    if (!ctx_.dialogs.askYesNo((open.isEmpty() ? QString() : open + QStringLiteral("\n\n")) +
                                   QStringLiteral("请确认是否【提交所有回案】，完成本次模拟测试？"),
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
    // showMode and showResult run after the session calls, so they read the session as it stands
    // once submitted.
    session_->submitted();
    session_->recordResult();
    showMode();
    showResult();
    return true;
}

void FrmKaoShi::showResult() {
    // No items, no result dialog.
    if (nav_.count() < 1) {
        return;
    }
    // Returns to the first item and repaints every cell, so the review starts at item 1 under the
    // dialog.
    nav_.first();
    paintItems();
    ShowItem();
    // Any result dialog still open is closed first, so only one is shown; each deletes itself when
    // closed.
    if (result_ != nullptr) {
        result_->close();
    }
    result_ = new FrmChengJi(summary(), this);
    result_->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog's print button runs this window's PrintClicked, so both print the same report.
    result_->setPrint([this] { PrintClicked(); });
    // open() shows the dialog window-modal and returns at once, without waiting for it to close.
    result_->open();
}

ResultSummary FrmKaoShi::summary() const {
    const app::CurrentUserRecord& user = ctx_.state.CurrentUser;
    // The pass mark and the minutes come from the current user record; only the answers come from
    // the session.
    return SummariseResult(*session_, user.PassMark, user.UsedMinutes, user.TestMinutes);
}

QString FrmKaoShi::reportHtml() const {
    const app::CurrentUserRecord& user = ctx_.state.CurrentUser;
    return ResultReportHtml(*session_, windowTitle(), user.PassMark, user.UsedMinutes,
                            user.TestMinutes);
}

void FrmKaoShi::RetakeWrong() {
    if (!reviewMode()) {
        return;
    }
    // The answer is a count: below zero an error, zero means nothing to redo, anything more
    // reloads the window on the new set.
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
    document.setHtml(reportHtml());
    document.print(&printer);
    // Counts as done only when the printer reports no error and the file at path is not empty.
    return printer.printerState() != QPrinter::Error && QFileInfo(path).size() > 0;
}

void FrmKaoShi::PrintClicked() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    // A cancelled print dialog prints nothing.
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    QTextDocument document;
    document.setHtml(reportHtml());
    document.print(&printer);
    if (printer.printerState() == QPrinter::Error) {
        ctx_.dialogs.message(QStringLiteral("无法打印，请检查打印机或文件！"));
    }
}

void FrmKaoShi::SelfGradeRight() {
    const int number = nav_.position();
    // The button hides at once, even when grading then fails, so it cannot be pressed twice for
    // the same item.
    selfRight_->hide();
    // Both the setting and the session must accept the self-grade; otherwise the item keeps its
    // wrong mark.
    if (!ctx_.settings.practiceSelfCheck || !session_->gradeSelfRight(number)) {
        ctx_.dialogs.message(QStringLiteral("未能记下自评，本题仍按答错计。"));
        return;
    }
    grid_->paint(number, ui::ItemGrid::Right);
    // showMode recomputes the totals, so the pass line counts the item as right.
    showMode();
}

void FrmKaoShi::ExitClicked() {
    // Asks for confirmation only when the session says that leaving needs one.
    if (session_->leavingAsks() &&
        !ctx_.dialogs.askYesNo(QStringLiteral("确认是否要封卷，等有时间再测试？"),
                               QStringLiteral("封卷："))) {
        return;
    }
    leave();
}

void FrmKaoShi::EditQuestion() {
    const ExamItem* it = current();
    if (it == nullptr || !openEditor || !app::Roles::of(ctx_.state).mayModify(it->owner)) {
        return;
    }
    // The id is copied from the current item before leave(), so the editor gets it after the test
    // window has left.
    const QString id = it->questionId;
    leave();
    openEditor(id);
}

}  // namespace practice
