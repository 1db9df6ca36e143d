#pragma once

#include "transfer/SmartReader.h"

// A question while its lines are being gathered, shared by the text and table readers and
// the step that decides type and answer (SmartShape.cpp).
namespace transfer::smart {

struct AnswerCandidate {
    QString value;
    int priority = 1;  // 2 正确/参考答案, 1 答案, 0 我的答案
};

struct Draft {
    enum class Part { Stem, Option, Answer, Explanation, Ignored };

    int number = 0;
    int firstLine = 0;
    int lastLine = 0;
    Kind kind = Kind::None;  // from the heading above, or a table's type column
    Part part = Part::Stem;
    QStringList stem;
    std::array<QString, kReadOptions> options;
    std::array<bool, kReadOptions> marked{};  // emphasised options
    int optionCount = 0;                      // the highest option read, plus one
    int lastOption = -1;
    QList<AnswerCandidate> answers;
    QStringList explanation;
    QStringList warnings;
    int points = 0;              // numbered points read inside a worked answer or explanation
    bool closed = false;         // a blank line ended it; a new text may start a question
    bool numberAnswers = false;  // a table's answer "1" means A
};

// Decides type, options and answer of a gathered question and settles it.
SmartQuestion FinishDraft(const Draft& draft);

}  // namespace transfer::smart
