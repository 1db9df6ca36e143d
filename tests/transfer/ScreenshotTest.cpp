#include "transfer/FrmDaoRuChu.h"

#include "TransferFixture.h"

#include <QApplication>

namespace {

class TransferScreenshots : public TransferFixture {};

// Pictures of the import and export window, made when LANVIK_SCREENSHOT_DIR is set.
TEST_F(TransferScreenshots, Screenshots) {
    const QString dir = qEnvironmentVariable("LANVIK_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    using transfer::FrmDaoRuChu;
    for (const auto& [mode, name] : {std::pair{FrmDaoRuChu::Mode::Import, "import"},
                                     std::pair{FrmDaoRuChu::Mode::Export, "export"}}) {
        FrmDaoRuChu window(env.ctx, mode);
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(dir + u8("/") + u8(name) + u8(".png")));
    }
}

}  // namespace
