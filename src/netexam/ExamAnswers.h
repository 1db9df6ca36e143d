#pragma once

#include "app/Context.h"
#include "netexam/AnswerJournal.h"
#include "netexam/ExamSession.h"

#include <QList>
#include <QPair>

#include <functional>

// The examinee's answers on their way to the server: every answer goes to the journal first
// and then, after everything written before it, to the server, so that answers arrive in the
// order they were given and none is lost when the line or the program fails. The sending
// itself (SendEntries) may run on another thread: it touches nothing but the server.
namespace netexam {

// The server's verdicts on journal entries sent one after the other, by their seq.
using Verdicts = QList<QPair<qint64, AnswerVerdict>>;

// Sends `entries` in order, one at a time, until the server fails to answer or refuses one
// for a reason that holds for the rest too, or `stop` says so between two entries.
Verdicts SendEntries(Context& ctx, const QList<JournalEntry>& entries,
                     const std::function<bool()>& stop = {});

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

    // Journals the answer (synced to the disk); false, keeping nothing, when that failed.
    bool record(qint64 key, const QString& answer);
    // Takes in what the server said of entries sent from pending(): an entry that arrived, or
    // that the server refused for good, is no longer pending.
    Sent apply(const Verdicts& verdicts);
    // record(), then resend(); lost when it could not be journaled (nothing is sent then).
    Sent answer(qint64 key, const QString& answer);
    // Sends what is pending, in order, on this thread, and applies the verdicts.
    Sent resend();

    int pendingCount() const { return static_cast<int>(journal_.pending().size()); }
    bool isPending(qint64 key) const { return journal_.isPending(key); }
    QString pendingAnswer(qint64 key) const { return journal_.pendingAnswer(key); }
    const QList<JournalEntry>& pending() const { return journal_.pending(); }
    const AnswerJournal& journal() const { return journal_; }
    // After submission: nothing is pending any more, the file goes.
    void finish() { journal_.remove(); }

private:
    Context& ctx_;
    AnswerJournal journal_;
};

// The folder of the answer journals in the program folder.
QString JournalFolder(const app::ProgramState& state);

}  // namespace netexam
