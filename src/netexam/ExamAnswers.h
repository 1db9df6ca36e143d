#pragma once

#include "app/Context.h"
#include "netexam/AnswerJournal.h"
#include "netexam/ExamSession.h"

// The examinee's answers on their way to the server: every answer goes to the journal first
// and then, after everything written before it, to the server, so that answers arrive in the
// order they were given and none is lost when the line or the program fails.
namespace netexam {

class ExamAnswers {
public:
    ExamAnswers(Context& ctx, const QString& folder, const QString& category,
                const QString& examinee);

    struct Sent {
        // Entries that reached the server now.
        int arrived = 0;
        // The server's refusal that ended the sending (an entry refused for good is dropped);
        // Accepted when none, Unreachable when the line failed (what is left stays pending).
        AnswerVerdict stop = AnswerVerdict::Accepted;
        // The answer could not be journaled and did not reach the server: it is lost and the
        // examinee must answer again.
        bool lost = false;
    };

    // Journals the answer, then sends what is pending, in order. While the last attempt found
    // no line, the answer only goes to the journal (stop Unreachable): the examinee does not
    // wait for a connection that failed a moment ago; resend() tries again.
    Sent answer(qint64 key, const QString& answer);
    // Sends what is pending, in order, until the server fails to answer or refuses.
    Sent resend();

    int pendingCount() const { return static_cast<int>(journal_.pending().size()); }
    bool isPending(qint64 key) const { return journal_.isPending(key); }
    QString pendingAnswer(qint64 key) const { return journal_.pendingAnswer(key); }
    const AnswerJournal& journal() const { return journal_; }
    // After submission: nothing is pending any more, the file goes.
    void finish() { journal_.remove(); }

private:
    Context& ctx_;
    AnswerJournal journal_;
    bool lineDown_ = false;
};

// The folder of the answer journals in the program folder.
QString JournalFolder(const app::ProgramState& state);

}  // namespace netexam
