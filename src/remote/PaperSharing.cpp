#include "remote/PaperSharing.h"

#include "app/Log.h"
#include "app/ServerApi.h"
#include "remote/RemoteAccount.h"

#include <QEventLoop>
#include <QList>
#include <QPair>
#include <QThread>

#include <exception>
#include <optional>

namespace remote {

namespace {

QString number(double value) {
    return QString::number(value, 'f', 0);
}

// The worker's dialogs: messages are kept for the calling thread, questions answered No
// (a transfer asks nothing once it runs).
class DeferredDialogs final : public app::Dialogs {
public:
    void message(const QString& text, const QString& title) override {
        messages.append({text, title});
    }
    bool askYesNo(const QString&, const QString&) override { return false; }
    bool askText(const QString&, QString&, const QString&) override { return false; }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&) override { return {}; }
    void beep() override {}
    void busy(bool) override {}

    QList<QPair<QString, QString>> messages;
};

}  // namespace

ServerStanding LoadServerStanding(Context& ctx) {
    ServerStanding standing;
    try {
        const std::optional<app::RemoteUserRecord> user =
            ReadRemoteUser(ctx, ctx.state.CurrentUser.UserId);
        if (!user) {
            return standing;
        }
        const db::Rows own =
            CallServer(ctx, Caller::User, QStringLiteral("lanvik_paper_list"), {QString(), true});
        ctx.state.CurrentUser.Credibility = user->Credibility;
        standing.user = *user;
        standing.serverPapers = own.size();
        standing.loaded = true;
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "LoadServerStanding", error);
    }
    return standing;
}

QString StandingText(const app::ProgramState& state, const ServerStanding& standing) {
    return QStringLiteral("用户 ") + state.CurrentUser.UserId + QStringLiteral(" 信誉度为：") +
           QString::number(state.CurrentUser.Credibility) + QStringLiteral(" 级；现有 ") +
           number(standing.user.VirtualGold) + QStringLiteral(" 金币；积分数 ") +
           number(standing.user.Points);
}

QString ProgressText(const TransferProgress& progress) {
    QString text = QString::number(progress.index) + u'/' + QString::number(progress.count);
    if (progress.pictureBytes > 0) {
        text += QStringLiteral("（图片 ") +
                QString::number(static_cast<double>(progress.pictureBytes) / 1024.0, 'f', 0) +
                QStringLiteral(" KB）");
    }
    return text;
}

void RunOffUiThread(Context& ctx, const std::function<void(Context&)>& task) {
    DeferredDialogs dialogs;
    app::Context worker(ctx.settings, dialogs, ctx.clock);
    worker.state = ctx.state;
    QThread* thread = QThread::create([&worker, &task] {
        try {
            task(worker);
        } catch (const std::exception& error) {
            app::log::caught(app::log::remote(), "RunOffUiThread", error);
        }
    });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    worker.closeConnections();

    app::ProgramState& s = ctx.state;
    s.RemoteSession = worker.state.RemoteSession;
    s.LastFallbackStamp = worker.state.LastFallbackStamp;
    s.FallbackSeq = worker.state.FallbackSeq;
    s.CurrentUser.QuestionId = worker.state.CurrentUser.QuestionId;
    s.CurrentUser.Credibility = worker.state.CurrentUser.Credibility;
    for (const auto& [text, title] : dialogs.messages) {
        ctx.dialogs.message(text, title);
    }
}

}  // namespace remote
