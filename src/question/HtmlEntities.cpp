/*
 * Decodes HTML character references and escapes text for the stored form. decodeEntities scans for
 * '&' and hands each position to readEntity, which reads either a numeric reference (decimal or
 * hex, at most eight digits, ';' optional) or a named one looked up in a fixed table by
 * namedEntity. When readEntity finds no reference, the '&' is copied as text. escapeText goes the
 * other way: only &, < and > become entities.
 */
#include "question/HtmlEntities.h"

#include <optional>

namespace richtext::detail {

namespace {

// One name and the single UTF-16 code unit it stands for; every value in the table lies in the
// BMP, so one char16_t is enough.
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

// A linear scan with a case-sensitive comparison, so "Delta" and "delta" give different letters
// and "AMP" finds nothing; a name not in the table, including the empty one from "&;", gives
// nullopt.
std::optional<char16_t> namedEntity(QStringView name) {
    for (const auto& entity : kEntities) {
        if (name == QLatin1String(entity.name)) {
            return entity.value;
        }
    }
    return std::nullopt;
}

}  // namespace

// The digits 0-9 count in every base; a-f and A-F count only when base is 16, so any other base
// behaves as 10.
bool isAsciiDigit(QChar c, int base) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return true;
    }
    return base == 16 && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F'));
}

// Reads "&#NNN;" / "&#xHH;" / "&name;" at `at` (which holds '&'). Returns the decoded text and
// moves `at` past the reference, or nothing when there is no reference.
std::optional<QString> readEntity(QStringView text, qsizetype& at) {
    // i starts just past the '&'. `at` is written only on success, so a failed read leaves the
    // caller's position on the '&'.
    qsizetype i = at + 1;
    if (i < text.size() && text.at(i) == u'#') {
        ++i;
        int base = 10;
        if (i < text.size() && (text.at(i) == u'x' || text.at(i) == u'X')) {
            base = 16;
            ++i;
        }
        const qsizetype digitsStart = i;
        // At most eight digits are read, so toUInt cannot overflow 32 bits. Later digits stay
        // text: "&#123456789;" reads 12345678, which is above 0x10FFFF and becomes U+FFFD, and
        // "9;" remains literal.
        while (i < text.size() && isAsciiDigit(text.at(i), base) && i - digitsStart < 8) {
            ++i;
        }
        // "&#;" and "&#x;" have no digits and are no reference.
        if (i == digitsStart) {
            return std::nullopt;
        }
        char32_t code = text.mid(digitsStart, i - digitsStart).toUInt(nullptr, base);
        // For numeric references the ';' is optional: "&#65B" gives "A" followed by "B".
        if (i < text.size() && text.at(i) == u';') {
            ++i;
        }
        // Browsers show the replacement character for these; so do we.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            code = 0xFFFD;
        }
        at = i;
        // A code point above U+FFFF comes out as a surrogate pair, e.g. "&#x1F600;" gives two code
        // units.
        return QString::fromUcs4(&code, 1);
    }
    // A name is made of ASCII letters and digits and the loop stops once i - at exceeds 10, so a
    // name longer than ten characters never reaches its ';' and is left as text.
    while (i < text.size() && i - at <= 10 && text.at(i).isLetterOrNumber() &&
           text.at(i).unicode() < 128) {
        ++i;
    }
    // Unlike numeric references a named one needs its ';': "&amp" and "&amp x" stay literal.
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

QString decodeEntities(QStringView text) {
    // With no '&' there is nothing to decode.
    if (!text.contains(u'&')) {
        return text.toString();
    }
    QString out;
    // Decoding never lengthens the text (each reference takes at least three characters and yields
    // at most two), so this reserve is enough.
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text.at(i) == u'&') {
            // On failure the '&' alone is copied and scanning resumes at the next character, so
            // "&&amp;" gives "&&".
            if (const auto decoded = readEntity(text, i)) {
                out += *decoded;
                continue;
            }
        }
        out += text.at(i++);
    }
    return out;
}

QString escapeText(QStringView text) {
    QString out;
    // Room for a few escapes; longer output simply grows the string.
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

}  // namespace richtext::detail
