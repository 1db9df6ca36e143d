#pragma once

#include <QString>

#include <array>
#include <initializer_list>

// The question-type codes stored in 性质: the code is
// a decimal number stored as text; it selects the type group, the number of options, the
// answer form, the default points and the default answering time. Every rule that depends on
// a type code lives here; nothing else spells out a code range.
//
//   0        knowledge item [知识题]   only option E ("learned, next")    0.5 points, 120 s
//   1        true/false     [判断题]   A, B                               1.0 points,  60 s
//   2, 4, 6  single choice  [单选题]   A..E                               1.0 points,  60 s
//   3, 5, 7  single choice  [单选题]   A..D                               1.0 points,  60 s
//   8,10,12  multiple choice[多选题]   A..E                               2.0 points,  90 s
//   9,11,13  multiple choice[多选题]   A..D                               2.0 points,  90 s
//   14       fill in        [填空题]   typed                              2.0 points,  90 s
//   15       worked answer  [解答题]   typed                              5.0 points, 180 s
namespace question {

constexpr int kTypeCount = 16;
constexpr int kLastType = kTypeCount - 1;
// The most options a question has (A..E).
constexpr int kMaxOptions = 5;

enum class TypeGroup { Knowledge, TrueFalse, Single, Multiple, FillIn, Worked, Unknown };

// The codes of the list, 0..15; the predicates below are false for any other code.
bool IsKnownType(int type);
TypeGroup GroupOf(int type);

bool IsKnowledge(int type);  // 0
bool IsTrueFalse(int type);  // 1
bool IsSingle(int type);     // 2..7
bool IsMultiple(int type);   // 8..13
// True/false, single and multiple choice (1..13): a list of options to choose from.
bool IsChoice(int type);
// Fill in and worked answer (14, 15): the answer is typed.
bool IsTyped(int type);
// Whether a window offers option boxes rather than a text box: every code below the typed
// ones (a code above the list gets the text box, as the typed codes do).
bool OffersOptions(int type);

// The option boxes a question of the type may fill, from A: 5 for even choice codes, 4 for
// odd ones, 2 for true/false, 5 for a knowledge item (its one option is E), 0 for typed and
// unknown codes.
int OptionCount(int type);
// The letters of those options: "ABCDE", "ABCD", "AB" or "".
QString OptionLetters(int type);
// Whether option `index` (0 = A) is one of them.
bool HasOption(int type, int index);

// The code a question file gets for a choice question: single 2 or 3, multiple 8 or 9 (the
// odd code for four options).
int ChoiceType(bool multiple, bool fourOptions);
constexpr int kKnowledgeType = 0;
constexpr int kTrueFalseType = 1;
constexpr int kFillInType = 14;
constexpr int kWorkedType = 15;

// The group name of paper counters and question-file headings: "知识题", "判断题", "单选题",
// "多选题", "填空题", "解答题"; "" for an unknown code.
QString GroupName(int type);
// The six group names in code order.
const std::array<QString, 6>& GroupNames();

// A stored 性质 read as a number; a text without a number reads as 0.
int TypeCode(const QString& stored);
// The condition that the column `column` holds a code of one of `groups`, written with the
// stored texts in code order: "( 性质 = '8' or 性质 = '9' … )". SQL that selects by type group
// is built from it, so no statement spells out a range of codes.
QString TypeCondition(std::initializer_list<TypeGroup> groups,
                      const QString& column = QStringLiteral("性质"));

// Default points indexed by code: 0 -> 0.5; 1..7 -> 1; 8..14 -> 2; 15 -> 5.
using TypePoints = std::array<float, kTypeCount>;
TypePoints DefaultTypePoints();
// Default answering seconds: 0 -> 120; 1..7 -> 60; 15 -> 180; every other code 90.
int DefaultTypeSeconds(int type);

}  // namespace question
