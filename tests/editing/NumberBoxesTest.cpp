// The order, download and seconds boxes of the two editors take whole numbers only: "10-20"
// was stored as 0 without a word; now it is refused, naming the box, and nothing is stored.

#include "editing/FrmShiJuanEdit.h"
#include "editing/FrmTianJia.h"
#include "editing/NumberBoxes.h"

#include "ui/RichTextBox.h"

#include "EditingFixture.h"

#include <QPushButton>

#include <memory>

namespace {

// Accepts an optional single sign, surrounding blanks, full-width digits, thousands commas and
// empty text. Rejects units, ranges, decimals, exponents, a lone, doubled or trailing sign, and
// mixed letters.
TEST(IsWholeNumberText, OnlyWholeNumbersPass) {
    const struct {
        const char* text;
        bool whole;
    } cases[] = {
        {"0", true},      {"35", true},     {"-4", true},   {"+7", true},     {" 90 ", true},
        {"１２", true},   {"1,000", true},  {"", true},     {"10-20", false}, {"12 道", false},
        {"90 秒", false}, {"约 45", false}, {"1.5", false}, {"x", false},     {"1e3", false},
        {"-", false},     {"--4", false},   {"4-", false},  {"０x", false},   {"10～20", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editing::IsWholeNumberText(u8(c.text)), c.whole) << c.text;
    }
}

class NumberBoxesTest : public EditingFixture {
protected:
    // Works for both editors because both name their field boxes "txtFields" followed by the
    // column.
    template <typename Window>
    static QLineEdit* line(Window& w, const char* column) {
        return child<QLineEdit>(w, (QStringLiteral("txtFields") + u8(column)).toUtf8().constData());
    }
    const QString paper = u8("单机用户K26C3N01");
};

TEST_F(NumberBoxesTest, TheQuestionEditorRefusesWhatIsNotAWholeNumber) {
    makePaper(paper, user(), {10, 20, 30});
    usePaper(paper);
    const QString key = questionKey(paper, 1);
    auto w = std::make_unique<editing::FrmTianJia>(env.ctx);
    w->show();
    const struct {
        const char* column;
        const char* caption;
    } boxes[] = {{"排序", "顺序号"}, {"下载数", "下载数"}, {"答题秒数", "答题秒数"}};
    // For each box and each bad text, the first question is edited with a changed question text
    // and saved. Exactly one dialog naming the box must appear, the edit and the typed text stay,
    // and the stored row keeps its seeded values (order 10, seconds 60). Cancel ends the edit so
    // the next MoveFirst and Edit start cleanly.
    for (const auto& box : boxes) {
        for (const char* typed : {"10-20", "12 道", "1.5", "x"}) {
            SCOPED_TRACE(std::string(box.column) + " " + typed);
            w->MoveFirst();
            clickOn(child<QWidget>(*w, "cmdEdit"));
            ASSERT_TRUE(w->editing());
            line(*w, box.column)->setText(u8(typed));
            child<ui::RichTextBox>(*w, "RichTextBox1")->setPlainText(u8("改过的问题"));
            env.dialogs.shown.clear();
            clickOn(child<QWidget>(*w, "cmdUpdate"));
            EXPECT_EQ(env.dialogs.texts_shown(),
                      QStringList{u8("请在[%1]中输入一个整数。").arg(u8(box.caption))});
            EXPECT_TRUE(w->editing()) << "the edit stays for a correction";
            EXPECT_EQ(line(*w, box.column)->text(), u8(typed)) << "the box keeps what was typed";
            EXPECT_EQ(column("问题", key).toString(), u8("第1题")) << "nothing is stored";
            EXPECT_EQ(column("排序", key).toInt(), 10);
            EXPECT_EQ(column("答题秒数", key).toInt(), 60);
            clickOn(child<QWidget>(*w, "cmdCancel"));
        }
    }
    // A whole number, with blanks or in full-width digits, is stored.
    w->MoveFirst();
    clickOn(child<QWidget>(*w, "cmdEdit"));
    // A blank-padded " 15 " and a full-width "３" both pass and are stored as 15 and 3.
    line(*w, "排序")->setText(u8(" 15 "));
    line(*w, "下载数")->setText(u8("３"));
    line(*w, "答题秒数")->setText(u8("120"));
    env.dialogs.shown.clear();
    clickOn(child<QWidget>(*w, "cmdUpdate"));
    EXPECT_TRUE(env.dialogs.shown.isEmpty()) << env.dialogs.last().toStdString();
    EXPECT_EQ(column("排序", key).toInt(), 15);
    EXPECT_EQ(column("下载数", key).toInt(), 3);
    EXPECT_EQ(column("答题秒数", key).toInt(), 120);
}

TEST_F(NumberBoxesTest, ThePaperEditorRefusesAnOrderThatIsNotAWholeNumber) {
    makePaper(paper, user(), {10});
    // The order is seeded to 7 so that any refused save that stored something would show as a
    // change. After four refusals, "20" saves.
    env.exec(u8("Update 试卷库 Set 排序 = 7 Where 编号 = ?"), {paper});
    const auto order = [&] {
        return env.scalar(u8("Select 排序 From 试卷库 Where 编号 = ?"), {paper}).toInt();
    };
    auto w = std::make_unique<editing::FrmShiJuanEdit>(env.ctx, app::EditTarget::paper(paper));
    w->show();
    for (const char* typed : {"10-20", "3 号", "2.5", "x"}) {
        SCOPED_TRACE(typed);
        line(*w, "排序")->setText(u8(typed));
        env.dialogs.shown.clear();
        clickOn(child<QWidget>(*w, "cmdUpdate"));
        EXPECT_EQ(env.dialogs.texts_shown(), QStringList{u8("请在[顺序号]中输入一个整数。")});
        EXPECT_EQ(line(*w, "排序")->text(), u8(typed));
        EXPECT_EQ(order(), 7);
    }
    line(*w, "排序")->setText(u8("20"));
    env.dialogs.shown.clear();
    clickOn(child<QWidget>(*w, "cmdUpdate"));
    EXPECT_EQ(env.dialogs.last(), u8("已经成功保存数据！"));
    EXPECT_EQ(order(), 20);
}

}  // namespace
