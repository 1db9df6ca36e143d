/*
 * Splits an HTML string into text, start-tag and end-tag tokens, one per call to next. next
 * dispatches on state: while rawEnd_ names an element, text is read up to that element's end tag;
 * a '<' goes to readMarkup, which skips comments and <!...> or <?...> constructs or reads a tag
 * through readTag, readAttributes, readAttribute and readAttributeValue; anything else is read as
 * text. pos_ is the one cursor shared by all readers, and the tag readers move it only once a
 * whole tag has been read. After a tag runs off the end, markupEnded_ makes the rest of the input
 * text. The tokenizer holds only a view, so the string must outlive it.
 */
#include "question/HtmlTokenizer.h"

#include "question/HtmlEntities.h"

#include <QStringList>

#include <algorithm>

namespace richtext::detail {

bool isHtmlSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// ASCII only: a '<' before any other letter does not start a tag.
bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

namespace {

// Elements whose content is not markup: it runs to the matching end tag.
bool isRawTextElement(const QString& name) {
    // Names are compared after readTag has lowered them.
    static const QStringList names = {"script", "style",   "title",    "textarea", "xmp",
                                      "iframe", "noembed", "noframes", "noscript"};
    return names.contains(name);
}

}  // namespace

// Each turn either returns a token or moves pos_ forward (or clears rawEnd_), so the loop ends.
bool Tokenizer::next(Token& token) {
    while (pos_ < html_.size()) {
        // An empty raw text gives no token; rawEnd_ is cleared either way, so the next turn reads
        // the end tag as markup.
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
            // NotMarkup falls through to readText, which takes the '<' as text.
            if (result == Markup::Skipped) {
                continue;
            }
        }
        readText(token);
        return true;
    }
    return false;
}

void Tokenizer::readText(Token& token) {
    // A '<' that was not markup is taken as text together with what follows it.
    qsizetype end = markupEnded_ ? -1 : html_.indexOf(u'<', pos_ + 1);
    // No later '<', or markup has ended: the text runs to the end of the input.
    if (end < 0) {
        end = html_.size();
    }
    // Reset so no name or attributes from the caller's previous token remain.
    token = Token{};
    token.text = decodeEntities(html_.mid(pos_, end - pos_));
    pos_ = end;
}

bool Tokenizer::readRawText(Token& token) {
    qsizetype end = pos_;
    while (true) {
        // Each "</" is a candidate end tag; its name and the character after it are checked, so
        // "</styles" does not end a style element.
        end = html_.indexOf(QLatin1String("</"), end, Qt::CaseInsensitive);
        if (end < 0) {
            end = html_.size();
            break;
        }
        const QStringView name = html_.mid(end + 2, rawEnd_.size());
        // at() gives a null QChar past the end, so an end tag cut off right after its name also
        // ends the raw text.
        const QChar after = at(end + 2 + rawEnd_.size());
        if (name.compare(rawEnd_, Qt::CaseInsensitive) == 0 &&
            (isHtmlSpace(after) || after == u'/' || after == u'>' || after.isNull())) {
            break;
        }
        // Not the end tag: search again after this "</".
        end += 2;
    }
    token = Token{};
    token.text = decodeEntities(html_.mid(pos_, end - pos_));
    pos_ = end;
    rawEnd_.clear();
    // pos_ stays on the end tag, which the next call reads as markup.
    return !token.text.isEmpty();
}

Tokenizer::Markup Tokenizer::readMarkup(Token& token) {
    const QChar c1 = at(pos_ + 1);
    // Tested before the '!' case so that a comment runs to "-->" rather than to its first '>'. The
    // search starts at the first '-', so "<!-->" ends itself.
    if (html_.mid(pos_).startsWith(QLatin1String("<!--"))) {
        skipPast(QLatin1String("-->"), pos_ + 2);
        return Markup::Skipped;
    }
    if (c1 == u'!' || c1 == u'?') {  // doctype, processing instruction, CDATA, <![if ...]>
        skipPast(QLatin1String(">"), pos_ + 2);
        return Markup::Skipped;
    }
    // "</" before a non-letter, as in "</ >" or "</3", is NotMarkup and becomes text.
    if (c1 == u'/' && isAsciiLetter(at(pos_ + 2))) {
        return readTag(token, pos_ + 2, Token::Kind::End) ? Markup::Token : Markup::NotMarkup;
    }
    if (isAsciiLetter(c1)) {
        return readTag(token, pos_ + 1, Token::Kind::Start) ? Markup::Token : Markup::NotMarkup;
    }
    return Markup::NotMarkup;
}

