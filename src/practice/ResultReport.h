#pragma once

#include "practice/PracticeSession.h"

#include <QString>

// The printable report of a submitted practice test: the score against the pass mark, then
// every item with the given and the correct answer and the explanation. HTML for the
// window's printer; the texts are plain (pictures are not printed).
namespace practice {

// "合格" or "不合格" and the pass mark, as the result window adds it under the score.
QString PassText(double score, double total, double passMark);

QString ResultReportHtml(const PracticeSession& session, const QString& title, double passMark);

}  // namespace practice
