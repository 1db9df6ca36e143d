#pragma once

#include "app/Context.h"
#include "netexam/ExamAnswers.h"
#include "netexam/ExamLine.h"
#include "ui/ExamItemWindow.h"

#include <memory>
#include <optional>

class QLabel;

namespace netexam {

// The networked exam window: the logged-in examinee's set from the server, answered item by
// item (the server scores each answer), under the server's clock, paused to resume at the
// next login ("封卷再考") or submitted for the result; a finished examinee reviews his set
// with the right answers and explanations. Every answer goes to the journal first and then,
// on the window's own line to the server (ExamLine, a thread of its own), to the server, one
// at a time, in order; the window never waits for the server while the examinee answers. An
// answer on its way is marked on its button and counted in the status line, and one that
// cannot reach the server is sent again in order as soon as the server answers.
class FrmKsKaoShi : public ui::ExamItemWindow {
    Q_OBJECT
public:
    explicit FrmKsKaoShi(app::Context& ctx, QWidget* parent = nullptr);
    ~FrmKsKaoShi() override;

    bool reviewMode() const override { return review_; }
    int pendingCount() const;
    QString statusText() const;
    // Calls to the server under way whose results have not come back yet.
    bool lineBusy() const;

public Q_SLOTS:
    void Answer() override;
    void Mark() override;
    // Every second in test mode: a heartbeat to the server once a minute (which counts the
    // time), answers still pending sent again every ten seconds; a send that takes longer
    // than a second is told in the status line.
    void Tick() override;
    void SubmitClicked() override;
    void ExitClicked() override;

protected:
    const practice::ExamItem& itemAt(int number) const override { return items_.at(number - 1); }
    void showPicture(const practice::ExamItem& item) override;
    void showExtras(const practice::ExamItem& item) override;

private:
    void load();
    bool loadItems();
    void openWithoutItems();
    void offerJournal();
    void showTimes();
    void showMode();
    void showPending();
    void heartbeat();
    void beaten(const std::optional<int>& used);
    // Sends what is pending on the line unless a send is under way already.
    void sendPending();
    void delivered(const Verdicts& verdicts);
    // Lets what the line has under way come back first, the window taking no input meanwhile.
    void waitForLine();
    void fetchPicture(qint64 key);
    void pictureFetched(qint64 key, const std::optional<QByteArray>& bytes);
    void markPendingAnswers();
    // True, after saying so and closing, when a newer login of the examinee ended this
    // window's exam session.
    bool endedElsewhere();
    // False, after saying why, when the exam could not be submitted.
    bool submit();
    void showReport(const QString& report);
    void timeUp();

    QList<practice::ExamItem> items_;
    std::unique_ptr<ExamAnswers> answers_;
    bool review_ = false;
    bool online_ = true;
    bool leavingNow_ = false;
    int seconds_ = 0;
    QLabel* explanation_ = nullptr;
    bool sending_ = false;
    // Ticks of the timer while the current send is under way.
    int sendingTicks_ = 0;
    bool beating_ = false;
    bool waitingForLine_ = false;
    bool submitting_ = false;
    // The item whose picture is wanted, and whether a fetch is under way.
    qint64 wantedPicture_ = 0;
    bool fetching_ = false;
    // Last: it goes first, before anything its results would reach.
    std::unique_ptr<ExamLine> line_;
};

}  // namespace netexam
