#pragma once

// CSS values as the stored text keeps them: only values of a known, harmless shape survive, the
// rest is dropped. Holds the named colours too (the CSS/SVG set Qt understands). An internal
// header of the rich text reader in question/.

#include <QString>

#include <optional>

namespace richtext::detail {

// A CSS value trimmed, in lower case and without "!important".
QString cssValue(QString value);

// The RGB value of a colour in its sanitised form (#rrggbb or a name).
std::optional<quint32> colorValue(const QString& color);

// A CSS colour as #rrggbb or a CSS colour name; empty when it is of no known, harmless shape.
QString sanitizeColor(const QString& raw);

// A number with pt or px, e.g. "10.5pt" or "16px"; empty for anything else.
QString sanitizeFontSize(const QString& raw);

// <font size="1".."7" | "+n" | "-n">, in the sizes browsers give them.
QString htmlFontSize(const QString& raw);

// A font-family list as bare families joined by commas; empty when a family has any
// character other than letters, digits, spaces, '-' and '_'.
QString sanitizeFontFamily(const QString& raw);

}  // namespace richtext::detail
