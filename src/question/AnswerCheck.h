#pragma once

#include <QDateTime>
#include <QString>

#include <array>

// The rules of checking an answer in the study view, as pure functions: which option clicks
// submit at once, how a typed answer is normalised, and what counts as right.
namespace study {

// Question-type codes from 14 up are answered by typing.
constexpr int kFirstTypedType = 14;
constexpr int kOptionCount = 5;

using OptionMarks = std::array<bool, kOptionCount>;

// What an option click leads to once the marks are toggled.
enum class OptionAction { Nothing, ShowSubmit, Check };
OptionAction ToggleRule(int type, int selectedCount);
int SelectedCount(const OptionMarks& marks);

// Full-width digits, letters and punctuation to their ASCII forms; blanks, commas, tabs and
// apostrophes removed. Letter case stays.
QString NormalizeAnswerText(const QString& typed);
// Its first stage: the removals and the replacements up to the full-width digits; full-width
// letters stay. The editor reads numbers and typed answers with it.
QString NormalizeAnswerDigits(const QString& typed);

// The selected letters in A..E order, e.g. "AC".
QString ChosenLetters(const OptionMarks& marks);

// Exact, case-sensitive comparison with the stored answer (spaces around it trimmed): typed
// types compare the normalised typed text, every other type the chosen letters.
bool IsAnswerRight(int type, const QString& chosenLetters, const QString& typedAnswer,
                   const QString& storedAnswer);

// Marks shown after a wrong answer: every correct option gets "√", every selected wrong one
// "Χ"; the others stay hidden.
enum class OptionMark { Hidden, Right, Wrong };
std::array<OptionMark, kOptionCount> WrongAnswerMarks(const OptionMarks& selected,
                                                      const QString& storedAnswer);

QString VerdictCaption(bool right);
// "√" and "Χ" (a Greek capital chi, as the marks have always used).
QString RightMark();
QString WrongMark();

// The question number typed into the jump box, kept inside 1..count.
long ClampJump(long number, long count);

// Seconds shown by the countdown: "59.5 秒".
QString CountdownText(double seconds);

// The motto of the minute: minute 0 shows motto 1, minute 59 motto 60.
long MottoNumberAt(const QDateTime& at);

}  // namespace study
