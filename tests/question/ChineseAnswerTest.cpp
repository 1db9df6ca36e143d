#include "question/Answer.h"
#include "question/ChineseFolding.h"

#include <gtest/gtest.h>

namespace {

using question::AnswerComparison;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// A typed answer (as the test window normalises it) against the stored one, exactly and the
// Chinese-aware way.
TEST(ChineseAnswerCheck, TypedAnswersMatchAcrossScriptsWidthsAndPunctuation) {
    ASSERT_TRUE(question::DefaultChineseFolding().converts())
        << "OpenCC's data (t2s.json) must be installed";
    const struct {
        const char* typed;
        const char* stored;
        bool exact;
        bool chinese;
    } cases[] = {
        // simplified vs traditional, either side
        {"后来", "後來", false, true},
        {"電腦網絡", "电脑网络", false, true},
        {"发展", "發展", false, true},
        {"后来", "以后", false, false},  // a different word stays wrong
        // full-width digits and letters in the stored answer
        {"123", "１２３", false, true},
        {"ABc", "ＡＢｃ", false, true},
        {"abc", "ABC", false, false},  // letter case still counts
        // Chinese vs ASCII punctuation and separators
        {"甲、乙。", "甲,乙.", false, true},
        {"“是”", "\"是\"", false, true},
        {"（一）", "(一)", false, true},
        {"【注】", "[注]", false, true},
        {"甲乙", "甲，乙", false, true},  // the typed answer's separators never count
        {"H2O", "H₂O", false, false},
        // what is exactly right stays right
        {"125", "125", true, true},
        {"R=2Ω", " R=2Ω ", true, true},
        // nothing typed is never right, whatever the stored answer folds to
        {"", "，", false, false},
        {"", "", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(question::TypedAnswerMatches(u8(c.typed), u8(c.stored), AnswerComparison::Exact),
                  c.exact)
            << c.typed << " / " << c.stored;
        EXPECT_EQ(
            question::TypedAnswerMatches(u8(c.typed), u8(c.stored), AnswerComparison::Chinese),
            c.chinese)
            << c.typed << " / " << c.stored;
    }
}

TEST(ChineseAnswerCheck, OnlyTypedTypesAreFoldedAndScoredSo) {
    // type 14 fill-in (typed), 2 single choice, 8 multiple choice
    const struct {
        int type;
        const char* given;
        const char* correct;
        float exactPoints;
        float chinesePoints;
    } cases[] = {
        {14, "后来", "後來", 0.0f, 2.0f},
        {14, "３.１４", "3.14", 0.0f, 2.0f},
        {14, "以后", "後來", 0.0f, 0.0f},
        {14, "", "", 2.0f, 2.0f},  // as before: equal texts earn the points
        {2, "b", "B", 0.0f, 0.0f},
        {8, "ＡＢ", "AB", 0.0f, 0.0f},  // chosen letters are never folded
        {8, "A", "AB", 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(
            question::ScoreAnswer(c.type, u8(c.given), u8(c.correct), 2.0f, 0.5f).points,
            c.exactPoints)
            << c.type << " " << c.given;
        EXPECT_FLOAT_EQ(question::ScoreAnswer(c.type, u8(c.given), u8(c.correct), 2.0f, 0.5f,
                                              AnswerComparison::Chinese)
                            .points,
                        c.chinesePoints)
            << c.type << " " << c.given;
        EXPECT_EQ(
            question::IsRightAnswer(c.type, u8(c.given), u8(c.correct), AnswerComparison::Chinese),
            question::IsRightAnswer(u8(c.given), u8(c.correct)) ||
                (c.chinesePoints == 2.0f && c.given[0] != '\0'))
            << c.type << " " << c.given;
    }
    EXPECT_TRUE(
        question::IsAnswerRight(14, u8(""), u8("后来"), u8(" 後來 "), AnswerComparison::Chinese));
    EXPECT_FALSE(question::IsAnswerRight(14, u8(""), u8("后来"), u8(" 後來 ")));
    EXPECT_FALSE(question::IsAnswerRight(2, u8("b"), u8(""), u8("B"), AnswerComparison::Chinese));
}

TEST(ChineseFolding, WithoutOpenCCDataOnlyWidthsAndPunctuationFold) {
    const question::ChineseFolding missing(QStringLiteral("/nonexistent/lanvik-t2s.json"));
    EXPECT_FALSE(missing.converts());
    EXPECT_EQ(missing.fold(u8("後來，ＡＢ１２。")), u8("後來,AB12."));
    EXPECT_EQ(question::FoldWidthAndPunctuation(u8("　“甲”……（乙）《丙》")),
              u8(" \"甲\"......(乙)<丙>"));
    const question::ChineseFolding t2s(QStringLiteral("t2s.json"));
    ASSERT_TRUE(t2s.converts());
    EXPECT_EQ(t2s.fold(u8("後來，ＡＢ１２。")), u8("后来,AB12."));
}

}  // namespace
