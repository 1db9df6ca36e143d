/*
 * Checks that the main window, the study view and the test window each open the right editor on
 * the right question. The dialogRunner, studyRunner, settingsRunner and testRunner hooks are
 * replaced, so windows are recorded or driven instead of run modally. A second test formats a
 * question in the editor, with bold, red, superscript and a picture. It checks the compact HTML
 * that is stored, and that the study view and the test window show the same text runs. The fixture
 * adds a one-question paper owned by the standalone user, and points that user's 试卷号 at it.
 */
#include "editing/FrmShiJuanEdit.h"
#include "editing/FrmTianJia.h"
#include "practice/FrmKaoShi.h"
#include "practice/FrmSetKS.h"
#include "practice/PracticeBuild.h"
#include "study/FrmKuanPing.h"
#include "shell/FrmLogin.h"
#include "records/StudySet.h"
#include "ui/MediaView.h"
#include "ui/RichTextBox.h"

#include "EditingFixture.h"

#include <QImage>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>

#include <tuple>

namespace {

using editing::FrmTianJia;

// What the reader sees of a rich text: each run of text with its weight, colour and offset.
using TextRun = std::tuple<QString, bool, QString, int>;
// Walks every fragment of every block. A run records its text, whether its weight is at least
// Bold, its foreground colour name if one is set (otherwise empty), and its vertical alignment as
// an int. Two documents compare equal only if they split into the same fragments.
QList<TextRun> runsOf(const QTextDocument* document) {
    QList<TextRun> runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            runs.append({it.fragment().text(), f.fontWeight() >= QFont::Bold,
                         f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                     : QString(),
                         static_cast<int>(f.verticalAlignment())});
        }
    }
    return runs;
}

class EditorWiringTest : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        // The single order value gives one question, whose key is questionKey(paper, 1).
        makePaper(paper, user(), {10});
        // Writes the paper into the user's 用户表 row, which the windows under test can read from the
        // database.
        env.exec(u8("Update 用户表 Set 试卷号 = ? Where 用户号 = ?"), {paper, user()});
    }

    // Records the editor windows that the main window runs.
    void watch(study::FrmLogin& main) {
        // Replaces running the dialog with recording its object name in order. For a FrmTianJia it
        // also records the single mode and the key the editor shows at that moment.
        main.dialogRunner = [this](QDialog& dialog) {
            opened << dialog.objectName();
            if (auto* editor = qobject_cast<FrmTianJia*>(&dialog)) {
                single = editor->singleMode();
                shownKey = editor->set().currentKey();
            }
        };
    }

    const QString paper = u8("单机用户K26C3N01");
    QStringList opened;
    bool single = false;
    QString shownKey;
};

