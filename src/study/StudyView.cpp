/*
 * Computes the study window's captions and numbers as stateless functions that only read their
 * arguments.
 */
#include "study/StudyView.h"

#include "app/Text.h"

#include <Qt>

namespace study {

QString VerdictCaption(bool right) {
    return right ? QStringLiteral("你真棒！ =>  下一题") : QStringLiteral("回答错误！ ==>  下一题");
}

long ClampJump(long number, long count) {
    // With no questions the result is 0. Otherwise, with 40 questions, 0 becomes 1 and 99 becomes
    // 40.
    if (count < 1) {
        return 0;
    }
    return qBound(1L, number, count);
}

int OptionIndexOfKey(int key) {
    // Qt's codes for A–E and for 1–5 are each consecutive, so subtracting the first key gives 0–4.
    if (key >= Qt::Key_A && key <= Qt::Key_E) {
        return key - Qt::Key_A;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_5) {
        return key - Qt::Key_1;
    }
    return -1;
}

int StepTextPoints(int points, int steps) {
    return qBound(kMinTextPoints, points + steps, kMaxTextPoints);
}

int StandardTextPoints(int desktopPoints, int availableWidth) {
    // A desktop size of 9 on a 1920-wide area becomes 12. A size of 23 would become 26, which is
    // capped at 24.
    return StepTextPoints(desktopPoints, availableWidth >= kLargeScreenWidth ? 3 : 0);
}

QString CountdownText(double seconds) {
    return text::formatFixed(seconds, 1) + QStringLiteral(" 秒");
}

long MottoNumberAt(const QDateTime& at) {
    // The minutes of "yyyyMMddhhmm".
    return at.toString(QStringLiteral("yyyyMMddhhmm")).mid(10, 2).toLong() + 1;
}

}  // namespace study
