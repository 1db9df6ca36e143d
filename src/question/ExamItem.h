#pragma once

#include "db/Rows.h"
#include "question/Answer.h"

#include <QList>
#include <QString>

#include <array>

// One item of a test as the test windows show it: the 考题库 row joined with its question.
namespace practice {

struct ExamItem {
    // 考题库
    qint64 key = 0;  // 主键
    QString examCategory;
    QString examinee;
    QString givenAnswer;
    float scoreGot = 0;
    QString testTime;
    QString marker;
    QString extra;
    float points = 0;
    // 总题库
    QString questionId;
    QString owner;
    long expression = 0;
    int credibility = 0;
    QString location, stage, category, typeCode, difficulty;
    QString paperId;
    QString question;
    std::array<QString, 5> options;
    QString picture, picture2;
    QString answer;
    QString explanation;
    double gold = 0;
    long right = 0, attempts = 0;

    int type = 0;  // typeCode as a number

    bool answered() const;
    bool marked() const;
    // The candidate counted the typed answer right after it was marked wrong (附加).
    bool selfGraded() const;
    // Answered right, or counted right by the candidate.
    bool isRight(question::AnswerComparison how) const;
};

// What 考题库.附加 holds for an item the candidate counted right.
QString SelfGradedMark();

// The rows of an item record set (columns named as in 考题库 and 总题库; a missing column
// reads as empty).
QList<ExamItem> ReadExamItems(const db::Rows& rows);

}  // namespace practice
