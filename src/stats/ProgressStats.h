#pragma once

#include "app/Context.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <array>

// What the statistics window shows, read from the answer history's sums (答题日计, 答题汇总,
// 答题分类)
// and the practice test results (考试记录) of one user. Widget-free: the window draws it.
namespace stats {

struct Tally {
    long answers = 0;
    long right = 0;
    long seconds = 0;
    // Right answers in percent; 0 without answers.
    double accuracy() const;
    double secondsPerAnswer() const;
};

struct DayPoint {
    QDate day;
    Tally tally;
};

struct GroupRow {
    QString code;
    QString name;
    Tally tally;
};

struct WrongQuestion {
    QString id;
    QString text;  // the start of the question's plain text
    long answers = 0;
    long right = 0;
};

struct TestPoint {
    QDateTime at;
    double percent = 0;  // score on the hundred-point scale
    double passMark = 60;
};

// The practice test of the current settings: counts and points of the four groups (true/false
// and single choice, multiple choice, fill in, worked answer).
struct TestPlan {
    std::array<long, 4> counts{80, 20, 0, 0};
    std::array<double, 4> points{1, 2, 2, 5};
};

struct ProgressStats {
    Tally total;
    QList<DayPoint> days;  // oldest first
    QList<GroupRow> byPaper, byType, byCategory;
    QList<WrongQuestion> mostWrong;  // most wrong answers first
    QList<TestPoint> tests;          // oldest first
    std::array<Tally, 4> byTestGroup{};
    double readiness = 0;  // expected percentage score of a test of the current plan
};

constexpr int kMostWrongCount = 20;

// Everything for `userId`; an empty result on a database error (logged).
ProgressStats LoadProgressStats(app::Context& ctx, const QString& userId);
// The user's current practice-test plan (用户表); the defaults on a database error.
TestPlan LoadTestPlan(app::Context& ctx, const QString& userId);
// The expected percentage score of a test of `plan`: each group's points weighted by the
// user's accuracy on it; a group never answered counts with the overall accuracy.
double Readiness(const TestPlan& plan, const std::array<Tally, 4>& groups, const Tally& total);

}  // namespace stats
