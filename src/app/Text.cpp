/*
 * Holds shared, stateless text helpers that work on UTF-16 code units: a blank test done by string
 * comparison, trimming of spaces only, leading-number parsing through one shared reader, fixed
 * number formats and a filter for typed passwords.
 */
#include "app/Text.h"

namespace text {

bool isSet(const QString& value, const QString& blank) {
    // Code-unit comparison: "" and " " are not set, "\tx" is not set because a tab sorts below a
    // space, and "x" is set.
    return value > blank;
}

QString trimSpaces(const QString& value) {
    qsizetype start = 0;
    qsizetype end = value.size();
    // Only U+0020 is trimmed; tabs, line breaks and the full-width space stay.
    while (start < end && value.at(start) == u' ') {
        ++start;
    }
    while (end > start && value.at(end - 1) == u' ') {
        --end;
    }
    return value.mid(start, end - start);
}

namespace {

// Reads an optional sign, digits and, when allowFraction, a decimal part.
double readLeading(const QString& value, bool allowFraction) {
    qsizetype i = 0;
    // Only spaces and tabs are skipped before the sign.
    while (i < value.size() && (value.at(i) == u' ' || value.at(i) == u'\t')) {
        ++i;
    }
    QString number;
    if (i < value.size() && (value.at(i) == u'-' || value.at(i) == u'+')) {
        number += value.at(i++);
    }
    bool seenPoint = false;
    for (; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // Only ASCII digits are read; a full-width digit ends the number.
        if (c.isDigit() && c.unicode() < 128) {
            number += c;
        } else if (allowFraction && c == u'.' && !seenPoint) {
            seenPoint = true;
            number += c;
        } else {
            break;
        }
    }
    bool ok = false;
    const double result = number.toDouble(&ok);
    // Nothing read, or only a sign ("-"), fails to convert and gives 0, as "abc" does.
    return ok ? result : 0.0;
}

}  // namespace

long leadingNumber(const QString& value) {
    return static_cast<long>(readLeading(value, false));
}

double leadingReal(const QString& value) {
    return readLeading(value, true);
}

QString formatFixed(double value, int decimals) {
    // Rounds to the given decimals and pads with zeros: 2.5 with 2 decimals gives "2.50".
    return QString::number(value, 'f', decimals);
}

QString zeroPadded(long value, int width) {
    // Pads on the left only; a number wider than width is not cut: 7 at width 3 gives "007", and
    // 1234 gives "1234".
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString left(const QString& value, int n) {
    // A zero or negative n gives an empty text.
    return n <= 0 ? QString() : value.left(n);
}

QString orDefault(const QString& value, const QString& fallback) {
    return isSet(value) ? value : fallback;
}

QString plainNumber(double value) {
    QString out = QString::number(value, 'f', 6);
    // Trailing zeros, then the point, are cut only while a point remains: "10.500000" becomes
    // "10.5", and "100.000000" becomes "100" and stops there, so integer zeros survive. Anything
    // below six decimals is lost: 0.0000001 gives "0".
    while (out.contains(u'.') && (out.endsWith(u'0') || out.endsWith(u'.'))) {
        out.chop(1);
    }
    return out;
}

QString cleanInput(const QString& value) {
    QString out;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const bool asciiLetterOrDigit =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        // Spaces (also the full-width one) and quotes are below or outside what is kept.
        if (asciiLetterOrDigit || (u > 256 && u != 0x3000)) {
            out += c;
        }
    }
    return out;
}

}  // namespace text
