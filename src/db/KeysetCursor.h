#pragma once

#include "db/Connection.h"
#include "db/Rows.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace db {

// A browsing window's view of a large ordered set: the ordered keys are read once, rows are
// fetched one at a time by key. Record count, absolute position and moves work on the keys,
// so opening a set of 100 000 questions reads only their key column.
//
// `selectSql` has the form "Select [Top n] <columns> From <source> [Where …] [Order by …]"
// (any case); the keys come from "Select <keyColumn> From <source> [Where …] [Order by …]",
// a row from "Select <columns> From <source> Where ( <keyColumn> = ? )". For a join, pass
// a qualified key column ("考题库.主键"). `params` bind the ?s of `selectSql` for the keys.
// The statement is read as the dialect reads it (db/SqlScanner.h): a word, quote or
// parenthesis inside a literal, a quoted or bracketed name or a comment counts for nothing.
//
// Positions run 1..recordCount(); before the first row is BOF, after the last EOF (an empty
// set is both). Database errors throw db::Error, as everywhere in the data layer.
class KeysetCursor {
public:
    using Factory = std::function<ConnectionPtr()>;

    KeysetCursor(ConnectionPtr connection, const QString& selectSql,
                 const QString& keyColumn = QStringLiteral("发表号"), const Params& params = {});
    // Opens a connection for each read, e.g. [&ctx] { return ctx.openLocal(); }.
    KeysetCursor(Factory factory, const QString& selectSql,
                 const QString& keyColumn = QStringLiteral("发表号"), const Params& params = {});

    long recordCount() const { return static_cast<long>(keys_.size()); }
    // 1-based position of the current row; 0 when off the set (BOF, EOF or empty).
    long absolutePosition() const { return onRow() ? pos_ : 0; }
    bool bof() const { return keys_.isEmpty() || pos_ < 1; }
    bool eof() const { return keys_.isEmpty() || pos_ > recordCount(); }

    // Each returns whether the cursor is on a row afterwards.
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    // Out of range leaves the position unchanged and returns false.
    bool moveTo(long position);
    bool moveToKey(const QVariant& key);

    QVariant currentKey() const;
    // The current row (one row of the select's columns), read once and kept until the cursor
    // moves. Empty when off the set or when the row has gone since the keys were read.
    const Rows& current();
    // A column of the current row; null when there is none.
    QVariant value(const QString& column);
    // Reads the current row again, after it was edited.
    void refreshCurrent();

    // Drops the current key (its row was deleted); the cursor then stands on the row that
    // followed it, or on the new last row. False when off the set.
    bool removeCurrent();
    // Adds the key of a new row at `position` (1..recordCount()+1; anything else appends)
    // and moves there.
    void insertKey(const QVariant& key, long position = 0);
    // Reads the keys again; stays on the current key when it is still in the set, otherwise
    // goes to the first row.
    void requery();
    // Puts the keys in a random order (Fisher-Yates; `uniform` gives values in [0, 1)) and
    // goes to the first row. The rows stay as they are: the order lives in the cursor only.
    void shuffleKeys(const std::function<double()>& uniform);

    const QString& keySql() const { return keySql_; }
    const QString& rowSql() const { return rowSql_; }

private:
    bool onRow() const { return pos_ >= 1 && pos_ <= recordCount(); }
    void setPosition(long position);
    void loadKeys();

    Factory factory_;
    Params params_;
    QString keySql_;
    QString rowSql_;
    QVariantList keys_;
    long pos_ = 0;
    Rows row_;
    bool rowLoaded_ = false;
};

}  // namespace db
