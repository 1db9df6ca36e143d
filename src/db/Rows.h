#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// A fully read result set. Column lookup by name ignores case, because the server folds
// unquoted names to lower case.
class Rows {
public:
    Rows() = default;
    Rows(QStringList columns, QList<QVariantList> rows);

    int size() const { return static_cast<int>(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const QStringList& columns() const { return columns_; }
    // -1 when the column is not in the result.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }

    const QVariantList& row(int index) const { return rows_.at(index); }
    QVariant value(int row, int column) const { return rows_.at(row).at(column); }
    // Throws db::Error for an unknown column.
    QVariant value(int row, const QString& column) const;

    // Readers with the usual fallbacks: NULL text "", NULL number 0 (or the fallback).
    QString text(int row, const QString& column) const;
    qint64 integer(int row, const QString& column, qint64 fallback = 0) const;
    double real(int row, const QString& column, double fallback = 0) const;

private:
    QStringList columns_;
    QHash<QString, int> index_;  // lower-case name -> column
    QList<QVariantList> rows_;
};

// Stored dates are ISO texts locally and timestamps on the server; NULL or unreadable
// values give the fallback.
QDateTime toDateTime(const QVariant& value, const QDateTime& fallback);
// The stored text form of a date and time: "yyyy-MM-dd HH:mm:ss".
QString dateTimeText(const QDateTime& value);
QString dateText(const QDate& value);

}  // namespace db
