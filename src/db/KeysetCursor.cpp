/*
 * Browses the result of a Select one row at a time by key. The constructor splits the statement
 * into a key query, which keeps the statement's filters and order and reads every key once, and a
 * row query that fetches the columns for one key. Positions are 1-based, with 0 and
 * recordCount()+1 lying before the first and after the last key. The current row is fetched lazily
 * through the factory and cached until the position changes; removeCurrent, insertKey and
 * shuffleKeys change only the key list in memory, while requery reads it again.
 */
#include "db/KeysetCursor.h"

#include "db/Error.h"
#include "db/SqlScanner.h"

#include <QList>

#include <algorithm>
#include <QStringView>

#include <algorithm>
#include <utility>

namespace db {

namespace {

struct Word {
    int start;
    int end;
};

// The words outside literals, names, comments and parentheses: the clause keywords of the
// statement.
QList<Word> topLevelWords(const QString& sql) {
    // For "Select a, (Select b From u) From t" the words are Select, a, From and t, because the
    // inner Select sits inside parentheses.
    QList<Word> words;
    int depth = 0;
    for (SqlScanner scan(sql); !scan.atEnd();) {
        const SqlToken token = scan.next();
        if (token.kind == SqlToken::Kind::Word && depth == 0) {
            words.append({token.start, token.end});
        } else if (token.kind == SqlToken::Kind::Symbol && sql[token.start] == u'(') {
            ++depth;
        } else if (token.kind == SqlToken::Kind::Symbol && sql[token.start] == u')') {
            --depth;
        }
    }
    return words;
}

// Where the code between two token boundaries ends: blanks and comments after it are left
// out, so that a line comment cannot swallow what is written after the text.
int codeEnd(const QString& sql, int from, int to) {
    // The end of the last code token that starts before `to`, or `from` when there is none.
    int end = from;
    for (SqlScanner scan(sql, from); !scan.atEnd() && scan.position() < to;) {
        if (const SqlToken token = scan.next(); token.isCode()) {
            end = token.end;
        }
    }
    return end;
}

bool is(const QString& sql, const Word& w, QStringView keyword) {
    return QStringView(sql).mid(w.start, w.end - w.start).compare(keyword, Qt::CaseInsensitive) ==
           0;
}

// Digits only; an empty range also counts as a number.
bool isNumber(const QString& sql, const Word& w) {
    for (int i = w.start; i < w.end; ++i) {
        if (sql[i] < u'0' || sql[i] > u'9') {
            return false;
        }
    }
    return true;
}

bool endsSource(const QString& sql, const Word& w) {
    for (const QStringView keyword :
         {u"where", u"order", u"group", u"having", u"union", u"limit"}) {
        if (is(sql, w, keyword)) {
            return true;
        }
    }
    return false;
}

struct SelectParts {
    QString modifiers;  // "Top n " / "Distinct ": they shape the key list, not a row
    QString columns;    // with its surrounding blanks
    QString source;     // the table or join
    QString afterFrom;  // source and the clauses that follow it
};

// "Select Top 10 a, b From t Where x = ? Order By a" gives the modifiers "Top 10 ", the columns "
// a, b ", the source "t" and afterFrom " t Where x = ? Order By a".
SelectParts splitSelect(const QString& sql) {
    const QList<Word> words = topLevelWords(sql);
    if (words.isEmpty() || !is(sql, words[0], u"select")) {
        throw Error(QStringLiteral("not a Select: ") + sql);
    }
    qsizetype next = 1;
    int columnsStart = words[0].end;
    if (next < words.size() &&
        (is(sql, words[next], u"distinct") || is(sql, words[next], u"all"))) {
        columnsStart = words[next++].end;
    }
    // Top is taken only when a bare digit word follows it; otherwise it stays in the column text.
    if (next + 1 < words.size() && is(sql, words[next], u"top") && isNumber(sql, words[next + 1])) {
        columnsStart = words[next + 1].end;
        next += 2;
    }
    qsizetype from = next;
    while (from < words.size() && !is(sql, words[from], u"from")) {
        ++from;
    }
    // The From searched for is the first top-level one after the modifiers; a statement without
    // one throws.
    if (from >= words.size()) {
        throw Error(QStringLiteral("no From in: ") + sql);
    }
    qsizetype stop = from + 1;
    while (stop < words.size() && !endsSource(sql, words[stop])) {
        ++stop;
    }
    const int fromEnd = words[from].end;
    const int sourceEnd = stop < words.size() ? words[stop].start : static_cast<int>(sql.size());
    SelectParts parts;
    parts.modifiers = sql.mid(words[0].end, columnsStart - words[0].end).trimmed();
    if (!parts.modifiers.isEmpty()) {
        parts.modifiers += u' ';
    }
    parts.columns = sql.mid(columnsStart, words[from].start - columnsStart);
    // The source ends at the first clause keyword or at the end of the text, and a trailing
    // comment is left out.
    parts.source = sql.mid(fromEnd, codeEnd(sql, fromEnd, sourceEnd) - fromEnd).trimmed();
    parts.afterFrom = sql.mid(fromEnd);
    return parts;
}

}  // namespace

KeysetCursor::KeysetCursor(ConnectionPtr connection, const QString& selectSql,
                           const QString& keyColumn, const Params& params)
    : KeysetCursor(Factory([connection] { return connection; }), selectSql, keyColumn, params) {}

KeysetCursor::KeysetCursor(Factory factory, const QString& selectSql, const QString& keyColumn,
                           const Params& params)
    : factory_(std::move(factory)), params_(params) {
    const SelectParts parts = splitSelect(selectSql);
    // With key column Id, the example above gives "Select Top 10 Id From t Where x = ? Order By
    // a", which filters and orders like the original and is bound to params_, and "Select a, b
    // From t Where ( Id = ? )".
    keySql_ = QStringLiteral("Select ") + parts.modifiers + keyColumn + QStringLiteral(" From") +
              parts.afterFrom;
    rowSql_ = QStringLiteral("Select") + parts.columns + QStringLiteral("From ") + parts.source +
              QStringLiteral(" Where ( ") + keyColumn + QStringLiteral(" = ? )");
    loadKeys();
    setPosition(keys_.isEmpty() ? 0 : 1);
}

void KeysetCursor::loadKeys() {
    // factory_ is called for each query; the ConnectionPtr constructor makes it return the same
    // connection every time.
    const Rows rows = factory_()->query(keySql_, params_);
    QVariantList keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        keys.append(rows.value(i, 0));
    }
    keys_ = std::move(keys);
}

