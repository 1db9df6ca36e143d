/*
 * Computes the relative luminance of colours and their contrast ratio. It also finds a colour with
 * the same hue and saturation, lightened or darkened just enough to reach a required ratio against
 * a background.
 */
#include "ui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double channel(double value) {
    // Standard sRGB linearisation: 0.5 becomes (0.555/1.055)^2.4, about 0.214.
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) +
           0.0722 * channel(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance goes over the darker, each plus 0.05. Black on white gives 1.05/0.05 =
    // 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& wanted, const QColor& background, double ratio) {
    if (ContrastRatio(wanted, background) >= ratio) {
        return wanted;
    }
    // Towards whichever end stands out more from the background.
    const bool darken =
        ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background);
    const QColor hsl = wanted.toHsl();
    constexpr int kSteps = 50;
    // Lightness moves in fifty equal steps; at t = 0.5 darkening halves it. The first step that
    // reaches the ratio wins, and if none does, pure black or white is returned.
    for (int step = 1; step <= kSteps; ++step) {
        const double t = static_cast<double>(step) / kSteps;
        const double lightness =
            darken ? hsl.lightnessF() * (1 - t) : hsl.lightnessF() + (1 - hsl.lightnessF()) * t;
        // Rounded to whole channel values first, as a style sheet will use it.
        const QColor candidate(
            QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness).toRgb().name());
        if (ContrastRatio(candidate, background) >= ratio) {
            return candidate;
        }
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

}  // namespace ui
