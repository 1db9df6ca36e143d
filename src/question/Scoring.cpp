/*
 * Scores test answers. ScoreAnswer checks for exact equality first and only then falls back to
 * MultiChoiceScore for the multiple-choice types, whose partial points are rounded through
 * fixed-decimal text. The other functions normalise typed answers, decide when option clicks
 * complete an answer and format the result message.
 */
#include "question/Scoring.h"

#include "app/Text.h"
#include "question/AnswerCheck.h"

namespace practice {

namespace {

constexpr int kMaxTypedLength = 20;
constexpr float kDefaultMultiPoints = 2.0f;

bool isMultipleChoice(int type) {
    return type >= 8 && type <= 13;
}

}  // namespace

AnswerScore ScoreAnswer(int type, const QString& given, const QString& correct, float itemPoints,
                        float perOption) {
    // Compared before any trimming, so a multiple-choice answer differing only in spaces is not
    // marked right here, though MultiChoiceScore may still give it full points.
    if (given == correct) {
        return {itemPoints, true};
    }
    if (isMultipleChoice(type)) {
        return {MultiChoiceScore(correct, given, itemPoints, perOption), false};
    }
    return {0, false};
}

float MultiChoiceScore(const QString& correct, const QString& given, float full, float perOption) {
    const QString right = text::trimSpaces(correct);
    const QString chosen = text::trimSpaces(given);
    if (full <= 0) {
        full = kDefaultMultiPoints;
    }
    if (right == chosen) {
        return full;
    }
    // A choice of more than five letters earns nothing, and without per-option points there is no
    // partial credit.
    if (perOption <= 0 || chosen.isEmpty() || chosen.size() > 5) {
        return 0;
    }
    for (const QChar c : chosen) {
        if (!right.contains(c)) {
            return 0;
        }
    }
    // E.g. correct "ABCD", per option 0.5, full 2: "ABC" earns 1.5; the cap at full only matters
    // when perOption is large.
    const float points = qMin(static_cast<float>(chosen.size()) * perOption, full);
    // Three decimals, as the stored scores have always been written.
    return text::formatFixed(points, 3).toFloat();
}

QString NormaliseTextAnswer(const QString& typed) {
    if (!text::isSet(typed)) {
        return QString();
    }
    // Letters are mapped one to one, so cutting after the whole normalisation is the same as
    // cutting between the digits and the letters.
    return text::left(study::NormalizeAnswerText(typed), kMaxTypedLength);
}

bool AnswersAtOnce(int type, int marks) {
    if (type >= 0 && type <= 7) {
        return marks == 1;
    }
    if (isMultipleChoice(type)) {
        // Types 8, 10 and 12 need five marks; types 9, 11 and 13 need four.
        return marks >= (type % 2 == 0 ? 5 : 4);
    }
    return false;
}

bool IsRightAnswer(const QString& saved, const QString& correct) {
    return text::isSet(saved) && saved == correct;
}

QString ResultText(double score, double total) {
    if (total <= 0) {
        total = 100;
    }
    // The last figure is the score on the hundred-point scale, e.g. 45 of 50 gives 90.00.
    return QStringLiteral("考试得分：【 ") + text::formatFixed(score, 2) +
           QStringLiteral(" 分 】，总分：【 ") + text::formatFixed(total, 2) +
           QStringLiteral(" 分 】。\n\n----> 百分制成绩为：【 ") +
           text::formatFixed(score / total * 100, 2) + QStringLiteral(" 分 】。");
}

}  // namespace practice
