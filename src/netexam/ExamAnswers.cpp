/*
 * Sends journaled answers one at a time through SendAnswer and turns the verdicts into changes of
 * the journal. answer() journals first and then resends everything pending, so a new answer only
 * goes after older unsent ones. apply() settles entries that arrived or can never arrive, and
 * stops at the first verdict after which nothing more can be sent now.
 */
#include "netexam/ExamAnswers.h"

#include "app/Log.h"

namespace netexam {

namespace {

// Whether the server's verdict on one entry lets the next one go.
bool goesOn(AnswerVerdict verdict) {
    // Accepted and NotHis concern that entry alone; every other verdict holds for the entries
    // after it too.
    return verdict == AnswerVerdict::Accepted || verdict == AnswerVerdict::NotHis;
}

}  // namespace

Verdicts SendEntries(Context& ctx, const QList<JournalEntry>& entries,
                     const std::function<bool()>& stop) {
    Verdicts verdicts;
    for (const JournalEntry& entry : entries) {
        // `stop` is asked only between entries, so an entry already sent always gets its verdict.
        if (stop && stop()) {
            break;
        }
        const AnswerVerdict verdict = SendAnswer(ctx, entry.key, entry.answer);
        // The verdict that ends the loop is kept as well, so apply() learns why sending stopped.
        verdicts.append({entry.seq, verdict});
        if (!goesOn(verdict)) {
            break;
        }
    }
    return verdicts;
}

ExamAnswers::ExamAnswers(Context& ctx, const QString& folder, const QString& category,
                         const QString& examinee)
    : ctx_(ctx), journal_(folder, category, examinee) {}

QString JournalFolder(const app::ProgramState& state) {
    return state.AppDir + QStringLiteral("KsJournal/");
}

bool ExamAnswers::record(qint64 key, const QString& answer) {
    return journal_.append(key, answer);
}

ExamAnswers::Sent ExamAnswers::answer(qint64 key, const QString& answer) {
    if (!record(key, answer)) {
        Sent lost;
        lost.lost = true;
        return lost;
    }
    // Sends every pending entry, older ones first, not just this answer.
    return resend();
}

ExamAnswers::Sent ExamAnswers::resend() {
    return apply(SendEntries(ctx_, journal_.pending()));
}

ExamAnswers::Sent ExamAnswers::apply(const Verdicts& verdicts) {
    Sent sent;
    for (const auto& [seq, verdict] : verdicts) {
        switch (verdict) {
            case AnswerVerdict::Accepted:
                journal_.settle(seq);
                ++sent.arrived;
                continue;
            case AnswerVerdict::NotHis:
                // Not an item of this set (a set drawn anew since): it can never arrive.
                app::log::failed(app::log::netexam(), "resend", QStringLiteral("item refused"));
                journal_.settle(seq);
                // The loop goes on with later verdicts; a later stopping verdict replaces NotHis
                // in sent.stop.
                sent.stop = verdict;
                continue;
            case AnswerVerdict::Submitted:
            case AnswerVerdict::TimeUp:
            case AnswerVerdict::Closed:
                // The server takes no answer of this exam any more.
                for (const JournalEntry& e : QList<JournalEntry>(journal_.pending())) {
                    journal_.settle(e.seq);
                }
                sent.stop = verdict;
                return sent;
            case AnswerVerdict::NoSession:
            case AnswerVerdict::Unreachable:
                // Nothing is settled: this entry and those after it stay pending for the next
                // resend.
                sent.stop = verdict;
                return sent;
        }
    }
    return sent;
}

}  // namespace netexam
