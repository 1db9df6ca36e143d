#include "app/ProgramState.h"

namespace app {

void ListTable::resize(long count) {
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
    return {};
}

std::array<float, 16> defaultTypeScores() {
    std::array<float, 16> scores{};
    scores[0] = 0.5f;
    for (int i = 1; i <= 7; ++i) {
        scores[static_cast<size_t>(i)] = 1.0f;
    }
    for (int i = 8; i <= 14; ++i) {
        scores[static_cast<size_t>(i)] = 2.0f;
    }
    scores[15] = 5.0f;
    return scores;
}

int defaultTypeSeconds(int typeCode) {
    if (typeCode == 0) {
        return 120;
    }
    if (typeCode >= 1 && typeCode <= 7) {
        return 60;
    }
    if (typeCode == 15) {
        return 180;
    }
    return 90;
}

}  // namespace app
