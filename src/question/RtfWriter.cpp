/*
 * Turns stored rich text into RTF. readPieces splits the text into formatted pieces, and
 * rtfControlWords turns each piece's format into control words. Along the way it numbers colours
 * and fonts in a shared RtfTables in the order they first appear, and escapeRtf writes the text.
 * RtfWriter appends each paragraph's body first and builds the header from the tables only in
 * document(), so the tables cover every paragraph added before. rtfLiteral and rtfAscii escape
 * plain text and existing RTF with the same character rules.
 */
#include "question/RtfWriter.h"

#include "question/CssValues.h"
#include "question/RichTextFormat.h"
#include "question/RichTextRuns.h"

#include <QStringEncoder>

#include <algorithm>
#include <cmath>

namespace richtext {

using detail::colorValue;
using detail::Format;
using detail::Piece;
using detail::readPieces;
using detail::sanitizeColor;
using detail::sanitizeFontFamily;
using detail::VAlign;

namespace {

void appendRtfChar(QString& out, QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\\' || u == u'{' || u == u'}') {
        out += u'\\';
        out += c;
    } else if (u == u'\t') {
        out += QLatin1String("\\tab ");
    } else if (u == 0xA0) {
        out += QLatin1String("\\~");
    } else if (u < 0x20) {
        // Other control characters have no place in a document.
    } else if (u < 0x80) {
        out += c;
    } else {
        // \uN takes a signed 16-bit number; '?' is the fallback for readers without Unicode.
        out += QStringLiteral("\\u%1?").arg(static_cast<qint16>(u));
    }
}

QString escapeRtf(QStringView text) {
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        appendRtfChar(out, c);
    }
    return out;
}

// Font names in the font table follow the table's charset (GB2312/GBK) as \'hh bytes, the
// form every RTF reader knows; what GB18030 cannot take falls back to \uN?.
QString escapeFontName(const QString& name) {
    QStringEncoder encoder("GB18030");
    QString out;
    for (const QChar c : name) {
        if (c.unicode() < 0x80 || !encoder.isValid() || c.isSurrogate()) {
            appendRtfChar(out, c);
            continue;
        }
        const QByteArray bytes = encoder.encode(QStringView(&c, 1));
        for (const char byte : bytes) {
            // Each byte is written as two lower-case hex digits, zero-padded, e.g. byte 0x0A as
            // \'0a.
            out += QStringLiteral("\\'%1").arg(static_cast<uint>(static_cast<uchar>(byte)), 2, 16,
                                               QChar(u'0'));
        }
    }
    return out;
}

// Half-points: 10.5pt -> 21, 16px (12pt) -> 24.
int halfPoints(const QString& fontSize) {
    // The last two characters are taken as the unit and cut off. "px" is converted at 0.75pt per
    // pixel and anything else is read as points. The result is rounded to the nearest half-point
    // and kept at 1 or more, so "0.1pt" still gives \fs1.
    const double number = fontSize.chopped(2).toDouble();
    const double points = fontSize.endsWith(QLatin1String("px")) ? number * 0.75 : number;
    return std::max(1, static_cast<int>(std::lround(points * 2)));
}

QString rtfControlWords(const Format& format, RtfTables& tables) {
    QString words;
    if (format.bold) {
        words += QLatin1String("\\b");
    }
    if (format.italic) {
        words += QLatin1String("\\i");
    }
    if (format.underline) {
        words += QLatin1String("\\ul");
    }
    if (format.valign == VAlign::Super) {
        words += QLatin1String("\\super");
    } else if (format.valign == VAlign::Sub) {
        words += QLatin1String("\\sub");
    }
    // Index 0 means the colour was empty or not understood; then no \cf is written and the text
    // keeps the auto colour.
    if (const int color = format.color.isEmpty() ? 0 : tables.colorIndex(format.color)) {
        words += QStringLiteral("\\cf%1").arg(color);
    }
    if (!format.fontSize.isEmpty()) {
        words += QStringLiteral("\\fs%1").arg(halfPoints(format.fontSize));
    }
    if (!format.fontFamily.isEmpty()) {
        // Written even when the index is 0, the default font.
        words += QStringLiteral("\\f%1").arg(tables.fontIndex(format.fontFamily));
    }
    return words;
}

const QString kDefaultFont = QStringLiteral("SimSun");
const QString kDefaultFontAlternative = QStringLiteral("Noto Sans CJK SC");

}  // namespace

// Font 0 is present from the start, so fontTable can read fonts_.first() and fontIndex can match
// the default by name.
RtfTables::RtfTables() : fonts_{kDefaultFont} {}

int RtfTables::colorIndex(const QString& cssColor) {
    const auto rgb = colorValue(sanitizeColor(cssColor));
    if (!rgb) {
        return 0;
    }
    // Colours are deduplicated by RGB value. The number returned is one past the list position
    // because entry 0 of the written table is the empty auto entry: the first two distinct colours
    // get 1 and 2, and a repeat of the first gets 1 again.
    qsizetype index = colors_.indexOf(*rgb);
    if (index < 0) {
        colors_.append(*rgb);
        index = colors_.size() - 1;
    }
    return static_cast<int>(index) + 1;
}

