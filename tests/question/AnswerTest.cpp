/*
 * Tests question::NormaliseAnswer and the question namespace's answer rules. NormaliseAnswer takes
 * a rule set: kStudyTyped for what a student types, EditorAnswerRules(type) for what the editor
 * stores, and kFileChoice for choice answers read from a question file. The toggle, verdict and
 * mark tables repeat those of the study helpers case for case.
 */
#include "question/Answer.h"

#include <gtest/gtest.h>

namespace {

using question::OptionAction;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(NormaliseAnswer, StudyTypedTurnsFullWidthIntoAscii) {
    const struct {
        const char* typed;
        const char* normalised;
    } cases[] = {
        {"", ""},
        {"１２，３", "123"},
        {"　Ａ ｂ\t'Ｚ,ｚ", "AbZz"},
        {"３―１＋２", "3-1+2"},
        {"３·１４．１", "3.14.1"},
        {"U/R", "U/R"},
        {"约 15.4A", "约15.4A"},
        {"０９ＡＺａｚ", "09AZaz"},
    };
    for (const auto& c : cases) {
        // With kStudyTyped, full-width digits, letters and signs become ASCII, and blanks, tabs,
        // quotes and commas are removed.
        EXPECT_EQ(question::NormaliseAnswer(u8(c.typed), question::kStudyTyped), u8(c.normalised))
            << c.typed;
    }
}

TEST(NormaliseAnswer, EditorStoresAnswersByType) {
    const struct {
        int type;
        const char* typed;
        const char* stored;
    } answers[] = {
        {2, " a ", "A"},      {9, "bd", "BD"},         {14, "1, 2", "12"},
        {14, "１，２", "12"}, {15, "ａ－１", "ａ－1"},  // full-width letters stay, digits do not
        {15, "x' y", "xy"},
    };
    for (const auto& a : answers) {
        // The editor's rules depend on type: choice answers are trimmed and upper-cased ("bd" to
        // "BD"), fill-in drops separators and narrows digits of either width, and worked answers
        // drop quotes and blanks and narrow digits but keep full-width letters and dashes.
        EXPECT_EQ(question::NormaliseAnswer(u8(a.typed), question::EditorAnswerRules(a.type)),
                  u8(a.stored))
            << a.typed;
    }
}

TEST(NormaliseAnswer, FileChoiceKeepsTheOptionLettersInOrder) {
    // File choices are upper-cased, deduplicated and put in A..E order, so "E, b, B" gives "BE";
    // text with no option letter gives an empty answer.
    EXPECT_EQ(question::NormaliseAnswer(u8("ca"), question::kFileChoice), u8("AC"));
    EXPECT_EQ(question::NormaliseAnswer(u8("E, b, B"), question::kFileChoice), u8("BE"));
    EXPECT_EQ(question::NormaliseAnswer(u8("正确"), question::kFileChoice), u8(""));
}

TEST(AnswerRules, ToggleRuleByType) {
    const struct {
        int type;
        int selected;
        OptionAction action;
    } cases[] = {
        {0, 1, OptionAction::Check},      {1, 1, OptionAction::Check},
        {7, 1, OptionAction::Check},      {4, 0, OptionAction::Nothing},
        {8, 1, OptionAction::ShowSubmit}, {8, 4, OptionAction::ShowSubmit},
        {8, 5, OptionAction::Check},      {12, 5, OptionAction::Check},
        {10, 0, OptionAction::Nothing},   {9, 3, OptionAction::ShowSubmit},
        {9, 4, OptionAction::Check},      {13, 4, OptionAction::Check},
        {11, 5, OptionAction::Check},     {14, 1, OptionAction::Nothing},
        {15, 5, OptionAction::Nothing},
    };
    for (const auto& c : cases) {
        // Type 8 shows submit until all five options are chosen; type 9, with four options, checks
        // at four.
        EXPECT_EQ(question::ToggleRule(c.type, c.selected), c.action)
            << "type " << c.type << " selected " << c.selected;
    }
}

TEST(AnswerRules, VerdictComparesExactly) {
    const struct {
        int type;
        const char* chosen;
        const char* typed;
        const char* stored;
        bool right;
    } cases[] = {
        {8, "AC", "", "AC", true},
        {8, "AC", "", "CA", false},  // chosen letters are always in A..E order
        {2, "B", "", " B ", true},   // the stored answer is trimmed
        {2, "b", "", "B", false},
        {14, "", "123", "123", true},
        {14, "A", "12", "123", false},
        {15, "", "约15.4A", "约 15.4A", false},  // a blank inside never matches
        {0, "E", "", "E", true},
        {16, "A", "x", "A", true},  // unknown types compare letters
        {1, "", "", "", true},      // nothing chosen against an empty answer
    };
    for (const auto& c : cases) {
        // Typed types compare the typed text and choice types the chosen letters, against the
        // stored answer after trimming.
        EXPECT_EQ(question::IsAnswerRight(c.type, u8(c.chosen), u8(c.typed), u8(c.stored)), c.right)
            << c.type << " " << c.chosen << " " << c.typed << " " << c.stored;
    }
}

TEST(AnswerRules, WrongAnswerMarksShowRightOptionsAndWrongChoices) {
    using question::OptionMark;
    // A and C chosen against BC: A is marked Wrong, B and C Right, D Hidden.
    const auto marks = question::WrongAnswerMarks({true, false, true, false, false}, u8("BC"));
    EXPECT_EQ(marks[0], OptionMark::Wrong);
    EXPECT_EQ(marks[1], OptionMark::Right);
    EXPECT_EQ(marks[2], OptionMark::Right);
    EXPECT_EQ(marks[3], OptionMark::Hidden);
    EXPECT_EQ(question::ChosenLetters({true, false, true, false, true}), u8("ACE"));
}

}  // namespace
