/*
 * Checks that Scramble and Unscramble are inverses for any text, including quotes, backslashes,
 * non-Latin text and the empty string. The stored form must hold no single quote, double quote or
 * NUL. scrambleXor is its own inverse for a given key, and its result depends on the key.
 * Unscramble turns marker sequences back into quote characters and then applies the XOR step.
 */
#include "remote/Scramble.h"

#include <gtest/gtest.h>

TEST(Scramble, RoundTripsConnectionStrings) {
    const QString texts[] = {
        QStringLiteral("Provider=sqloledb;Server=db.example\\LANVIK,5432;database=QorTiKu100;"
                       "Uid=qor;Pwd=it's \"secret\";Max Pool Size=512"),
        QStringLiteral("单机用户 with ' and \" and \\"),
        QString(),
    };
    for (const QString& text : texts) {
        const QString stored = remote::Scramble(text, 61843);
        EXPECT_FALSE(stored.contains(u'\'')) << qPrintable(text);
        EXPECT_FALSE(stored.contains(u'"')) << qPrintable(text);
        EXPECT_FALSE(stored.contains(QChar(u'\0'))) << qPrintable(text);
        EXPECT_EQ(remote::Unscramble(stored, 61843), text);
    }
}

TEST(Scramble, XorStepIsItsOwnInverseAndKeyed) {
    const QString text = QStringLiteral("Server=127.0.0.1\\LANVIK,5432");
    EXPECT_EQ(remote::scrambleXor(remote::scrambleXor(text, 61843), 61843), text);
    EXPECT_NE(remote::scrambleXor(text, 61843), text);
    EXPECT_NE(remote::scrambleXor(text, 61843), remote::scrambleXor(text, 12345));
    // Without markers, unscrambling is the XOR step alone.
    const QString plain = QStringLiteral("abcdef");
    // Text with no markers goes straight to the XOR step.
    EXPECT_EQ(remote::Unscramble(plain, 61843), remote::scrambleXor(plain, 61843));
}

// The two marker sequences become ' and " in that order before the XOR step is applied.
TEST(Scramble, MarkersBecomeQuotes) {
    const QString withMarkers = QStringLiteral("жΞD∮yжжΞS∮yж");
    EXPECT_EQ(remote::Unscramble(withMarkers, 61843),
              remote::scrambleXor(QStringLiteral("'\""), 61843));
}
