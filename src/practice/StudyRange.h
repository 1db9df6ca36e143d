#pragma once

#include "app/Context.h"

#include <QString>

// What the test settings window says about the study range: the current paper, or how many
// papers, questions and picture questions the three filters select.
namespace practice {

using app::Context;

// The filter codes matched as prefixes, difficulty, stage, category, joined with " And ";
// blank codes give no term.
QString RangeCondition(const QString& difficulty, const QString& stage, const QString& category);

struct RangeCounts {
    long papers = 0;
    long questions = 0;
    long pictures = 0;
};
RangeCounts CountRange(Context& ctx, const QString& condition);

// Recounts and loads the current paper; false (and the current paper cleared) when there is
// none or it cannot be read.
bool LoadRangePaper(Context& ctx);

// Empties the answer statistics of the whole bank and recounts every paper; false when the
// database refused it.
bool ResetAnswerStatistics(Context& ctx);

// The program title: the built-in one, whether a typed one fits, and writing it to 版本表.
QString DefaultSoftwareTitle();
bool SoftwareTitleFits(const QString& title);
bool WriteSoftwareTitle(Context& ctx, const QString& title);

}  // namespace practice
