#include "editing/FrmShiJuanEdit.h"
#include "editing/FrmTianJia.h"
#include "ui/RecordForm.h"
#include "ui/ScreenFit.h"

#include "EditingFixture.h"
#include "support/WindowFit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

namespace {

// The usable part of common laptop screens: a task bar of 40 pixels at the bottom, or at
// the top. On the smallest screen the question entry allows the pages may scroll.
const struct Screen {
    const char* name;
    QRect area;
    bool whole;
} screens[] = {
    {"1366x768", QRect(0, 0, 1366, 728), true},
    {"1024x768", QRect(0, 0, 1024, 728), true},
    {"1366x768, task bar on top", QRect(0, 40, 1366, 728), true},
    {"1240x720", QRect(0, 0, 1240, 680), false},
};

class EditorScreenFit : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        // An own empty paper: the question editor opens adding its first question, the state
        // with the most buttons.
        makePaper(paper, user(), {});
        usePaper(paper);
    }

    // Places the window on `screen` as it opens there and checks that it and its buttons lie
    // on it, with no page wider than its view.
    static void expectOnScreen(QWidget& window, const QSize& wanted, const Screen& screen) {
        SCOPED_TRACE(screen.name);
        ui::fitOnScreen(window, wanted, screen.area);
        window.show();
        EXPECT_TRUE(screen.area.contains(outerRect(window))) << outerRect(window).y();
        EXPECT_TRUE(buttonsOffArea(window, screen.area).isEmpty())
            << buttonsOffArea(window, screen.area).join(u' ').toStdString();
        // The pages scroll only where the screen is smaller than the common laptop's.
        for (const QScrollArea* scroll :
             window.findChildren<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QSize page = scroll->widget()->minimumSizeHint();
            EXPECT_LE(page.width(), scroll->viewport()->width());
            if (screen.whole) {
                EXPECT_LE(page.height(), scroll->viewport()->height());
            }
        }
        window.hide();
    }

    const QString paper = u8("单机用户K26C3N01");
};

TEST_F(EditorScreenFit, TheQuestionEditorAndItsButtonRowFitCommonScreens) {
    for (const Screen& screen : screens) {
        editing::FrmTianJia editor(env.ctx);
        ASSERT_TRUE(editor.editing());
        for (const char* name : {"cmdUpdate", "cmdCancel", "cmdClose", "ComManSetup"}) {
            EXPECT_TRUE(child<QPushButton>(editor, name)->isVisibleTo(&editor)) << name;
        }
        expectOnScreen(editor, QSize(1240, 720), screen);
    }
}

TEST_F(EditorScreenFit, ThePaperEditorFitsCommonScreens) {
    env.ctx.state.CurrentUser.UserId = u8("Zur");  // every button shown
    for (const Screen& screen : screens) {
        editing::FrmShiJuanEdit editor(env.ctx, app::EditTarget::paper(paper));
        expectOnScreen(editor, QSize(1000, 600), screen);
    }
}

TEST_F(EditorScreenFit, AWindowPlacedOffTheScreenIsMovedOntoIt) {
    const QRect area(0, 0, 1366, 728);
    editing::FrmShiJuanEdit editor(env.ctx);
    editor.move(1200, 650);
    ui::fitOnScreen(editor, QSize(1000, 600), area);
    EXPECT_TRUE(area.contains(outerRect(editor)));
    // A size larger than the screen is cut down to it.
    ui::fitOnScreen(editor, QSize(3000, 2000), area);
    EXPECT_TRUE(area.contains(outerRect(editor)));
}

TEST_F(EditorScreenFit, FieldsAreLabelledInWords) {
    editing::FrmTianJia questions(env.ctx);
    editing::FrmShiJuanEdit papers(env.ctx);
    QStringList captions;
    for (const QWidget* window :
         {static_cast<QWidget*>(&questions), static_cast<QWidget*>(&papers)}) {
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            captions << label->text();
        }
    }
    for (const char* caption :
         {"题目内容", "答案", "试题编号", "题型", "地区", "分值", "试卷编号", "试卷名称", "总分"}) {
        EXPECT_TRUE(captions.contains(u8(caption))) << caption;
    }
    // Column names that do not say what they hold are not shown as labels.
    for (const char* column : {"问题", "发表号", "性质", "位置", "得分数", "问TXT", "父关联",
                               "位关联", "修改否", "总得分数", "编号"}) {
        EXPECT_FALSE(captions.contains(u8(column))) << column;
    }
    // The boxes keep the column names the windows and their tests find them by.
    EXPECT_NE(questions.findChild<QLineEdit*>(u8("txtFields发表号")), nullptr);
    EXPECT_NE(papers.findChild<QComboBox*>(u8("Combo性质")), nullptr);
    EXPECT_EQ(ui::FieldCaption(u8("选C")), u8("选项C"));
    EXPECT_EQ(ui::FieldCaption(u8("备注")), u8("备注"));
}

}  // namespace
