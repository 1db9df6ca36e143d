/*
 * Holds the stateless answer logic: the normaliser, the option-click rules, the right/wrong checks
 * and the scoring. NormaliseAnswer runs the AnswerRules stages in a fixed order. ChineseAnswerKey
 * combines Chinese folding with the study-view rules. TypedAnswerMatches, IsRightAnswer and
 * ScoreAnswer try that key only under the Chinese comparison and after an exact test fails.
 * ScoreAnswer hands wrong multiple-choice answers to MultiChoiceScore for partial points.
 */
#include "question/Answer.h"

#include "app/Text.h"
#include "question/ChineseFolding.h"

namespace question {

namespace {

// Used when a multiple-choice item's full points are 0 or less.
constexpr float kDefaultMultiPoints = 2.0f;

bool isFullWidthDigit(char16_t u) {
    return u >= 0xFF10 && u <= 0xFF19;
}

bool isFullWidthLetter(char16_t u) {
    return (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A);
}

template <typename Pick>
QString fullWidthToAscii(QString s, Pick pick) {
    for (QChar& c : s) {
        if (pick(c.unicode())) {
            c = QChar(static_cast<char16_t>(c.unicode() - 0xFEE0));
        }
    }
    return s;
}

QString dropSeparators(QString s) {
    // The removals run before the replacements; none of the replaced characters is among the
    // removed ones.
    for (const QString& gone :
         {QStringLiteral("\u3000"), QStringLiteral(" "), QStringLiteral("\uFF0C"),
          QStringLiteral(","), QStringLiteral("\t"), QStringLiteral("'")}) {
        s.remove(gone);
    }
    s.replace(QChar(0x2015), u'-');
    s.replace(QChar(0xFF0B), u'+');
    s.replace(QChar(0x00B7), u'.');
    s.replace(QChar(0xFF0E), u'.');
    return s;
}

QString optionLettersOf(const QString& answer) {
    QString letters;
    // Letters are scanned in A..E order rather than the answer's order, so each appears once: "ca"
    // gives "AC".
    for (char16_t k = 0; k < kMaxOptions; ++k) {
        if (answer.contains(QChar(u'A' + k)) || answer.contains(QChar(u'a' + k))) {
            letters += QChar(u'A' + k);
        }
    }
    return letters;
}

}  // namespace

QString NormaliseAnswer(const QString& answer, const AnswerRules& rules) {
    // An empty input returns at once; a blank one does so only under blankReadsEmpty. maxLength is
    // applied last, so the cut counts characters after separators were dropped.
    if (answer.isEmpty() || (rules.blankReadsEmpty && !text::isSet(answer))) {
        return QString();
    }
    QString s = answer;
    if (rules.trimSpaces) {
        s = text::trimSpaces(s);
    }
    if (rules.dropSeparators) {
        s = dropSeparators(s);
    }
    if (rules.asciiDigits) {
        s = fullWidthToAscii(s, isFullWidthDigit);
    }
    if (rules.asciiLetters) {
        s = fullWidthToAscii(s, isFullWidthLetter);
    }
    if (rules.upperCase) {
        s = s.toUpper();
    }
    if (rules.optionLettersOnly) {
        s = optionLettersOf(s);
    }
    if (rules.maxLength > 0) {
        s = text::left(s, rules.maxLength);
    }
    return s;
}

AnswerRules EditorAnswerRules(int type) {
    return IsTyped(type) ? kEditorTyped : kEditorChoice;
}

int SelectedCount(const OptionMarks& marks) {
    int n = 0;
    for (bool m : marks) {
        n += m ? 1 : 0;
    }
    return n;
}

QString ChosenLetters(const OptionMarks& marks) {
    QString letters;
    for (int i = 0; i < kMaxOptions; ++i) {
        if (marks[static_cast<size_t>(i)]) {
            letters += QChar(u'A' + i);
        }
    }
    return letters;
}

OptionAction ToggleRule(int type, int selectedCount) {
    // Types without options and zero marks do nothing. Single-answer types check only at exactly
    // one mark. Multiple choice checks once the marks reach OptionCount(type) and shows submit
    // below that.
    if (!OffersOptions(type) || selectedCount < 1) {
        return OptionAction::Nothing;
    }
    if (!IsMultiple(type)) {
        return selectedCount == 1 ? OptionAction::Check : OptionAction::Nothing;
    }
    return selectedCount >= OptionCount(type) ? OptionAction::Check : OptionAction::ShowSubmit;
}

bool AnswersAtOnce(int type, int marks) {
    // Unknown type codes never answer at once, whatever ToggleRule would return.
    return IsKnownType(type) && ToggleRule(type, marks) == OptionAction::Check;
}

QString ChineseAnswerKey(const QString& answer) {
    return NormaliseAnswer(DefaultChineseFolding().fold(answer), kStudyTyped);
}

bool TypedAnswerMatches(const QString& typed, const QString& stored, AnswerComparison how) {
    // The exact test comes first under both comparisons. The Chinese key is tried only after it
    // fails, and an empty key never matches, so two answers that fold to nothing are not right.
    if (typed == text::trimSpaces(stored)) {
        return true;
    }
    if (how == AnswerComparison::Exact) {
        return false;
    }
    const QString key = ChineseAnswerKey(typed);
    return !key.isEmpty() && key == ChineseAnswerKey(stored);
}

bool IsAnswerRight(int type, const QString& chosenLetters, const QString& typedAnswer,
                   const QString& storedAnswer, AnswerComparison how) {
    if (IsTyped(type)) {
        return TypedAnswerMatches(typedAnswer, storedAnswer, how);
    }
    // Chosen letters are compared with the trimmed stored answer exactly and case-sensitively,
    // under either comparison.
    return chosenLetters == text::trimSpaces(storedAnswer);
}

bool IsRightAnswer(const QString& saved, const QString& correct) {
    // An unset saved answer is never right, even when the correct answer is unset too.
    return text::isSet(saved) && saved == correct;
}

bool IsRightAnswer(int type, const QString& saved, const QString& correct, AnswerComparison how) {
    if (IsRightAnswer(saved, correct)) {
        return true;
    }
    // The Chinese fallback applies only to set, typed answers under AnswerComparison::Chinese.
    return text::isSet(saved) && IsTyped(type) && how == AnswerComparison::Chinese &&
           TypedAnswerMatches(saved, correct, how);
}

std::array<OptionMark, kMaxOptions> WrongAnswerMarks(const OptionMarks& selected,
                                                     const QString& storedAnswer) {
    std::array<OptionMark, kMaxOptions> marks{};
    for (int i = 0; i < kMaxOptions; ++i) {
        const auto k = static_cast<size_t>(i);
        // Only upper-case letters in the stored answer count. A selected correct option shows
        // Right rather than Wrong, and unselected wrong options stay Hidden.
        if (storedAnswer.contains(QChar(u'A' + i))) {
            marks[k] = OptionMark::Right;
        } else if (selected[k]) {
            marks[k] = OptionMark::Wrong;
        }
    }
    return marks;
}

QString RightMark() {
    return QStringLiteral("√");
}

QString WrongMark() {
    return QStringLiteral("Χ");
}

AnswerScore ScoreAnswer(int type, const QString& given, const QString& correct, float itemPoints,
                        float perOption, AnswerComparison how) {
    // Untrimmed equality is tried first, then the Chinese match for typed types, then partial
    // points for multiple choice. A wrong answer of any other type earns 0.
    if (given == correct) {
        return {itemPoints, true};
    }
    if (IsTyped(type) && how == AnswerComparison::Chinese && text::isSet(given) &&
        TypedAnswerMatches(given, correct, how)) {
        return {itemPoints, true};
    }
    if (IsMultiple(type)) {
        return {MultiChoiceScore(correct, given, itemPoints, perOption), false};
    }
    return {0, false};
}

float MultiChoiceScore(const QString& correct, const QString& given, float full, float perOption) {
    // Example: correct "ACD", given "CA", full 3, per option 1: both letters are correct, so 2 × 1
    // = 2 is returned. A wrong letter, no letters, more than kMaxOptions letters or perOption of 0
    // or less gives 0.
    const QString right = text::trimSpaces(correct);
    const QString chosen = text::trimSpaces(given);
    if (full <= 0) {
        full = kDefaultMultiPoints;
    }
    if (right == chosen) {
        return full;
    }
    if (perOption <= 0 || chosen.isEmpty() || chosen.size() > kMaxOptions) {
        return 0;
    }
    for (const QChar c : chosen) {
        if (!right.contains(c)) {
            return 0;
        }
    }
    // Capped at full, then rounded to three decimals by formatting and parsing back.
    const float points = qMin(static_cast<float>(chosen.size()) * perOption, full);
    // Three decimals, as the stored scores have always been written.
    return text::formatFixed(points, 3).toFloat();
}

}  // namespace question
