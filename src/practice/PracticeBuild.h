#pragma once

#include "app/Context.h"
#include "db/Connection.h"

#include <QString>

#include <array>

// Generating a practice test: the user's old items are cleared and up to the configured
// number of questions of each type group are drawn at random from the study range into
// 考题库, with their points; 用户表.考题号 marks the test as running.
namespace practice {

using app::Context;

constexpr long kMaxTestItems = 120;
constexpr int kGroupCount = 4;

// 考题号 of a user while a generated test is open for answering.
QString PracticeMarker();

// The type groups: A true/false and single choice, B multiple choice, C fill in, D worked.
enum class PointsSource { Boxes = 1, Standard = 2, Questions = 3 };
constexpr std::array<float, kGroupCount> kStandardPoints{1.0f, 2.0f, 2.0f, 5.0f};

// Below 1 becomes 0, above 120 becomes 120.
long ClampItemCount(long count);
// What the generation says when a group drew fewer questions than it asked for (each count
// clamped as above): every such group and the total drawn; empty when none fell short.
QString DrawnCountText(const std::array<long, kGroupCount>& asked,
                       const std::array<long, kGroupCount>& drawn);
// The where text that draws group `group` (0..3) from the study range `condition` (a
// FilterCondition, may be blank).
QString GroupWhere(int group, const QString& condition);
// The where text of the user's items of group `group`, for their points.
QString GroupPointsWhere(int group, const QString& userId);
// The shortest decimal that reads back as the same single value: 0.5, 2, 1.1.
double ShortestDecimal(float value);

// Each opens its own connection, reports a database error only by its result and keeps
// CurrentUser.UsedMinutes and CurrentUser.ExamItemId in step with the row.
bool ClearPracticeTest(Context& ctx);
bool InsertPracticeItems(Context& ctx, const QString& where, long count);
// "Retake only the questions I got wrong": keeps the items of the user's test that were not
// answered right (wrong or unanswered), blank and unmarked again, as a new running test with
// the clock at zero, in one transaction. Returns how many items the new test has: 0 when every
// item was right (nothing changed), -1 on a database error (nothing changed).
long RetakeWrongItems(Context& ctx);
bool SetItemPoints(Context& ctx, const QString& where, float points);
bool SetTestMarker(Context& ctx, const QString& marker);

struct PracticePlan {
    std::array<long, kGroupCount> counts{};
    PointsSource source = PointsSource::Boxes;
    // Points typed into the four boxes; 0 or less means the group's standard points.
    std::array<float, kGroupCount> boxes = kStandardPoints;
};

// Fresh random keys over the study range, the old test cleared, the groups drawn and their
// points set, all in one transaction: a failure leaves the previous test as it was. Shows
// the messages itself; true when the test window should open.
bool BuildPracticeTest(Context& ctx, const PracticePlan& plan);

}  // namespace practice
