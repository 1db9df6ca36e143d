#include "question/RichTextRuns.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace richtext::detail {

namespace {

// ---------------------------------------------------------------------------------------
// Entities

struct NamedEntity {
    const char* name;
    char16_t value;
};

// The entities that editors and web pages actually write; anything else stays literal text.
constexpr NamedEntity kEntities[] = {
    {"amp", u'&'},          {"lt", u'<'},          {"gt", u'>'},          {"quot", u'"'},
    {"apos", u'\''},        {"nbsp", u'\u00a0'},   {"copy", u'\u00a9'},   {"reg", u'\u00ae'},
    {"trade", u'\u2122'},   {"hellip", u'\u2026'}, {"mdash", u'\u2014'},  {"ndash", u'\u2013'},
    {"lsquo", u'\u2018'},   {"rsquo", u'\u2019'},  {"ldquo", u'\u201c'},  {"rdquo", u'\u201d'},
    {"middot", u'\u00b7'},  {"bull", u'\u2022'},   {"times", u'\u00d7'},  {"divide", u'\u00f7'},
    {"deg", u'\u00b0'},     {"plusmn", u'\u00b1'}, {"micro", u'\u00b5'},  {"para", u'\u00b6'},
    {"sect", u'\u00a7'},    {"laquo", u'\u00ab'},  {"raquo", u'\u00bb'},  {"yen", u'\u00a5'},
    {"euro", u'\u20ac'},    {"pound", u'\u00a3'},  {"cent", u'\u00a2'},   {"ensp", u'\u2002'},
    {"emsp", u'\u2003'},    {"thinsp", u'\u2009'}, {"shy", u'\u00ad'},    {"sup1", u'\u00b9'},
    {"sup2", u'\u00b2'},    {"sup3", u'\u00b3'},   {"frac12", u'\u00bd'}, {"frac14", u'\u00bc'},
    {"frac34", u'\u00be'},  {"le", u'\u2264'},     {"ge", u'\u2265'},     {"ne", u'\u2260'},
    {"asymp", u'\u2248'},   {"infin", u'\u221e'},  {"radic", u'\u221a'},  {"sum", u'\u2211'},
    {"larr", u'\u2190'},    {"rarr", u'\u2192'},   {"uarr", u'\u2191'},   {"darr", u'\u2193'},
    {"alpha", u'\u03b1'},   {"beta", u'\u03b2'},   {"gamma", u'\u03b3'},  {"delta", u'\u03b4'},
    {"epsilon", u'\u03b5'}, {"theta", u'\u03b8'},  {"lambda", u'\u03bb'}, {"mu", u'\u03bc'},
    {"pi", u'\u03c0'},      {"sigma", u'\u03c3'},  {"phi", u'\u03c6'},    {"omega", u'\u03c9'},
    {"Delta", u'\u0394'},   {"Sigma", u'\u03a3'},  {"Omega", u'\u03a9'},
};

std::optional<char16_t> namedEntity(QStringView name) {
    for (const auto& entity : kEntities) {
        if (name == QLatin1String(entity.name)) {
            return entity.value;
        }
    }
    return std::nullopt;
}

bool isAsciiDigit(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return true;
    }
    return base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
}

}  // namespace

// Reads "&#NNN;" / "&#xHH;" / "&name;" at `at` (which holds '&'). Returns the decoded text and
// moves `at` past the reference, or nothing when there is no reference.
std::optional<QString> readEntity(QStringView text, qsizetype& at) {
    qsizetype i = at + 1;
    if (i < text.size() && text.at(i) == u'#') {
        ++i;
        int base = 10;
        if (i < text.size() && (text.at(i) == u'x' || text.at(i) == u'X')) {
            base = 16;
            ++i;
        }
        const qsizetype digitsStart = i;
        while (i < text.size() && isAsciiDigit(text.at(i), base) && i - digitsStart < 8) {
            ++i;
        }
        if (i == digitsStart) {
            return std::nullopt;
        }
        char32_t code = text.mid(digitsStart, i - digitsStart).toUInt(nullptr, base);
        if (i < text.size() && text.at(i) == u';') {
            ++i;
        }
        // Browsers show the replacement character for these; so do we.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            code = 0xFFFD;
        }
        at = i;
        return QString::fromUcs4(&code, 1);
    }
    while (i < text.size() && i - at <= 10 && text.at(i).isLetterOrNumber() &&
           text.at(i).unicode() < 128) {
        ++i;
    }
    if (i >= text.size() || text.at(i) != u';') {
        return std::nullopt;
    }
    const auto value = namedEntity(text.mid(at + 1, i - at - 1));
    if (!value) {
        return std::nullopt;
    }
    at = i + 1;
    return QString(QChar(*value));
}

