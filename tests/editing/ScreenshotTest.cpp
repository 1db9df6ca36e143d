#include "editing/FrmShiJuanEdit.h"
#include "editing/FrmTianJia.h"
#include "ui/ScreenFit.h"

#include "EditingFixture.h"
#include "support/Screenshot.h"

#include <QApplication>

namespace {

class EditorScreenshots : public EditingFixture {};

// Pictures of the question and paper editors on the sample paper, made when
// LANVIK_SCREENSHOT_DIR is set.
TEST_F(EditorScreenshots, Screenshots) {
    const QString dir = screenshotDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    app::LoadUser(env.ctx, u8("单机用户"));
    env.ctx.state.CurrentUser.UserId = u8("Qor");
    usePaper(samplePaperId());

    // As they open on a 1366x768 laptop screen with a task bar.
    const QRect laptop(0, 0, 1366, 728);
    editing::FrmTianJia questions(env.ctx);
    ui::fitOnScreen(questions, QSize(1240, 720), laptop);
    questions.show();
    // On to the first question with a picture.
    const auto before =
        env.scalar(u8("Select count(*) From 总题库 Where 试卷号 = ?1 And (排序, 发表号) < "
                      "(Select 排序, 发表号 From 总题库 Where 试卷号 = ?1 And 图片 > '' "
                      "Order By 排序, 发表号 Limit 1)"),
                   {samplePaperId()})
            .toInt();
    for (int i = 0; i < before; ++i) {
        questions.MoveNext();
    }
    EXPECT_TRUE(saveScreenshot(questions, u8("question-editor"), true));
    questions.close();

    editing::FrmShiJuanEdit papers(env.ctx);
    ui::fitOnScreen(papers, QSize(1000, 600), laptop);
    EXPECT_TRUE(saveScreenshot(papers, u8("paper-editor")));
}

}  // namespace
