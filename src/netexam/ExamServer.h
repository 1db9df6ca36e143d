#pragma once

#include "app/Context.h"
#include "app/ServerApi.h"

#include <QList>
#include <QString>

// The networked exam's operations on the server: the current category and examinee records,
// generating, collating and ranking sets, and the examinee's own time and submission. Each
// asks one server function, which decides the caller's right from his session: an exam
// administrator (Caller::User) or the examinee himself (Caller::Examinee). When the server
// cannot be reached, each shows RemoteOpenFailMessage and returns its failure value.
namespace netexam {

using app::Context;
using remote::Caller;

// Fills ctx.state.ExamCategory / ExamineeRecord with their starting values.
void ResetExamCategory(Context& ctx);
void ResetExaminee(Context& ctx);

// Reads the category row into ExamCategory (name kept as given): 1 found, 0 not found or not
// the caller's to read, -1 failure.
int LoadExamCategory(Context& ctx, Caller caller, const QString& category);

// Reads the examinee's first row into ExamineeRecord and returns how many rows the pair has
// (0..3, more than one is a duplicate); -1 failure. Caller::Anyone, as before a login, learns
// only the count.
int LoadExaminee(Context& ctx, Caller caller, const QString& category, const QString& examinee);

// The questions of the server bank that a where-clause (" Where (...)", in the program's
// dialect) selects; -1 when the condition is empty, malformed, tries more than a condition
// may, or the caller is no category administrator.
long CountQuestions(Context& ctx, const QString& whereClause);

// The logged-in examinee's clock: the server adds the minutes since the last call (the
// window calls at least once a minute) and the record takes the server's count; `minutes`
// is what the window counted and is not trusted. False on failure or for another examinee.
bool SaveUsedMinutes(Context& ctx, const QString& examinee, const QString& category, int minutes);

// Submits the logged-in examinee's exam; the server scores it and keeps 百分分 from its own
// scores (`percent` is the window's figure and is not trusted). True when submitted.
bool FinishExam(Context& ctx, const QString& examinee, const QString& category, float percent);

// Deletes an examinee's set (administrator).
bool DeleteExamSet(Context& ctx, const QString& examinee, const QString& category);

// A password the server generated, shown to the administrator once.
struct IssuedPassword {
    long Key = 0;
    QString Examinee;
    QString Password;
};

// New passwords for every examinee of the category; returns how many got one and, in
// `issued` when given, the passwords themselves (the server keeps only their hashes).
long RegeneratePasswords(Context& ctx, const QString& category,
                         QList<IssuedPassword>* issued = nullptr);

// Draws the examinee a new set by the category's rule in one server transaction (a failure
// leaves the old set). Needs ExamCategory loaded: an empty 条件串 gives -1 without asking
// the server. Returns the number of items, or -1 when nothing was generated.
long GenerateExamSet(Context& ctx, const QString& examinee, const QString& category);

// Ranks every examinee of the category 1, 2, 3 … by 百分分 then 已用分钟.
bool RankCategory(Context& ctx, const QString& category);

// Collates the examinee's set on the server and returns the report; empty on failure. An
// administrator may collate anyone; an examinee only himself, after submitting.
QString CollateResult(Context& ctx, Caller caller, const QString& examinee,
                      const QString& category);

}  // namespace netexam
