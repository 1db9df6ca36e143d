#pragma once

#include "transfer/OfficeDocument.h"

#include <QHash>

// The XML parts of a document turned into text and rows (DocxText.cpp, XlsxRows.cpp). Each
// sets `status` to BadXml and returns what it has when the XML is broken or declares a
// document type.
namespace transfer::office {

// `pictures` gets the relation id of every picture with the 1-based line it is drawn on.
QString DocxText(const QByteArray& document, const QByteArray& numbering, OfficeStatus& status,
                 QList<std::pair<int, QString>>* pictures = nullptr);
// The targets of a document's relations by id (word/_rels/document.xml.rels).
QHash<QString, QString> DocxRelations(const QByteArray& rels, OfficeStatus& status);
QList<smart::TableRow> XlsxRows(const QByteArray& sheet, const QByteArray& sharedStrings,
                                OfficeStatus& status);

}  // namespace transfer::office
