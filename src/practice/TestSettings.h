#pragma once

#include "app/Context.h"
#include "practice/PracticeBuild.h"

#include <QString>
#include <QStringList>

#include <array>

// The practice-test settings of the current user, kept in his 用户表 row: the question
// count and its split into the four type groups, points, partial points, minutes and the
// study range filters.
namespace practice {

struct TestSettings {
    long total = 100;
    std::array<long, kGroupCount> counts{80, 20, 0, 0};
    long minutes = 90;
    std::array<float, kGroupCount> points = kStandardPoints;
    float partial = 0.5f;
    PointsSource source = PointsSource::Boxes;
    QString difficulty, stage, category;
    // The pass mark on the hundred-point scale, 1..100; 60 when unset or out of range.
    int passMark = 60;
    // Typed answers also match across simplified/traditional characters, full-/half-width
    // forms and Chinese/ASCII punctuation; off by default (exact comparison).
    bool chineseAnswerCheck = false;
};

// A stored pass mark, 60 when it is not one of 1..100.
int CheckedPassMark(double stored);

// The user's row with the fallbacks of empty columns, the total kept in 5..120 and the
// counts distributed over it (group A takes what is left). Without a row the defaults.
TestSettings LoadTestSettings(Context& ctx);

// The total below 5 reads as 100, above 120 as 120.
long ClampTotal(long total);
// What loading does to the counts: each at least 0, together exactly `total`.
void DistributeCounts(long total, std::array<long, kGroupCount>& counts);
// After the count field `field` (0 the total, 1..4 the groups) was chosen: that count
// stays (cut to the total), the others are cut in group order so that the sum never passes
// the total, and the group after `field` takes the remainder.
void BalanceCounts(long& total, std::array<long, kGroupCount>& counts, int field);

// Writes the settings, the current paper and the unused true/false columns to the user's
// row. Shows the failure message itself; false when nothing was written.
bool SaveTestSettings(Context& ctx, const TestSettings& settings);

// Whether the current user has items of a practice test.
bool HasPracticeItems(Context& ctx);

// The entries of the drop-down lists.
QStringList TotalCountEntries();
QStringList GroupCountEntries();
QStringList MinuteEntries();
QStringList PointEntries();
QStringList PartialEntries();

// "80 道", "90 分钟", "2.5 分", "0.5 分" (one decimal for the partial points).
QString CountText(long count);
QString MinutesText(long minutes);
QString PointsText(float points);
QString PartialText(float points);

}  // namespace practice
