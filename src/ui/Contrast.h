#pragma once

#include <QColor>

// Text colours that stay readable on the palette in use, light or dark: the contrast ratio
// of two colours as the web content accessibility guidelines define it (1 to 21), and a
// colour moved towards black or white until it reaches a ratio.
namespace ui {

// Normal text needs at least this ratio against its background.
constexpr double kReadableContrast = 4.5;

double ContrastRatio(const QColor& a, const QColor& b);
// `wanted` with its hue kept, made darker on a light background or lighter on a dark one
// until its contrast against `background` is at least `ratio`.
QColor ReadableOn(const QColor& wanted, const QColor& background, double ratio = kReadableContrast);

}  // namespace ui
