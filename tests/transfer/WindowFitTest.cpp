#include "TransferFixture.h"

#include "support/WindowFit.h"
#include "transfer/FrmDaoRuChu.h"
#include "transfer/FrmGeShi.h"
#include "transfer/FrmShiBie.h"
#include "transfer/SmartReader.h"

#include <QRadioButton>

namespace {

using transfer::FrmDaoRuChu;

class TransferWindowFit : public TransferFixture {};

// The import/export window (in both modes), the format inspector and the smart import's
// preview keep every button on a laptop screen with a task bar of 40 px.
TEST_F(TransferWindowFit, ButtonsStayOnCommonScreens) {
    for (const QSize screen : {QSize(1366, 768), QSize(1024, 768)}) {
        const QRect area = clientArea(QRect(QPoint(0, 0), screen).adjusted(0, 0, 0, -40));
        FrmDaoRuChu window(env.ctx);
        placeWithin(window, area, false);
        EXPECT_EQ(buttonsOutside(window, area), QStringList()) << screen.width();
        child<QRadioButton>(window, "OptionDaoChu")->click();
        QApplication::processEvents();
        EXPECT_EQ(buttonsOutside(window, area), QStringList()) << screen.width();

        transfer::FrmGeShi inspector(env.ctx);
        placeWithin(inspector, area, false);
        EXPECT_EQ(buttonsOutside(inspector, area), QStringList()) << screen.width();

        transfer::FrmShiBie preview(
            env.ctx, u8("题.txt"),
            transfer::smart::ReadSmartText(u8("1. 甲\nA.x\nB.y\nC.z\n答案：B\n")), {});
        placeWithin(preview, area, false);
        EXPECT_EQ(buttonsOutside(preview, area), QStringList()) << screen.width();
    }
}

// The check itself: a window pushed past the area's edge is reported by its buttons.
TEST_F(TransferWindowFit, AButtonOffTheAreaIsReported) {
    const QRect area(0, 0, 1024, 700);
    FrmDaoRuChu window(env.ctx);
    placeWithin(window, area, false);
    window.move(area.right() - window.width() / 2, 0);
    QApplication::processEvents();
    EXPECT_TRUE(buttonsOutside(window, area).join(u' ').contains(u8("dcBut关闭")));
}

}  // namespace
