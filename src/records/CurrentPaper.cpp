/*
 * Chooses, loads and tests the user's current paper, keeping the user's 用户表 row,
 * CurrentUser.PaperId and the loaded CurrentPaper in step.
 */
#include "records/CurrentPaper.h"

#include "app/Text.h"
#include "records/Papers.h"
#include "records/Users.h"
#include "records/UserState.h"

namespace records {

bool ChooseCurrentPaper(Context& ctx, const QString& paperId) {
    app::ProgramState& state = ctx.state;
    if (!SetUserPaper(ctx, state.DatabasePath, state.DatabasePassword, state.CurrentUser.UserId,
                      paperId)) {
        state.CurrentUser.PaperId.clear();
        app::ClearCurrentPaper(ctx);
        return false;
    }
    state.CurrentUser.PaperId = paperId;
    if (text::isSet(paperId)) {
        RecountPaper(ctx, paperId);
    }
    app::LoadCurrentPaper(ctx, paperId);
    return true;
}

bool LoadPaperKeepingChoice(Context& ctx, const QString& paperId) {
    const QString chosen = ctx.state.CurrentUser.PaperId;
    const bool loaded = app::LoadCurrentPaper(ctx, paperId);
    ctx.state.CurrentUser.PaperId = chosen;
    return loaded;
}

bool HasCurrentPaper(const QString& paperId) {
    // Plain string order on UTF-16 units: "P01" and two spaces themselves pass, while an empty id
    // and a single space fall below.
    return paperId >= QStringLiteral("  ");
}

}  // namespace records
