#include "db/Rows.h"

#include "db/Error.h"

namespace db {

Rows::Rows(QStringList columns, QList<QVariantList> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {
    index_.reserve(columns_.size());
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