// A Fisher-Yates shuffle that expects uniform() in [0, 1); std::min keeps a 1.0 from giving i + 1.
// With i = 4 and 0.5, j is 2.
void KeysetCursor::shuffleKeys(const std::function<double()>& uniform) {
    for (qsizetype i = keys_.size() - 1; i > 0; --i) {
        const auto j = std::min(i, static_cast<qsizetype>(uniform() * static_cast<double>(i + 1)));
        keys_.swapItemsAt(i, j);
    }
    rowLoaded_ = false;
    pos_ = keys_.isEmpty() ? 0 : 1;
}

// The cached row survives only when the position does not change.
void KeysetCursor::setPosition(long position) {
    if (position != pos_) {
        rowLoaded_ = false;
    }
    pos_ = position;
}

bool KeysetCursor::moveFirst() {
    setPosition(keys_.isEmpty() ? 0 : 1);
    return onRow();
}

bool KeysetCursor::moveLast() {
    setPosition(recordCount());
    return onRow();
}

bool KeysetCursor::moveNext() {
    // Capped at one past the last key, just as movePrevious stops at 0.
    setPosition(std::min(pos_ + 1, recordCount() + 1));
    return onRow();
}

bool KeysetCursor::movePrevious() {
    setPosition(std::max(pos_ - 1, 0L));
    return onRow();
}

bool KeysetCursor::moveTo(long position) {
    // An out-of-range position leaves the cursor where it was and loads nothing.
    if (position < 1 || position > recordCount()) {
        return false;
    }
    setPosition(position);
    return true;
}

bool KeysetCursor::moveToKey(const QVariant& key) {
    // The first key that compares equal wins, and its 0-based index becomes a 1-based position.
    const qsizetype index = keys_.indexOf(key);
    return index >= 0 && moveTo(static_cast<long>(index) + 1);
}

QVariant KeysetCursor::currentKey() const {
    return onRow() ? keys_.at(pos_ - 1) : QVariant();
}

const Rows& KeysetCursor::current() {
    if (!onRow()) {
        row_ = Rows();
        rowLoaded_ = false;
        return row_;
    }
    if (!rowLoaded_) {
        // The key is the only parameter here; params_ belong to the key query alone.
        const Rows rows = factory_()->query(rowSql_, {keys_.at(pos_ - 1)});
        // A key that is not unique in a join gives several rows; the first one stands for it.
        row_ = rows.size() <= 1 ? rows : Rows(rows.columns(), {rows.row(0)});
        rowLoaded_ = true;
    }
    return row_;
}

QVariant KeysetCursor::value(const QString& column) {
    const Rows& row = current();
    const int index = row.columnIndex(column);
    // Null when there is no current row or the column is unknown.
    return row.isEmpty() || index < 0 ? QVariant() : row.value(0, index);
}

// Forces a new fetch even though the position has not changed.
void KeysetCursor::refreshCurrent() {
    rowLoaded_ = false;
    current();
}

bool KeysetCursor::removeCurrent() {
    if (!onRow()) {
        return false;
    }
    // Only the key is dropped, not the database row. The next key slides into the same position;
    // removing the last of 3 keys at position 3 leaves position 2, and removing the only key
    // leaves 0.
    keys_.removeAt(pos_ - 1);
    rowLoaded_ = false;
    pos_ = std::min(pos_, recordCount());
    return true;
}

void KeysetCursor::insertKey(const QVariant& key, long position) {
    // An out-of-range position appends, so with 5 keys a position of 9 becomes 6.
    if (position < 1 || position > recordCount() + 1) {
        position = recordCount() + 1;
    }
    keys_.insert(position - 1, key);
    rowLoaded_ = false;
    pos_ = position;
}

// The cursor returns to the same key when it is still in the new list, and otherwise falls back to
// the first key, or to 0 when the list is empty.
void KeysetCursor::requery() {
    const QVariant key = currentKey();
    loadKeys();
    rowLoaded_ = false;
    pos_ = 0;
    if (!key.isValid() || !moveToKey(key)) {
        moveFirst();
    }
}

}  // namespace db
