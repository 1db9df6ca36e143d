#pragma once

#include <QString>

// Question texts (问题, 选A..选E, 解答) are stored as a small XHTML subset that Qt's rich-text
// widgets show as is: text, <br/>, <b>, <i>, <u>, <sup>, <sub> and
// <span style="color:…;font-size:…;font-family:…">. A plain text is stored as its rich form:
// &, < and > escaped, line breaks written as <br/>.
//
// Every reader here is lenient: unclosed tags, stray '<' and unknown entities degrade to
// best-effort text, never to an error.
namespace richtext {

// The rich form of a plain text: & < > escaped (" stays), "\r\n", "\r" and "\n" -> <br/>.
QString fromPlainText(const QString& plain);

// The text without markup: <br/> -> "\n", block ends (<p>, <div>, ...) -> "\n", entities
// decoded. A no-break space (&nbsp; or U+00A0) reads as an ordinary space, as Qt's own
// QTextDocument::toPlainText() has it, so the text rules (trimming, "is set") treat it as a
// blank. Script and style content is not text.
QString toPlainText(const QString& rich);

// The text without markup as toPlainText has it, with raised and lowered runs written out so
// that a plain text keeps their meaning: "^" before a superscript, "_" before a subscript,
// the run itself bare when it is one character and in braces when it is longer ("10^6",
// "H_2O", "x^{n+1}", "10^{-3}"). A run of blanks only stays as it is.
QString toScriptedPlainText(const QString& rich);

// True when the stored text carries markup of the subset (a <br>, <b>, <i>, <u>, <sup>,
// <sub> or <span> tag) or an entity reference (&amp;, &#20013; ...), i.e. it must be read as
// rich text. A plain text that happens to contain such a sequence is misread; stored texts
// are always written in the rich form, so this only matters for foreign data.
bool isRichText(const QString& stored);

}  // namespace richtext
