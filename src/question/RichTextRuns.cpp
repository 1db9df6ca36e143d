/*
 * Reads any HTML into the formatted runs and breaks of a Layout. Tokens from the Tokenizer are
 * handled in order: text goes to the Layout with the format built from the stack of open elements,
 * and start and end tags push and pop that stack. A separate list of skipped element names
 * swallows everything inside script, style and similar elements. A head also ends as soon as
 * something that cannot stand in it appears. Block elements tell the Layout where blocks start and
 * end, td and th add a cell space, and open pre elements are counted so that their text is passed
 * as preformatted.
 */
#include "question/RichTextRuns.h"

#include "question/HtmlTokenizer.h"

#include <QStringList>

namespace richtext::detail {

namespace {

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
            // While any skipped element is open, tokens only update the skip list and never reach
            // the Layout.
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
        // A head ends implicitly only when it is the only skipped element; inside head>style, for
        // example, text is style content.
        const bool inHead = skipped_.size() == 1 && skipped_.first() == QLatin1String("head");
        if (inHead && ((token.kind == Token::Kind::Start && !belongsToHead(token.name)) ||
                       (token.kind == Token::Kind::Text && !token.text.trimmed().isEmpty()))) {
            // A start tag that cannot be in a head, or non-blank text, ends the head. Returning
            // false lets the same token be handled normally.
            skipped_.clear();
            return false;
        }
        // Nested skipped elements are stacked, so "<svg><svg></svg></svg>" skips up to the last
        // end tag. End tags of other names are ignored.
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
            // A self-closing one, such as "<script/>", is dropped on its own and starts no
            // skipping.
            if (!tag.selfClosing) {
                skipped_.append(tag.name);
            }
            return;
        }
        // A <br> pushes nothing, so its end tag cannot close anything.
        if (tag.name == QLatin1String("br")) {
            layout_.lineBreak();
            return;
        }
        const bool block = isBlockElement(tag.name);
        if (block) {
            // The block starts before the void check, so an <hr>, which is both void and block,
            // gets its start and its end at once.
            layout_.blockStart();
        } else if (tag.name == QLatin1String("td") || tag.name == QLatin1String("th")) {
            layout_.cellStart(currentFormat());
        }
        // Elements that are not pushed add no formatting. Past kMaxDepth this holds even for
        // ordinary inline elements.
        if (isVoidElement(tag.name) || tag.selfClosing || stack_.size() >= kMaxDepth) {
            if (block) {
                layout_.blockEnd();
            }
            return;
        }
        stack_.append(Element{tag.name, elementEffect(tag)});
        if (tag.name == QLatin1String("pre")) {
            // Nested pre elements are counted, so text stays preformatted until the last one
            // closes.
            ++preDepth_;
        }
    }

    void endTag(const QString& name) {
        if (name == QLatin1String("br")) {  // browsers read </br> as <br>
            layout_.lineBreak();
            return;
        }
        // The search runs from the innermost element outward. An end tag with no match leaves the
        // stack unchanged, but a block name still ends the block.
        qsizetype index = stack_.size() - 1;
        while (index >= 0 && stack_.at(index).name != name) {
            --index;
        }
        bool block = isBlockElement(name);
        if (index >= 0) {
            // Closing an outer element closes whatever was left open inside it.
            while (stack_.size() > index) {
                const QString closed = stack_.takeLast().name;
                // Closing any block on the way ends a block too: "<span><p>x</span>" also closes
                // the p.
                block = block || isBlockElement(closed);
                preDepth_ -= closed == QLatin1String("pre") ? 1 : 0;
            }
        }
        if (block) {
            layout_.blockEnd();
        }
    }

    // Rebuilt for every text token, outermost element first, so inner effects override outer ones;
    // the cost grows with depth, which kMaxDepth bounds.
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
    // A fresh Reader for each call, so no state carries over between inputs.
    return Reader().read(html);
}

}  // namespace richtext::detail
