/*
 * Converts between the data layer's QVariant values and libpq's wire forms. BoundParams turns each
 * parameter into one entry of parallel vectors (bytes, null flag, length, format, type OID), whose
 * pointers are handed straight to PQexecParams or PQexecPrepared. Plain values go as text with OID
 * 0, so the server infers their types; blobs and all-blob lists go binary with a fixed bytea or
 * bytea[] OID. toRows reads a text-format result and maps each built-in column type to a QVariant
 * type, with dates and timestamps parsed from ISO text.
 */
#include "db/PostgresValues.h"

#include "db/Error.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <limits>

namespace db::pg {

namespace {

// Built-in type OIDs; they are fixed in every PostgreSQL release. Types of extensions such
// as citext get a different OID in every database and are read as text.
constexpr Oid boolOid = 16;
constexpr Oid byteaOid = 17;
constexpr Oid int8Oid = 20;
constexpr Oid int2Oid = 21;
constexpr Oid int4Oid = 23;
constexpr Oid oidOid = 26;
constexpr Oid float4Oid = 700;
constexpr Oid float8Oid = 701;
constexpr Oid dateOid = 1082;
constexpr Oid timestampOid = 1114;
constexpr Oid timestamptzOid = 1184;
constexpr Oid numericOid = 1700;
// Only parameters use this OID; a bytea[] column in a result falls to fieldValue's default branch
// and is read as text.
constexpr Oid byteaArrayOid = 1001;

// std::to_chars without a precision gives the shortest text that reads back to the same value,
// e.g. 0.1 becomes "0.1"; 32 bytes hold any double.
template <typename Number>
QByteArray shortestText(Number value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return QByteArray(buffer, static_cast<qsizetype>(end - buffer));
}

// Text sent with type OID 0 lets the server cast it to the column's type. Unsigned values go
// through toULongLong, so 18446744073709551615 stays positive instead of wrapping to -1.
QByteArray parameterText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Bool:
            return value.toBool() ? "t" : "f";
        case QMetaType::Int:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::Char:
        case QMetaType::SChar:
            return QByteArray::number(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UShort:
        case QMetaType::UChar:
            return QByteArray::number(value.toULongLong());
        case QMetaType::Double:
            return shortestText(value.toDouble());
        case QMetaType::Float:
            // Shortest text of the single itself: 0.1f is "0.1", not 0.100000001490116.
            return shortestText(value.toFloat());
        case QMetaType::QDateTime:
            return dateTimeText(value.toDateTime()).toUtf8();
        case QMetaType::QDate:
            return dateText(value.toDate()).toUtf8();
        default:
            return value.toString().toUtf8();
    }
}

// Both a default-constructed QVariant and a typed null count as SQL NULL.
bool isNullValue(const QVariant& value) {
    return value.isNull() || !value.isValid();
}

// A null QByteArray counts as NULL here, not as a blob.
bool isBlob(const QVariant& value) {
    return !isNullValue(value) && value.typeId() == QMetaType::QByteArray;
}

bool isList(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantList;
}

// Blobs only (at least one): the list goes as a binary bytea[].
bool isBlobList(const QVariantList& list) {
    // For example, [blob, null] qualifies; [null, null] does not and becomes the text array
    // "{NULL,NULL}"; [blob, 5] does not, and arrayText then throws on the blob.
    bool anyBlob = false;
    for (const QVariant& element : list) {
        if (isBlob(element)) {
            anyBlob = true;
        } else if (!isNullValue(element)) {
            return false;
        }
    }
    return anyBlob;
}

// Writes the value in big-endian order, as PostgreSQL's binary formats require.
void appendInt32(QByteArray& out, qint32 value) {
    const auto u = static_cast<quint32>(value);
    const char bytes[4] = {static_cast<char>(u >> 24), static_cast<char>(u >> 16),
                           static_cast<char>(u >> 8), static_cast<char>(u)};
    out.append(bytes, 4);
}

// Returns -1 when the text is too short or holds a non-digit; a -1 passed on to QDate or QTime
// yields an invalid value. For example, "2024-02-03" with from 5 and count 2 gives 2.
int digits(QByteArrayView text, qsizetype from, qsizetype count) {
    if (from + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Relies on the server's ISO date style, "YYYY-MM-DD", e.g. "2024-02-03" gives QDate(2024, 2, 3).
QDate dateValue(QByteArrayView text) {
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') {
        return {};  // infinity, BC or a year past 9999
    }
    return QDate(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
}

// ISO text such as "2024-02-03 04:05:06.789123", with "+08", "+05:30" or "-03:30:15" after
// it when the column has a zone. Fractions finer than a millisecond are dropped.
QDateTime timestampValue(QByteArrayView text, bool zoned) {
    const QDate date = dateValue(text);
    if (!date.isValid() || text.size() < 19 || text[10] != ' ') {
        return {};
    }
    // The seconds end at index 19. A fraction ".789123" sums 700 + 80 + 9 = 789; scale then
    // reaches 0, so the remaining digits add nothing but are still consumed, leaving `at` on the
    // zone sign.
    qsizetype at = 19;
    int ms = 0;
    if (at < text.size() && text[at] == '.') {
        int scale = 100;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            ms += (text[at] - '0') * scale;
            scale /= 10;
        }
    }
    const QTime time(digits(text, 11, 2), digits(text, 14, 2), digits(text, 17, 2), ms);
    if (!zoned) {
        return QDateTime(date, time);
    }
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) {
        return {};
    }
    const int sign = text[at] == '-' ? -1 : 1;
    // "+05:30" gives 5*3600 + 30*60 = 19800 seconds; "-03:30:15" gives 10800 + 1800 + 15 = 12615
    // with sign -1. The size checks read minutes and seconds only when the text is long enough to
    // hold them.
    int offset = digits(text, at + 1, 2) * 3600;
    if (text.size() >= at + 6) {
        offset += digits(text, at + 4, 2) * 60;
    }
    if (text.size() >= at + 9) {
        offset += digits(text, at + 7, 2);
    }
    // A zoned value is returned in the machine's local time, whatever offset the server sent.
    return QDateTime(date, time, QTimeZone(sign * offset)).toLocalTime();
}

double realValue(QByteArrayView text) {
    if (text == "NaN") {
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (text.endsWith("Infinity")) {
        return text.startsWith('-') ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
    }
    return QByteArray::fromRawData(text.data(), text.size()).toDouble();
}

// PQunescapeBytea decodes the field's text form into a libpq-allocated buffer, which is copied
// into a QByteArray and then released with PQfreemem. It needs the raw NUL-terminated field, not
// the view.
QByteArray blobValue(const char* text) {
    size_t size = 0;
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
    if (bytes == nullptr) {
        throw Error(QStringLiteral("out of memory reading a blob"));
    }
    QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
    PQfreemem(bytes);
    return out;
}

// Fields arrive as text because the statements request text results; a SQL NULL becomes an invalid
// QVariant. Integer types, oid included, fit in qlonglong. Any type not listed, including
// extension types, is returned as a QString.
QVariant fieldValue(const PGresult* result, int row, int column, Oid type) {
    if (PQgetisnull(result, row, column)) {
        return {};
    }
    const char* raw = PQgetvalue(result, row, column);
    const QByteArrayView text(raw, PQgetlength(result, row, column));
    switch (type) {
        case boolOid:
            return QVariant(text.startsWith('t'));
        case int2Oid:
        case int4Oid:
        case int8Oid:
        case oidOid:
            return QVariant(static_cast<qlonglong>(
                QByteArray::fromRawData(text.data(), text.size()).toLongLong()));
        case float4Oid:
        case float8Oid:
        case numericOid:
            return QVariant(realValue(text));
        case byteaOid:
            return QVariant(blobValue(raw));
        case dateOid:
            return QVariant(dateValue(text));
        case timestampOid:
        case timestamptzOid:
            return QVariant(timestampValue(text, type == timestamptzOid));
        default:
            return QVariant(QString::fromUtf8(text));
    }
}

}  // namespace

// Builds a PostgreSQL array literal with every element double-quoted and '"' and '\' escaped with
// a backslash. For example, [1, a"b, null] gives {"1","a\"b",NULL}, and an empty list gives {}.
// Nested lists and blobs throw.
QByteArray arrayText(const QVariantList& elements) {
    QByteArray out("{");
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QVariant& element = elements[i];
        if (i > 0) {
            out += ',';
        }
        if (isBlob(element) || isList(element)) {
            throw Error(QStringLiteral("an array parameter holds a blob or a list"));
        }
        if (isNullValue(element)) {
            out += "NULL";
            continue;
        }
        out += '"';
        for (const char c : parameterText(element)) {
            if (c == '"' || c == '\\') {
                out += '\\';
            }
            out += c;
        }
        out += '"';
    }
    return out + '}';
}

