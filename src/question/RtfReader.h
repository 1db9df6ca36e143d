#pragma once

#include "question/RtfWriter.h"

#include <QString>

// Reading RTF back into the stored rich text (see RichTextModel.h).
namespace richtext {

// The font and colour tables of an RTF document or fragment, numbered as it numbers them:
// text written with them leaves the document's own \cfN and \fN meaning what they meant.
RtfTables readRtfTables(const QString& rtf);

// The stored rich form of an RTF document or fragment: text, paragraphs and line breaks
// (<br/>), bold, italic, underline, super- and subscript, colours of the colour table, font
// sizes other than the document's default, fonts of the font table; \uN and \'hh characters
// (in the document's \ansicpg, GBK when it names none). Other destinations are skipped.
QString fromRtf(const QString& rtf);

}  // namespace richtext
