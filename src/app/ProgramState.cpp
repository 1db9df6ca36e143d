/*
 * Resizes a list table's parallel arrays together and maps each list kind to its table name.
 */
#include "app/ProgramState.h"

namespace app {

void ListTable::resize(long count) {
    // At least one entry is kept: resize(0) gives Count 1, and every list is replaced by that many
    // empty entries, dropping the old contents.
    Count = count < 1 ? 1 : count;
    const auto n = static_cast<qsizetype>(Count);
    Codes = QList<QString>(n);
    Names = QList<QString>(n);
    Parents = QList<QString>(n);
    ChildCounts = QList<long>(n, 0);
}

QString listTableName(ListKind kind) {
    switch (kind) {
        case ListKind::Location:
            return QStringLiteral("列位置");
        case ListKind::Stage:
            return QStringLiteral("列阶段");
        case ListKind::Category:
            return QStringLiteral("列类别");
        case ListKind::Type:
            return QStringLiteral("列性质");
        case ListKind::Difficulty:
            return QStringLiteral("列难度");
    }
    // Reached only for a value outside ListKind.
    return {};
}

}  // namespace app
