#pragma once

#include "question/QuestionType.h"

#include <QString>

#include <array>

// What an answer is and how it is judged, as pure functions shared by the study view, the
// practice test and the networked exam, the editor and the question-file import: one
// normaliser, the option-click rules, the check and the scoring.
namespace question {

// ---- Normalising --------------------------------------------------------------------------

// The stages of the one answer normaliser, applied in the order they are declared. Each use
// below picks its stages by name; they differ on purpose.
struct AnswerRules {
    // A text not greater than " " (empty, blank, or starting below a blank) reads as "".
    bool blankReadsEmpty = false;
    // Spaces around it removed (spaces only; tabs stay).
    bool trimSpaces = false;
    // Ideographic and ASCII blanks, full-width and ASCII commas, tabs and apostrophes removed;
    // "―", "＋", "·", "．" become "-", "+", ".", ".".
    bool dropSeparators = false;
    // Full-width digits become ASCII digits.
    bool asciiDigits = false;
    // Full-width letters become ASCII letters; letter case stays.
    bool asciiLetters = false;
    bool upperCase = false;
    // Only the option letters found (A..E in either case), upper case, once each, in order.
    bool optionLettersOnly = false;
    // Cut to this many characters at the end; 0 keeps them all.
    int maxLength = 0;
};

QString NormaliseAnswer(const QString& answer, const AnswerRules& rules);

// A typed answer in the study view: "１２，３" -> "123", "ＡＢｃ" -> "ABc".
constexpr AnswerRules kStudyTyped{
    .dropSeparators = true, .asciiDigits = true, .asciiLetters = true};
// A typed answer in a test: as in the study view, a blank text reads as "", cut to 20.
constexpr AnswerRules kTestTyped{.blankReadsEmpty = true,
                                 .dropSeparators = true,
                                 .asciiDigits = true,
                                 .asciiLetters = true,
                                 .maxLength = 20};
// A typed answer and a number in the editor: full-width letters stay ("ａ－１" -> "ａ－1").
constexpr AnswerRules kEditorTyped{.dropSeparators = true, .asciiDigits = true};
// A choice answer in the editor: " a " -> "A".
constexpr AnswerRules kEditorChoice{.trimSpaces = true, .upperCase = true};
// A choice answer read from a question file: "E, b, B" -> "BE".
constexpr AnswerRules kFileChoice{.optionLettersOnly = true};
// The editor's rules for an answer of the type: typed types kEditorTyped, others kEditorChoice.
AnswerRules EditorAnswerRules(int type);

// ---- Choosing options ---------------------------------------------------------------------

using OptionMarks = std::array<bool, kMaxOptions>;

int SelectedCount(const OptionMarks& marks);
// The selected letters in A..E order, e.g. "AC".
QString ChosenLetters(const OptionMarks& marks);

// What an option click leads to once the marks are toggled: one mark checks true/false,
// single choice and knowledge items; multiple choice checks when every option of the type is
// marked and offers the submit button before; typed types do nothing.
enum class OptionAction { Nothing, ShowSubmit, Check };
OptionAction ToggleRule(int type, int selectedCount);
// Whether a click in a test answers at once: ToggleRule's Check for a code of the list.
bool AnswersAtOnce(int type, int marks);

// ---- Checking -----------------------------------------------------------------------------

// How a typed answer is compared with the stored one. Exact is the default. Chinese also
// accepts a typed answer that differs only in traditional/simplified characters, full- or
// half-width forms, Chinese or ASCII punctuation and separators (ChineseAnswerKey). Chosen
// letters are always compared exactly.
enum class AnswerComparison { Exact, Chinese };

// The form a typed answer takes under the Chinese comparison: widths and punctuation folded,
// traditional characters made simplified (when OpenCC's data is there), then the typed
// answer's separators dropped and full-width digits and letters made ASCII, as kStudyTyped.
// "甲、乙。" and "甲，乙." both read "甲乙."; "後來" reads "后来".
QString ChineseAnswerKey(const QString& answer);

// Whether a typed answer (already normalised) is the stored one under `how`. Exact: equal to
// the stored answer with the spaces around it trimmed.
bool TypedAnswerMatches(const QString& typed, const QString& stored, AnswerComparison how);

// Exact, case-sensitive comparison with the stored answer (spaces around it trimmed): typed
// types compare the normalised typed text (under `how`), every other type the chosen letters.
bool IsAnswerRight(int type, const QString& chosenLetters, const QString& typedAnswer,
                   const QString& storedAnswer, AnswerComparison how = AnswerComparison::Exact);

// A saved answer counts as right in the review only when it is set and exactly the stored one.
bool IsRightAnswer(const QString& saved, const QString& correct);
// The same for an item of the type: a typed one is compared under `how`.
bool IsRightAnswer(int type, const QString& saved, const QString& correct, AnswerComparison how);

// Marks shown after a wrong answer: every correct option gets "√", every selected wrong one
// "Χ"; the others stay hidden.
enum class OptionMark { Hidden, Right, Wrong };
std::array<OptionMark, kMaxOptions> WrongAnswerMarks(const OptionMarks& selected,
                                                     const QString& storedAnswer);
// "√" and "Χ" (a Greek capital chi, as the marks have always used).
QString RightMark();
QString WrongMark();

// ---- Scoring ------------------------------------------------------------------------------

struct AnswerScore {
    float points = 0;
    bool right = false;
};

// A right answer (exactly the stored one) earns the item's points; a wrong multiple-choice
// answer may earn partial points per correct option; anything else earns 0.
// A typed answer is compared under `how`.
AnswerScore ScoreAnswer(int type, const QString& given, const QString& correct, float itemPoints,
                        float perOption, AnswerComparison how = AnswerComparison::Exact);

// Partial points of a multiple-choice answer: every chosen letter must be a correct one;
// each earns `perOption`, never more than `full` (2.0 when not positive). Rounded to three
// decimals. Example: correct "ABD", full 2, per option 0.5: "AB" 1, "ABC" 0, "ABD" 2.
float MultiChoiceScore(const QString& correct, const QString& given, float full, float perOption);

}  // namespace question
