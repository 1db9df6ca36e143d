#include "app/OffThread.h"

#include "app/Log.h"
#include "app/SilentDialogs.h"

#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QThread>

#include <exception>

namespace app {

namespace {

// The worker's dialogs: messages are kept for the calling thread, questions answered No.
class DeferredDialogs final : public SilentDialogs {
public:
    void message(const QString& text, const QString& title) override {
        messages.append({text, title});
    }

    QList<QPair<QString, QString>> messages;
};

}  // namespace

void RunOffUiThread(Context& ctx, const std::function<void(Context&)>& task) {
    DeferredDialogs dialogs;
    Context worker(ctx.settings, dialogs, ctx.clock);
    worker.state = ctx.state;
    const QString examSession = ctx.state.ExamSession;
    QThread* thread = QThread::create([&worker, &task] {
        try {
            task(worker);
        } catch (const std::exception& error) {
            log::caught(log::remote(), "RunOffUiThread", error);
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    worker.closeConnections();

    ProgramState& s = ctx.state;
    s.RemoteSession = worker.state.RemoteSession;
    // The exam session too when the task changed it: renewed, or dropped because a newer
    // login of the examinee ended it. (Meanwhile the window's own line may have renewed it.)
    if (worker.state.ExamSession != examSession) {
        s.ExamSession = worker.state.ExamSession;
        s.ExamSessionCategory = worker.state.ExamSessionCategory;
        s.ExamSessionExaminee = worker.state.ExamSessionExaminee;
        s.ExamSessionPassword = worker.state.ExamSessionPassword;
    }
    s.LastFallbackStamp = worker.state.LastFallbackStamp;
    s.FallbackSeq = worker.state.FallbackSeq;
    s.CurrentUser.QuestionId = worker.state.CurrentUser.QuestionId;
    s.CurrentUser.Credibility = worker.state.CurrentUser.Credibility;
    for (const auto& [text, title] : dialogs.messages) {
        ctx.dialogs.message(text, title);
    }
}

}  // namespace app
