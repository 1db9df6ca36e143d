#pragma once

#include <QColor>

// Text colours that stay readable on the desktop's light and dark palettes: the contrast
// ratio of two colours as the web accessibility guidelines define it (1 to 21; text wants at
// least 4.5), and a colour moved towards black or white until it reaches that against a
// background.
namespace ui {

constexpr double kReadableContrast = 4.5;

double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);
// `wanted` itself when it is readable on `background`; otherwise the first mix of it with
// black (on a light background) or white (on a dark one) that is.
QColor readableOn(const QColor& wanted, const QColor& background);

}  // namespace ui
