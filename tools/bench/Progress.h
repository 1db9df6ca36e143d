#pragma once

#include "Transfer.h"

// The answer history's benchmarks (progress.cpp). Each returns ours and, in `bare`, the
// comparison: today's way of drawing a random order (fresh 随机数 over the selection) for the
// two draws, the bare SQL over the raw history for the statistics.
TransferTimes benchRandomStudyAgainstRefresh(app::Context& ctx, const TransferTimer& time);
TransferTimes benchPracticeAgainstRefresh(app::Context& ctx, const TransferTimer& time);
// The statistics window opened (numbers read, charts built) over a history of `answers`
// made-up answers, added first (once).
TransferTimes benchStatisticsOpen(app::Context& ctx, db::SqliteConnection& raw,
                                  const TransferTimer& time, long answers);
