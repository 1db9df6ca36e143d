/*
 * Pure answer-checking rules for the study view: what an option click leads to, how a typed answer
 * is normalised, how it is compared with the stored answer, and the marks, captions and numbers
 * the view shows. A click is counted with SelectedCount and fed to ToggleRule. A Check result
 * sends ChosenLetters, or a normalised typed text, through IsAnswerRight, and a wrong result goes
 * to WrongAnswerMarks. No state is kept between calls.
 */
#include "question/AnswerCheck.h"

#include "app/Text.h"

namespace study {

int SelectedCount(const OptionMarks& marks) {
    int n = 0;
    for (bool m : marks) {
        n += m ? 1 : 0;
    }
    return n;
}

// Types up to 7 submit as soon as one option is selected. Types 8 to 13 submit only once every
// option is selected, and otherwise offer the submit button. For example, type 9 with 3 selected
// gives ShowSubmit, and with 4 selected gives Check.
OptionAction ToggleRule(int type, int selectedCount) {
    if (type >= kFirstTypedType || selectedCount < 1) {
        return OptionAction::Nothing;
    }
    if (type <= 7) {
        return selectedCount == 1 ? OptionAction::Check : OptionAction::Nothing;
    }
    // Even codes (8, 10, 12) have five options, odd ones (9, 11, 13) four.
    const int all = type % 2 == 0 ? 5 : 4;
    return selectedCount >= all ? OptionAction::Check : OptionAction::ShowSubmit;
}

namespace {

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

}  // namespace

QString NormalizeAnswerDigits(const QString& typed) {
    if (typed.isEmpty()) {
        return QString();
    }
    QString s = typed;
    for (const QString& gone :
         {QStringLiteral("\u3000"), QStringLiteral(" "), QStringLiteral("\uFF0C"),
          QStringLiteral(","), QStringLiteral("\t"), QStringLiteral("'")}) {
        s.remove(gone);
    }
    // The removals come first, so a number typed as "１，２３４" ends as "1234" once the digits are
    // folded.
    s.replace(QChar(0x2015), u'-');
    s.replace(QChar(0xFF0B), u'+');
    s.replace(QChar(0x00B7), u'.');
    s.replace(QChar(0xFF0E), u'.');
    return fullWidthToAscii(s, isFullWidthDigit);
}

QString NormalizeAnswerText(const QString& typed) {
    return fullWidthToAscii(NormalizeAnswerDigits(typed), isFullWidthLetter);
}

QString ChosenLetters(const OptionMarks& marks) {
    QString letters;
    for (int i = 0; i < kOptionCount; ++i) {
        if (marks[static_cast<size_t>(i)]) {
            letters += QChar(u'A' + i);
        }
    }
    return letters;
}

bool IsAnswerRight(int type, const QString& chosenLetters, const QString& typedAnswer,
                   const QString& storedAnswer) {
    // Only the stored side is trimmed; the letters or typed text are compared exactly as passed.
    const QString stored = text::trimSpaces(storedAnswer);
    const bool typedType = type == 14 || type == 15;
    return (typedType ? typedAnswer : chosenLetters) == stored;
}

std::array<OptionMark, kOptionCount> WrongAnswerMarks(const OptionMarks& selected,
                                                      const QString& storedAnswer) {
    std::array<OptionMark, kOptionCount> marks{};
    for (int i = 0; i < kOptionCount; ++i) {
        const auto k = static_cast<size_t>(i);
        // An option counts as correct when its letter appears anywhere in the stored answer,
        // selected or not. For example, stored "AC" with A and B selected marks A and C Right, B
        // Wrong, and D and E Hidden.
        if (storedAnswer.contains(QChar(u'A' + i))) {
            marks[k] = OptionMark::Right;
        } else if (selected[k]) {
            marks[k] = OptionMark::Wrong;
        }
    }
    return marks;
}

QString VerdictCaption(bool right) {
    return right ? QStringLiteral("你真棒！ =>  下一题") : QStringLiteral("回答错误！ ==>  下一题");
}

QString RightMark() {
    return QStringLiteral("√");
}

QString WrongMark() {
    return QStringLiteral("Χ");
}

long ClampJump(long number, long count) {
    // With no questions there is nothing to jump to, so 0 is returned. Otherwise 0 becomes 1, and
    // 25 with count 10 becomes 10.
    if (count < 1) {
        return 0;
    }
    return qBound(1L, number, count);
}

QString CountdownText(double seconds) {
    return text::formatFixed(seconds, 1) + QStringLiteral(" 秒");
}

long MottoNumberAt(const QDateTime& at) {
    // The minutes of "yyyyMMddhhmm".
    return at.toString(QStringLiteral("yyyyMMddhhmm")).mid(10, 2).toLong() + 1;
}

}  // namespace study
