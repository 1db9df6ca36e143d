#pragma once

#include "app/Context.h"
#include "records/EditSet.h"

#include <QString>
#include <QStringList>

#include <memory>

// The paper editor's operations on 试卷库: browsing, adding, saving, deleting a paper with
// its questions, choosing the current paper, renumbering and normalising a paper's
// questions, and handing the standalone user's records to a registered user.
namespace editing {

const QStringList& PaperColumns();

// All papers in display order (排序, 编号).
std::unique_ptr<EditSet> OpenPaperSet(Context& ctx);

// Which of the window's buttons are available.
struct PaperButtons {
    bool normalise = false;  // the five normalisation buttons
    bool update = false;     // save
    bool renumber = false;
    bool browse = false;  // navigation, add, delete
    bool claim = false;   // the standalone hand-over
};
PaperButtons SetPaperButtons(const Context& ctx, const QString& owner, bool adding);

// The defaults of a new paper at `position`.
Record NewPaperDefaults(const Context& ctx, const QString& key, long position);
// Starts a new paper; false when no key is free this hour (after the message).
bool AddPaper(Context& ctx, EditSet& set);
// Checks and writes the shown paper, then recounts it. False after a refusal.
bool SavePaper(Context& ctx, EditSet& set, Record& row);
// The paper, its questions and every practice-test item, after three Yes answers, in one
// transaction. True when deleted (the window closes).
bool DeletePaper(Context& ctx, const QString& paperId, const QString& owner);
// The paper becomes the user's current paper; true when stored (the window closes).
bool MakeCurrentPaper(Context& ctx, const QString& paperId);
// Order numbers 10, 20, 30 … after a Yes; the number of questions renumbered, -1 when not run.
long RenumberQuestions(Context& ctx, const QString& paperId, const QString& owner);

// k = 1 location, 2 stage, 3 category, 4 type, 5 difficulty.
QString ParameterColumn(int k);
// Sets one code of every question of the paper to `value` after two Yes answers; the number
// of changed questions, -1 when refused or not run.
long NormaliseParameter(Context& ctx, int k, const QString& paperId, const QString& value);

// Gives the standalone user's papers and questions to the current user after two Yes
// answers; false when not offered, answered No or failed.
bool ClaimStandaloneQuestions(Context& ctx);

}  // namespace editing
