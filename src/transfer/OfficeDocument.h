#pragma once

#include "transfer/SmartReader.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// Word (.docx) and Excel (.xlsx) documents read as what the smart reader takes: the lines of
// a document and the rows of a workbook's first sheet. Both are zip packages of XML parts;
// a part is inflated only up to a limit, and XML with a document type declaration (where
// entity tricks live) is refused.
namespace transfer::office {

// No one part of a document is inflated beyond this (a zip bomb stops here).
constexpr qint64 kMaxPartBytes = 64LL * 1024 * 1024;

enum class OfficeStatus { Ok, NotZip, MissingPart, TooLarge, BadXml };

struct OfficeText {
    OfficeStatus status = OfficeStatus::Ok;
    // .docx: one line per paragraph (a line break inside one starts a new line), table rows
    // as tab-separated lines, bold and underlined words wrapped in "**", underlined blanks
    // as "____", list numbers ("1.", "A.") written out as Word shows them.
    QString text;
    // .docx: the pictures drawn in the text, in order, with the line each is drawn on; a
    // picture that was not read (beyond the size limits) has no bytes.
    struct Picture {
        int line = 0;
        QString name;  // word/media/image1.png
        QByteArray bytes;
    };
    QList<Picture> pictures;
    // .xlsx: the rows of the first sheet.
    QList<smart::TableRow> rows;
};

OfficeText ReadDocx(QIODevice* device);
OfficeText ReadXlsx(QIODevice* device);

// The message for a status other than Ok.
QString OfficeStatusMessage(OfficeStatus status);

}  // namespace transfer::office
