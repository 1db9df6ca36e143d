#include "maint/FrmSuoJian.h"
#include "maint/FrmZurSQL.h"

#include "support/TestEnv.h"
#include "support/WindowFit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The compaction window and the SQL console (as the author sees it, every button shown) keep
// every button on a laptop screen with a task bar, at any size they open at.
namespace {

TEST(MaintWindowFit, ButtonsStayOnLaptopScreens) {
    TestEnv env;
    env.ctx.state.CurrentUser.UserId = QStringLiteral("Zur");
    env.ctx.state.CurrentUser.Credibility = 9;
    expectFitLaptopScreens({
        {"compaction", [&] { return std::make_unique<maint::FrmSuoJian>(env.ctx); }},
        {"SQL console", [&] { return std::make_unique<maint::FrmZurSQL>(env.ctx); }},
    });
}

}  // namespace
