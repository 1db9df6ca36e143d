/*
 * Runs server calls one at a time on a thread of its own, through a second Context that shares the
 * settings and clock but answers dialogs silently. post records the window's session and queues
 * the job to a worker object on that thread. runOnLine loads that session into the line's state
 * and runs the job. settle, queued back to this object, takes back a renewed token and runs the
 * report.
 */
#include "netexam/ExamLine.h"

#include "app/Log.h"
#include "app/ServerApi.h"
#include "app/SilentDialogs.h"

#include <QThread>

#include <exception>

namespace netexam {

// quiet_ must exist before lineCtx_ takes a reference to it, and the header declares them in that
// order.
ExamLine::ExamLine(app::Context& ctx)
    : ctx_(ctx),
      quiet_(std::make_unique<app::SilentDialogs>()),
      lineCtx_(std::make_unique<app::Context>(ctx.settings, *quiet_, ctx.clock)),
      thread_(new QThread),
      worker_(new QObject) {
    lineCtx_->state = ctx.state;
    worker_->moveToThread(thread_);
    thread_->start();
}

ExamLine::~ExamLine() {
    // Set first so that jobs still queued return at once instead of calling the server.
    stopping_ = true;
    thread_->quit();
    thread_->wait();
    // Deleted only after wait(), so no job can still be running on it; the line's connections are
    // closed last for the same reason.
    delete worker_;
    delete thread_;
    lineCtx_->closeConnections();
}

ExamLine::Session ExamLine::sessionOf(const app::ProgramState& s) {
    return {s.RemoteConnectionString, s.ExamSession, s.ExamSessionCategory, s.ExamSessionExaminee,
            s.ExamSessionPassword};
}

void ExamLine::failed(const std::exception& error) {
    app::log::caught(app::log::netexam(), "ExamLine", error);
}

void ExamLine::post(Job job) {
    ++waiting_;
    QMetaObject::invokeMethod(
        worker_,
        [this, job = std::move(job), asked = sessionOf(ctx_.state)] { runOnLine(job, asked); },
        Qt::QueuedConnection);
}

// On the line's thread.
void ExamLine::runOnLine(const Job& job, const Session& asked) {
    if (stopping_) {
        return;
    }
    app::ProgramState& s = lineCtx_->state;
    if (s.RemoteConnectionString != asked.connection) {
        // Another server was chosen (or the line mended): nothing of the old one is reused.
        lineCtx_->closeConnections();
        s.RemoteConnectionString = asked.connection;
    }
    s.ExamSession = asked.token;
    s.ExamSessionCategory = asked.category;
    s.ExamSessionExaminee = asked.examinee;
    s.ExamSessionPassword = asked.password;
    const std::function<void()> report = job(*lineCtx_);
    QMetaObject::invokeMethod(
        this, [this, asked, after = sessionOf(s), report] { settle(asked, after, report); },
        Qt::QueuedConnection);
}

void ExamLine::settle(const Session& asked, const Session& after,
                      const std::function<void()>& report) {
    --waiting_;
    app::ProgramState& s = ctx_.state;
    // Only while the window still holds the session the call was made with: a session it
    // renewed itself meanwhile is newer than the call's.
    if (s.ExamSession == asked.token && after.token != asked.token) {
        if (after.examinee.isEmpty()) {
            remote::DropExamSession(ctx_);
        } else {
            s.ExamSession = after.token;
        }
    }
    if (report) {
        report();
    }
    if (waiting_ == 0) {
        Q_EMIT idle();
    }
}

}  // namespace netexam
