/*
 * Sizes the study window for the screen it opens on. A fixed table holds eight size options.
 * DetectScreenClass snaps the screen's width and height to nearby known sizes and picks the
 * largest table entry that fits inside them. SizeOptionFits and PlaceWindow then measure a chosen
 * option against that detected layout, and PlaceWindow also turns the choice into a maximised or
 * centred window. The editor's minimum size and the seconds-per-question captions are fixed values
 * kept here as well.
 */
#include "study/StudyLayout.h"

#include <array>
#include <utility>

namespace study {

namespace {

// The table is built once, on the first call, and is indexed 0..7. Entry 0 has an invalid, empty
// QSize. The size classes are not consecutive (0, 1, 2, 3, 6, 8, 10, 12), so a class cannot be
// used as an index.
const std::array<SizeOption, kSizeOptionCount>& sizeOptions() {
    static const std::array<SizeOption, kSizeOptionCount> options{{
        {QStringLiteral(" 自动最大化"), QSize(), 0},
        {QStringLiteral(" 1024 * 768"), QSize(1024, 768), 1},
        {QStringLiteral(" 1280 * 720"), QSize(1280, 720), 2},
        {QStringLiteral(" 1280 * 768"), QSize(1280, 768), 3},
        {QStringLiteral(" 1366 * 768"), QSize(1366, 768), 6},
        {QStringLiteral(" 1440 * 810"), QSize(1440, 810), 8},
        {QStringLiteral(" 1600 * 900"), QSize(1600, 900), 10},
        {QStringLiteral(" 1920 * 1080"), QSize(1920, 1080), 12},
    }};
    return options;
}

// (from, rounded) pairs, largest first; below every threshold the last value.
int roundDown(int value, std::initializer_list<std::pair<int, int>> steps, int fallback) {
    // Steps are tried in the order given and the first threshold reached wins. Width 1590 reaches
    // 1581 and gives 1600; width 1000 reaches none of the width steps and gives 800.
    for (const auto& [from, rounded] : steps) {
        if (value >= from) {
            return rounded;
        }
    }
    return fallback;
}

}  // namespace

const SizeOption& SizeOptionAt(int index) {
    // The index is clamped, so .at never throws: -1 gives option 0 and 99 gives option 7.
    return sizeOptions().at(static_cast<size_t>(qBound(0, index, kSizeOptionCount - 1)));
}

ScreenClass DetectScreenClass(const QSize& screenPixels) {
    ScreenClass out;
    // For a 1366 × 768 screen, the width reaches 1351 and becomes 1366, and the height reaches 751
    // and becomes 768. Options 7, 6 and 5 are too big, so option 4 (1366 × 768, class 6) is
    // chosen.
    out.rounded.setWidth(roundDown(
        screenPixels.width(),
        {{1901, 1920}, {1581, 1600}, {1411, 1440}, {1351, 1366}, {1251, 1280}, {1001, 1024}}, 800));
    out.rounded.setHeight(roundDown(
        screenPixels.height(),
        {{1181, 1200}, {1051, 1080}, {981, 1000}, {881, 900}, {791, 810}, {751, 768}, {701, 720}},
        600));
    // The largest of these the screen reaches, checked from the top.
    for (int index : {7, 6, 5, 4, 3}) {
        const SizeOption& option = SizeOptionAt(index);
        if (out.rounded.width() >= option.pixels.width() &&
            out.rounded.height() >= option.pixels.height()) {
            out.layout = option.pixels;
            out.sizeClass = option.sizeClass;
            return out;
        }
    }
    // Only screens below 1280 × 768 get here. A rounded 1280 × 720 screen takes option 2. A 1024 ×
    // 768 screen, or an 800 × 600 one, takes option 1.
    const bool small = out.rounded.width() < 1280 || out.rounded.height() < 720;
    const SizeOption& option = SizeOptionAt(small ? 1 : 2);
    out.layout = option.pixels;
    out.sizeClass = option.sizeClass;
    return out;
}

bool SizeOptionFits(int index, const ScreenClass& screen) {
    if (index == 0) {
        return true;
    }
    const SizeOption& option = SizeOptionAt(index);
    // The test uses the class layout, not the raw screen. On a 1366 × 768 class, option 5 (1440 ×
    // 810) fails and options 1–4 pass.
    return option.pixels.width() <= screen.layout.width() &&
           option.pixels.height() <= screen.layout.height();
}

WindowPlacement PlaceWindow(const QSize& chosen, const QSize& screenPixels, const QRect& available,
                            const QMargins& frame) {
    WindowPlacement out;
    // Option 0's empty size, or a size equal to the detected layout, counts as automatic.
    const bool automatic = !chosen.isValid() || chosen == DetectScreenClass(screenPixels).layout;
    const QSize room = available.size().shrunkBy(frame);
    // A size that reaches the client room in both directions is also maximised.
    if (automatic || (chosen.width() >= room.width() && chosen.height() >= room.height())) {
        out.maximised = true;
        out.geometry = available;
        return out;
    }
    // Only the direction that overflows is cut. With 1024 × 768 chosen and 1350 × 690 of room, the
    // height alone reached the room, so the window opens at 1024 × 690 and is not maximised.
    const QSize size = chosen.boundedTo(room);
    QRect outer(QPoint(0, 0), size.grownBy(frame));
    outer.moveCenter(available.center());
    // After centring, the frame's left and top edges are pushed back inside the available area if
    // they fall outside it.
    outer.moveTopLeft(
        QPoint(qMax(outer.left(), available.left()), qMax(outer.top(), available.top())));
    out.geometry = outer.marginsRemoved(frame);
    return out;
}

bool EditorScreenFits(const QSize& screenPixels) {
    // 1240 × 15 = 18600 and 720 × 15 = 10800.
    return screenPixels.width() * kTwipsPerPixel >= 18600 &&
           screenPixels.height() * kTwipsPerPixel >= 10800;
}

QStringList QuestionSecondsItems() {
    return {QStringLiteral(" 180 秒"), QStringLiteral(" 150 秒"), QStringLiteral(" 120 秒"),
            QStringLiteral(" 90 秒"),  QStringLiteral(" 75 秒"),  QStringLiteral(" 60 秒"),
            QStringLiteral(" 45 秒"),  QStringLiteral(" 30 秒"),  QStringLiteral(" 20 秒"),
            QStringLiteral(" 15 秒"),  QStringLiteral(" 10 秒")};
}

}  // namespace study
