#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QString>

// A made-up answer history for benchmarks and pictures: answers spread over the days before
// `lastDay`, on questions of the bank, getting better with time, and practice test results.
namespace records {

struct SyntheticHistoryOptions {
    QString userId = QStringLiteral("单机用户");
    long answers = 1000000;
    int days = 60;
    QDate lastDay{2026, 12, 3};
    int tests = 12;
    quint64 seed = 20261203;
};

// Appends the answers to 答题记录 and 考试记录 and rebuilds the sums, in one transaction.
// Throws db::Error.
void addSyntheticHistory(db::Connection& connection, const SyntheticHistoryOptions& options);

// 答题汇总, 答题日计 and 答题分类 computed again from 答题记录 (the last by the questions'
// present paper, type and category), for every user. Throws db::Error.
void RebuildAnswerSumsOn(db::Connection& connection);

}  // namespace records
