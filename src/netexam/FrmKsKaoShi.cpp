#include "netexam/FrmKsKaoShi.h"

#include "app/AppInfo.h"
#include "app/Log.h"
#include "app/OffThread.h"
#include "app/Text.h"
#include "netexam/ExamServer.h"
#include "netexam/ExamSession.h"
#include "netexam/ServerCalls.h"
#include "question/Answer.h"
#include "question/RichTextModel.h"
#include "ui/ItemGrid.h"
#include "ui/ItemPanel.h"
#include "ui/MediaView.h"
#include "ui/NamedWidgets.h"

#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace netexam {

namespace {

constexpr int kHeartbeatSeconds = 60;
constexpr int kResendSeconds = 10;
// The longest wait for the line before submitting or pausing: a connection and a call.
constexpr int kLineWaitSeconds = 40;
// Ticks a send may take before the status line says the answers are still on their way.
constexpr int kSlowTicks = 2;

QString pauseCaption() {
    return QStringLiteral("封卷再考");
}

QString positionLost() {
    return QStringLiteral("数据位置异常！无法进行数据存储！");
}

}  // namespace

FrmKsKaoShi::FrmKsKaoShi(app::Context& ctx, QWidget* parent)
    : ExamItemWindow(ctx, QStringLiteral("FrmKsKaoShi"), parent) {
    resize(1180, 720);
    buildControls();
    exit_->setToolTip(QStringLiteral("封卷后可再次登录，接着考试"));
    explanation_ = ui::makeLabel(QStringLiteral("LabJieDa"), QString(), this);
    explanation_->setWordWrap(true);
    explanation_->setStyleSheet(QStringLiteral("color: #1a4f8b;"));
    explanation_->hide();
    addBelowItem(explanation_);
    status_->setStyleSheet(QStringLiteral("color: #b03a2e; font-weight: bold;"));
    load();
}

FrmKsKaoShi::~FrmKsKaoShi() {
    // The call under way ends (or times out) before anything it would report to goes.
    line_.reset();
}

// ---- opening -------------------------------------------------------------------------------

void FrmKsKaoShi::load() {
    app::BusyPointer busy(ctx_.dialogs);
    const app::ExamineeFields& e = ctx_.state.ExamineeRecord;
    review_ = e.Finished;
    showMode();
    setWindowTitle(app::applicationTitle() + QStringLiteral(" ---- 考号：") + e.Examinee +
                   QStringLiteral("     姓名：") + e.Name);
    if (!ctx_.state.ExamLoginPassed || !loadItems() || items_.isEmpty()) {
        openWithoutItems();
        return;
    }
    answers_ = std::make_unique<ExamAnswers>(ctx_, JournalFolder(ctx_.state),
                                             ctx_.state.ExamCategory.Name, e.Examinee);
    line_ = std::make_unique<ExamLine>(ctx_);
    if (review_) {
        // A submitted exam takes no more answers: whatever waited is void.
        answers_->finish();
    } else {
        offerJournal();
    }
    showTimes();
    openItems(static_cast<int>(items_.size()));
    showPending();
    if (!review_) {
        heartbeat();
        timer_->start();
    } else {
        mark_->setEnabled(false);
    }
}

bool FrmKsKaoShi::loadItems() {
    // Off the window's thread like every other call of the exam: a slow line never freezes it.
    std::optional<QList<ExamItem>> items;
    app::RunOffUiThread(ctx_, [&items](Context& worker) { items = LoadExamItems(worker); });
    if (!items) {
        ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
        return false;
    }
    items_ = items->mid(0, ui::ItemGrid::kButtons);
    markPendingAnswers();
    return true;
}

void FrmKsKaoShi::markPendingAnswers() {
    // An answer still on its way is the examinee's answer.
    if (!answers_) {
        return;
    }
    for (practice::ExamItem& it : items_) {
        if (answers_->isPending(it.key)) {
            it.givenAnswer = answers_->pendingAnswer(it.key);
            it.marker.clear();
        }
    }
}

void FrmKsKaoShi::openWithoutItems() {
    items_.clear();
    ctx_.dialogs.message(
        QStringLiteral("此考生的远程【考题库】中无相关试题，请通知管理员，重新设置考生数据！"));
    openEmpty();
    review_ = true;
    exit_->setText(leaveCaption());
    navBar_->setEnabled(false);
    if (auto* answer = panel_->findChild<QPushButton*>(QStringLiteral("ButHuiDa"))) {
        answer->hide();
    }
}

