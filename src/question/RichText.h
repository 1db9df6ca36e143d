#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

// True when the stored text carries markup of the subset (a <br>, <b>, <i>, <u>, <sup>,
// <sub> or <span> tag) or an entity reference (&amp;, &#20013; ...), i.e. it must be read as
// rich text. A plain text that happens to contain such a sequence is misread; stored texts
// are always written in the rich form, so this only matters for foreign data.
bool isRichText(const QString& stored);

// Reduces any HTML (a web page fragment, a whole QTextDocument::toHtml() document) to the
// stored subset: balanced, properly nested, canonical. Paragraph-like boundaries become
// <br/> (none at the start or end), formatting from tags and inline styles becomes the
// subset's tags, and one <span> carries colour (#rrggbb or a CSS colour name), font size
// (a number with pt or px) and font family (letters, digits, spaces, '-', '_', commas).
// Scripts, styles, the head, pictures, links (their text stays), comments and every other
// tag or attribute are dropped. sanitize(sanitize(x)) == sanitize(x) and
// sanitize(fromPlainText(p)) == fromPlainText(p).
QString sanitize(const QString& html);

// The font and colour tables of one RTF document, shared by all its fragments. Font 0 is the
// CJK default ("SimSun", "Noto Sans CJK SC" as the alternative); colour 0 is "auto".
class RtfTables {
public:
    RtfTables();
    // The \cf index of a colour of the subset; 0 when it is not a colour we know.
    int colorIndex(const QString& cssColor);
    // The \f index of the first family of a font-family list.
    int fontIndex(const QString& family);
    QString fontTable() const;
    QString colorTable() const;
    // What follows "{\rtf1" in a document: character set, both tables, the default paragraph.
    QString documentHeader() const;
    // Entries taken over from an existing table: a colour at the next number, a font at its
    // own number (numbers between stay the default font).
    void appendColor(quint32 rgb);
    void setFont(int number, const QString& family);

private:
    QList<quint32> colors_;
    QStringList fonts_;
};

// The RTF body of one rich text (no document header): \b, \i, \ul, \super, \sub, \cfN, \fsN
// (half-points), \fN in groups, \line for <br/>, non-ASCII as \uN? (signed 16-bit UTF-16
// code units, so characters beyond the BMP become two escapes). Colours and fonts are
// numbered in `tables`.
QString toRtf(const QString& rich, RtfTables& tables);
// The same with tables of its own: colours and extra fonts numbered from 1 in the order
// they first appear.
QString toRtf(const QString& rich);

// Collects paragraphs of rich text into one RTF document whose tables cover them all.
class RtfWriter {
public:
    void addParagraph(const QString& rich);
    // The complete document: header, font and colour tables, the paragraphs.
    QString document() const;

private:
    RtfTables tables_;
    QString body_;
};

// The font and colour tables of an RTF document or fragment, numbered as it numbers them:
// text written with them leaves the document's own \cfN and \fN meaning what they meant.
RtfTables readRtfTables(const QString& rtf);

// One RTF document with each rich text as a paragraph.
QString rtfDocument(const QStringList& paragraphs);

// The stored rich form of an RTF document or fragment: text, paragraphs and line breaks
// (<br/>), bold, italic, underline, super- and subscript, colours of the colour table, font
// sizes other than the document's default, fonts of the font table; \uN and \'hh characters
// (in the document's \ansicpg, GBK when it names none). Other destinations are skipped.
QString fromRtf(const QString& rtf);

// A plain text as RTF: escaped, each line break ("\r\n", "\r", "\n") a paragraph end.
QString rtfLiteral(const QString& plain);

// Keeps an RTF text within ASCII: every other character becomes \uN?, so the file reads
// the same in every code page.
QString rtfAscii(const QString& rtf);

}  // namespace richtext
