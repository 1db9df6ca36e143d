/*
 * Tests the study window's answer helpers: normalising typed text, choosing what selecting options
 * does for each type, judging an answer, marking options after a wrong one, and small formatting,
 * screen-size and role checks. Each test is a table or a short list of calls and needs no database
 * or window.
 */
#include "question/AnswerCheck.h"
#include "app/MainRoles.h"
#include "study/StudyLayout.h"

#include <gtest/gtest.h>

namespace {

using study::OptionAction;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(AnswerCheck, NormalizeAnswerTextTurnsFullWidthIntoAscii) {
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
        // Full-width digits, letters and signs become ASCII, blanks, tabs, quotes and commas of
        // either width are dropped, and other characters stay, as "约 15.4A" loses only its blank.
        EXPECT_EQ(study::NormalizeAnswerText(u8(c.typed)), u8(c.normalised)) << c.typed;
    }
}

TEST(AnswerCheck, ToggleRuleByType) {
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
        // For multiple choice, fewer selections than the type's options show the submit button and
        // a full set checks: type 8 (five options) waits at 4 and checks at 5, type 9 (four) waits
        // at 3 and checks at 4. Typed types 14 and 15 and zero selections do nothing.
        EXPECT_EQ(study::ToggleRule(c.type, c.selected), c.action)
            << "type " << c.type << " selected " << c.selected;
    }
}

TEST(AnswerCheck, VerdictComparesExactly) {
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
        // Typed types compare the typed text and other types the chosen letters, each against the
        // trimmed stored answer.
        EXPECT_EQ(study::IsAnswerRight(c.type, u8(c.chosen), u8(c.typed), u8(c.stored)), c.right)
            << c.type << " " << c.chosen << " " << c.typed << " " << c.stored;
    }
}

TEST(AnswerCheck, WrongAnswerMarksShowRightOptionsAndWrongChoices) {
    using study::OptionMark;
    // A and C chosen against BC: A is Wrong, B and C Right, and D, neither chosen nor right,
    // Hidden.
    const auto marks = study::WrongAnswerMarks({true, false, true, false, false}, u8("BC"));
    EXPECT_EQ(marks[0], OptionMark::Wrong);
    EXPECT_EQ(marks[1], OptionMark::Right);
    EXPECT_EQ(marks[2], OptionMark::Right);
    EXPECT_EQ(marks[3], OptionMark::Hidden);
    EXPECT_EQ(study::ChosenLetters({true, false, true, false, true}), u8("ACE"));
}

TEST(AnswerCheck, JumpMottoAndCountdownFormats) {
    // ClampJump keeps a target within 1 and the count, so 999 of 45 becomes 45 and 0 or -3 become
    // 1.
    EXPECT_EQ(study::ClampJump(999, 45), 45);
    EXPECT_EQ(study::ClampJump(0, 45), 1);
    EXPECT_EQ(study::ClampJump(-3, 45), 1);
    EXPECT_EQ(study::ClampJump(7, 45), 7);
    EXPECT_EQ(study::MottoNumberAt(QDateTime(QDate(2026, 12, 3), QTime(23, 59, 40))), 60);
    EXPECT_EQ(study::MottoNumberAt(QDateTime(QDate(2026, 12, 3), QTime(8, 0, 0))), 1);
    // The countdown always shows one decimal, so 0 reads as 0.0.
    EXPECT_EQ(study::CountdownText(59.5), u8("59.5 秒"));
    EXPECT_EQ(study::CountdownText(0), u8("0.0 秒"));
}

TEST(StudyLayout, ScreenClassAndEditorScreen) {
    const struct {
        QSize screen;
        QSize layout;
        int sizeClass;
    } cases[] = {
        {{1920, 1080}, {1920, 1080}, 12}, {{1900, 1080}, {1600, 900}, 10},
        {{1366, 768}, {1366, 768}, 6},    {{1280, 1024}, {1280, 768}, 3},
        {{1280, 720}, {1280, 720}, 2},    {{1024, 768}, {1024, 768}, 1},
        {{1280, 700}, {1024, 768}, 1},
    };
    for (const auto& c : cases) {
        // A screen gets the largest listed layout that fits in it: 1900 by 1080 is too narrow for
        // 1920 and gets 1600 by 900, and 1280 by 700 is too short for 1280 by 720 and gets 1024 by
        // 768.
        const auto detected = study::DetectScreenClass(c.screen);
        EXPECT_EQ(detected.layout, c.layout) << c.screen.width() << "x" << c.screen.height();
        EXPECT_EQ(detected.sizeClass, c.sizeClass);
    }
    // The editor needs at least 1240 by 720; one pixel less either way fails.
    EXPECT_TRUE(study::EditorScreenFits({1240, 720}));
    EXPECT_FALSE(study::EditorScreenFits({1239, 720}));
    EXPECT_FALSE(study::EditorScreenFits({1240, 719}));
    EXPECT_EQ(study::QuestionSecondsItems().size(), 11);
    // The default item has a leading blank, " 60 秒".
    EXPECT_EQ(study::QuestionSecondsItems().at(study::kDefaultSecondsItem), u8(" 60 秒"));
}

TEST(MainRoles, HiddenToolsByRole) {
    // In these cases the console needs the name Zur and a level of 8 or more; Qor is refused even
    // at 9 but counts as maker or author.
    EXPECT_TRUE(study::MayOpenSqlConsole(u8("Zur"), 8));
    EXPECT_FALSE(study::MayOpenSqlConsole(u8("Zur"), 7));
    EXPECT_FALSE(study::MayOpenSqlConsole(u8("Qor"), 9));
    EXPECT_TRUE(study::IsMakerOrAuthor(u8("Qor")));
    EXPECT_FALSE(study::IsMakerOrAuthor(u8("单机用户")));
    EXPECT_TRUE(study::HasCurrentPaper(u8("P1")));
    // A blank or null paper id means there is no current paper.
    EXPECT_FALSE(study::HasCurrentPaper(u8(" ")));
    EXPECT_FALSE(study::HasCurrentPaper(QString()));
}

}  // namespace
