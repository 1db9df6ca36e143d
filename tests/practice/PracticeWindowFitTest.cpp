#include "practice/FrmSetKS.h"

#include "KaoShiFixture.h"
#include "support/WindowFit.h"

#include <functional>
#include <memory>

// The test settings (in both modes) and the result window keep every button on a laptop
// screen with a task bar, at any size they open at.
namespace {

using practice::FrmSetKS;

class PracticeWindowFit : public KaoShiFixture {
protected:
    // The result window of a submitted test with every type group in it.
    std::unique_ptr<QWidget> submittedResult() {
        if (!build({3, 2, 1, 1})) {
            return nullptr;
        }
        test_ = open();
        env.dialogs.answers.enqueue(true);
        clickOn(button(*test_, "dcButTiJiao"));
        test_->hide();
        return std::unique_ptr<QWidget>(resultWindow(*test_));
    }

    std::unique_ptr<Window> test_;
};

TEST_F(PracticeWindowFit, ButtonsStayOnLaptopScreens) {
    expectFitLaptopScreens({
        {"settings", [&] { return std::make_unique<FrmSetKS>(env.ctx, FrmSetKS::Mode::Settings); }},
        {"new test", [&] { return std::make_unique<FrmSetKS>(env.ctx, FrmSetKS::Mode::Test); }},
        {"result", [&] { return submittedResult(); }},
    });
}

}  // namespace
