#pragma once

#include <QString>

// The sanitiser: any HTML reduced to the stored rich-text subset (see RichTextModel.h).
namespace richtext {

// Reduces any HTML (a web page fragment, a whole QTextDocument::toHtml() document) to the
// stored subset: balanced, properly nested, canonical. Paragraph-like boundaries become
// <br/> (none at the start or end), formatting from tags and inline styles becomes the
// subset's tags, and one <span> carries colour (#rrggbb or a CSS colour name), font size
// (a number with pt or px) and font family (letters, digits, spaces, '-', '_', commas).
// Scripts, styles, the head, pictures, links (their text stays), comments and every other
// tag or attribute are dropped. sanitize(sanitize(x)) == sanitize(x) and
// sanitize(fromPlainText(p)) == fromPlainText(p).
QString sanitize(const QString& html);

}  // namespace richtext
