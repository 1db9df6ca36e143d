/*
 * Turns HTML formatting into Effect values and lays out text into a list of Piece values.
 * elementEffect reads a tag's own formatting (its name, the attributes of <font> and its style
 * attribute) into an Effect. Layout receives text runs, line breaks and block starts and ends from
 * its caller and appends pieces, merging neighbours of equal format. Its flags lineOpen_,
 * blockFresh_, pendingBreak_ and placeholder_, with softSpace_, hold breaks and spaces back so
 * that adjacent block boundaries give one break, no break opens or closes the output, and a
 * white-space run that contains a line end becomes a single space between content. finish resolves
 * a trailing <br> and returns the pieces.
 */
#include "question/RichTextFormat.h"

#include "question/CssValues.h"
#include "question/HtmlTokenizer.h"

#include <optional>

namespace richtext::detail {

namespace {

// "bolder" and "lighter" are taken as absolute. A number of 600 or more is bold ("700" true, "400"
// false); any other value gives nullopt.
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
    // Other properties use cssValue's result; font-family takes the raw text.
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
        // contains() makes "underline overline" count; values such as "line-through" leave
        // underline as it was.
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
    // Each declaration assigns in turn, so a later one for the same property overrides an earlier
    // one; a declaration without ':' or with an empty name is skipped.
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
    // Headings and table headers count as bold. Each name sets at most one field, since the tests
    // are exclusive.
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

}  // namespace

// The tag's own effect comes first, then <font> attributes, then the style, so the style wins: <b
// style="font-weight:normal"> is not bold.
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

// Splits the text into alternating runs of white space and non-space. A white-space run without CR
// or LF is kept as content, so "a  b" keeps both spaces. A run with a line end becomes one soft
// space, or one break per line end inside <pre>.
void Layout::text(QStringView decoded, const Format& format, bool pre) {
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

// A <br> right after a block start becomes a placeholder (see resolvePlaceholder). Otherwise any
// pending block break goes out first, and a pending soft space is dropped so that no space is left
// before the break.
void Layout::lineBreak() {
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

void Layout::blockStart() {
    boundary();
    blockFresh_ = true;
}

void Layout::blockEnd() {
    boundary();
    blockFresh_ = false;
}

// A trailing placeholder is resolved as a block end; pendingBreak_ is never flushed here, so the
// output does not end with a break.
QList<Piece> Layout::finish() {
    resolvePlaceholder(true);
    return pieces_;
}

// An open line becomes one pending break. A second boundary with no content between adds nothing,
// because lineOpen_ is already false.
void Layout::boundary() {
    resolvePlaceholder(true);
    softSpace_.reset();
    if (lineOpen_) {
        pendingBreak_ = true;
        lineOpen_ = false;
    }
}

void Layout::content(QStringView run, const Format& format) {
    resolvePlaceholder(false);
    flushPendingBreak();
    // A soft space is written only between content on the same line, in the format it had where
    // the white space was.
    if (softSpace_ && lineOpen_) {
        append(u" ", *softSpace_);
    }
    softSpace_.reset();
    append(run, format);
    lineOpen_ = true;
    blockFresh_ = false;
}

// Inside <pre> every line break counts.
void Layout::preformatted(QStringView run, const Format& format) {
    for (qsizetype k = 0; k < run.size(); ++k) {
        const QChar c = run.at(k);
        // "\r\n" is one break: the '\r' is skipped and the '\n' breaks. Other characters are
        // appended one by one and merged by append.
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

void Layout::softSpace(const Format& format) {
    // White space at the start of a line is dropped.
    if (lineOpen_) {
        softSpace_ = format;
    }
}

// A <br> alone in a block is an empty line once the block ends; followed by text it
// was a real line break.
void Layout::resolvePlaceholder(bool blockEnded) {
    if (!placeholder_) {
        return;
    }
    placeholder_ = false;
    flushPendingBreak();
    // In "<p><br></p><p>x</p>" the placeholder marks the line open, the block end turns that into
    // a pending break, and x is preceded by one break. Followed by text in the same block, the
    // break is appended at once.
    if (blockEnded) {
        lineOpen_ = true;
    } else {
        appendBreak();
    }
}

void Layout::flushPendingBreak() {
    if (pendingBreak_) {
        pendingBreak_ = false;
        appendBreak();
    }
}

void Layout::append(QStringView run, const Format& format) {
    // Neighbours merge when neither is a line break and the formats are equal: "a", " " and "b" in
    // one format become the single piece "a b".
    if (!pieces_.isEmpty() && !pieces_.last().lineBreak && pieces_.last().format == format) {
        pieces_.last().text += run;
    } else {
        pieces_.append(Piece{run.toString(), format, false});
    }
}

}  // namespace richtext::detail
