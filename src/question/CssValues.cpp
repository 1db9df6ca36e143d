/*
 * Sanitises CSS values taken from rich text. Colours are reduced to #rrggbb or a known colour
 * name, font sizes to a positive pt or px number, HTML font sizes to points, and font families to
 * a plain comma list; any other shape yields an empty string. cssValue is the shared first step
 * for colours and sizes. namedColor searches the built-in colour table and serves both
 * sanitizeColor's acceptance check and colorValue, which turns a sanitised colour back into an RGB
 * number.
 */
#include "question/CssValues.h"

#include "question/HtmlEntities.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace richtext::detail {

namespace {

// ---------------------------------------------------------------------------------------
// Named colours (the CSS/SVG set Qt understands), for the RTF colour table.

struct NamedColor {
    const char* name;
    quint32 rgb;
};

// clang-format off
constexpr NamedColor kColors[] = {
    {"aliceblue", 0xF0F8FF}, {"antiquewhite", 0xFAEBD7}, {"aqua", 0x00FFFF},
    {"aquamarine", 0x7FFFD4}, {"azure", 0xF0FFFF}, {"beige", 0xF5F5DC}, {"bisque", 0xFFE4C4},
    {"black", 0x000000}, {"blanchedalmond", 0xFFEBCD}, {"blue", 0x0000FF}, {"blueviolet", 0x8A2BE2},
    {"brown", 0xA52A2A}, {"burlywood", 0xDEB887}, {"cadetblue", 0x5F9EA0}, {"chartreuse", 0x7FFF00},
    {"chocolate", 0xD2691E}, {"coral", 0xFF7F50}, {"cornflowerblue", 0x6495ED},
    {"cornsilk", 0xFFF8DC}, {"crimson", 0xDC143C}, {"cyan", 0x00FFFF}, {"darkblue", 0x00008B},
    {"darkcyan", 0x008B8B}, {"darkgoldenrod", 0xB8860B}, {"darkgray", 0xA9A9A9},
    {"darkgreen", 0x006400}, {"darkgrey", 0xA9A9A9}, {"darkkhaki", 0xBDB76B},
    {"darkmagenta", 0x8B008B}, {"darkolivegreen", 0x556B2F}, {"darkorange", 0xFF8C00},
    {"darkorchid", 0x9932CC}, {"darkred", 0x8B0000}, {"darksalmon", 0xE9967A},
    {"darkseagreen", 0x8FBC8F}, {"darkslateblue", 0x483D8B}, {"darkslategray", 0x2F4F4F},
    {"darkslategrey", 0x2F4F4F}, {"darkturquoise", 0x00CED1}, {"darkviolet", 0x9400D3},
    {"deeppink", 0xFF1493}, {"deepskyblue", 0x00BFFF}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1E90FF}, {"firebrick", 0xB22222}, {"floralwhite", 0xFFFAF0},
    {"forestgreen", 0x228B22}, {"fuchsia", 0xFF00FF}, {"gainsboro", 0xDCDCDC},
    {"ghostwhite", 0xF8F8FF}, {"gold", 0xFFD700}, {"goldenrod", 0xDAA520}, {"gray", 0x808080},
    {"green", 0x008000}, {"greenyellow", 0xADFF2F}, {"grey", 0x808080}, {"honeydew", 0xF0FFF0},
    {"hotpink", 0xFF69B4}, {"indianred", 0xCD5C5C}, {"indigo", 0x4B0082}, {"ivory", 0xFFFFF0},
    {"khaki", 0xF0E68C}, {"lavender", 0xE6E6FA}, {"lavenderblush", 0xFFF0F5},
    {"lawngreen", 0x7CFC00}, {"lemonchiffon", 0xFFFACD}, {"lightblue", 0xADD8E6},
    {"lightcoral", 0xF08080}, {"lightcyan", 0xE0FFFF}, {"lightgoldenrodyellow", 0xFAFAD2},
    {"lightgray", 0xD3D3D3}, {"lightgreen", 0x90EE90}, {"lightgrey", 0xD3D3D3},
    {"lightpink", 0xFFB6C1}, {"lightsalmon", 0xFFA07A}, {"lightseagreen", 0x20B2AA},
    {"lightskyblue", 0x87CEFA}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xB0C4DE}, {"lightyellow", 0xFFFFE0}, {"lime", 0x00FF00},
    {"limegreen", 0x32CD32}, {"linen", 0xFAF0E6}, {"magenta", 0xFF00FF}, {"maroon", 0x800000},
    {"mediumaquamarine", 0x66CDAA}, {"mediumblue", 0x0000CD}, {"mediumorchid", 0xBA55D3},
    {"mediumpurple", 0x9370DB}, {"mediumseagreen", 0x3CB371}, {"mediumslateblue", 0x7B68EE},
    {"mediumspringgreen", 0x00FA9A}, {"mediumturquoise", 0x48D1CC}, {"mediumvioletred", 0xC71585},
    {"midnightblue", 0x191970}, {"mintcream", 0xF5FFFA}, {"mistyrose", 0xFFE4E1},
    {"moccasin", 0xFFE4B5}, {"navajowhite", 0xFFDEAD}, {"navy", 0x000080}, {"oldlace", 0xFDF5E6},
    {"olive", 0x808000}, {"olivedrab", 0x6B8E23}, {"orange", 0xFFA500}, {"orangered", 0xFF4500},
    {"orchid", 0xDA70D6}, {"palegoldenrod", 0xEEE8AA}, {"palegreen", 0x98FB98},
    {"paleturquoise", 0xAFEEEE}, {"palevioletred", 0xDB7093}, {"papayawhip", 0xFFEFD5},
    {"peachpuff", 0xFFDAB9}, {"peru", 0xCD853F}, {"pink", 0xFFC0CB}, {"plum", 0xDDA0DD},
    {"powderblue", 0xB0E0E6}, {"purple", 0x800080}, {"red", 0xFF0000}, {"rosybrown", 0xBC8F8F},
    {"royalblue", 0x4169E1}, {"saddlebrown", 0x8B4513}, {"salmon", 0xFA8072},
    {"sandybrown", 0xF4A460}, {"seagreen", 0x2E8B57}, {"seashell", 0xFFF5EE}, {"sienna", 0xA0522D},
    {"silver", 0xC0C0C0}, {"skyblue", 0x87CEEB}, {"slateblue", 0x6A5ACD}, {"slategray", 0x708090},
    {"slategrey", 0x708090}, {"snow", 0xFFFAFA}, {"springgreen", 0x00FF7F}, {"steelblue", 0x4682B4},
    {"tan", 0xD2B48C}, {"teal", 0x008080}, {"thistle", 0xD8BFD8}, {"tomato", 0xFF6347},
    {"turquoise", 0x40E0D0}, {"violet", 0xEE82EE}, {"wheat", 0xF5DEB3}, {"white", 0xFFFFFF},
    {"whitesmoke", 0xF5F5F5}, {"yellow", 0xFFFF00}, {"yellowgreen", 0x9ACD32},
};
// clang-format on

