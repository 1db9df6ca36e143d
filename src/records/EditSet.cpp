/*
 * Backs an editing window with one table browsed through a keyset cursor, turning each row into
 * text for the boxes and each box's text back into a bound value. A row being added sits in
 * pending_ until write inserts it, or until a move or cancelAdd drops it. While pending_ is set,
 * position, current and currentKey report the new row instead of the cursor's, and write inserts
 * instead of updating.
 */
#include "records/EditSet.h"

#include "app/Text.h"

#include <QSet>

#include <utility>

namespace editing {

namespace {

const QSet<QString>& numericColumns() {
    // Built once on first call from the space-separated list; storedValue binds only these columns
    // as numbers.
    static const QSet<QString> columns = [] {
        QSet<QString> set;
        for (const QString& c :
             QStringLiteral(
                 "排序 表情号 信誉度 答题秒数 修改数 答题数 答对数 得分数 上传数 下载数 评价数 "
                 "评价分 虚拟金 随机数 总题数 知识题数 判断题数 单选题数 多选题数 填空题数 "
                 "解答题数 未审题数 图片题数 修改否 总分钟数 总得分数")
                 .split(u' ')) {
            set.insert(c);
        }
        return set;
    }();
    return columns;
}

QString textOf(const QVariant& value) {
    if (value.isNull()) {
        return QString();
    }
    // Doubles print with at most 10 significant digits in 'g' form: 2.5 shows as "2.5", and 1e12
    // shows as "1e+12".
    if (value.typeId() == QMetaType::Double) {
        return QString::number(value.toDouble(), 'g', 10);
    }
    return value.toString();
}

}  // namespace

QVariant storedValue(const QString& column, const QString& text) {
    if (!numericColumns().contains(column)) {
        return text;
    }
    const double value = text::leadingReal(text);
    // The round trip through qlonglong tests for a whole number: "12" binds 12 as an integer, and
    // "12.5" stays a double.
    if (value == static_cast<double>(static_cast<qlonglong>(value))) {
        return static_cast<qlonglong>(value);
    }
    return value;
}

EditSet::EditSet(Context& ctx, QString table, QString keyColumn, QStringList columns,
                 const QString& selectSql, const db::Params& params)
    : ctx_(ctx),
      table_(std::move(table)),
      keyColumn_(std::move(keyColumn)),
      columns_(std::move(columns)),
      cursor_([&ctx] { return ctx.openLocal(); }, selectSql, keyColumn_, params) {}

long EditSet::position() const {
    // While adding, the new row stands one past the saved rows: with 7 saved rows it reports 8.
    return pending_ ? cursor_.recordCount() + 1 : cursor_.absolutePosition();
}

bool EditSet::moveFirst() {
    pending_.reset();
    return cursor_.moveFirst();
}

bool EditSet::moveLast() {
    pending_.reset();
    return cursor_.moveLast();
}

bool EditSet::moveNext() {
    pending_.reset();
    // Past the end stays on the last row, as the window's buttons expect.
    return cursor_.moveNext() || cursor_.moveLast();
}

bool EditSet::movePrevious() {
    pending_.reset();
    return cursor_.movePrevious() || cursor_.moveFirst();
}

bool EditSet::moveTo(long position) {
    pending_.reset();
    return cursor_.moveTo(position);
}

bool EditSet::moveToKey(const QString& key) {
    pending_.reset();
    return cursor_.moveToKey(key);
}

Record EditSet::current() {
    if (pending_) {
        return *pending_;
    }
    Record record;
    const db::Rows& row = cursor_.current();
    if (row.isEmpty()) {
        return record;
    }
    for (const QString& column : columns_) {
        record.insert(column, textOf(row.value(0, column)));
    }
    return record;
}

QString EditSet::currentKey() const {
    return pending_ ? QString() : cursor_.currentKey().toString();
}

void EditSet::beginAdd(const Record& row) {
    pending_ = row;
}

void EditSet::cancelAdd() {
    pending_.reset();
    // Position 0 means the cursor stands on no row; moving to the last gives the window a row
    // again once the add is dropped.
    if (cursor_.absolutePosition() == 0) {
        cursor_.moveLast();
    }
}

void EditSet::write(const Record& row, const QStringList& changed) {
    const db::ConnectionPtr connection = ctx_.openLocal();
    db::Params params;
    // A pending row means insert: every column in columns_ order, with one ? per value.
    if (pending_) {
        QStringList marks;
        for (const QString& column : columns_) {
            params.append(storedValue(column, row.value(column)));
            marks.append(QStringLiteral("?"));
        }
        connection->exec(QStringLiteral("Insert Into ") + table_ + QStringLiteral(" (") +
                             columns_.join(u',') + QStringLiteral(") Values (") + marks.join(u',') +
                             QStringLiteral(")"),
                         params);
        pending_.reset();
        // The keys are read again so the new row is counted, and the set then moves to it by the
        // key taken from the row's own text.
        cursor_.requery();
        cursor_.moveToKey(row.value(keyColumn_));
        return;
    }
    QStringList sets;
    for (const QString& column : changed) {
        sets.append(column + QStringLiteral(" = ?"));
        params.append(storedValue(column, row.value(column)));
    }
    // The key is bound last to match the final ? of the Where clause.
    params.append(cursor_.currentKey());
    connection->exec(QStringLiteral("Update ") + table_ + QStringLiteral(" Set ") +
                         sets.join(u',') + QStringLiteral(" Where ( ") + keyColumn_ +
                         QStringLiteral(" = ? )"),
                     params);
    cursor_.refreshCurrent();
}

void EditSet::removeCurrent() {
    // A pending row has no table row yet, and position 0 means there is no row, so either case
    // returns without touching the database.
    if (pending_ || cursor_.absolutePosition() == 0) {
        return;
    }
    ctx_.openLocal()->exec(QStringLiteral("Delete From ") + table_ + QStringLiteral(" Where ( ") +
                               keyColumn_ + QStringLiteral(" = ? )"),
                           {cursor_.currentKey()});
    cursor_.removeCurrent();
}

}  // namespace editing
