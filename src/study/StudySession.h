#pragma once

#include "app/Context.h"
#include "db/KeysetCursor.h"
#include "question/Answer.h"
#include "records/AnswerHistory.h"

#include <QString>

#include <array>
#include <memory>
#include <optional>

// The study set as the study view walks it: one row at a time through a keyset cursor over
// StudySql, the moves with their wrap-around rules, judging and counting an answer.
namespace study {

using app::Context;

// The columns of the current row the study view shows.
struct StudyQuestion {
    QString id;  // 发表号
    QString owner;
    QString paperId;
    int type = 0;
    QString typeText;
    QString question;
    std::array<QString, question::kMaxOptions> options;
    QString picture, picture2;
    QString answer;
    QString explanation;
    QString location, stage, category, typeCode, difficulty;
    long page = 0;  // 下载数
    long right = 0, attempts = 0;
};

struct Verdict {
    bool right = false;
    QString chosen;
    QString typed;
    bool counted = false;    // the statistics were written
    bool selfCheck = false;  // a typed answer marked wrong that the user may mark right
};

class StudySession {
public:
    // Opens StudySql on a connection of its own; throws db::Error.
    explicit StudySession(Context& ctx);

    long count() const { return cursor_.recordCount(); }
    long position() const { return cursor_.absolutePosition(); }
    bool onRow() const { return position() > 0; }
    const StudyQuestion& question() const { return question_; }

    // NextQuestion: the typed number (clamped) jumps, the current number moves on. True when
    // the end was passed and the set started again at the first question.
    bool next(long typedNumber);
    void first();
    void last();
    // True when the start was passed and the set stayed on the first question.
    bool previous();

    // Judges the answer of the current question and counts the attempt in 总题库.
    Verdict judge(const question::OptionMarks& marks, const QString& typed);
    // The user marks the typed answer just judged wrong as right (records::SelfGradeRight).
    // False when there is no such answer on this question or the records failed.
    bool gradeSelfRight();
    // Right 0 of 5 attempts, so difficult study brings the question first.
    bool markDifficult();

private:
    void load();

    Context& ctx_;
    QDateTime shownAt_;
    db::KeysetCursor cursor_;
    StudyQuestion question_;
    // The typed answer judged wrong on this question, for a self-grade.
    struct Judged {
        records::AnswerEvent event;
        records::RecordedAnswer recorded;
    };
    std::optional<Judged> selfGradable_;
};

}  // namespace study
