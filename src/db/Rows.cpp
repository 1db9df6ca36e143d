/*
 * Holds a fully read result and reads typed values out of it by column name, and converts between
 * the stored date texts and QDateTime. Name lookup goes through a lower-cased hash built once in
 * the constructor. The text, integer and real readers all go through value(), so an unknown column
 * throws the same way for each, and NULL gives that reader's fallback.
 */
#include "db/Rows.h"

#include "db/Error.h"

namespace db {

Rows::Rows(QStringList columns, QList<QVariantList> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {
    index_.reserve(columns_.size());
    // Walking from the last column down lets an earlier column overwrite a later one with the same
    // lower-cased name: for columns Id and id, 1 is inserted first and then 0 replaces it, so both
    // names find column 0.
    for (int i = static_cast<int>(columns_.size()) - 1; i >= 0; --i) {
        index_.insert(columns_.at(i).toLower(), i);  // the first of equal names wins
    }
}

int Rows::columnIndex(const QString& name) const {
    const auto found = index_.constFind(name.toLower());
    return found == index_.constEnd() ? -1 : found.value();
}

QVariant Rows::value(int row, const QString& column) const {
    const int index = columnIndex(column);
    if (index < 0) {
        throw Error(QStringLiteral("no column %1 in result").arg(column));
    }
    return rows_.at(row).at(index);
}

QString Rows::text(int row, const QString& column) const {
    const QVariant v = value(row, column);
    return v.isNull() ? QString() : v.toString();
}

qint64 Rows::integer(int row, const QString& column, qint64 fallback) const {
    const QVariant v = value(row, column);
    if (v.isNull()) {
        return fallback;
    }
    bool ok = false;
    // Read through double so that a real value or a numeric text also counts: 12.7 gives 12 and
    // -3.9 gives -3, truncated toward zero, while a text that is no number gives the fallback.
    const double d = v.toDouble(&ok);
    return ok ? static_cast<qint64>(d) : fallback;
}

double Rows::real(int row, const QString& column, double fallback) const {
    const QVariant v = value(row, column);
    if (v.isNull()) {
        return fallback;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : fallback;
}

namespace {

// The value of count decimal digits starting at from, or -1 at the first non-digit, which makes
// the QDate or QTime built from it invalid.
int digits(const QString& s, qsizetype from, qsizetype count) {
    int n = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        n = n * 10 + (c - u'0');
    }
    return n;
}

// The stored forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss", read without a format parser:
// dates are read for every row of a list.
QDateTime parseStoredForm(const QString& s) {
    // Only lengths 10 and 19 with dashes at positions 4 and 7 qualify here; anything else goes on
    // to the format list in toDateTime.
    if ((s.size() != 10 && s.size() != 19) || s.at(4) != u'-' || s.at(7) != u'-') {
        return {};
    }
    const QDate date(digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2));
    if (s.size() == 10) {
        return date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    }
    if ((s.at(10) != u' ' && s.at(10) != u'T') || s.at(13) != u':' || s.at(16) != u':') {
        return {};
    }
    const QTime time(digits(s, 11, 2), digits(s, 14, 2), digits(s, 17, 2));
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

}  // namespace

QDateTime toDateTime(const QVariant& value, const QDateTime& fallback) {
    if (value.isNull()) {
        return fallback;
    }
    if (value.typeId() == QMetaType::QDateTime) {
        return value.toDateTime();
    }
    if (value.typeId() == QMetaType::QDate) {
        return QDateTime(value.toDate(), QTime(0, 0));
    }
    const QString s = value.toString().trimmed();
    if (const QDateTime stored = parseStoredForm(s); stored.isValid()) {
        return stored;
    }
    for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                               "yyyy-M-d H:m:s", "yyyy-M-d", "yyyy/M/d H:m:s", "yyyy/M/d"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(format));
        if (dt.isValid()) {
            return dt;
        }
    }
    const QDateTime iso = QDateTime::fromString(s, Qt::ISODateWithMs);
    return iso.isValid() ? iso : fallback;
}

QString dateTimeText(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString dateText(const QDate& value) {
    return value.toString(QStringLiteral("yyyy-MM-dd"));
}

}  // namespace db
