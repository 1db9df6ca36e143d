#pragma once

#include "app/Context.h"
#include "question/ExamItem.h"
#include "question/Answer.h"

#include <QList>
#include <QString>

// The practice test of the current user as the test window walks it: at most 120 items,
// ordered by type and then by generation. Answers and marks are written at once, one
// committed statement each, so that nothing is lost when the program ends unexpectedly.
namespace practice {

using app::Context;
using question::AnswerScore;

// The result message of a test; a total of 0 or less counts as 100.
QString ResultText(double score, double total);

class PracticeSession {
public:
    // Reads the items of CurrentUser; throws db::Error.
    explicit PracticeSession(Context& ctx);

    // The item record set, user id bound to its ?.
    static QString ItemSql();

    int count() const { return static_cast<int>(items_.size()); }
    // Items are numbered 1..count().
    const ExamItem& item(int number) const { return items_.at(number - 1); }

    // Saves `given` as the item's answer, removes its mark, scores it with the user's partial
    // points and counts the attempt in 总题库; throws db::Error (nothing changed then).
    AnswerScore answer(int number, const QString& given);
    // Marks the item with the current user's id; throws db::Error.
    void mark(int number);

    struct Totals {
        double score = 0;
        double total = 0;
    };
    Totals totals() const;

private:
    Context& ctx_;
    QList<ExamItem> items_;
};

}  // namespace practice