namespace {

QString decodeEntities(QStringView text) {
    if (!text.contains(u'&')) {
        return text.toString();
    }
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'&') {
            if (const auto decoded = readEntity(text, i)) {
                out += *decoded;
                continue;
            }
        }
        out += text.at(i++);
    }
    return out;
}

}  // namespace

QString escapeText(QStringView text) {
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&':
                out += QLatin1String("&amp;");
                break;
            case u'<':
                out += QLatin1String("&lt;");
                break;
            case u'>':
                out += QLatin1String("&gt;");
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

// ---------------------------------------------------------------------------------------
// Tokenizer: a forgiving HTML reader. What cannot be read as markup is text.

struct Attribute {
    QString name;
    QString value;
};

struct Token {
    enum class Kind { Text, Start, End };
    Kind kind = Kind::Text;
    QString name;  // lower case
    QString text;  // decoded
    QList<Attribute> attributes;
    bool selfClosing = false;

    QString attribute(const QString& attributeName) const {
        for (const auto& a : attributes) {
            if (a.name == attributeName) {
                return a.value;
            }
        }
        return {};
    }
};

}  // namespace

bool isHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

namespace {

// Elements whose content is not markup: it runs to the matching end tag.
bool isRawTextElement(const QString& name) {
    static const QStringList names = {"script", "style",   "title",    "textarea", "xmp",
                                      "iframe", "noembed", "noframes", "noscript"};
    return names.contains(name);
}

class Tokenizer {
public:
    explicit Tokenizer(QStringView html) : html_(html) {}

    bool next(Token& token) {
        while (pos_ < html_.size()) {
            if (!rawEnd_.isEmpty()) {
                if (readRawText(token)) {
                    return true;
                }
                continue;
            }
            if (html_.at(pos_) == u'<' && !markupEnded_) {
                const auto result = readMarkup(token);
                if (result == Markup::Token) {
                    return true;
                }
                if (result == Markup::Skipped) {
                    continue;
                }
            }
            readText(token);
            return true;
        }
        return false;
    }

private:
    enum class Markup { Token, Skipped, NotMarkup };

    QChar at(qsizetype i) const { return i < html_.size() ? html_.at(i) : QChar(); }

    void readText(Token& token) {
        // A '<' that was not markup is taken as text together with what follows it.
        qsizetype end = markupEnded_ ? -1 : html_.indexOf(u'<', pos_ + 1);
        if (end < 0) {
            end = html_.size();
        }
        token = Token{};
        token.text = decodeEntities(html_.mid(pos_, end - pos_));
        pos_ = end;
    }

    bool readRawText(Token& token) {
        qsizetype end = pos_;
        while (true) {
            end = html_.indexOf(QLatin1String("</"), end, Qt::CaseInsensitive);
            if (end < 0) {
                end = html_.size();
                break;
            }
            const QStringView name = html_.mid(end + 2, rawEnd_.size());
            const QChar after = at(end + 2 + rawEnd_.size());
            if (name.compare(rawEnd_, Qt::CaseInsensitive) == 0 &&
                (isHtmlSpace(after) || after == u'/' || after == u'>' || after.isNull())) {
                break;
            }
            end += 2;
        }
        token = Token{};
        token.text = decodeEntities(html_.mid(pos_, end - pos_));
        pos_ = end;
        rawEnd_.clear();
        return !token.text.isEmpty();
    }

