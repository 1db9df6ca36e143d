#include "transfer/FrmDaoRuChu.h"
#include "transfer/FrmShiBie.h"
#include "transfer/SmartReader.h"
#include "ui/HelpWindow.h"

#include "TransferFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>

namespace {

class TransferScreenshots : public TransferFixture {};

// Pictures of the import and export window, of the smart import's preview over a file that
// mixes shapes and of the help on the question file, made when LANVIK_SCREENSHOT_DIR is set.
TEST_F(TransferScreenshots, Screenshots) {
    if (screenshotDir().isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    using transfer::FrmDaoRuChu;
    for (const auto& [mode, name] : {std::pair{FrmDaoRuChu::Mode::Import, "import"},
                                     std::pair{FrmDaoRuChu::Mode::Export, "export"}}) {
        FrmDaoRuChu window(env.ctx, mode);
        EXPECT_TRUE(saveScreenshot(window, u8(name)));
    }
    const transfer::smart::SmartResult result = transfer::smart::ReadSmartText(
        u8("电工复习题\n一、单选题\n1. 下列属于导体的是（ B ）\nA. 橡胶 B. 铜 C. 玻璃 D. 陶瓷\n"
           "2、下列属于绝缘体的是\nA、铜\nB、铝\nC、橡胶\n我的答案:A正确答案:C\n"
           "解析：橡胶不导电\n二、判断题\n3. 电流的单位是安培。（√）\n"
           "4. 这一行看不懂\n5）多选：下列是金属的有\nA.铜 B.铁 C.木头 D.铝 E.石头 F.锌\n"
           "答案：ABDF\n三、简答题\n6. 简述欧姆定律。\n答：电流与电压成正比。\n"));
    transfer::FrmShiBie preview(env.ctx, u8("复习题.txt"), result, {});
    preview.resize(1100, 620);
    EXPECT_TRUE(saveScreenshot(preview, u8("smart-preview")));
    preview.close();

    // The help at its walk through the example question file.
    ui::showHelp(nullptr);
    QTextBrowser* help = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u8("FrmHelp")) {
            help = qobject_cast<QTextBrowser*>(w);
        }
    }
    ASSERT_NE(help, nullptr);
    help->resize(760, 700);
    ASSERT_TRUE(help->find(u8("试题文件的格式")));
    // The section at the top, without the selection.
    QScrollBar* scroll = help->verticalScrollBar();
    scroll->setValue(scroll->value() + help->cursorRect().top() - 8);
    QTextCursor cursor = help->textCursor();
    cursor.clearSelection();
    help->setTextCursor(cursor);
    EXPECT_TRUE(saveScreenshot(*help, u8("help-import")));
    help->close();
}

}  // namespace
