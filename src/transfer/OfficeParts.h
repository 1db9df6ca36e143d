#pragma once

#include "transfer/OfficeDocument.h"

// The XML parts of a document turned into text and rows (DocxText.cpp, XlsxRows.cpp). Each
// sets `status` to BadXml and returns what it has when the XML is broken or declares a
// document type.
namespace transfer::office {

QString DocxText(const QByteArray& document, const QByteArray& numbering, OfficeStatus& status);
QList<smart::TableRow> XlsxRows(const QByteArray& sheet, const QByteArray& sharedStrings,
                                OfficeStatus& status);

}  // namespace transfer::office