// Follows the binary array layout: the dimension count, a has-null flag, the element OID, then the
// size and lower bound of the one dimension, then each element as a length-prefixed value, with -1
// for NULL. For example, [3 bytes, null] gives five header ints, then 3 and the bytes, then -1.
QByteArray byteaArrayBinary(const QVariantList& blobs) {
    QByteArray out;
    const bool hasNull = std::any_of(blobs.cbegin(), blobs.cend(), isNullValue);
    appendInt32(out, 1);  // dimensions
    appendInt32(out, hasNull ? 1 : 0);
    appendInt32(out, static_cast<qint32>(byteaOid));
    appendInt32(out, static_cast<qint32>(blobs.size()));
    appendInt32(out, 1);  // lower bound
    for (const QVariant& blob : blobs) {
        if (isNullValue(blob)) {
            appendInt32(out, -1);
            continue;
        }
        if (!isBlob(blob)) {
            throw Error(QStringLiteral("a bytea[] parameter holds something else than blobs"));
        }
        const QByteArray bytes = blob.toByteArray();
        appendInt32(out, static_cast<qint32>(bytes.size()));
        out += bytes;
    }
    return out;
}

// Each parameter adds exactly one entry, so all the vectors share indexes. The value pointers are
// taken only after every buffer is in data_; a null gets nullptr, which libpq sends as SQL NULL.
BoundParams::BoundParams(const Params& params) {
    const auto n = static_cast<size_t>(params.size());
    data_.reserve(n);
    for (const QVariant& value : params) {
        add(value);
    }
    values_.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        values_.push_back(isNull_[i] ? nullptr : data_[i].constData());
    }
}