void FrmKsKaoShi::offerJournal() {
    const int waiting = answers_->pendingCount();
    if (waiting < 1) {
        return;
    }
    if (!ctx_.dialogs.askYesNo(
            QStringLiteral("上次考试还有 %1 个回答没有送达服务器，是否现在补发？\n\n"
                           "选择“否”将放弃这些回答。")
                .arg(waiting),
            QStringLiteral("补发回答"))) {
        answers_->finish();
        return;
    }
    markPendingAnswers();
    sendPending();
}

void FrmKsKaoShi::showMode() {
    showModeCaptions(!review_, pauseCaption());
}

void FrmKsKaoShi::showTimes() {
    const app::ExamineeFields& e = ctx_.state.ExamineeRecord;
    ExamItemWindow::showTimes(e.ExamMinutes - e.UsedMinutes, e.ExamMinutes);
}

bool FrmKsKaoShi::lineBusy() const {
    return line_ && line_->waiting() > 0;
}

int FrmKsKaoShi::pendingCount() const {
    return answers_ ? answers_->pendingCount() : 0;
}

QString FrmKsKaoShi::statusText() const {
    return status_->text();
}

void FrmKsKaoShi::showPending() {
    for (int i = 1; i <= static_cast<int>(items_.size()); ++i) {
        grid_->setPending(i, answers_ && answers_->isPending(items_.at(i - 1).key));
    }
    const int waiting = pendingCount();
    QString text;
    if (waiting > 0 && !online_) {
        text = QStringLiteral(
                   "有 %1 个回答尚未送达服务器（已保存在本机），连接恢复后将按顺序自动补发。")
                   .arg(waiting);
    } else if (waiting > 0 && sendingTicks_ >= kSlowTicks) {
        // The line has not answered for a while; an answer on a good line is not worth a
        // line that comes and goes.
        text =
            QStringLiteral("有 %1 个回答尚未送达服务器（已保存在本机），正在发送……").arg(waiting);
    } else if (!online_) {
        text = QStringLiteral("与服务器的连接中断，正在重试……");
    }
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

// ---- showing an item -----------------------------------------------------------------------

void FrmKsKaoShi::showPicture(const practice::ExamItem& item) {
    ui::MediaView* view = panel_->picture();
    view->clear();
    view->hide();
    wantedPicture_ = text::isSet(item.picture, QStringLiteral("  ")) ? item.key : 0;
    // One fetch at a time: a slow line does not pile up the pictures of items passed by.
    if (wantedPicture_ != 0 && !fetching_) {
        fetchPicture(wantedPicture_);
    }
}

void FrmKsKaoShi::fetchPicture(qint64 key) {
    const practice::ExamItem* item = current();
    if (line_ == nullptr || item == nullptr || item->key != key) {
        return;
    }
    fetching_ = true;
    line_->run([id = item->questionId](Context& line) { return FetchExamPicture(line, id, 1); },
               [this, key](const std::optional<QByteArray>& bytes) { pictureFetched(key, bytes); });
}

void FrmKsKaoShi::pictureFetched(qint64 key, const std::optional<QByteArray>& bytes) {
    fetching_ = false;
    const practice::ExamItem* item = current();
    if (item == nullptr || wantedPicture_ == 0) {
        return;
    }
    if (key != wantedPicture_) {
        fetchPicture(wantedPicture_);
        return;
    }
    if (!bytes) {
        return;
    }
    ui::MediaView* view = panel_->picture();
    const QString file = StoreExamPicture(ctx_.state.ExamPictureDir, item->picture, *bytes);
    view->setVisible(!file.isEmpty() && (view->showFile(file) || ui::isMediaFile(file)));
}

void FrmKsKaoShi::showExtras(const practice::ExamItem& item) {
    const bool shown = review_ && text::isSet(item.explanation);
    explanation_->setText(shown ? QStringLiteral("解答：") + richtext::toPlainText(item.explanation)
                                : QString());
    explanation_->setVisible(shown);
}

// ---- answering and marking -----------------------------------------------------------------

void FrmKsKaoShi::Answer() {
    if (review_) {
        MoveNext();
        return;
    }
    if (current() == nullptr || !answers_) {
        ctx_.dialogs.message(positionLost());
        return;
    }
    practice::ExamItem& it = items_[nav_.position() - 1];
    if (it.examinee.compare(ctx_.state.ExamineeRecord.Examinee, Qt::CaseInsensitive) != 0) {
        ctx_.dialogs.message(QStringLiteral("你不能回答{其它考生}的测试题！"));
        return;
    }
    const QString given = question::IsTyped(it.type)
                              ? question::NormaliseAnswer(panel_->typedText(), question::kTestTyped)
                              : panel_->markedLetters();
    // Journaled first: from here on the answer is not lost, whatever the line does.
    if (!answers_->record(it.key, given)) {
        ctx_.dialogs.message(QStringLiteral("回答未能保存，也未能送达服务器，请再回答一次！"));
        return;
    }
    it.givenAnswer = given;
    it.marker.clear();
    saved_->setText(given);
    grid_->paint(nav_.position(), ui::ItemGrid::Answered);
    sendPending();
    showPending();
    MoveNext();
    panel_->setFocus();
}

void FrmKsKaoShi::sendPending() {
    if (sending_ || review_ || !line_ || pendingCount() == 0) {
        return;
    }
    sending_ = true;
    sendingTicks_ = 0;
    const ExamLine* line = line_.get();
    line_->run(
        [entries = answers_->pending(), line](Context& ctx) {
            return SendEntries(ctx, entries, [line] { return line->stopping(); });
        },
        [this](const Verdicts& verdicts) {
            sending_ = false;
            delivered(verdicts);
        });
}

void FrmKsKaoShi::delivered(const Verdicts& verdicts) {
    // Nothing sent (the call failed before the first answer): the timer tries again.
    if (review_ || leavingNow_ || verdicts.isEmpty()) {
        return;
    }
    const ExamAnswers::Sent sent = answers_->apply(verdicts);
    online_ = sent.stop != AnswerVerdict::Unreachable;
    showPending();
    if (endedElsewhere()) {
        return;
    }
    switch (sent.stop) {
        case AnswerVerdict::TimeUp:
            timeUp();
            return;
        case AnswerVerdict::Closed:
            timer_->stop();
            ctx_.dialogs.message(
                QStringLiteral("本考类的结考时间已到，考试已经结束，不能再回答！"));
            return;
        case AnswerVerdict::Submitted:
            ctx_.dialogs.message(QStringLiteral("本次考试已经提交，不能再回答！"));
            return;
        case AnswerVerdict::Accepted:
        case AnswerVerdict::NotHis:
            // Answers given while these were on their way go next.
            sendPending();
            return;
        case AnswerVerdict::NoSession:
        case AnswerVerdict::Unreachable:
            // Tried again by the timer.
            return;
    }
}

void FrmKsKaoShi::waitForLine() {
    sendPending();
    if (waitingForLine_ || !line_ || line_->waiting() == 0) {
        return;
    }
    waitingForLine_ = true;
    app::BusyPointer busy(ctx_.dialogs);
    setEnabled(false);
    QEventLoop loop;
    connect(line_.get(), &ExamLine::idle, &loop, &QEventLoop::quit);
    // A line that went silent in the middle of a call is not waited for longer than a
    // connection and a call may take: what has not arrived by then counts as pending.
    QTimer::singleShot(kLineWaitSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    setEnabled(true);
    waitingForLine_ = false;
}

void FrmKsKaoShi::Mark() {
    if (review_) {
        mark_->setEnabled(false);
        return;
    }
    if (current() == nullptr) {
        return;
    }
    // The mark is the examinee's note on this screen only; the server keeps answers.
    grid_->paint(nav_.position(), ui::ItemGrid::Marked);
}

// ---- time ----------------------------------------------------------------------------------

void FrmKsKaoShi::Tick() {
    if (review_ || !timer_->isActive()) {
        return;
    }
    ++seconds_;
    if (seconds_ >= kHeartbeatSeconds) {
        seconds_ = 0;
        heartbeat();
    } else if (seconds_ % kResendSeconds == 0) {
        sendPending();
    }
    if (sending_ && ++sendingTicks_ == kSlowTicks) {
        showPending();
    }
}

bool FrmKsKaoShi::endedElsewhere() {
    // A newer login of this examinee took the exam session over: this window stops; its
    // unsent answers stay in the journal.
    if (!ctx_.state.ExamSessionExaminee.isEmpty() || leavingNow_) {
        return leavingNow_;
    }
    leavingNow_ = true;
    timer_->stop();
    ctx_.dialogs.message(examSessionEndedMessage);
    leave();
    return true;
}

void FrmKsKaoShi::heartbeat() {
    // Answers first (the line keeps the order): the server takes them until its clock says
    // the time is up.
    sendPending();
    if (beating_ || !line_) {
        return;
    }
    beating_ = true;
    line_->run([](Context& ctx) { return ExamHeartbeat(ctx); },
               [this](const std::optional<int>& used) {
                   beating_ = false;
                   beaten(used);
               });
}

void FrmKsKaoShi::beaten(const std::optional<int>& used) {
    if (review_ || leavingNow_) {
        return;
    }
    online_ = used.has_value();
    showPending();
    if (endedElsewhere() || !used) {
        return;
    }
    app::ExamineeFields& e = ctx_.state.ExamineeRecord;
    e.UsedMinutes = *used;
    showTimes();
    if (e.UsedMinutes >= e.ExamMinutes) {
        timeUp();
    }
}

void FrmKsKaoShi::timeUp() {
    if (submit()) {
        ctx_.dialogs.message(QStringLiteral("考试时间已用完，已完成强制交卷！"));
    }
}

// ---- submitting and leaving ----------------------------------------------------------------

void FrmKsKaoShi::SubmitClicked() {
    const app::ProgramState& s = ctx_.state;
    if (review_) {
        if (!text::isSet(s.ExamCategory.Name, QStringLiteral(" ")) ||
            !text::isSet(s.ExamineeRecord.Examinee, QStringLiteral(" "))) {
            ctx_.dialogs.message(
                QStringLiteral("[考试人]、[考类]为空，不能查看此考生的考试成绩！"));
            return;
        }
        const QString examinee = s.ExamineeRecord.Examinee;
        const QString category = s.ExamCategory.Name;
        QString report;
        {
            app::BusyPointer busy(ctx_.dialogs);
            setEnabled(false);
            app::RunOffUiThread(ctx_, [&](Context& worker) {
                report = CollateResult(worker, remote::Caller::Examinee, examinee, category);
            });
            setEnabled(true);
        }
        ctx_.dialogs.message(report.isEmpty() ? QStringLiteral("网络出现异常了！") : report);
        return;
    }
    if (!ctx_.dialogs.askYesNo(QStringLiteral("请确认是否【提交所有答案】，完成本次远程考试？"),
                               QStringLiteral("是要交卷吗？"))) {
        return;
    }
    submit();
}

bool FrmKsKaoShi::submit() {
    if (current() == nullptr || !answers_) {
        ctx_.dialogs.message(positionLost());
        return false;
    }
    // While it waits the window handles events: a heartbeat saying the time is up must not
    // submit a second time.
    if (submitting_) {
        return false;
    }
    const QScopedValueRollback<bool> once(submitting_, true);
    // Every answer must be on the server before it scores the set.
    waitForLine();
    if (review_ || leavingNow_) {
        return false;
    }
    if (pendingCount() > 0) {
        ctx_.dialogs.message(
            QStringLiteral("还有 %1 个回答尚未送达服务器，请等连接恢复、回答全部送达后再交卷！")
                .arg(pendingCount()));
        return false;
    }
    const app::ProgramState& s = ctx_.state;
    const QString examinee = s.ExamineeRecord.Examinee;
    const QString category = s.ExamCategory.Name;
    // The server scores the set; the percentage it keeps is its own.
    bool finished = false;
    QString report;
    {
        app::BusyPointer busy(ctx_.dialogs);
        setEnabled(false);
        app::RunOffUiThread(ctx_, [&](Context& worker) {
            finished = FinishExam(worker, examinee, category, 0);
            if (finished) {
                report = CollateResult(worker, remote::Caller::Examinee, examinee, category);
            }
        });
        setEnabled(true);
    }
    ctx_.state.ExamineeRecord.Finished = ctx_.state.ExamineeRecord.Finished || finished;
    if (endedElsewhere()) {
        return false;
    }
    if (report.isEmpty()) {
        ctx_.dialogs.message(QStringLiteral("网络出错误了！"));
        return false;
    }
    review_ = true;
    answers_->finish();
    timer_->stop();
    loadItems();
    navBar_->nextButton()->hide();
    mark_->hide();
    showMode();
    showPending();
    const int position = nav_.position();
    openItems(static_cast<int>(items_.size()));
    GoToItem(position);
    showReport(report);
    return true;
}

void FrmKsKaoShi::showReport(const QString& report) {
    ctx_.dialogs.message(report, QStringLiteral("考试成绩"));
}

void FrmKsKaoShi::ExitClicked() {
    if (exit_->text() == leaveCaption()) {
        leave();
        return;
    }
    if (waitingForLine_) {
        return;
    }
    waitForLine();
    if (leavingNow_ || review_) {
        return;
    }
    if (pendingCount() > 0 &&
        !ctx_.dialogs.askYesNo(
            QStringLiteral("还有 %1 个回答尚未送达服务器，它们已保存在本机，下次登录时可以补发。"
                           "\n\n确认现在封卷吗？")
                .arg(pendingCount()),
            QStringLiteral("封卷"))) {
        return;
    }
    if (!ctx_.dialogs.askYesNo(QStringLiteral("请确认，是否要封卷，有时间再来考试？"),
                               QStringLiteral("封卷"))) {
        return;
    }
    timer_->stop();
    // Without a line the server's clock stops by itself once the heartbeats stay away.
    std::optional<int> used;
    app::RunOffUiThread(ctx_, [&used](Context& worker) { used = PauseExam(worker); });
    if (used) {
        ctx_.state.ExamineeRecord.UsedMinutes = *used;
        showTimes();
    }
    leave();
}

}  // namespace netexam
