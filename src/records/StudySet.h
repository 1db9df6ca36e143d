#pragma once

#include "app/Context.h"
#include "db/Connection.h"

#include <QString>

// Turning the user's selection (current paper, or the stage, category and difficulty filters)
// and a study mode into the study SQL and caption; counting and shuffling the set.
namespace study {

using app::Context;

// Review is the wrong-question book's mode: the user's questions due today.
enum class StudyMode { Sequential, Difficult, Random, Review };

// The bare condition, without WHERE: the current paper alone when one is set, otherwise the
// set filters as prefix matches in the order difficulty, stage, category. May be empty.
QString FilterCondition(const Context& ctx);
// " Where ( <condition> ) ", or empty when there is no condition.
QString WhereClause(const Context& ctx);
// " Order by <columns> " for a mode word ("顺序") or its digit ("1"); empty for anything else.
QString OrderClause(const QString& mode);

// The rows the SELECT returns, counted by the engine; 0 on any database error.
long CountRecords(Context& ctx, const QString& sql);
// Gives every question selected by `where` (a WhereClause text, may be empty) a fresh random
// key in [0, 1); other questions keep theirs. Returns the rows rewritten, 0 on error.
long RefreshRandomKeys(Context& ctx, const QString& where);
// The same on the caller's connection, inside the caller's transaction when one is open;
// throws db::Error.
long RefreshRandomKeysOn(db::Connection& connection, const QString& where);

struct FilterStats {
    long total = 0;
    long withPictures = 0;
};
// Questions matching the three filters (the current paper is ignored), and those of them
// with a first or second picture. Zeros on a database error.
FilterStats FilterStatistics(Context& ctx);

// The 26 columns the study view reads by name, with their surrounding blanks.
QString StudyColumns();
QString ModeWord(StudyMode mode);
// The study view shuffles the set of this mode name (StudyModeName).
bool ShuffledMode(const QString& modeName);
// "顺序学习  ---  " and the like.
QString ModeLabel(StudyMode mode);
// What the caption says about the selection: the paper's name, the stage and category
// parts, or the whole-bank text.
QString SelectionDescription(Context& ctx, StudyMode mode);

struct StudyStart {
    bool ready = false;  // false: the set is empty and the user has been told so
    long count = 0;
};
// Everything a study start does short of opening the study view: StudySql, StudyCaption,
// StudyModeName and the count. Random study reads the set in key order and the study view
// shuffles the keys in memory: the same questions in a fresh order each time, without
// rewriting 随机数 of the whole selection. Shows the empty-set message itself.
StudyStart prepareStudy(Context& ctx, StudyMode mode);
// The study of one question (chosen in the statistics window): StudySql over its key.
StudyStart prepareQuestionStudy(Context& ctx, const QString& questionId);

}  // namespace study
