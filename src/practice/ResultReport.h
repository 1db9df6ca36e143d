#pragma once

#include "practice/PracticeSession.h"

#include <QString>

#include <vector>

// The printable report of a submitted practice test: the score against the pass mark, then
// every item with the given and the correct answer and the explanation. HTML for the
// window's printer; the texts are plain (pictures are not printed).
namespace practice {

// "合格" or "不合格" and the pass mark, as the result window adds it under the score.
QString PassText(double score, double total, double passMark);

// What the result window shows of a submitted test: the totals, the pass mark and the
// verdict, the items right per type group and the minutes the test took.
struct ResultSummary {
    struct Group {
        QString name;  // "单选题"
        int right = 0;
        int count = 0;
        double score = 0;
        double points = 0;
    };
    double score = 0;
    // 100 when the items' points add up to 0 or less.
    double total = 100;
    double percent = 0;
    double passMark = 60;
    bool passed = false;
    int unanswered = 0;
    long usedMinutes = 0;
    long allowedMinutes = 0;
    // In type order; only the groups the test has.
    std::vector<Group> groups;
};

ResultSummary SummariseResult(const PracticeSession& session, double passMark, long usedMinutes,
                              long allowedMinutes);
// The summary as lines of text ("单选题：答对 3 / 5 题，得分 3.00 / 5.00").
QString GroupLine(const ResultSummary::Group& group);
QString TimeUsedText(long usedMinutes, long allowedMinutes);

// Before submitting: how many items are still unanswered and how many marked; empty when
// there are none of either ("还有 36 道题未答，2 道题已标记。").
QString OpenItemsText(int unanswered, int marked);

// The time line is left out while usedMinutes is below 0.
QString ResultReportHtml(const PracticeSession& session, const QString& title, double passMark,
                         long usedMinutes = -1, long allowedMinutes = 0);

}  // namespace practice
