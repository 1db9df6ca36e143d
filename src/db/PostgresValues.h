#pragma once

#include "db/Connection.h"

#include <libpq-fe.h>

#include <QByteArray>

#include <vector>

// Values between the program and libpq: parameters out as text (blobs as raw bytes), results
// in as text converted by their column's type. A list parameter (QVariantList) is an array:
// a list of blobs goes as a binary bytea[], any other list as the text of an array whose
// elements are written like single parameters, every one quoted.
namespace db::pg {

// Parameters in libpq's form. Everything goes as text for the server to read in the type the
// statement gives it, except blobs, which go as raw bytes declared bytea, and lists of blobs,
// which go as a binary array declared bytea[].
class BoundParams {
public:
    explicit BoundParams(const Params& params);

    int count() const { return static_cast<int>(values_.size()); }
    const char* const* values() const { return values_.data(); }
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }
    // Null (types left to the server) unless there is a blob or a list of blobs.
    const Oid* types() const { return hasBlob_ ? types_.data() : nullptr; }
    // A prepared statement keeps the parameter types it was prepared with, so declared
    // blobs are part of its identity: empty without blobs.
    QByteArray typeKey() const;

private:
    void add(const QVariant& value);
    void addList(const QVariantList& list);
    void push(QByteArray data, bool isNull, int format, Oid type);

    std::vector<QByteArray> data_;
    std::vector<bool> isNull_;
    std::vector<const char*> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    std::vector<Oid> types_;
    bool hasBlob_ = false;
};

// The rows of a result in text format, each value converted by its column's type: bool,
// integers as qlonglong, floating and numeric as double, bytea, date, timestamp (with zone:
// in local time); anything else, citext included, as text. NULL is an invalid QVariant.
Rows toRows(const PGresult* result);

// The text of a one-dimensional array of `elements` {"a","b\"c",NULL}; throws db::Error
// for an element that is a blob or a list.
QByteArray arrayText(const QVariantList& elements);
// The binary form of a one-dimensional bytea[] of `blobs` (NULL for a null element); throws
// db::Error for an element that is not a blob.
QByteArray byteaArrayBinary(const QVariantList& blobs);

}  // namespace db::pg