    Markup readMarkup(Token& token) {
        const QChar c1 = at(pos_ + 1);
        if (html_.mid(pos_).startsWith(QLatin1String("<!--"))) {
            skipPast(QLatin1String("-->"), pos_ + 2);
            return Markup::Skipped;
        }
        if (c1 == u'!' || c1 == u'?') {  // doctype, processing instruction, CDATA, <![if ...]>
            skipPast(QLatin1String(">"), pos_ + 2);
            return Markup::Skipped;
        }
        if (c1 == u'/' && isAsciiLetter(at(pos_ + 2))) {
            return readTag(token, pos_ + 2, Token::Kind::End) ? Markup::Token : Markup::NotMarkup;
        }
        if (isAsciiLetter(c1)) {
            return readTag(token, pos_ + 1, Token::Kind::Start) ? Markup::Token : Markup::NotMarkup;
        }
        return Markup::NotMarkup;
    }

    // An unterminated comment hides the rest of the text, as in a browser.
    void skipPast(QLatin1String terminator, qsizetype from) {
        const qsizetype end = html_.indexOf(terminator, from);
        pos_ = end < 0 ? html_.size() : end + terminator.size();
    }

    bool readTag(Token& token, qsizetype i, Token::Kind kind) {
        Token tag;
        tag.kind = kind;
        const qsizetype nameStart = i;
        while (i < html_.size() && !isHtmlSpace(html_.at(i)) && html_.at(i) != u'/' &&
               html_.at(i) != u'>') {
            ++i;
        }
        tag.name = html_.mid(nameStart, i - nameStart).toString().toLower();
        if (!readAttributes(tag, i)) {
            // The tag ran off the end of the input, so the '<' was text after all. So is
            // everything after it: trying every later '<' again would cost quadratic time.
            markupEnded_ = true;
            return false;
        }
        pos_ = i;
        if (kind == Token::Kind::Start && !tag.selfClosing && isRawTextElement(tag.name)) {
            rawEnd_ = tag.name;
        }
        token = std::move(tag);
        return true;
    }

    bool readAttributes(Token& tag, qsizetype& i) {
        while (true) {
            while (i < html_.size() && isHtmlSpace(html_.at(i))) {
                ++i;
            }
            if (i >= html_.size()) {
                return false;
            }
            if (html_.at(i) == u'>') {
                ++i;
                return true;
            }
            if (html_.at(i) == u'/') {
                if (at(i + 1) == u'>') {
                    tag.selfClosing = true;
                    i += 2;
                    return true;
                }
                ++i;
                continue;
            }
            if (!readAttribute(tag, i)) {
                return false;
            }
        }
    }

    bool readAttribute(Token& tag, qsizetype& i) {
        const qsizetype nameStart = i++;  // a leading '=' belongs to the name, as in browsers
        while (i < html_.size() && !isHtmlSpace(html_.at(i)) && html_.at(i) != u'/' &&
               html_.at(i) != u'>' && html_.at(i) != u'=') {
            ++i;
        }
        Attribute attribute{html_.mid(nameStart, i - nameStart).toString().toLower(), {}};
        qsizetype j = i;
        while (j < html_.size() && isHtmlSpace(html_.at(j))) {
            ++j;
        }
        if (at(j) == u'=') {
            i = j + 1;
            while (i < html_.size() && isHtmlSpace(html_.at(i))) {
                ++i;
            }
            if (!readAttributeValue(attribute.value, i)) {
                return false;
            }
        }
        // The first of two equal attributes counts, as in browsers.
        const bool known =
            std::any_of(tag.attributes.cbegin(), tag.attributes.cend(),
                        [&](const Attribute& a) { return a.name == attribute.name; });
        if (!known) {
            tag.attributes.append(std::move(attribute));
        }
        return true;
    }

