/*
 * Table-driven checks of app::Roles, which answers from a user id and a credibility level what
 * that user may do. Each row builds a Roles, compares every answer with the row, and prints the
 * user and credibility when a row fails. The rows show that ownership compares ids ignoring case
 * and outer spaces, that the special ids "Zur", "Qor" and "Gly" count only in exactly that case,
 * and that credibility 8 is the first level with reviewer rights.
 */
#include "app/Roles.h"

#include <gtest/gtest.h>

namespace {

// Decodes the UTF-8 literals of the tables.
QString u8(const char* s) {
    return QString::fromUtf8(s);
}

// Who may change a record of `owner`: own records, the maker, the author, reviewers.
TEST(Roles, MayModifyOwnRecordsOrWithRoleOrCredibility) {
    // Reading the rows: "  zur " and "LI" show outer spaces and case are ignored for ownership, "l
    // i" shows inner spaces are not, an empty owner never matches, lower-case "qor" gets none of
    // the rights of "Qor", and credibility 7 is not enough to change another user's record while 8
    // and 9 are.
    const struct {
        const char* user;
        int credibility;
        const char* owner;
        bool allowed;
    } cases[] = {
        {"ZUR", 1, "  zur ", true}, {"li", 1, "LI", true},   {"li", 1, "wang", false},
        {"li", 7, "wang", false},   {"li", 8, "wang", true}, {"Qor", 1, "wang", true},
        {"Zur", 1, "wang", true},   {"li", 1, "", false},    {"li", 1, "l i", false},
        {"qor", 1, "wang", false},  {"li", 9, "wang", true}, {"单机用户", 6, " 单机用户", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::Roles(u8(c.user), c.credibility).mayModify(u8(c.owner)), c.allowed)
            << c.user << " (" << c.credibility << ") on \"" << c.owner << '"';
    }
}

// One row per user: each right the user has or has not.
TEST(Roles, RightsByUserAndCredibility) {
    // "zur" at 9 keeps only what credibility gives and "ZUR" at 1 gets nothing; the SQL console
    // needs "Zur" with at least 8, writing through it needs 9, and normalising needs credibility 8
    // or the id "Zur".
    const struct {
        const char* user;
        int credibility;
        bool reviewer, author, makerOrAuthor, technical, sqlConsole, sqlWrite, normalise;
    } cases[] = {
        // user        cred  review author maker  techn  sql    write  normalise
        {"单机用户", 1, false, false, false, false, false, false, false},
        {"li", 7, false, false, false, false, false, false, false},
        {"li", 8, true, false, false, true, false, false, true},
        {"li", 9, true, false, false, true, false, false, true},
        {"Qor", 1, false, false, true, true, false, false, false},
        {"Qor", 9, true, false, true, true, false, false, true},
        {"Zur", 1, false, true, true, true, false, false, true},
        {"Zur", 7, false, true, true, true, false, false, true},
        {"Zur", 8, true, true, true, true, true, false, true},
        {"Zur", 9, true, true, true, true, true, true, true},
        {"zur", 9, true, false, false, true, false, false, true},
        {"ZUR", 1, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const app::Roles roles(u8(c.user), c.credibility);
        const std::string who = std::string(c.user) + " (" + std::to_string(c.credibility) + ")";
        EXPECT_EQ(roles.isReviewer(), c.reviewer) << who;
        EXPECT_EQ(roles.isAuthor(), c.author) << who;
        EXPECT_EQ(roles.isMakerOrAuthor(), c.makerOrAuthor) << who;
        EXPECT_EQ(roles.isTechnicalUser(), c.technical) << who;
        EXPECT_EQ(roles.mayUseSqlConsole(), c.sqlConsole) << who;
        EXPECT_EQ(roles.mayWriteWithSqlConsole(), c.sqlWrite) << who;
        EXPECT_EQ(roles.mayNormalisePapers(), c.normalise) << who;
    }
}

// The exam administration windows: categories for the maker and the author, examinees also
// for "Gly"; all of them need reviewer credibility, and the ids are compared exactly.
TEST(Roles, ExamAdministration) {
    // Categories need "Qor" or "Zur" at 8 or more; examinees also allow "Gly" at 8; any other
    // spelling of "Gly" gets neither.
    const struct {
        const char* user;
        int credibility;
        bool categories, examinees;
    } cases[] = {
        {"Qor", 8, true, true},   {"Zur", 9, true, true},   {"Gly", 8, false, true},
        {"Gly", 7, false, false}, {"Qor", 7, false, false}, {"li", 9, false, false},
        {"gly", 9, false, false}, {"GLY", 8, false, false},
    };
    for (const auto& c : cases) {
        const app::Roles roles(u8(c.user), c.credibility);
        const std::string who = std::string(c.user) + "/" + std::to_string(c.credibility);
        EXPECT_EQ(roles.mayManageExamCategories(), c.categories) << who;
        EXPECT_EQ(roles.mayManageExaminees(), c.examinees) << who;
    }
}

// Each Roles::of call reads the state as it is at that moment, so changing credibility or user id
// between calls changes the answer.
TEST(Roles, BuiltFromTheCurrentUser) {
    app::ProgramState state;
    state.CurrentUser.UserId = u8("Zur");
    state.CurrentUser.Credibility = 8;
    EXPECT_TRUE(app::Roles::of(state).mayUseSqlConsole());
    EXPECT_TRUE(app::Roles::of(state.CurrentUser).isReviewer());
    state.CurrentUser.Credibility = 7;
    EXPECT_FALSE(app::Roles::of(state).mayUseSqlConsole());
    state.CurrentUser.UserId = u8("wang");
    // The owner "WANG " matches the user "wang" despite the trailing space and the case.
    EXPECT_TRUE(app::Roles::of(state).mayModify(u8("WANG ")));
    EXPECT_FALSE(app::Roles::of(state).mayModify(u8("li")));
}

}  // namespace

// The administrator buttons of the examinee login: console, categories, examinees.
TEST(Roles, ExamAdministrationByUserAndCredibility) {
    // Only "Zur" at 9 may open the console from the exam login, while at 8 it keeps categories and
    // examinees; below 8 every button is refused.
    const struct {
        const char* user;
        int credibility;
        bool console, categories, examinees;
    } cases[] = {
        {"Zur", 9, true, true, true},    {"Zur", 8, false, true, true},
        {"Zur", 7, false, false, false}, {"Qor", 9, false, true, true},
        {"Qor", 8, false, true, true},   {"Qor", 7, false, false, false},
        {"Gly", 8, false, false, true},  {"Gly", 9, false, false, true},
        {"Gly", 7, false, false, false}, {"gly", 8, false, false, false},
        {"li", 9, false, false, false},
    };
    for (const auto& c : cases) {
        const app::Roles roles(u8(c.user), c.credibility);
        const std::string who = std::string(c.user) + " (" + std::to_string(c.credibility) + ")";
        EXPECT_EQ(roles.mayOpenConsoleFromExamLogin(), c.console) << who;
        EXPECT_EQ(roles.mayManageExamCategories(), c.categories) << who;
        EXPECT_EQ(roles.mayManageExaminees(), c.examinees) << who;
    }
}
