#pragma once

#include "app/Context.h"
#include "question/ExamItem.h"
#include "question/Answer.h"
#include "records/AnswerHistory.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <map>

// The practice test of the current user as the test window walks it: at most 120 items,
// ordered by type and then by generation. Answers and marks are written at once, one
// committed statement each, so that nothing is lost when the program ends unexpectedly.
// It also holds the test's mode (running or submitted for review) and its clock.
namespace practice {

using app::Context;
using question::AnswerScore;

// The result message of a test; a total of 0 or less counts as 100.
QString ResultText(double score, double total);

class PracticeSession {
public:
    enum class Mode {
        Testing,  // a test that runs: answers are taken and the clock counts
        Review,   // a submitted test: items are shown with their right answers
    };

    // Reads the items of CurrentUser; a database error leaves no items. A user with a test
    // marker (ExamItemId) has a running test, otherwise the test is there for review.
    explicit PracticeSession(Context& ctx);

    // The item record set, user id bound to its ?.
    static QString ItemSql();

    int count() const { return static_cast<int>(items_.size()); }
    // Items are numbered 1..count().
    const ExamItem& item(int number) const { return items_.at(number - 1); }

    // Saves `given` as the item's answer, removes its mark, scores it with the user's partial
    // points and counts the attempt in 总题库; throws db::Error (nothing changed then).
    AnswerScore answer(int number, const QString& given);
    // How typed answers are checked: the Chinese-aware way when the user's test settings ask
    // for it, exactly otherwise.
    question::AnswerComparison answerComparison() const;
    // The item is on the screen from now: the time an answer takes counts from here.
    void shown(int number);
    // Keeps the result of the submitted test (score, total, pass mark) for the statistics;
    // false when it could not be written (the test is submitted all the same).
    bool recordResult();
    // Marks the item with the current user's id; throws db::Error.
    void mark(int number);

    // In review: a typed item answered in this session and marked wrong, which the candidate
    // may count right.
    bool selfGradable(int number) const;
    // Counts such an item right: full points in 考题库, its history row self-graded and the
    // test's 考试记录 row given the new score, all or nothing. False when the item is not
    // self-gradable or the database failed (nothing changed then).
    bool gradeSelfRight(int number);

    struct Totals {
        double score = 0;
        double total = 0;
    };
    Totals totals() const;

    // ---- the mode ----
    Mode mode() const { return mode_; }
    bool reviewing() const { return mode_ == Mode::Review; }
    // The test was submitted: from now on it is reviewed.
    void submitted() { mode_ = Mode::Review; }
    // Leaving asks first only while a test with items runs (leaving then seals it).
    bool leavingAsks() const { return mode_ == Mode::Testing && count() > 0; }

    // ---- the clock, in whole minutes of CurrentUser ----
    long minutesAllowed() const;
    long minutesLeft() const;
    // Starts counting at `now`, from the start of a minute.
    void startClock(const QDateTime& now);
    struct Tick {
        // Minutes that ended with this tick; each is counted in UsedMinutes and saved.
        int minutes = 0;
        // The last of them reached the time allowed. Seconds after it are left for the next
        // tick, so that a submission that fails can be tried again a minute later.
        bool timeUp = false;
    };
    // Counts the seconds the clock has moved on since the last tick (a clock set back counts
    // from `now`).
    Tick tick(const QDateTime& now);

private:
    Context& ctx_;
    QList<ExamItem> items_;
    struct Kept {
        records::AnswerEvent event;
        records::RecordedAnswer recorded;
    };
    // The history rows of the answers given in this session, by item number.
    std::map<int, Kept> kept_;
    qint64 resultKey_ = 0;  // 考试记录.主键 of the submitted test; 0 when not written
    Mode mode_ = Mode::Testing;
    int shownNumber_ = 0;
    QDateTime shownAt_;
    int seconds_ = 0;
    QDateTime lastTick_;
};

}  // namespace practice
