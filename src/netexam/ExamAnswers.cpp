#include "netexam/ExamAnswers.h"

#include "app/Log.h"

namespace netexam {

ExamAnswers::ExamAnswers(Context& ctx, const QString& folder, const QString& category,
                         const QString& examinee)
    : ctx_(ctx), journal_(folder, category, examinee) {}

QString JournalFolder(const app::ProgramState& state) {
    return state.AppDir + QStringLiteral("KsJournal/");
}

ExamAnswers::Sent ExamAnswers::answer(qint64 key, const QString& answer) {
    if (journal_.append(key, answer)) {
        if (lineDown_) {
            Sent waiting;
            waiting.stop = AnswerVerdict::Unreachable;
            return waiting;
        }
        return resend();
    }
    // Without the journal the answer can still arrive, but only after the ones before it.
    Sent sent = resend();
    if (sent.stop != AnswerVerdict::Accepted) {
        sent.lost = true;
        return sent;
    }
    sent.stop = SendAnswer(ctx_, key, answer);
    sent.lost = sent.stop != AnswerVerdict::Accepted;
    sent.arrived += sent.lost ? 0 : 1;
    return sent;
}

ExamAnswers::Sent ExamAnswers::resend() {
    Sent sent;
    while (!journal_.pending().isEmpty()) {
        const JournalEntry entry = journal_.pending().first();
        const AnswerVerdict verdict = SendAnswer(ctx_, entry.key, entry.answer);
        lineDown_ = verdict == AnswerVerdict::Unreachable;
        switch (verdict) {
            case AnswerVerdict::Accepted:
                journal_.settle(entry.seq);
                ++sent.arrived;
                continue;
            case AnswerVerdict::NotHis:
                // Not an item of this set (a set drawn anew since): it can never arrive.
                app::log::failed(app::log::netexam(), "resend", QStringLiteral("item refused"));
                journal_.settle(entry.seq);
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
                sent.stop = verdict;
                return sent;
        }
    }
    return sent;
}

}  // namespace netexam
