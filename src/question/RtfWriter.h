#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Writing the stored rich text (see RichTextModel.h) as RTF.
namespace richtext {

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

// One RTF document with each rich text as a paragraph.
QString rtfDocument(const QStringList& paragraphs);

// A plain text as RTF: escaped, each line break ("\r\n", "\r", "\n") a paragraph end.
QString rtfLiteral(const QString& plain);

// Keeps an RTF text within ASCII: every other character becomes \uN?, so the file reads
// the same in every code page.
QString rtfAscii(const QString& rtf);

}  // namespace richtext