// An unterminated comment hides the rest of the text, as in a browser.
void Tokenizer::skipPast(QLatin1String terminator, qsizetype from) {
    const qsizetype end = html_.indexOf(terminator, from);
    // pos_ moves just past the terminator.
    pos_ = end < 0 ? html_.size() : end + terminator.size();
}

// i is the first character of the name. pos_ is written only after the whole tag has been read, so
// a failure leaves it on the '<'.
bool Tokenizer::readTag(Token& token, qsizetype i, Token::Kind kind) {
    Token tag;
    tag.kind = kind;
    const qsizetype nameStart = i;
    while (i < html_.size() && !isHtmlSpace(html_.at(i)) && html_.at(i) != u'/' &&
           html_.at(i) != u'>') {
        ++i;
    }
    // Lowered, so "<B>" and "<b>" are the same token; the name holds any non-space characters,
    // e.g. "<a:b>" gives "a:b".
    tag.name = html_.mid(nameStart, i - nameStart).toString().toLower();
    if (!readAttributes(tag, i)) {
        // The tag ran off the end of the input, so the '<' was text after all. So is
        // everything after it: trying every later '<' again would cost quadratic time.
        markupEnded_ = true;
        return false;
    }
    pos_ = i;
    // Only a start tag without "/>" opens raw text: "<script/>" does not.
    if (kind == Token::Kind::Start && !tag.selfClosing && isRawTextElement(tag.name)) {
        rawEnd_ = tag.name;
    }
    token = std::move(tag);
    return true;
}

// Reads attributes until '>' or "/>"; false means the input ended inside the tag.
bool Tokenizer::readAttributes(Token& tag, qsizetype& i) {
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
        // A '/' not followed by '>' is skipped, as in "<a / href=x>".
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

bool Tokenizer::readAttribute(Token& tag, qsizetype& i) {
    const qsizetype nameStart = i++;  // a leading '=' belongs to the name, as in browsers
    while (i < html_.size() && !isHtmlSpace(html_.at(i)) && html_.at(i) != u'/' &&
           html_.at(i) != u'>' && html_.at(i) != u'=') {
        ++i;
    }
    Attribute attribute{html_.mid(nameStart, i - nameStart).toString().toLower(), {}};
    // j looks past spaces for '=' without moving i, so in "a b" the name a gets no value and b is
    // read as the next attribute.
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
    const bool known = std::any_of(tag.attributes.cbegin(), tag.attributes.cend(),
                                   [&](const Attribute& a) { return a.name == attribute.name; });
    if (!known) {
        tag.attributes.append(std::move(attribute));
    }
    return true;
}

bool Tokenizer::readAttributeValue(QString& value, qsizetype& i) {
    // At the end of the input at() is null, so the unquoted branch reads an empty value, and
    // readAttributes then reports the unfinished tag.
    const QChar quote = at(i);
    if (quote == u'"' || quote == u'\'') {
        // A quoted value runs to the matching quote, across '>' and line ends; without that quote
        // the tag fails.
        const qsizetype end = html_.indexOf(quote, i + 1);
        if (end < 0) {
            return false;
        }
        value = decodeEntities(html_.mid(i + 1, end - i - 1));
        i = end + 1;
        return true;
    }
    const qsizetype start = i;
    // An unquoted value ends at space or '>', so a '/' belongs to it: "href=a/>" gives "a/" and
    // the tag is not self-closing.
    while (i < html_.size() && !isHtmlSpace(html_.at(i)) && html_.at(i) != u'>') {
        ++i;
    }
    value = decodeEntities(html_.mid(start, i - start));
    return true;
}

}  // namespace richtext::detail
