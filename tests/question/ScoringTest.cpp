#include "question/Answer.h"

#include <gtest/gtest.h>

namespace {

using question::AnswersAtOnce;
using question::MultiChoiceScore;
using question::ScoreAnswer;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(MultiChoiceScore, PartialPointsPerCorrectOption) {
    const struct {
        const char* correct;
        const char* given;
        float full;
        float perOption;
        float expected;
    } cases[] = {
        {"ABD", "AB", 2.0f, 0.5f, 1.0f},      // two right letters
        {"ABD", "ABC", 2.0f, 0.5f, 0.0f},     // one wrong letter spoils it
        {"ABD", "ABD", 2.0f, 0.5f, 2.0f},     // all of them: full points
        {"ABD", "", 2.0f, 0.5f, 0.0f},        // nothing chosen
        {"ABD", "A", 2.0f, 0.5f, 0.5f},       //
        {"ABD", "DA", 2.0f, 0.5f, 1.0f},      // order does not matter for partial points
        {"ABD", "ab", 2.0f, 0.5f, 0.0f},      // case counts
        {"ABD", " AB ", 2.0f, 0.5f, 1.0f},    // blanks around are trimmed
        {" ABD", "ABD ", 2.0f, 0.5f, 2.0f},   //
        {"ABCDE", "ABCD", 2.0f, 0.6f, 2.0f},  // never more than full
        {"ABD", "AB", 2.0f, 0.0f, 0.0f},      // no partial points
        {"ABD", "AB", 2.0f, -1.0f, 0.0f},     //
        {"ABD", "AB", 0.0f, 0.5f, 1.0f},      // full of 0 counts as 2
        {"ABD", "ABD", -3.0f, 0.5f, 2.0f},    //
        {"ABD", "ABDAB", 9.0f, 0.5f, 2.5f},   // five letters at most ...
        {"ABD", "ABDABD", 9.0f, 0.5f, 0.0f},  // ... six are refused
        {"ABCE", "ACE", 2.0f, 0.1f, 0.3f},    // rounded to three decimals
        {"AC", "B", 2.0f, 0.5f, 0.0f},        //
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(MultiChoiceScore(u8(c.correct), u8(c.given), c.full, c.perOption),
                        c.expected)
            << c.correct << " / " << c.given;
    }
}

TEST(ScoreAnswer, RightWrongAndPartial) {
    const struct {
        int type;
        const char* given;
        const char* correct;
        float points;
        float expected;
        bool right;
    } cases[] = {
        {2, "B", "B", 1.0f, 1.0f, true},
        {2, "AB", "B", 1.0f, 0.0f, false},         // a single choice has no partial points
        {1, "", "A", 1.0f, 0.0f, false},           //
        {8, "AB", "ABD", 2.0f, 0.5f, false},       // wrong, partial by the user's 0.25 per option
        {13, "ABD", "ABD", 3.0f, 3.0f, true},      // the item's points, not the standard ones
        {14, "125", "125", 2.0f, 2.0f, true},      //
        {14, "12", "125", 2.0f, 0.0f, false},      // a typed answer has no partial points
        {15, "R=2Ω", "R=2Ω ", 5.0f, 0.0f, false},  // exact: a trailing blank never matches
        {9, "A", "ABCD", 0.0f, 0.25f, false},      // partial with item points 0
        {9, "ABCD", "ABCD", 0.0f, 0.0f, true},     // right earns the item's own 0
    };
    for (const auto& c : cases) {
        const question::AnswerScore s =
            ScoreAnswer(c.type, u8(c.given), u8(c.correct), c.points, 0.25f);
        EXPECT_FLOAT_EQ(s.points, c.expected) << c.type << " " << c.given;
        EXPECT_EQ(s.right, c.right) << c.type << " " << c.given;
    }
}

TEST(NormaliseAnswer, TestTypedStudyRulesCutToTwentyCharacters) {
    const struct {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"１２，5", "125"},    // full-width digits and comma
        {" 1, 2 ,3 ", "123"},  // blanks and commas go
        {"\xe3\x80\x80"
         "U/R",
         "U/R"},                            // ideographic space
        {"ＡＢｃ", "ABc"},                  // full-width letters, case kept
        {"１＋１―２·５．０", "1+1-2.5.0"},  //
        {"it's", "its"},                    //
        {"", ""},                           //
        {" ", ""},                          // blank
        {"\tabc", ""},                      // starts below a blank: blank
        {"12345678901234567890123", "12345678901234567890"},
        // The cut comes after the removals: twenty characters of what is left.
        {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2", "12345678901234567890"},
        {"ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖ", "abcdefghijklmnopqrst"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(question::NormaliseAnswer(u8(c.typed), question::kTestTyped), u8(c.expected))
            << c.typed;
    }
}

TEST(AnswersAtOnce, OneClickForSingleEveryOptionForMultiple) {
    const struct {
        int type;
        int marks;
        bool atOnce;
    } cases[] = {
        {1, 1, true},  {2, 1, true},  {7, 1, true},  {3, 2, false},  {3, 0, false},
        {8, 4, false}, {8, 5, true},  {10, 5, true}, {12, 3, false}, {9, 3, false},
        {9, 4, true},  {11, 4, true}, {13, 4, true}, {14, 1, false}, {15, 5, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnswersAtOnce(c.type, c.marks), c.atOnce) << c.type << " " << c.marks;
    }
}

}  // namespace
