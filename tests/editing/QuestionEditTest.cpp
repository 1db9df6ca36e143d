/*
 * Unit-tests the editing rules that need no window: the answer choices for each question type,
 * letter combinations, numbers clamped to a range, and plain text built from a record.
 */
#include "editing/QuestionEdit.h"

#include "EditingFixture.h"

namespace {

using namespace editing;

TEST(QuestionEditRules, AnswerChoicesPerType) {
    const struct {
        int type;
        const char* answer;
        int choices;
        const char* kept;
        bool typed;
    } cases[] = {
        {0, "A", 1, "E", false},        {1, " B ", 2, "B", false},   {1, "C", 2, "A", false},
        {2, "E", 5, "E", false},        {3, "E", 4, "A", false},     {7, "d", 4, "A", false},
        {8, "ACE", 31, "ACE", false},   {12, "EA", 31, "AB", false}, {9, "ABCD", 15, "ABCD", false},
        {13, "ABCDE", 15, "AB", false}, {14, "1 2", 0, "1 2", true}, {15, "", 0, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.answer);
        const AnswerChoices result = FillAnswerChoices(c.type, u8(c.answer));
        EXPECT_EQ(result.choices.size(), c.choices);
        EXPECT_EQ(result.answer, u8(c.kept));
        EXPECT_EQ(result.typed, c.typed);
    }
}

TEST(QuestionEditRules, CombinationsBySizeThenAlphabet) {
    // Ordered by size, then alphabetically. Five letters give 31 combinations and four give 15.
    EXPECT_EQ(LetterCombinations(u8("ABCDE")).join(u' '),
              u8("A B C D E AB AC AD AE BC BD BE CD CE DE ABC ABD ABE ACD ACE ADE BCD BCE BDE CDE "
                 "ABCD ABCE ABDE ACDE BCDE ABCDE"));
    EXPECT_EQ(LetterCombinations(u8("ABCD")).join(u' '),
              u8("A B C D AB AC AD BC BD CD ABC ABD ACD BCD ABCD"));
}

TEST(QuestionEditRules, NumbersAsStored) {
    const struct {
        const char* text;
        // Clamps to [low, high], with blank giving low. Digits are taken out of surrounding text
        // ("约 45 秒" → 45), and full-width digits and thousands commas are read.
        long low, high, expected;
    } numbers[] = {
        {"3", 5, 210, 5},         {"500", 5, 210, 210},           {"-4", 0, 999999, 0},
        {"１２０", 5, 210, 120},  {"1,000", 0, 999999, 1000},     {"", 5, 210, 5},
        {"约 45 秒", 5, 210, 45}, {"1234567", 0, 999999, 999999},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(NormaliseNumber(u8(n.text), n.low, n.high), n.expected) << n.text;
    }
}

TEST(QuestionEditRules, PlainTextWithoutBlanksAndAtMost250) {
    Record row;
    row.insert(u8("问题"), u8("水的<b>化学式</b>　是<br/>什么"));
    row.insert(u8("选A"), u8("H<sub>2</sub>O"));
    row.insert(u8("解答"), u8("见 课本"));
    // Tags and blanks, full-width ones included, are removed. The fields are joined as question,
    // option A, explanation, and the result is cut at 250 characters.
    EXPECT_EQ(QuestionPlainText(row), u8("水的化学式是什么H2O见课本"));
    row.insert(u8("选B"), QString(300, u'x'));
    EXPECT_EQ(QuestionPlainText(row).size(), 250);
}

}  // namespace
