#pragma once

#include "app/Context.h"

// Loading the current user, the current paper and the version row into the program state.
namespace app {

void ResetUserDefaults(Context& ctx);
void ClearCurrentPaper(Context& ctx);
// Loads the 用户表 row of `userId` into CurrentUser with the fallbacks for empty columns;
// without a row the defaults. Database errors leave the defaults.
void LoadUser(Context& ctx, const QString& userId);
// True when the paper's row was read; otherwise the current paper is cleared.
bool LoadCurrentPaper(Context& ctx, const QString& paperId);
// True when the 'QorTiKu100' row of 版本表 was read completely.
bool LoadVersionInfo(Context& ctx);

}  // namespace app
