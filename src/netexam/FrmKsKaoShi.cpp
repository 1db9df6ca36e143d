#include "netexam/FrmKsKaoShi.h"

#include "app/AppInfo.h"
#include "app/Log.h"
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

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace netexam {

namespace {

constexpr int kHeartbeatSeconds = 60;
constexpr int kResendSeconds = 10;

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

FrmKsKaoShi::~FrmKsKaoShi() = default;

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
    const auto items = LoadExamItems(ctx_);
    if (!items) {
        ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
        return false;
    }
    items_ = items->mid(0, ui::ItemGrid::kButtons);
    // An answer still on its way is the examinee's answer.
    if (answers_) {
        for (practice::ExamItem& it : items_) {
            if (answers_->isPending(it.key)) {
                it.givenAnswer = answers_->pendingAnswer(it.key);
                it.marker.clear();
            }
        }
    }
    return true;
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
    resendPending();
    loadItems();
}

void FrmKsKaoShi::showMode() {
    showModeCaptions(!review_, pauseCaption());
}

void FrmKsKaoShi::showTimes() {
    const app::ExamineeFields& e = ctx_.state.ExamineeRecord;
    ExamItemWindow::showTimes(e.ExamMinutes - e.UsedMinutes, e.ExamMinutes);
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
    if (waiting > 0) {
        text = QStringLiteral(
                   "有 %1 个回答尚未送达服务器（已保存在本机），连接恢复后将按顺序自动补发。")
                   .arg(waiting);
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
    const QString file = LoadExamPicture(ctx_, item.questionId, item.picture, 1);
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
    const ExamAnswers::Sent sent = answers_->answer(it.key, given);
    online_ = sent.stop != AnswerVerdict::Unreachable;
    if (endedElsewhere()) {
        return;
    }
    if (sent.lost) {
        showPending();
        ctx_.dialogs.message(QStringLiteral("回答未能保存，也未能送达服务器，请再回答一次！"));
        return;
    }
    it.givenAnswer = given;
    it.marker.clear();
    saved_->setText(given);
    grid_->paint(nav_.position(), ui::ItemGrid::Answered);
    showPending();
    if (sent.stop == AnswerVerdict::TimeUp) {
        timeUp();
        return;
    }
    if (sent.stop == AnswerVerdict::Closed) {
        timer_->stop();
        ctx_.dialogs.message(QStringLiteral("本考类的结考时间已到，考试已经结束，不能再回答！"));
        return;
    }
    if (sent.stop == AnswerVerdict::Submitted) {
        ctx_.dialogs.message(QStringLiteral("本次考试已经提交，不能再回答！"));
        return;
    }
    MoveNext();
    panel_->setFocus();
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
    } else if (seconds_ % kResendSeconds == 0 && pendingCount() > 0) {
        resendPending();
    }
}

void FrmKsKaoShi::resendPending() {
    const ExamAnswers::Sent sent = answers_->resend();
    online_ = sent.stop != AnswerVerdict::Unreachable;
    showPending();
    endedElsewhere();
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
    // Answers first: the server takes them until its clock says the time is up.
    if (pendingCount() > 0) {
        resendPending();
    }
    const std::optional<int> used = ExamHeartbeat(ctx_);
    online_ = used.has_value();
    showPending();
    if (endedElsewhere()) {
        return;
    }
    if (!used) {
        return;
    }
    showTimes();
    const app::ExamineeFields& e = ctx_.state.ExamineeRecord;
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
        const QString report = CollateResult(ctx_, remote::Caller::Examinee,
                                             s.ExamineeRecord.Examinee, s.ExamCategory.Name);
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
    app::BusyPointer busy(ctx_.dialogs);
    // Every answer must be on the server before it scores the set.
    if (pendingCount() > 0) {
        resendPending();
    }
    if (pendingCount() > 0) {
        busy.release();
        ctx_.dialogs.message(
            QStringLiteral("还有 %1 个回答尚未送达服务器，请等连接恢复、回答全部送达后再交卷！")
                .arg(pendingCount()));
        return false;
    }
    const app::ProgramState& s = ctx_.state;
    const QString examinee = s.ExamineeRecord.Examinee;
    const QString category = s.ExamCategory.Name;
    // The server scores the set; the percentage it keeps is its own.
    const bool finished = FinishExam(ctx_, examinee, category, 0);
    const QString report =
        finished ? CollateResult(ctx_, remote::Caller::Examinee, examinee, category) : QString();
    busy.release();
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
    if (pendingCount() > 0) {
        resendPending();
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
    if (PauseExam(ctx_)) {
        showTimes();
    }
    leave();
}

}  // namespace netexam
