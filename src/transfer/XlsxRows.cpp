// The rows of a workbook's sheet, with the shared strings put in.
#include "transfer/OfficeParts.h"

#include <QXmlStreamReader>

namespace transfer::office {

namespace {

using Xml = QXmlStreamReader;

// Columns past this are not read: a question row never needs them, and a hostile cell
// reference ("XFD1") must not make a row of sixteen thousand cells.
constexpr int kMaxColumns = 64;

// Reads one token and returns false at the end of the input or on a failure. A DTD or entity
// reference counts as bad XML, so declared entities are never expanded. Only failures set status
// to BadXml, so callers tell a clean end from a broken document by status.
bool next(Xml& xml, OfficeStatus& status) {
    const Xml::TokenType token = xml.readNext();
    if (token == Xml::DTD || token == Xml::EntityReference || xml.hasError()) {
        status = OfficeStatus::BadXml;
        return false;
    }
    return !xml.atEnd();
}

// "C12" -> 2; -1 when the reference has no column letters.
int columnOf(QStringView reference) {
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z') {
            break;
        }
        // The capital letters are read as a base-26 number with A as 1. "C12" gives 3, returned as
        // 2. "AB7" gives 1*26+2 = 28, returned as 27. The first character that is not a capital
        // ends the letters, so a lowercase reference yields -1.
        column = column * 26 + (c.unicode() - u'A' + 1);
        // A fourth letter is rejected before the value can grow without limit.
        if (++letters > 3) {
            return -1;
        }
    }
    return letters == 0 ? -1 : column - 1;
}

// Each si item becomes one string made of all its t runs joined together. A t inside an rPh block
// is skipped. A string's position in the list is the index that a cell of type "s" holds. Empty
// bytes give an empty list and leave status untouched.
QStringList sharedStrings(const QByteArray& bytes, OfficeStatus& status) {
    QStringList strings;
    if (bytes.isEmpty()) {
        return strings;
    }
    Xml xml(bytes);
    QString current;
    bool phonetic = false;
    while (next(xml, status)) {
        const auto name = xml.name();
        if (xml.isStartElement() && name == QLatin1String("si")) {
            current.clear();
        } else if (xml.isStartElement() && name == QLatin1String("rPh")) {
            phonetic = true;
        } else if (xml.isEndElement() && name == QLatin1String("rPh")) {
            phonetic = false;
        } else if (xml.isStartElement() && name == QLatin1String("t") && !phonetic) {
            // Any child markup inside a t is dropped and only its text is kept.
            current += xml.readElementText(Xml::SkipChildElements);
        } else if (xml.isEndElement() && name == QLatin1String("si")) {
            strings << current;
        }
    }
    return strings;
}

// The c element being read; column is zero-based.
struct Cell {
    int column = -1;
    QString type;
    QString value;
};

}  // namespace

// Shared strings are read first, and a failure there returns no rows. A row without a positive r
// attribute takes the line after the previous row's line. Each row is appended at its closing tag
// with its cells placed by column.
QList<smart::TableRow> XlsxRows(const QByteArray& sheet, const QByteArray& shared,
                                OfficeStatus& status) {
    const QStringList strings = sharedStrings(shared, status);
    QList<smart::TableRow> rows;
    if (status != OfficeStatus::Ok) {
        return rows;
    }
    Xml xml(sheet);
    smart::TableRow row;
    Cell cell;
    while (next(xml, status)) {
        const auto name = xml.name();
        if (xml.isStartElement() && name == QLatin1String("row")) {
            const int number = xml.attributes().value(QStringLiteral("r")).toInt();
            row = {number > 0 ? number : row.line + 1, {}};
        } else if (xml.isStartElement() && name == QLatin1String("c")) {
            const int column = columnOf(xml.attributes().value(QStringLiteral("r")));
            // A cell without usable column letters takes the next free column, which is the row's
            // current size.
            cell = {column >= 0 ? column : static_cast<int>(row.cells.size()),
                    xml.attributes().value(QStringLiteral("t")).toString(),
                    {}};
        } else if (xml.isStartElement() &&
                   (name == QLatin1String("v") || name == QLatin1String("t"))) {
            // Both a stored value (v) and an inline string's text (t) are appended to the cell.
            cell.value += xml.readElementText(Xml::SkipChildElements);
        } else if (xml.isEndElement() && name == QLatin1String("c")) {
            if (cell.type == QStringLiteral("s")) {
                // QList::value gives an empty string for an index out of range. A non-numeric
                // index reads as 0 and so gives the first shared string.
                cell.value = strings.value(cell.value.toInt());
            }
            // Cells at column 64 or beyond are dropped. Gaps are padded with empty strings, so a
            // first cell at column 3 gives ["", "", "", value].
            if (cell.column < kMaxColumns) {
                while (row.cells.size() <= cell.column) {
                    row.cells << QString();
                }
                row.cells[cell.column] = cell.value;
            }
        } else if (xml.isEndElement() && name == QLatin1String("row")) {
            rows << row;
        }
    }
    return rows;
}

}  // namespace transfer::office