// When every parameter goes as text, the key is empty and the statement text alone identifies the
// prepared statement. Otherwise the key is a NUL byte followed by one letter per parameter, e.g.
// (text, blob, blob list) gives "\0tba", so the same text bound with different binary types is
// prepared separately.
QByteArray BoundParams::typeKey() const {
    if (!hasBlob_) {
        return {};
    }
    QByteArray key(1, '\0');
    for (const Oid type : types_) {
        key += type == byteaOid ? 'b' : type == byteaArrayOid ? 'a' : 't';
    }
    return key;
}

// A list is tested first because an empty list is not a null value. Null is tested before blob
// because a null QByteArray must go as NULL.
void BoundParams::add(const QVariant& value) {
    if (isList(value)) {
        addList(value.toList());
    } else if (isNullValue(value)) {
        push(QByteArray(), true, 0, 0);
    } else if (isBlob(value)) {
        push(value.toByteArray(), false, 1, byteaOid);
    } else {
        push(parameterText(value), false, 0, 0);
    }
}

void BoundParams::addList(const QVariantList& list) {
    if (isBlobList(list)) {
        push(byteaArrayBinary(list), false, 1, byteaArrayOid);
    } else {
        push(arrayText(list), false, 0, 0);
    }
}

// libpq reads lengths only for binary-format values. Only binary pushes set a nonzero OID, so
// hasBlob_ records whether any binary value is present.
void BoundParams::push(QByteArray data, bool isNull, int format, Oid type) {
    data_.push_back(std::move(data));
    isNull_.push_back(isNull);
    lengths_.push_back(static_cast<int>(data_.back().size()));
    formats_.push_back(format);
    types_.push_back(type);
    hasBlob_ = hasBlob_ || type != 0;
}

// Column names and OIDs are read once, and each field is converted by its column's OID. The result
// stays owned by the caller.
Rows toRows(const PGresult* result) {
    const int columns = PQnfields(result);
    const int count = PQntuples(result);
    QStringList names;
    std::vector<Oid> types;
    names.reserve(columns);
    types.reserve(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        names << QString::fromUtf8(PQfname(result, c));
        types.push_back(PQftype(result, c));
    }
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            row << fieldValue(result, r, c, types[static_cast<size_t>(c)]);
        }
        rows << std::move(row);
    }
    return Rows(std::move(names), std::move(rows));
}

}  // namespace db::pg