std::optional<quint32> namedColor(QStringView name) {
    // The search is linear and case-sensitive. Names reach it already lower-cased through
    // cssValue, so "Red" in a style is found as "red".
    for (const auto& color : kColors) {
        if (name == QLatin1String(color.name)) {
            return color.rgb;
        }
    }
    return std::nullopt;
}

}  // namespace

// The RGB value of a colour in its sanitised form (#rrggbb or a name).
std::optional<quint32> colorValue(const QString& color) {
    // Expects the sanitised form: "#ff8000" gives 0xFF8000, while hex digits that do not parse
    // give no value.
    if (color.startsWith(u'#')) {
        bool ok = false;
        const quint32 rgb = color.mid(1).toUInt(&ok, 16);
        return ok ? std::optional<quint32>(rgb) : std::nullopt;
    }
    return namedColor(color);
}

// ---------------------------------------------------------------------------------------
// CSS values. Only values of a known, harmless shape survive; the rest is dropped.

QString cssValue(QString value) {
    // Lower-casing first makes the "!important" test and the later unit and name checks
    // case-blind. 10 is the length of "!important", and the second trim removes the blank before
    // it, as in "red !important".
    value = value.trimmed().toLower();
    if (value.endsWith(QLatin1String("!important"))) {
        value.chop(10);
    }
    return value.trimmed();
}

namespace {

QString hexColor(quint32 rgb) {
    // Masks to 24 bits and pads to six digits, so 0x80 becomes "#000080".
    return u'#' + QString::number(rgb & 0xFFFFFF, 16).rightJustified(6, u'0');
}

bool isHex(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return isAsciiDigit(c, 16); });
}

// rgb(r, g, b) and rgba(r, g, b, a) with numbers or percentages; the alpha is dropped.
QString rgbFunctionColor(const QString& value) {
    const qsizetype open = value.indexOf(u'(');
    if (!value.endsWith(u')') || open < 0) {
        return {};
    }
    // Takes the text between the first '(' and the final ')' and splits it on commas. Only the
    // first three parts are read, so a fourth (alpha) part is accepted but ignored.
    const QStringList parts = value.mid(open + 1, value.size() - open - 2).split(u',');
    if (parts.size() < 3 || parts.size() > 4) {
        return {};
    }
    quint32 rgb = 0;
    for (int k = 0; k < 3; ++k) {
        QString part = parts.at(k).trimmed();
        const bool percent = part.endsWith(u'%');
        if (percent) {
            part.chop(1);
        }
        bool ok = false;
        double number = part.toDouble(&ok);
        if (!ok || number < 0) {
            return {};
        }
        // Percentages scale to 0..255, and values above 255 are capped. For example, rgb(255, 50%,
        // 0) gives 255, 127.5 rounded to 128, and 0, which makes "#ff8000". A negative number
        // rejects the whole colour.
        number = percent ? number * 255.0 / 100.0 : number;
        rgb = (rgb << 8) | static_cast<quint32>(std::lround(std::min(number, 255.0)));
    }
    return hexColor(rgb);
}

}  // namespace

