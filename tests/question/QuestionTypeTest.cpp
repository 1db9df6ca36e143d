/*
 * Tests the question type codes 0 to 15: each code's group, option letters, group name, default
 * points and seconds, the group predicates, how codes outside the list behave, and the helpers
 * that turn a file's choice flags, a stored text or a set of groups into codes or an SQL
 * condition.
 */
#include "question/QuestionType.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using question::TypeGroup;

// Every code once, with its group, options, points and seconds.
TEST(QuestionType, GroupsOptionsPointsAndSecondsByCode) {
    const struct {
        int type;
        TypeGroup group;
        const char* letters;
        const char* groupName;
        float points;
        int seconds;
    } cases[] = {
        {0, TypeGroup::Knowledge, "ABCDE", "知识题", 0.5f, 120},
        {1, TypeGroup::TrueFalse, "AB", "判断题", 1.0f, 60},
        {2, TypeGroup::Single, "ABCDE", "单选题", 1.0f, 60},
        {3, TypeGroup::Single, "ABCD", "单选题", 1.0f, 60},
        {4, TypeGroup::Single, "ABCDE", "单选题", 1.0f, 60},
        {5, TypeGroup::Single, "ABCD", "单选题", 1.0f, 60},
        {6, TypeGroup::Single, "ABCDE", "单选题", 1.0f, 60},
        {7, TypeGroup::Single, "ABCD", "单选题", 1.0f, 60},
        {8, TypeGroup::Multiple, "ABCDE", "多选题", 2.0f, 90},
        {9, TypeGroup::Multiple, "ABCD", "多选题", 2.0f, 90},
        {10, TypeGroup::Multiple, "ABCDE", "多选题", 2.0f, 90},
        {11, TypeGroup::Multiple, "ABCD", "多选题", 2.0f, 90},
        {12, TypeGroup::Multiple, "ABCDE", "多选题", 2.0f, 90},
        {13, TypeGroup::Multiple, "ABCD", "多选题", 2.0f, 90},
        {14, TypeGroup::FillIn, "", "填空题", 2.0f, 90},
        {15, TypeGroup::Worked, "", "解答题", 5.0f, 180},
    };
    const question::TypePoints points = question::DefaultTypePoints();
    // Each row drives every per-code helper; the option count is the length of the row's letter
    // string and OffersOptions is the negation of IsTyped within the list.
    for (const auto& c : cases) {
        const int t = c.type;
        EXPECT_TRUE(question::IsKnownType(t)) << t;
        EXPECT_EQ(question::GroupOf(t), c.group) << t;
        EXPECT_EQ(question::OptionLetters(t), QString::fromUtf8(c.letters)) << t;
        EXPECT_EQ(question::OptionCount(t), static_cast<int>(strlen(c.letters))) << t;
        EXPECT_EQ(question::GroupName(t), QString::fromUtf8(c.groupName)) << t;
        // DefaultTypePoints is indexed by the code itself, so code 15 reads the worked points of
        // 5.
        EXPECT_FLOAT_EQ(points.at(static_cast<size_t>(t)), c.points) << t;
        EXPECT_EQ(question::DefaultTypeSeconds(t), c.seconds) << t;
        EXPECT_EQ(question::IsKnowledge(t), c.group == TypeGroup::Knowledge) << t;
        EXPECT_EQ(question::IsTrueFalse(t), c.group == TypeGroup::TrueFalse) << t;
        EXPECT_EQ(question::IsSingle(t), c.group == TypeGroup::Single) << t;
        EXPECT_EQ(question::IsMultiple(t), c.group == TypeGroup::Multiple) << t;
        // IsChoice covers 1 to 13 only, so knowledge items (code 0) have five letters and offer
        // options yet are not choice items.
        EXPECT_EQ(question::IsChoice(t), t >= 1 && t <= 13) << t;
        EXPECT_EQ(question::IsTyped(t), t == 14 || t == 15) << t;
        EXPECT_EQ(question::OffersOptions(t), !question::IsTyped(t)) << t;
    }
}

TEST(QuestionType, CodesOutsideTheListBelongToNoGroup) {
    // Codes outside the list have no options or group name and fall back to 90 seconds.
    for (const int t : {-1, 16, 99}) {
        EXPECT_FALSE(question::IsKnownType(t)) << t;
        EXPECT_EQ(question::GroupOf(t), TypeGroup::Unknown) << t;
        EXPECT_FALSE(question::IsChoice(t)) << t;
        EXPECT_FALSE(question::IsTyped(t)) << t;
        EXPECT_EQ(question::OptionCount(t), 0) << t;
        EXPECT_EQ(question::GroupName(t), QString()) << t;
        EXPECT_EQ(question::DefaultTypeSeconds(t), 90) << t;
    }
    // A window shows a text box for a code above the list, options for one below it.
    EXPECT_FALSE(question::OffersOptions(16));
    EXPECT_TRUE(question::OffersOptions(-1));
}

TEST(QuestionType, OptionsOfTheTypeOnly) {
    // HasOption takes a zero-based index into the type's letters, so index 3 is D and 4 is E.
    EXPECT_TRUE(question::HasOption(3, 3));
    EXPECT_FALSE(question::HasOption(3, 4));  // four options: no E
    EXPECT_TRUE(question::HasOption(12, 4));
    EXPECT_FALSE(question::HasOption(1, 2));  // true/false: A and B
    EXPECT_FALSE(question::HasOption(2, -1));
    EXPECT_FALSE(question::HasOption(14, 0));
}

TEST(QuestionType, ChoiceCodeOfAQuestionFile) {
    // The arguments are multiple and four options: single choice gives 2 or 3, multiple 8 or 9,
    // the higher code in each pair being the four-option one.
    EXPECT_EQ(question::ChoiceType(false, false), 2);
    EXPECT_EQ(question::ChoiceType(false, true), 3);
    EXPECT_EQ(question::ChoiceType(true, false), 8);
    EXPECT_EQ(question::ChoiceType(true, true), 9);
}

TEST(QuestionType, StoredCodeReadsAsANumber) {
    // TypeCode trims blanks and reads text that is not a number, and a null string, as 0.
    EXPECT_EQ(question::TypeCode(QStringLiteral("12")), 12);
    EXPECT_EQ(question::TypeCode(QStringLiteral(" 3 ")), 3);
    EXPECT_EQ(question::TypeCode(QStringLiteral("单选")), 0);
    EXPECT_EQ(question::TypeCode(QString()), 0);
}

}  // namespace

TEST(QuestionType, TypeConditionListsTheStoredCodesOfTheGroups) {
    using question::TypeGroup;
    // The condition ORs quoted codes in ascending order, not in the order the groups are passed,
    // so Single then TrueFalse starts with '1'. A second argument replaces the column name 性质.
    EXPECT_EQ(question::TypeCondition({TypeGroup::Multiple}),
              QStringLiteral("( 性质 = '8' or 性质 = '9' or 性质 = '10' or 性质 = '11' or "
                             "性质 = '12' or 性质 = '13' )"));
    EXPECT_EQ(question::TypeCondition({TypeGroup::Single, TypeGroup::TrueFalse}, "q.性质"),
              QStringLiteral("( q.性质 = '1' or q.性质 = '2' or q.性质 = '3' or q.性质 = '4' or "
                             "q.性质 = '5' or q.性质 = '6' or q.性质 = '7' )"));
    EXPECT_EQ(question::TypeCondition({TypeGroup::Worked}), QStringLiteral("( 性质 = '15' )"));
}
