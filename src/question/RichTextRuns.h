#pragma once

// The reader behind the stored rich text, shared inside question/ by the model
// (RichTextModel), the sanitiser (RichTextSanitiser) and the RTF writer (RtfWriter): any HTML
// read leniently into runs of one format and line breaks. The rules it follows have their own
// internal headers: HtmlEntities.h, HtmlTokenizer.h, CssValues.h and RichTextFormat.h.
// An internal header: nothing outside those files includes it.

#include "question/RichTextFormat.h"

#include <QList>
#include <QString>

namespace richtext::detail {

// Any HTML as formatted runs and line breaks, following what a reader sees (see Layout in
// RichTextFormat.h for the rules); formatting is reduced to what a Format can hold.
QList<Piece> readPieces(const QString& html);

}  // namespace richtext::detail
