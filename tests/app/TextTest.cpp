/*
 * Pins the text helpers and the version numbers of the program to concrete inputs, including how
 * the version line is built from the project version.
 */
#include "app/AppInfo.h"
#include "app/Text.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(Text, IsSetComparesAboveOneSpace) {
    EXPECT_TRUE(text::isSet(QStringLiteral("a")));
    EXPECT_TRUE(text::isSet(QStringLiteral("  x")));  // "  x" > " " in code-unit order
    EXPECT_FALSE(text::isSet(QString()));
    EXPECT_FALSE(text::isSet(QStringLiteral(" ")));
    // A tab sorts below a space, so text that starts with one is not set, whatever follows it.
    EXPECT_FALSE(text::isSet(QStringLiteral("\tabc")));
    // The second argument takes the place of the single space as the value the text must compare
    // above: " x" passes because 'x' sorts after a space, and " " does not.
    EXPECT_FALSE(text::isSet(QStringLiteral(" "), QStringLiteral("  ")));
    EXPECT_TRUE(text::isSet(QStringLiteral(" x"), QStringLiteral("  ")));
}

TEST(Text, TrimRemovesSpacesOnly) {
    EXPECT_EQ(text::trimSpaces(QStringLiteral("  ab c  ")), QStringLiteral("ab c"));
    // Only spaces are removed; the tab and the newline stay.
    EXPECT_EQ(text::trimSpaces(QStringLiteral("\tab\n ")), QStringLiteral("\tab\n"));
    EXPECT_EQ(text::trimSpaces(QStringLiteral("   ")), QString());
}

TEST(Text, LeadingNumber) {
    const struct {
        const char* in;
        long out;
    } cases[] = {{"12 道", 12}, {" 60 秒", 60}, {"abc", 0}, {"", 0}, {"-4", -4}, {"7.9", 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(text::leadingNumber(QString::fromUtf8(c.in)), c.out) << c.in;
    }
    EXPECT_DOUBLE_EQ(text::leadingReal(QStringLiteral(" 2.5分")), 2.5);
}

TEST(Text, Formats) {
    EXPECT_EQ(text::formatFixed(1.5, 2), QStringLiteral("1.50"));
    EXPECT_EQ(text::zeroPadded(7, 3), QStringLiteral("007"));
    // The count is in characters: four CJK characters plus four letters make 8.
    EXPECT_EQ(text::left(QStringLiteral("单机用户abcdef"), 8), QStringLiteral("单机用户abcd"));
}

TEST(AppInfo, ProgramVersionAppendsRevisionWithoutSeparator) {
    // The revision digits follow the minor digits with no dot, so 3, 1, 2 gives 3.12.
    EXPECT_FLOAT_EQ(app::programVersionNumber(3, 1, 2), 3.12f);
    EXPECT_FLOAT_EQ(app::programVersionNumber(1, 0, 0), 1.0f);
}

TEST(AppInfo, VersionLineIsTheProjectVersion) {
    const QString project = QStringLiteral(LANVIK_PROJECT_VERSION);
    const QStringList parts = project.split(u'.');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(app::versionText(), project);
    // The same numbers as the program version the version window compares.
    const QString digits = parts[0] + u'.' + parts[1] + parts[2];
    EXPECT_FLOAT_EQ(
        app::programVersionNumber(app::versionMajor, app::versionMinor, app::versionRevision),
        digits.toFloat());
    EXPECT_EQ(app::versionLine(QStringLiteral("lanvik")),
              QStringLiteral("lanvik ") + project + QStringLiteral(" (Lanvik综合培训系统 ") +
                  digits + u')');
}
