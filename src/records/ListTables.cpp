/*
 * Reads the five list tables into the arrays of app::ListTable, taking only rows with 用否 true in
 * 排序 order, and finds entries by code or name. rowsInUse holds the shared query. fill copies as
 * many rows as the Codes array holds, so the array sizes decide how much is read. LoadListTables
 * sizes each table to its own rows before filling it, while LoadListTable leaves the sizing to its
 * caller.
 */
#include "records/ListTables.h"

#include "app/Text.h"
#include "db/Error.h"
#include "records/Access.h"

namespace records {

namespace {

db::Rows rowsInUse(db::Connection& connection, ListKind list) {
    return connection.query(QStringLiteral("select * from ") + app::listTableName(list) +
                            QStringLiteral(" where ( 用否 = true ) order by 排序 "));
}

// Copies the first entries of `rows` into the arrays of `table`, up to their size; false
// when the rows run out first.
bool fill(app::ListTable& table, const db::Rows& rows) {
    // Codes sets the count; the other arrays only grow to match it and never shrink, so a longer
    // array keeps its extra tail untouched.
    const qsizetype n = table.Codes.size();
    table.Names.resize(qMax(table.Names.size(), n));
    table.Parents.resize(qMax(table.Parents.size(), n));
    table.ChildCounts.resize(qMax(table.ChildCounts.size(), n));
    for (int i = 0; i < n; ++i) {
        if (i >= rows.size()) {
            return false;
        }
        table.Codes[i] = rows.text(i, QStringLiteral("编号"));
        table.Names[i] = rows.text(i, QStringLiteral("名称"));
        table.Parents[i] = rows.text(i, QStringLiteral("父关联"));
        table.ChildCounts[i] = static_cast<long>(rows.integer(i, QStringLiteral("子计数")));
    }
    return true;
}

}  // namespace

QString ListName(app::Context& ctx, ListKind list, const QString& code) {
    return attemptValue("ListName", QString(), [&] {
        const db::Rows rows = ctx.openLocal()->query(QStringLiteral("select top 1 名称 from ") +
                                                         app::listTableName(list) +
                                                         QStringLiteral(" where ( 编号 = ?)"),
                                                     {code});
        if (rows.isEmpty()) {
            return QString();
        }
        const QString name = rows.text(0, QStringLiteral("名称"));
        // A blank name becomes one space, so a found row stays distinct from no row at all.
        return text::isSet(name) ? name : QStringLiteral(" ");
    });
}

long CountListRows(app::Context& ctx, const QString& databasePath, ListKind list,
                   const QString& password) {
    return attemptValue("CountListRows", 0L, [&] {
        return static_cast<long>(rowsInUse(*openDirect(ctx, databasePath, password), list).size());
    });
}

app::Outcome LoadListTable(app::Context& ctx, const QString& databasePath, ListKind list,
                           const QString& password, app::ListTable& table) {
    return attempt("LoadListTable", [&] {
        if (!fill(table, rowsInUse(*openDirect(ctx, databasePath, password), list))) {
            return app::Outcome::failed(app::Outcome::Kind::NotFound,
                                        QStringLiteral("fewer rows than entries"));
        }
        return app::Outcome::done();
    });
}

void LoadListTables(app::Context& ctx) {
    // One reading per table gives both the count and the rows.
    for (const ListKind kind : app::allListKinds) {
        app::ListTable& table = ctx.state.list(kind);
        const app::Outcome loaded = attempt("LoadListTables", [&] {
            const db::Rows rows = rowsInUse(*ctx.openLocal(), kind);
            // Sizing the table by the row count first lets fill copy every row in use.
            table.resize(rows.size());
            fill(table, rows);
        });
        if (!loaded) {
            // A failed reading cuts the table to one entry, whatever was read before.
            table.resize(1);
        }
    }
}

int ListIndexOfCode(const app::ProgramState& state, ListKind list, const QString& code) {
    const app::ListTable& table = state.list(list);
    // Only the first Count entries are in use; taking the smaller of Count and the array length
    // keeps the loop inside the array.
    const qsizetype n = qMin(static_cast<qsizetype>(table.Count), table.Codes.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (table.Codes.at(i) == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ListIndexOfName(const app::ProgramState& state, ListKind list, const QString& name) {
    const app::ListTable& table = state.list(list);
    const qsizetype n = qMin(static_cast<qsizetype>(table.Count), table.Names.size());
    // Both sides are trimmed of spaces, so " ab " matches "ab".
    const QString wanted = text::trimSpaces(name);
    for (qsizetype i = 0; i < n; ++i) {
        if (text::trimSpaces(table.Names.at(i)) == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace records
