/*
 * Tests the review window for questions that the smart reader recognised in a text. It builds the
 * window from ReadSmartText output and checks the table rows, the summary label and the list of
 * unread lines. The user's edits in the table decide what is written to the current paper, after a
 * confirmation.
 */
#include "TransferFixture.h"

#include "transfer/FrmDaoRuChu.h"
#include "transfer/FrmShiBie.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

using transfer::FrmShiBie;

class FrmShiBieTest : public TransferFixture {
protected:
    void SetUp() override {
        TransferFixture::SetUp();
        app::LoadCurrentPaper(env.ctx, ownPaper());
    }

    static transfer::smart::SmartResult mixed() {
        return transfer::smart::ReadSmartText(
            u8("复习题\n1. 甲\nA.x\nB.y\nC.z\n答案：B\n2. 乙\nA.x\nB.y\nC.z\n\n随便一行\n\n"
               "3. 丙\n答案：对"));
    }
};

TEST_F(FrmShiBieTest, ShowsDoubtfulRowsFirstAndWhatWasNotRead) {
    FrmShiBie window(env.ctx, u8("题.txt"), mixed(), {});
    auto* table = child<QTableWidget>(window, "GridShiBie");
    ASSERT_EQ(table->rowCount(), 3);
    // Rows with a warning come first, so 乙 leads although it comes second in the text.
    EXPECT_EQ(table->item(0, FrmShiBie::Stem)->text(), u8("乙"));  // no answer: first
    EXPECT_EQ(table->item(0, FrmShiBie::Warnings)->text(), u8("未找到答案"));
    EXPECT_EQ(table->item(0, FrmShiBie::Lines)->text(), u8("7-10"));
    EXPECT_EQ(table->item(1, FrmShiBie::Stem)->text(), u8("甲"));
    EXPECT_EQ(table->item(1, FrmShiBie::Options)->text(), u8("A. x  B. y  C. z"));
    EXPECT_EQ(child<QLabel>(window, "LabTongJi")->text(),
              u8("将导入 3 道试题： 判断题 1 道 单选题 2 道；有提示的 1 道，未识别的行 2 行。"));
    EXPECT_EQ(child<QPlainTextEdit>(window, "TextWeiShiBie")->toPlainText(),
              u8("第 1 行（标题或说明，未导入）：复习题\n第 12 行（无法识别）：随便一行"));
}

TEST_F(FrmShiBieTest, WritesOnlyWhatTheUserConfirmsWithHisChanges) {
    FrmShiBie window(env.ctx, u8("题.txt"), mixed(), {});
    auto* table = child<QTableWidget>(window, "GridShiBie");
    // A lower-case answer the user types is stored as C.
    table->item(0, FrmShiBie::Answer)->setText(u8("c"));            // 乙 gets C
    table->item(1, FrmShiBie::Take)->setCheckState(Qt::Unchecked);  // 甲 left out
    // Index 4 makes 丙 a fill-in question, as the summary then counts.
    qobject_cast<QComboBox*>(table->cellWidget(2, FrmShiBie::Type))->setCurrentIndex(4);  // 丙
    table->item(2, FrmShiBie::Answer)->setText(u8("地球"));
    EXPECT_TRUE(child<QLabel>(window, "LabTongJi")
                    ->text()
                    .startsWith(u8("将导入 2 道试题： 单选题 1 道 填空题 1 道；")));

    // The first confirmation is answered no: nothing is written.
    env.dialogs.answers.enqueue(false);
    clickOn(child<QPushButton>(window, "dcBut确认导入"));
    EXPECT_EQ(questions(ownPaper()), 0);
    EXPECT_EQ(env.dialogs.shown.last().text,
              u8("将向当前试卷导入 2 道试题。\n\n请确认：是否继续导入？ "
                 "执行导入操作后，无法逆转数据库！"));

    // No answer is queued this time, so the import goes ahead and the dialog is accepted.
    clickOn(child<QPushButton>(window, "dcBut确认导入"));
    EXPECT_EQ(window.lastImport().outcome, transfer::ImportOutcome::Imported);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const db::Rows rows = env.db()->query(
        u8("Select 性质, 答案, 选A From 总题库 Where 试卷号 = ? Order By 排序"), {ownPaper()});
    // Only the two ticked rows are written, in order: 乙 with its corrected answer, then 丙 with the
    // typed answer and no option A.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.value(0, 0).toString(), u8("2"));
    EXPECT_EQ(rows.value(0, 1).toString(), u8("C"));
    EXPECT_EQ(rows.value(1, 0).toString(), u8("14"));
    EXPECT_EQ(rows.value(1, 1).toString(), u8("地球"));
    EXPECT_EQ(rows.value(1, 2).toString(), QString());
}

TEST_F(FrmShiBieTest, NothingUnderstoodNothingToImport) {
    FrmShiBie window(env.ctx, u8("信.txt"),
                     transfer::smart::ReadSmartText(u8("亲爱的同学：\n你好！")), {});
    // Nothing was recognised, so the confirm button is disabled and the text box starts with a
    // notice.
    EXPECT_FALSE(child<QPushButton>(window, "dcBut确认导入")->isEnabled());
    EXPECT_EQ(child<QPlainTextEdit>(window, "TextWeiShiBie")->toPlainText(),
              u8("文件中没有可识别的试题。\n第 1 行（标题或说明，未导入）：亲爱的同学：\n"
                 "第 2 行（标题或说明，未导入）：你好！"));
}

TEST_F(FrmShiBieTest, TheImportWindowRefusesAnOldWordFile) {
    transfer::FrmDaoRuChu window(env.ctx);
    auto* smart = child<QPushButton>(window, "dcBut智能识别");
    EXPECT_TRUE(smart->isVisibleTo(&window));
    const QString doc = writeFile(u8("旧.doc"), u8("x"));
    env.dialogs.files.enqueue(doc);
    clickOn(smart);
    // An old .doc file is refused before anything is read, so the paper stays empty.
    EXPECT_TRUE(env.dialogs.shown.last().text.startsWith(u8("不能直接读取旧版 .doc/.xls 文件")));
    EXPECT_EQ(questions(ownPaper()), 0);
    window.setMode(transfer::FrmDaoRuChu::Mode::Export);
    // The smart-recognition button is hidden in export mode.
    EXPECT_FALSE(smart->isVisibleTo(&window));
}

}  // namespace
