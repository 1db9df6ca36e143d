#pragma once

// The reader behind the stored rich text, shared inside question/ by the model
// (RichTextModel), the sanitiser (RichTextSanitiser) and the RTF writer (RtfWriter): any HTML
// read leniently into runs of one format and line breaks, and the entity, colour and CSS
// value rules they all follow. An internal header: nothing outside those files includes it.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace richtext::detail {

enum class VAlign { Normal, Super, Sub };

struct Format {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    VAlign valign = VAlign::Normal;
    QString color;
    QString fontSize;
    QString fontFamily;

    bool operator==(const Format&) const = default;

    QString spanStyle() const {
        QStringList parts;
        if (!color.isEmpty()) {
            parts.append(QLatin1String("color:") + color);
        }
        if (!fontSize.isEmpty()) {
            parts.append(QLatin1String("font-size:") + fontSize);
        }
        if (!fontFamily.isEmpty()) {
            parts.append(QLatin1String("font-family:") + fontFamily);
        }
        return parts.join(u';');
    }
};

struct Piece {
    QString text;
    Format format;
    bool lineBreak = false;
};

// Any HTML as formatted runs and line breaks, following what a reader sees (see Layout in
// RichTextRuns.cpp for the rules); formatting is reduced to what a Format can hold.
QList<Piece> readPieces(const QString& html);

// Reads "&#NNN;" / "&#xHH;" / "&name;" at `at` (which holds '&'). Returns the decoded text and
// moves `at` past the reference, or nothing when there is no reference.
std::optional<QString> readEntity(QStringView text, qsizetype& at);

// The text with &, < and > escaped as entities.
QString escapeText(QStringView text);

bool isHtmlSpace(QChar c);
bool isAsciiLetter(QChar c);

// The RGB value of a colour in its sanitised form (#rrggbb or a name).
std::optional<quint32> colorValue(const QString& color);

// A CSS colour as #rrggbb or a CSS colour name; empty when it is of no known, harmless shape.
QString sanitizeColor(const QString& raw);

// A font-family list as bare families joined by commas; empty when a family has any
// character other than letters, digits, spaces, '-' and '_'.
QString sanitizeFontFamily(const QString& raw);

}  // namespace richtext::detail
