#pragma once

#include "app/Context.h"

#include <QString>

// The user's current paper: the paper that new questions go into and that the study and test
// ranges start from.
namespace records {

using app::Context;

// Makes `paperId` the current user's current paper: writes it to the user's 用户表 row,
// recounts the paper's questions and loads it into CurrentUser.PaperId and CurrentPaper.
// An empty id chooses no paper. False when the database refused the write; then no paper is
// current in memory (CurrentUser.PaperId and CurrentPaper are cleared). Shows no message: the
// caller says what failed.
bool ChooseCurrentPaper(Context& ctx, const QString& paperId);

// Loads a paper into CurrentPaper for its codes and names without choosing it: the user's
// current paper (CurrentUser.PaperId) stays as it was.
bool LoadPaperKeepingChoice(Context& ctx, const QString& paperId);

// A current paper exists when its id reaches two spaces.
bool HasCurrentPaper(const QString& paperId);

}  // namespace records
