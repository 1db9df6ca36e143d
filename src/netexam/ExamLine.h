#pragma once

#include "app/Context.h"

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

class QThread;

namespace app {
class SilentDialogs;
}

namespace netexam {

// The exam window's line to the server, on a thread of its own, so that a slow or silent
// server never holds the window up. Calls run there one at a time, in the order they were
// asked for, on connections of their own, each with the exam session the window's context
// holds when the call is asked for; what a call found comes back to the asking thread as an
// event. A session the call renewed is taken back; one that a newer login of the examinee
// ended is dropped from the window's context too.
class ExamLine : public QObject {
    Q_OBJECT
public:
    explicit ExamLine(app::Context& ctx);
    // Runs no further call and waits for the one under way (at most the server's time-outs);
    // what has not come back is dropped.
    ~ExamLine() override;
    ExamLine(const ExamLine&) = delete;
    ExamLine& operator=(const ExamLine&) = delete;

    // Runs `call(Context&)` on the line's thread, then `done(result)` on this one, unless the
    // line is gone by then.
    template <typename Call, typename Done>
    void run(Call call, Done done) {
        using Result = std::invoke_result_t<Call&, app::Context&>;
        post([call = std::move(call), done = std::move(done)](app::Context& line) mutable {
            // A call that fails by throwing still reports, with an empty result.
            Result result{};
            try {
                result = call(line);
            } catch (const std::exception& error) {
                failed(error);
            }
            return std::function<void()>([done, result] { done(result); });
        });
    }

    // Calls asked for whose results have not come back yet.
    int waiting() const { return waiting_; }
    // True once the line is closing: a long call stops between its steps.
    bool stopping() const { return stopping_; }

Q_SIGNALS:
    // The last result that was waiting has come back.
    void idle();

private:
    struct Session {
        QString connection, token, category, examinee, password;
    };
    using Job = std::function<std::function<void()>(app::Context&)>;

    void post(Job job);
    void runOnLine(const Job& job, const Session& asked);
    void settle(const Session& asked, const Session& after, const std::function<void()>& report);
    static Session sessionOf(const app::ProgramState& s);
    static void failed(const std::exception& error);

    app::Context& ctx_;
    // The line's calls ask nobody anything: a failure comes back as their result.
    std::unique_ptr<app::SilentDialogs> quiet_;
    std::unique_ptr<app::Context> lineCtx_;
    QThread* thread_ = nullptr;
    QObject* worker_ = nullptr;
    std::atomic<bool> stopping_{false};
    int waiting_ = 0;
};

}  // namespace netexam
