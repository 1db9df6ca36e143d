#pragma once

#include <QDateTime>
#include <QString>

// What the study window shows besides the question, as pure functions: the verdict caption,
// the countdown, the motto of the minute and the jump box's number.
namespace study {

QString VerdictCaption(bool right);

// The question number typed into the jump box, kept inside 1..count.
long ClampJump(long number, long count);

// The option a key chooses: A–E and 1–5 give 0–4; any other key -1.
int OptionIndexOfKey(int key);

// The text size of the study window, kept within what its layout holds.
constexpr int kMinTextPoints = 8;
constexpr int kMaxTextPoints = 24;
int StepTextPoints(int points, int steps);
// The text size the window starts at when none was chosen: the desktop's, a little larger on
// a screen wide enough that the desktop's size is lost in the room.
constexpr int kLargeScreenWidth = 1600;
int StandardTextPoints(int desktopPoints, int availableWidth);

// Seconds shown by the countdown: "59.5 秒".
QString CountdownText(double seconds);

// The motto of the minute: minute 0 shows motto 1, minute 59 motto 60.
long MottoNumberAt(const QDateTime& at);

}  // namespace study
