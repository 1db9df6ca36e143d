#pragma once

#include <QString>

// How one answer of a test item is scored, shared by the practice test and the networked
// exam: exact comparison with the stored answer, partial points for multiple choice, and the
// normalisation of a typed answer.
namespace practice {

struct AnswerScore {
    float points = 0;
    bool right = false;
};

// A right answer (exactly the stored one) earns the item's points; a wrong multiple-choice
// answer (types 8..13) may earn partial points per correct option; anything else earns 0.
AnswerScore ScoreAnswer(int type, const QString& given, const QString& correct, float itemPoints,
                        float perOption);

// Partial points of a multiple-choice answer: every chosen letter must be a correct one;
// each earns `perOption`, never more than `full` (2.0 when not positive). Rounded to three
// decimals. Example: correct "ABD", full 2, per option 0.5: "AB" 1, "ABC" 0, "ABD" 2.
float MultiChoiceScore(const QString& correct, const QString& given, float full, float perOption);

// The study view's normalisation of a typed answer, cut to its first 20 characters; a blank
// text gives "".
QString NormaliseTextAnswer(const QString& typed);

// Whether an option click answers at once: one mark for true/false and single choice, every
// option (five for even codes, four for odd) for multiple choice.
bool AnswersAtOnce(int type, int marks);

// A saved answer counts as right in the review only when it is set and exactly the stored one.
bool IsRightAnswer(const QString& saved, const QString& correct);

// The result message of a test; a total of 0 or less counts as 100.
QString ResultText(double score, double total);

}  // namespace practice