TEST_F(EditorWiringTest, MainWindowOpensBothEditors) {
    study::FrmLogin main(env.ctx);
    watch(main);
    for (const char* name : {"dcBut录入试题", "dcBut编辑试卷"}) {
        EXPECT_TRUE(child<QPushButton>(main, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(main.OpenQuestionEditor(QSize(1240, 720)));
    clickOn(child<QPushButton>(main, "dcBut编辑试卷"));
    EXPECT_EQ(opened, QStringList({u8("FrmTianJia"), u8("FrmShiJuanEdit")}));
    // From the main window the editor opens in its full mode, not on one question only, and starts
    // on the paper's first question.
    EXPECT_FALSE(single);
    EXPECT_EQ(shownKey, questionKey(paper, 1));
}

TEST_F(EditorWiringTest, StudyViewAndTestWindowOpenTheEditorOnTheirQuestion) {
    study::FrmLogin main(env.ctx);
    watch(main);
    // Instead of running the study view, this hook sizes it and jumps straight to the editor.
    main.studyRunner = [](study::FrmKuanPing& view) {
        view.setScreenPixels(QSize(1240, 720));
        view.JumpToEditor();
    };
    clickOn(child<QPushButton>(main, "dcBut顺序学习"));
    EXPECT_EQ(opened, QStringList{u8("FrmTianJia")});
    EXPECT_TRUE(single);
    EXPECT_EQ(shownKey, questionKey(paper, 1));

    opened.clear();
    shownKey.clear();
    main.settingsRunner = [this](practice::FrmSetKS& settings) {
        practice::PracticePlan plan;
        plan.counts = {1, 0, 0, 0};
        // ASSERT inside a lambda returns only from the lambda. A failure is still recorded, but
        // OldTest is not reached.
        ASSERT_TRUE(practice::BuildPracticeTest(env.ctx, plan));
        // The test window asks to edit its current question rather than being run.
        settings.testRunner = [](practice::FrmKaoShi& test) { test.EditQuestion(); };
        settings.OldTest();
    };
    main.OpenTestSettings(u8("模拟测试"));
    EXPECT_EQ(opened, QStringList{u8("FrmTianJia")});
    EXPECT_TRUE(single);
    EXPECT_EQ(shownKey, questionKey(paper, 1));
}

// Written once in the editor, the question reads the same in the study view and the test
// window, and is stored in the compact form.
TEST_F(EditorWiringTest, FormattedQuestionLooksTheSameEverywhere) {
    const QString picture = env.path(u8("图.png"));
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(picture));

    env.ctx.state.CurrentUser.PaperId = paper;
    QList<TextRun> written;
    {
        FrmTianJia editor(env.ctx);
        editor.show();
        clickOn(child<QPushButton>(editor, "cmdEdit"));
        auto* box = child<ui::RichTextBox>(editor, "RichTextBox1");
        box->setPlainText(u8("E=mc2 是重点"));
        // Emits the box's focused signal by hand, as a real focus change would, since no window
        // focus is involved in the test.
        Q_EMIT box->focused(box);
        // find returns a cursor whose selection covers the match, so the next buttons format just
        // that word.
        box->setTextCursor(box->document()->find(u8("重点")));
        clickOn(child<QPushButton>(editor, "cmdCuTi"));
        clickOn(child<QPushButton>(editor, "cmdHong"));
        QTextCursor two = box->document()->find(u8("2"));
        box->setTextCursor(two);
        clickOn(child<QPushButton>(editor, "cmdShangBiao"));
        written = runsOf(box->document());
        // The queued path answers the editor's file dialog.
        env.dialogs.files.enqueue(picture);
        clickOn(child<QPushButton>(editor, "ComUpLoad1"));  // saves, then stores the picture
        // No message box may appear; if one does, the last one's text is printed.
        EXPECT_TRUE(env.dialogs.shown.isEmpty()) << env.dialogs.last().toStdString();
    }
    const QString key = questionKey(paper, 1);
    EXPECT_EQ(column("问题", key).toString(),
              u8("E=mc<sup>2</sup> 是<span style=\"color:#ff0000;font-family:Times New Roman\">"
                 "<b>重点</b></span>"));
    EXPECT_EQ(column("图片", key).toString(), u8("png"));
    // At least four runs, for example "E=mc", the superscript "2", " 是" and the red bold "重点".
    ASSERT_GE(written.size(), 4);

    // The study view needs a prepared sequential study set before it is built.
    ASSERT_TRUE(study::prepareStudy(env.ctx, study::StudyMode::Sequential).ready);
    study::FrmKuanPing view(env.ctx, 60, QSize(1024, 768));
    view.show();
    // The study view must show the same runs that the editor held before saving.
    EXPECT_EQ(runsOf(child<QTextBrowser>(view, "RichTextBox1")->document()), written);
    EXPECT_TRUE(child<ui::MediaView>(view, "ZurPicGif1")->showsPicture());

    practice::PracticePlan plan;
    plan.counts = {1, 0, 0, 0};
    // Builds a practice test of the first question only, for the test window to show.
    ASSERT_TRUE(practice::BuildPracticeTest(env.ctx, plan));
    practice::FrmKaoShi test(env.ctx);
    test.show();
    EXPECT_EQ(runsOf(child<QTextBrowser>(test, "RichTextBox1")->document()), written);
    EXPECT_TRUE(child<ui::MediaView>(test, "ZurPicGif1")->showsPicture());
}

}  // namespace