    bool readAttributeValue(QString& value, qsizetype& i) {
        const QChar quote = at(i);
        if (quote == u'"' || quote == u'\'') {
            const qsizetype end = html_.indexOf(quote, i + 1);
            if (end < 0) {
                return false;
            }
            value = decodeEntities(html_.mid(i + 1, end - i - 1));
            i = end + 1;
            return true;
        }
        const qsizetype start = i;
        while (i < html_.size() && !isHtmlSpace(html_.at(i)) && html_.at(i) != u'>') {
            ++i;
        }
        value = decodeEntities(html_.mid(start, i - start));
        return true;
    }

    QStringView html_;
    qsizetype pos_ = 0;
    QString rawEnd_;
    bool markupEnded_ = false;
};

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
    if (color.startsWith(u'#')) {
        bool ok = false;
        const quint32 rgb = color.mid(1).toUInt(&ok, 16);
        return ok ? std::optional<quint32>(rgb) : std::nullopt;
    }
    return namedColor(color);
}

namespace {

// ---------------------------------------------------------------------------------------
// CSS values. Only values of a known, harmless shape survive; the rest is dropped.

QString cssValue(QString value) {
    value = value.trimmed().toLower();
    if (value.endsWith(QLatin1String("!important"))) {
        value.chop(10);
    }
    return value.trimmed();
}

QString hexColor(quint32 rgb) {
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
            return QStringLiteral("#%1%1%2%2%3%3").arg(hex.at(0)).arg(hex.at(1)).arg(hex.at(2));
        }
        if (hex.size() == 6 || hex.size() == 8) {  // #rrggbb, #rrggbbaa
            return u'#' + hex.left(6).toString();
        }
        return {};
    }
    if (value.startsWith(QLatin1String("rgb(")) || value.startsWith(QLatin1String("rgba("))) {
        return rgbFunctionColor(value);
    }
    return namedColor(value) ? value : QString();
}

namespace {

// A number with pt or px, e.g. "10.5pt" or "16px"; relative sizes (em, %, small) are dropped
// because a stored text has no parent size to be relative to.
QString sanitizeFontSize(const QString& raw) {
    const QString value = cssValue(raw);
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
    if (value.startsWith(u'+') || value.startsWith(u'-')) {
        size += 3;
    }
    return QLatin1String(points[std::clamp(size, 1, 7) - 1]);
}

bool isFamilyChar(QChar c) {
    return c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_';
}

}  // namespace

