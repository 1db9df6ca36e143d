#pragma once

// Formats and layout of the rich text reader in question/: what an element does to the format
// of the text inside it, and the text as formatted runs and line breaks. An internal header.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace richtext::detail {

struct Token;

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

// What an element does: its tag, a <font>'s colour, size and face, and its style attribute.
Effect elementEffect(const Token& tag);

// Layout: the text as a list of formatted runs and line breaks.
//
// Breaks follow what a reader sees: a block boundary breaks the line only when the line has
// something on it, a <br> always does, and a block holding nothing but a <br> (Qt writes
// empty paragraphs so) is one empty line. Boundary breaks at the very start or end are not
// kept. Whitespace with a line break in it is source layout: one space inside a line,
// nothing at a line's start or end. Other spaces and tabs are kept as they are, because a
// plain text's spaces are part of it.
class Layout {
public:
    void text(QStringView decoded, const Format& format, bool pre);
    void lineBreak();
    void blockStart();
    void blockEnd();

    // Table cells sit side by side: a space between them.
    void cellStart(const Format& format) { softSpace(format); }

    QList<Piece> finish();

private:
    void boundary();
    void content(QStringView run, const Format& format);
    void preformatted(QStringView run, const Format& format);
    void softSpace(const Format& format);
    void resolvePlaceholder(bool blockEnded);
    void flushPendingBreak();
    void append(QStringView run, const Format& format);

    void appendBreak() { pieces_.append(Piece{{}, {}, true}); }

    QList<Piece> pieces_;
    bool pendingBreak_ = false;
    bool lineOpen_ = false;
    bool blockFresh_ = false;
    bool placeholder_ = false;
    std::optional<Format> softSpace_;
};

}  // namespace richtext::detail