QString sanitizeColor(const QString& raw) {
    const QString value = cssValue(raw);
    if (value.startsWith(u'#')) {
        const QStringView hex = QStringView(value).mid(1);
        if (!isHex(hex)) {
            return {};
        }
        if (hex.size() == 3 || hex.size() == 4) {  // #rgb, #rgba
            // The short forms double each digit and drop any alpha digit, so "#abc" and "#abcd"
            // both become "#aabbcc".
            return QStringLiteral("#%1%1%2%2%3%3").arg(hex.at(0)).arg(hex.at(1)).arg(hex.at(2));
        }
        if (hex.size() == 6 || hex.size() == 8) {  // #rrggbb, #rrggbbaa
            // Eight digits lose their trailing alpha pair.
            return u'#' + hex.left(6).toString();
        }
        return {};
    }
    if (value.startsWith(QLatin1String("rgb(")) || value.startsWith(QLatin1String("rgba("))) {
        return rgbFunctionColor(value);
    }
    // A bare word survives only when it is one of the table's names, and it is returned in lower
    // case.
    return namedColor(value) ? value : QString();
}

// A number with pt or px, e.g. "10.5pt" or "16px"; relative sizes (em, %, small) are dropped
// because a stored text has no parent size to be relative to.
QString sanitizeFontSize(const QString& raw) {
    const QString value = cssValue(raw);
    // The unit is the last two characters after lower-casing, so "16PX" passes as "16px".
    const QString unit = value.right(2);
    if (unit != QLatin1String("pt") && unit != QLatin1String("px")) {
        return {};
    }
    const QString number = value.chopped(2).trimmed();
    const bool plain = !number.isEmpty() && std::all_of(number.begin(), number.end(), [](QChar c) {
        return isAsciiDigit(c, 10) || c == u'.';
    });
    bool ok = false;
    const double size = number.toDouble(&ok);
    if (!plain || !ok || size <= 0 || size > 1000) {
        return {};
    }
    // The number is rewritten by QString::number, so "16.0px" becomes "16px"; sizes must lie in
    // (0, 1000].
    return QString::number(size) + unit;
}

// <font size="1".."7" | "+n" | "-n">, in the sizes browsers give them.
QString htmlFontSize(const QString& raw) {
    static const char* const points[] = {"8pt", "10pt", "12pt", "14pt", "18pt", "24pt", "36pt"};
    const QString value = raw.trimmed();
    bool ok = false;
    int size = value.toInt(&ok);
    if (!ok) {
        return {};
    }
    // A signed value is taken as an offset from 3: "+2" gives 5 and "18pt", and "-1" gives 2 and
    // "10pt". The result is clamped to 1..7, so "9" gives "36pt".
    if (value.startsWith(u'+') || value.startsWith(u'-')) {
        size += 3;
    }
    return QLatin1String(points[std::clamp(size, 1, 7) - 1]);
}

namespace {

bool isFamilyChar(QChar c) {
    // isLetterOrNumber covers all of Unicode, so family names written in Chinese characters pass.
    return c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_';
}

}  // namespace

// "'Noto Sans CJK SC', \"SimSun\"" -> "Noto Sans CJK SC,SimSun". A family with any other
// character throws the whole value away rather than guessing what was meant.
QString sanitizeFontFamily(const QString& raw) {
    QString value = raw;
    // Quotes are removed everywhere, not only around names, before the split on commas.
    value.remove(u'"').remove(u'\'');
    if (value.endsWith(QLatin1String("!important"), Qt::CaseInsensitive)) {
        value.chop(10);
    }
    QStringList families;
    for (const QString& part : value.split(u',')) {
        // simplified() trims and collapses inner whitespace, so "  Noto   Sans " becomes "Noto
        // Sans". Empty parts, such as those left by a trailing comma, are skipped.
        const QString family = part.simplified();
        if (family.isEmpty()) {
            continue;
        }
        if (!std::all_of(family.begin(), family.end(), isFamilyChar)) {
            return {};
        }
        families.append(family);
    }
    const QString result = families.join(u',');
    // A joined list longer than 200 characters is dropped entirely.
    return result.size() <= 200 ? result : QString();
}

}  // namespace richtext::detail