// "'Noto Sans CJK SC', \"SimSun\"" -> "Noto Sans CJK SC,SimSun". A family with any other
// character throws the whole value away rather than guessing what was meant.
QString sanitizeFontFamily(const QString& raw) {
    QString value = raw;
    value.remove(u'"').remove(u'\'');
    if (value.endsWith(QLatin1String("!important"), Qt::CaseInsensitive)) {
        value.chop(10);
    }
    QStringList families;
    for (const QString& part : value.split(u',')) {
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
    return result.size() <= 200 ? result : QString();
}

namespace {

// ---------------------------------------------------------------------------------------
// Formats

// What one element changes; unset members inherit.
struct Effect {
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<VAlign> valign;
    QString color;
    QString fontSize;
    QString fontFamily;

    void applyTo(Format& format) const {
        format.bold = bold.value_or(format.bold);
        format.italic = italic.value_or(format.italic);
        format.underline = underline.value_or(format.underline);
        format.valign = valign.value_or(format.valign);
        if (!color.isEmpty()) {
            format.color = color;
        }
        if (!fontSize.isEmpty()) {
            format.fontSize = fontSize;
        }
        if (!fontFamily.isEmpty()) {
            format.fontFamily = fontFamily;
        }
    }
};

std::optional<bool> fontWeightIsBold(const QString& value) {
    if (value == QLatin1String("bold") || value == QLatin1String("bolder")) {
        return true;
    }
    if (value == QLatin1String("normal") || value == QLatin1String("lighter")) {
        return false;
    }
    bool ok = false;
    const int weight = value.toInt(&ok);
    return ok ? std::optional<bool>(weight >= 600) : std::nullopt;
}

void applyDeclaration(Effect& effect, const QString& property, const QString& raw) {
    const QString value = cssValue(raw);
    if (property == QLatin1String("font-weight")) {
        effect.bold = fontWeightIsBold(value);
    } else if (property == QLatin1String("font-style")) {
        if (value == QLatin1String("italic") || value == QLatin1String("oblique")) {
            effect.italic = true;
        } else if (value == QLatin1String("normal")) {
            effect.italic = false;
        }
    } else if (property == QLatin1String("text-decoration") ||
               property == QLatin1String("text-decoration-line")) {
        if (value.contains(QLatin1String("underline"))) {
            effect.underline = true;
        } else if (value == QLatin1String("none")) {
            effect.underline = false;
        }
    } else if (property == QLatin1String("vertical-align")) {
        if (value == QLatin1String("super")) {
            effect.valign = VAlign::Super;
        } else if (value == QLatin1String("sub")) {
            effect.valign = VAlign::Sub;
        } else if (value == QLatin1String("baseline")) {
            effect.valign = VAlign::Normal;
        }
    } else if (property == QLatin1String("color")) {
        effect.color = sanitizeColor(value);
    } else if (property == QLatin1String("font-size")) {
        effect.fontSize = sanitizeFontSize(value);
    } else if (property == QLatin1String("font-family")) {
        effect.fontFamily = sanitizeFontFamily(raw);
    }
}

void applyStyle(Effect& effect, const QString& style) {
    for (const QString& declaration : style.split(u';')) {
        const qsizetype colon = declaration.indexOf(u':');
        if (colon > 0) {
            applyDeclaration(effect, declaration.left(colon).trimmed().toLower(),
                             declaration.mid(colon + 1));
        }
    }
}

Effect tagEffect(const QString& name) {
    Effect effect;
    static const QStringList bold = {"b", "strong", "th", "h1", "h2", "h3", "h4", "h5", "h6"};
    static const QStringList italic = {"i", "em", "cite", "var", "dfn"};
    if (bold.contains(name)) {
        effect.bold = true;
    } else if (italic.contains(name)) {
        effect.italic = true;
    } else if (name == QLatin1String("u") || name == QLatin1String("ins")) {
        effect.underline = true;
    } else if (name == QLatin1String("sup")) {
        effect.valign = VAlign::Super;
    } else if (name == QLatin1String("sub")) {
        effect.valign = VAlign::Sub;
    }
    return effect;
}

Effect elementEffect(const Token& tag) {
    Effect effect = tagEffect(tag.name);
    if (tag.name == QLatin1String("font")) {
        effect.color = sanitizeColor(tag.attribute(QStringLiteral("color")));
        effect.fontSize = htmlFontSize(tag.attribute(QStringLiteral("size")));
        effect.fontFamily = sanitizeFontFamily(tag.attribute(QStringLiteral("face")));
    }
    // The body's style is the editor's default font, not formatting the user chose.
    if (tag.name != QLatin1String("body") && tag.name != QLatin1String("html")) {
        applyStyle(effect, tag.attribute(QStringLiteral("style")));
    }
    return effect;
}

// ---------------------------------------------------------------------------------------
// Layout: the text as a list of formatted runs and line breaks.

// Breaks follow what a reader sees: a block boundary breaks the line only when the line has
// something on it, a <br> always does, and a block holding nothing but a <br> (Qt writes
// empty paragraphs so) is one empty line. Boundary breaks at the very start or end are not
// kept. Whitespace with a line break in it is source layout: one space inside a line,
// nothing at a line's start or end. Other spaces and tabs are kept as they are, because a
// plain text's spaces are part of it.
class Layout {
public:
    void text(QStringView decoded, const Format& format, bool pre) {
        qsizetype i = 0;
        while (i < decoded.size()) {
            qsizetype j = i;
            const bool space = isHtmlSpace(decoded.at(i));
            bool lineEnd = false;
            while (j < decoded.size() && isHtmlSpace(decoded.at(j)) == space) {
                lineEnd = lineEnd || decoded.at(j) == u'\n' || decoded.at(j) == u'\r';
                ++j;
            }
            const QStringView run = decoded.mid(i, j - i);
            if (!lineEnd) {
                content(run, format);
            } else if (pre) {
                preformatted(run, format);
            } else {
                softSpace(format);
            }
            i = j;
        }
    }

    void lineBreak() {
        if (blockFresh_) {
            placeholder_ = true;
            blockFresh_ = false;
            return;
        }
        resolvePlaceholder(false);
        flushPendingBreak();
        softSpace_.reset();
        appendBreak();
        lineOpen_ = false;
    }

    void blockStart() {
        boundary();
        blockFresh_ = true;
    }

    void blockEnd() {
        boundary();
        blockFresh_ = false;
    }

    // Table cells sit side by side: a space between them.
    void cellStart(const Format& format) { softSpace(format); }

    QList<Piece> finish() {
        resolvePlaceholder(true);
        return pieces_;
    }

private:
    void boundary() {
        resolvePlaceholder(true);
        softSpace_.reset();
        if (lineOpen_) {
            pendingBreak_ = true;
            lineOpen_ = false;
        }
    }

    void content(QStringView run, const Format& format) {
        resolvePlaceholder(false);
        flushPendingBreak();
        if (softSpace_ && lineOpen_) {
            append(u" ", *softSpace_);
        }
        softSpace_.reset();
        append(run, format);
        lineOpen_ = true;
        blockFresh_ = false;
    }

    // Inside <pre> every line break counts.
    void preformatted(QStringView run, const Format& format) {
        for (qsizetype k = 0; k < run.size(); ++k) {
            const QChar c = run.at(k);
            if (c == u'\r' && k + 1 < run.size() && run.at(k + 1) == u'\n') {
                continue;
            }
            if (c == u'\r' || c == u'\n') {
                lineBreak();
            } else {
                content(run.mid(k, 1), format);
            }
        }
    }

    void softSpace(const Format& format) {
        if (lineOpen_) {
            softSpace_ = format;
        }
    }

    // A <br> alone in a block is an empty line once the block ends; followed by text it
    // was a real line break.
    void resolvePlaceholder(bool blockEnded) {
        if (!placeholder_) {
            return;
        }
        placeholder_ = false;
        flushPendingBreak();
        if (blockEnded) {
            lineOpen_ = true;
        } else {
            appendBreak();
        }
    }

    void flushPendingBreak() {
        if (pendingBreak_) {
            pendingBreak_ = false;
            appendBreak();
        }
    }

    void append(QStringView run, const Format& format) {
        if (!pieces_.isEmpty() && !pieces_.last().lineBreak && pieces_.last().format == format) {
            pieces_.last().text += run;
        } else {
            pieces_.append(Piece{run.toString(), format, false});
        }
    }

    void appendBreak() { pieces_.append(Piece{{}, {}, true}); }

    QList<Piece> pieces_;
    bool pendingBreak_ = false;
    bool lineOpen_ = false;
    bool blockFresh_ = false;
    bool placeholder_ = false;
    std::optional<Format> softSpace_;
};

// ---------------------------------------------------------------------------------------
// Reading HTML into pieces

bool isVoidElement(const QString& name) {
    static const QStringList names = {"area",  "base",  "br",       "col",   "embed", "hr",
                                      "img",   "input", "link",     "meta",  "param", "source",
                                      "track", "wbr",   "basefont", "frame", "keygen"};
    return names.contains(name);
}

bool isBlockElement(const QString& name) {
    static const QStringList names = {
        "p",      "div",      "li",      "tr",      "ul",         "ol",
        "dl",     "dt",       "dd",      "table",   "h1",         "h2",
        "h3",     "h4",       "h5",      "h6",      "blockquote", "pre",
        "hr",     "address",  "center",  "section", "article",    "header",
        "footer", "nav",      "aside",   "main",    "figure",     "figcaption",
        "form",   "fieldset", "caption", "details", "summary",    "legend"};
    return names.contains(name);
}

// Dropped together with everything inside them.
bool isSkippedElement(const QString& name) {
    static const QStringList names = {"script", "style",  "head", "title", "template", "noscript",
                                      "iframe", "object", "svg",  "math",  "select",   "textarea"};
    return names.contains(name);
}

// What may stand in a <head>; anything else means the author forgot to close it.
bool belongsToHead(const QString& name) {
    static const QStringList names = {"meta",   "link", "title",    "style",
                                      "script", "base", "noscript", "template"};
    return names.contains(name);
}

class Reader {
public:
    QList<Piece> read(const QString& html) {
        Tokenizer tokenizer(html);
        Token token;
        while (tokenizer.next(token)) {
            if (!skipped_.isEmpty() && stillSkipping(token)) {
                continue;
            }
            switch (token.kind) {
                case Token::Kind::Text:
                    layout_.text(token.text, currentFormat(), preDepth_ > 0);
                    break;
                case Token::Kind::Start:
                    startTag(token);
                    break;
                case Token::Kind::End:
                    endTag(token.name);
                    break;
            }
        }
        return layout_.finish();
    }

private:
    struct Element {
        QString name;
        Effect effect;
    };

    // Deeper nesting than this is junk; it no longer adds formatting.
    static constexpr qsizetype kMaxDepth = 256;

    bool stillSkipping(const Token& token) {
        const bool inHead = skipped_.size() == 1 && skipped_.first() == QLatin1String("head");
        if (inHead && ((token.kind == Token::Kind::Start && !belongsToHead(token.name)) ||
                       (token.kind == Token::Kind::Text && !token.text.trimmed().isEmpty()))) {
            skipped_.clear();
            return false;
        }
        if (token.kind == Token::Kind::Start && isSkippedElement(token.name) &&
            !token.selfClosing) {
            skipped_.append(token.name);
        } else if (token.kind == Token::Kind::End && token.name == skipped_.last()) {
            skipped_.removeLast();
        }
        return true;
    }

    void startTag(const Token& tag) {
        if (isSkippedElement(tag.name)) {
            if (!tag.selfClosing) {
                skipped_.append(tag.name);
            }
            return;
        }
        if (tag.name == QLatin1String("br")) {
            layout_.lineBreak();
            return;
        }
        const bool block = isBlockElement(tag.name);
        if (block) {
            layout_.blockStart();
        } else if (tag.name == QLatin1String("td") || tag.name == QLatin1String("th")) {
            layout_.cellStart(currentFormat());
        }
        if (isVoidElement(tag.name) || tag.selfClosing || stack_.size() >= kMaxDepth) {
            if (block) {
                layout_.blockEnd();
            }
            return;
        }
        stack_.append(Element{tag.name, elementEffect(tag)});
        if (tag.name == QLatin1String("pre")) {
            ++preDepth_;
        }
    }

    void endTag(const QString& name) {
        if (name == QLatin1String("br")) {  // browsers read </br> as <br>
            layout_.lineBreak();
            return;
        }
        qsizetype index = stack_.size() - 1;
        while (index >= 0 && stack_.at(index).name != name) {
            --index;
        }
        bool block = isBlockElement(name);
        if (index >= 0) {
            // Closing an outer element closes whatever was left open inside it.
            while (stack_.size() > index) {
                const QString closed = stack_.takeLast().name;
                block = block || isBlockElement(closed);
                preDepth_ -= closed == QLatin1String("pre") ? 1 : 0;
            }
        }
        if (block) {
            layout_.blockEnd();
        }
    }

    Format currentFormat() const {
        Format format;
        for (const auto& element : stack_) {
            element.effect.applyTo(format);
        }
        return format;
    }

    Layout layout_;
    QList<Element> stack_;
    QStringList skipped_;
    int preDepth_ = 0;
};

}  // namespace

QList<Piece> readPieces(const QString& html) {
    return Reader().read(html);
}

}  // namespace richtext::detail
