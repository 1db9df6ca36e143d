/*
 * Checks the study view's pure helpers: jump clamping, motto numbering, countdown text, and how a
 * screen size picks a layout size and class.
 */
#include "study/StudyView.h"

#include "study/StudyLayout.h"

#include <gtest/gtest.h>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(StudyView, JumpMottoAndCountdownFormats) {
    // Jumps are clamped into 1..45: 999 gives 45, while 0 and -3 give 1.
    EXPECT_EQ(study::ClampJump(999, 45), 45);
    EXPECT_EQ(study::ClampJump(0, 45), 1);
    EXPECT_EQ(study::ClampJump(-3, 45), 1);
    EXPECT_EQ(study::ClampJump(7, 45), 7);
    EXPECT_EQ(study::MottoNumberAt(QDateTime(QDate(2026, 12, 3), QTime(23, 59, 40))), 60);
    EXPECT_EQ(study::MottoNumberAt(QDateTime(QDate(2026, 12, 3), QTime(8, 0, 0))), 1);
    // Countdowns always show one decimal, so 0 reads 0.0.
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
    // A screen with no exact match falls back to a smaller layout: 1900x1080 uses 1600x900 with
    // class 10, and 1280x700 uses 1024x768.
    for (const auto& c : cases) {
        const auto detected = study::DetectScreenClass(c.screen);
        EXPECT_EQ(detected.layout, c.layout) << c.screen.width() << "x" << c.screen.height();
        EXPECT_EQ(detected.sizeClass, c.sizeClass);
    }
    // The editor needs at least 1240 by 720, and one pixel less either way fails.
    EXPECT_TRUE(study::EditorScreenFits({1240, 720}));
    EXPECT_FALSE(study::EditorScreenFits({1239, 720}));
    EXPECT_FALSE(study::EditorScreenFits({1240, 719}));
    EXPECT_EQ(study::QuestionSecondsItems().size(), 11);
    EXPECT_EQ(study::QuestionSecondsItems().at(study::kDefaultSecondsItem), u8(" 60 秒"));
}

}  // namespace