int RtfTables::fontIndex(const QString& family) {
    // Only the first family of a list counts, compared without case, so "simsun, serif" maps to
    // font 0; an unknown family is appended and gets the next number.
    const QString first = sanitizeFontFamily(family).section(u',', 0, 0);
    if (first.isEmpty()) {
        return 0;
    }
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        if (fonts_.at(i).compare(first, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    fonts_.append(first);
    return static_cast<int>(fonts_.size() - 1);
}

void RtfTables::appendColor(quint32 rgb) {
    // Only the low 24 bits are kept, since colorTable reads them as the red, green and blue bytes.
    colors_.append(rgb & 0xFFFFFF);
}

void RtfTables::setFont(int number, const QString& family) {
    // Font numbers are small; a huge one is junk and would only blow the table up.
    constexpr int lastFontNumber = 1023;
    if (number < 0 || number > lastFontNumber || family.trimmed().isEmpty()) {
        return;
    }
    // Numbers skipped on the way are filled with the default font, so a position in fonts_ stays
    // equal to its RTF font number.
    while (fonts_.size() <= number) {
        fonts_.append(kDefaultFont);
    }
    fonts_[number] = family.trimmed();
}

QString RtfTables::fontTable() const {
    QString table = QStringLiteral("{\\fonttbl");
    // The alternative name is written only while font 0 is still the built-in default; a font 0
    // taken over with setFont writes its own name, escaped.
    if (fonts_.first() == kDefaultFont) {
        table += QStringLiteral("{\\f0\\fnil\\fcharset134 %1{\\*\\falt %2};}")
                     .arg(kDefaultFont, kDefaultFontAlternative);
    } else {
        table +=
            QStringLiteral("{\\f0\\fnil\\fcharset134 %1;}").arg(escapeFontName(fonts_.first()));
    }
    for (qsizetype i = 1; i < fonts_.size(); ++i) {
        table += QStringLiteral("{\\f%1\\fnil\\fcharset134 %2;}")
                     .arg(QString::number(i), escapeFontName(fonts_.at(i)));
    }
    return table + u'}';
}

QString RtfTables::colorTable() const {
    // The bare ';' right after \colortbl is the auto entry 0, so list position i is written as
    // colour i + 1.
    QString table = QStringLiteral("{\\colortbl;");
    for (const quint32 rgb : colors_) {
        table += QStringLiteral("\\red%1\\green%2\\blue%3;")
                     .arg((rgb >> 16) & 0xFF)
                     .arg((rgb >> 8) & 0xFF)
                     .arg(rgb & 0xFF);
    }
    return table + u'}';
}

QString toRtf(const QString& rich, RtfTables& tables) {
    QString out;
    for (const Piece& piece : readPieces(rich)) {
        if (piece.lineBreak) {
            out += QLatin1String("\\line ");
            continue;
        }
        const QString words = rtfControlWords(piece.format, tables);
        // Unformatted text goes out bare. Formatted text gets a group of its own so its control
        // words end with it. The space after the words only ends the last control word, e.g. bold
        // "x" gives {\b x}.
        if (words.isEmpty()) {
            out += escapeRtf(piece.text);
        } else {
            out += u'{' + words + u' ' + escapeRtf(piece.text) + u'}';
        }
    }
    return out;
}

QString toRtf(const QString& rich) {
    RtfTables tables;
    return toRtf(rich, tables);
}

void RtfWriter::addParagraph(const QString& rich) {
    // Each paragraph ends with \par; its colours and fonts go into the writer's shared tables.
    body_ += toRtf(rich, tables_) + QLatin1String("\\par\n");
}

QString RtfTables::documentHeader() const {
    return QLatin1String("\\ansi\\ansicpg936\\deff0\\uc1\n") + fontTable() + u'\n' + colorTable() +
           QLatin1String("\n\\pard\\plain\\f0\\fs24\n");
}

QString RtfWriter::document() const {
    // The header is built here, after all paragraphs, because only now do the tables hold every
    // colour and font the body uses.
    return QLatin1String("{\\rtf1") + tables_.documentHeader() + body_ + u'}';
}

QString rtfDocument(const QStringList& paragraphs) {
    RtfWriter writer;
    for (const QString& paragraph : paragraphs) {
        writer.addParagraph(paragraph);
    }
    return writer.document();
}

QString rtfLiteral(const QString& plain) {
    QString out;
    out.reserve(plain.size() * 2);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain.at(i);
        if (c == u'\r' || c == u'\n') {
            // "\r\n" counts as one break, so "a\r\nb\rc" gives a, b and c separated by two \par.
            if (c == u'\r' && i + 1 < plain.size() && plain.at(i + 1) == u'\n') {
                ++i;
            }
            out += QLatin1String("\\par\n");
        } else {
            appendRtfChar(out, c);
        }
    }
    return out;
}

QString rtfAscii(const QString& rtf) {
    QString out;
    out.reserve(rtf.size());
    for (const QChar c : rtf) {
        // ASCII, backslashes and braces included, passes through untouched because the input is
        // already RTF; only the other characters are escaped.
        if (c.unicode() < 0x80) {
            out += c;
        } else {
            appendRtfChar(out, c);
        }
    }
    return out;
}

}  // namespace richtext
