/*
 * Drives the study window `FrmKuanPing` on the sample paper through `StudyFixture`. Each test
 * opens a fresh view, moves by typing a number into the jump box or by pressing keys, then clicks
 * or types answers. It reads results from child widgets found by object name and from the
 * per-question right and attempt counters in the database. Covered here are the verdict per
 * question type, marks on the options, auto-submit when all options are chosen, hidden leftover
 * options, knowledge items, wrap-around and clamped jumps, the countdown, pictures, role-dependent
 * controls, the editor jump and media that cannot play.
 */
#include "study/FrmKuanPing.h"

#include "ui/Contrast.h"
#include "ui/MediaView.h"

#include "StudyFixture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTextBrowser>

namespace {

using study::FrmKuanPing;

class FrmKuanPingTest : public StudyFixture {
protected:
    // Finds the child by object name and clicks it as a mouse would.
    static void click(FrmKuanPing& view, const char* name) { clickOn(child<QWidget>(view, name)); }
    static void clickOptions(FrmKuanPing& view, const char* letters) {
        for (const char* c = letters; *c != '\0'; ++c) {
            // Option letters map to label names such as LabA; the UTF-8 buffer lives until the end
            // of this statement, which covers the whole call.
            click(view, QStringLiteral("Lab%1").arg(QChar(*c)).toUtf8().constData());
        }
    }
    // The next button's caption carries the verdict after an answer.
    static QString nextCaption(FrmKuanPing& view) {
        return child<QPushButton>(view, "dcButNext")->text();
    }
    static bool shown(FrmKuanPing& view, const char* name) {
        // Visibility is taken relative to the view, so a child hidden inside a hidden frame counts
        // as not shown.
        return child<QWidget>(view, name)->isVisibleTo(&view);
    }
};

TEST_F(FrmKuanPingTest, OpensOnTheFirstQuestionWithCountAndCaption) {
    auto view = openStudy();
    EXPECT_EQ(view->windowTitle(), env.ctx.state.StudyCaption);
    // The count label shows the total of 45 and the jump box the current position.
    EXPECT_EQ(child<QLabel>(*view, "LabJiLu")->text(), u8("/45"));
    EXPECT_EQ(child<QLineEdit>(*view, "TextJiLu")->text(), u8("1"));
    EXPECT_TRUE(child<QPushButton>(*view, "dcButNum")->text().contains(u8("1")));
    EXPECT_TRUE(child<QTextBrowser>(*view, "RichTextBox1")
                    ->toPlainText()
                    .startsWith(u8("特种作业操作证的有效期与复审")));
    // A knowledge item offers only option E.
    EXPECT_FALSE(shown(*view, "LabA"));
    EXPECT_TRUE(shown(*view, "LabE"));
    EXPECT_FALSE(shown(*view, "FrameHuiDa"));
    EXPECT_FALSE(shown(*view, "FrameDaAn"));
    // The countdown starts at the seconds given to `openStudy`, 60 by default, shown with one
    // decimal.
    EXPECT_EQ(child<QLabel>(*view, "LabJiShi")->text(), u8("60.0 秒"));
    EXPECT_TRUE(view->countdownRunning());
}

struct AnswerCase {
    int number;
    // An empty string clicks nothing, as for typed answers.
    const char* clicks;  // option letters clicked in order
    bool submit;         // press the submit button afterwards
    // Text put into the answer box; it is empty for choice questions.
    const char* typed;
    // Expected verdict, checked through the caption, the colour and the right counter.
    bool right;
};

TEST_F(FrmKuanPingTest, RightAndWrongAnswersForEveryTypeGroup) {
    const AnswerCase cases[] = {
        {4, "A", false, "", true},          // true/false, stored A
        {5, "A", false, "", false},         // true/false, stored B
        {12, "A", false, "", true},         // single choice
        {20, "C", false, "", false},        // single choice of four
        {29, "AB", true, "", true},         // multiple choice of five
        {27, "ABC", true, "", false},       // stored ABCD
        {32, "ABC", true, "", true},        // multiple choice of four
        {38, "", true, "１２０", true},     // typed, full-width digits
        {39, "", true, "5", false},         // typed, stored 4
        {43, "", true, "约 15.4A", false},  // the stored answer has a blank inside
    };
    auto view = openStudy();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // One view serves every case, so each jump starts from the previous question and the
        // counters before it are read fresh.
        goTo(*view, c.number);
        const Stats before = stats(questionId(c.number));
        // For true/false and single choice one click already gives the verdict; multiple choice
        // and typed answers need the submit button.
        clickOptions(*view, c.clicks);
        // An essay is written in the several-line box, a short answer in the line.
        if (auto* essay = child<QPlainTextEdit>(*view, "TextJieDa");
            essay->isVisibleTo(view.get())) {
            essay->setPlainText(u8(c.typed));
        } else {
            child<QLineEdit>(*view, "TextHuiDa")->setText(u8(c.typed));
        }
        if (c.submit) {
            EXPECT_TRUE(shown(*view, "FrameHuiDa"));
            EXPECT_FALSE(view->answered());
            click(*view, "dcButHuiDa");
        }
        EXPECT_TRUE(view->answered());
        EXPECT_FALSE(view->countdownRunning());
        EXPECT_EQ(nextCaption(*view),
                  c.right ? u8("你真棒！ =>  下一题") : u8("回答错误！ ==>  下一题"));
        // Green for right, red for wrong, readable on the button.
        const QPalette palette = child<QPushButton>(*view, "dcButNext")->palette();
        const QColor colour = palette.color(QPalette::ButtonText);
        // Green must dominate red exactly when the answer was right.
        EXPECT_EQ(colour.green() > colour.red(), c.right);
        EXPECT_GE(ui::ContrastRatio(colour, palette.color(QPalette::Button)),
                  ui::kReadableContrast);
        EXPECT_TRUE(shown(*view, "GifOkErr"));
        const Stats after = stats(questionId(c.number));
        // Every answer adds one attempt, and a right answer also adds one right.
        EXPECT_EQ(after.attempts, before.attempts + 1);
        EXPECT_EQ(after.right, before.right + (c.right ? 1 : 0));
    }
}

TEST_F(FrmKuanPingTest, WrongChoiceMarksTheRightOptionsAndTheWrongChoice) {
    auto view = openStudy();
    // The first wrong click gives the verdict straight away and marks the options.
    goTo(*view, 5);  // stored B
    clickOptions(*view, "A");
    // The chosen wrong option gets the cross mark and the stored right option the tick, both
    // visible.
    EXPECT_EQ(child<QLabel>(*view, "LabAok")->text(), u8("Χ"));
    EXPECT_TRUE(shown(*view, "LabAok"));
    EXPECT_EQ(child<QLabel>(*view, "LabBok")->text(), u8("√"));
    EXPECT_TRUE(shown(*view, "LabBok"));
    // Clicks after the verdict change nothing.
    clickOptions(*view, "B");
    // The extra click after the verdict recorded no second attempt.
    EXPECT_EQ(stats(questionId(5)).attempts, 1);
    EXPECT_EQ(child<QLabel>(*view, "LabAok")->text(), u8("Χ"));
}

TEST_F(FrmKuanPingTest, AllOptionsSubmitAtOnce) {
    auto view = openStudy();
    // With every option chosen there is nothing left to pick, so the view submits by itself: after
    // four of five marks it is still waiting, and the fifth submits.
    goTo(*view, 28);  // five options, stored ABC
    clickOptions(*view, "ABCD");
    EXPECT_FALSE(view->answered());
    clickOptions(*view, "E");
    EXPECT_TRUE(view->answered());
    goTo(*view, 33);  // four options, stored ABD
    clickOptions(*view, "ABC");
    EXPECT_FALSE(view->answered());
    clickOptions(*view, "D");
    EXPECT_TRUE(view->answered());
    // ABCD differs from the stored ABD, so the auto-submitted answer is wrong.
    EXPECT_EQ(nextCaption(*view), u8("回答错误！ ==>  下一题"));
}

TEST_F(FrmKuanPingTest, AFourOptionQuestionHidesALeftoverFifthOption) {
    // An E text left behind, as when a five-option question was changed to a four-option code.
    for (const int number : {20, 33}) {
        // Writes an E text into a single-choice and a multiple-choice question whose codes have
        // four options.
        env.exec(u8("Update 总题库 Set 选E = '旧的第五项' Where 发表号 = ?"), {questionId(number)});
    }
    auto view = openStudy();
    goTo(*view, 20);  // single choice of four
    EXPECT_TRUE(shown(*view, "LabD"));
    // RichTextBox numbering runs two above the option index, so RichTextBox5 is D's text and
    // RichTextBox6 is E's.
    EXPECT_TRUE(shown(*view, "RichTextBox5"));
    EXPECT_FALSE(shown(*view, "LabE"));
    EXPECT_FALSE(shown(*view, "RichTextBox6"));
    goTo(*view, 33);  // multiple choice of four: four marks still answer
    EXPECT_FALSE(shown(*view, "LabE"));
    // The stray E is not counted among the options, so marking all four real ones submits.
    clickOptions(*view, "ABC");
    EXPECT_FALSE(view->answered());
    clickOptions(*view, "D");
    EXPECT_TRUE(view->answered());
    goTo(*view, 12);  // single choice of five keeps its E
    EXPECT_TRUE(shown(*view, "LabE"));
    EXPECT_TRUE(shown(*view, "RichTextBox6"));
}

TEST_F(FrmKuanPingTest, KnowledgeItemMovesOnUnlessItHasMoreToShow) {
    // With the explanation of question 1 cleared, the knowledge item has nothing more to show once
    // read.
    env.exec(u8("Update 总题库 Set 解答 = '' Where 发表号 = ?"), {questionId(1)});
    auto view = openStudy();
    clickOptions(*view, "E");
    // Reading the item counts as right and moves to question 2, leaving the new question
    // unanswered.
    EXPECT_EQ(view->session().position(), 2);
    EXPECT_FALSE(view->answered());
    EXPECT_EQ(stats(questionId(1)).right, 1);
    // Question 3 has an explanation and a second picture: the panel stays up.
    goTo(*view, 3);
    clickOptions(*view, "E");
    EXPECT_EQ(view->session().position(), 3);
    EXPECT_TRUE(shown(*view, "FrameDaAn"));
    EXPECT_TRUE(shown(*view, "ZurPicGif2"));
    EXPECT_TRUE(child<ui::MediaView>(*view, "ZurPicGif2")->showsPicture());
    EXPECT_EQ(child<QLabel>(*view, "LabMyDaAn")->text(), u8("正确答案：E"));
    // Escape closes the answer panel.
    pressKey(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(shown(*view, "FrameDaAn"));
}

TEST_F(FrmKuanPingTest, MarkDifficultResetsTheStatisticsAndMovesOn) {
    // Preset counters make the reset visible: right goes from 7 to 0 and attempts from 9 to 5.
    env.exec(u8("Update 总题库 Set 答对数 = 7, 答题数 = 9 Where 发表号 = ?"), {questionId(1)});
    auto view = openStudy();
    // The number button marks the question as difficult, shows the confirmation and moves on.
    click(*view, "dcButNum");
    EXPECT_EQ(env.dialogs.last(),
              u8("已将本题设置为[难点试题]。\n\n在【难点学习】模块中,可优先复习此题！"));
    const Stats s = stats(questionId(1));
    EXPECT_EQ(s.right, 0);
    EXPECT_EQ(s.attempts, 5);
    EXPECT_EQ(view->session().position(), 2);
}

TEST_F(FrmKuanPingTest, NextWrapsAroundAtTheEnd) {
    auto view = openStudy();
    // End jumps to the last question, 45.
    pressKey(view.get(), Qt::Key_End);
    EXPECT_EQ(view->session().position(), 45);
    click(*view, "dcButNext");
    // Going past the last question shows the notice, beeps once and wraps to question 1, updating
    // the jump box to match.
    EXPECT_EQ(env.dialogs.last(), u8("已经到达了数据库尾部！将自动跳转到第一题。"));
    EXPECT_EQ(env.dialogs.beeps, 1);
    EXPECT_EQ(view->session().position(), 1);
    EXPECT_EQ(child<QLineEdit>(*view, "TextJiLu")->text(), u8("1"));
}

TEST_F(FrmKuanPingTest, JumpNumbersAreKeptInRange) {
    auto view = openStudy();
    const struct {
        const char* typed;
        long position;
    } cases[] = {{"999", 45},
                 {"0", 1},
                 {"17", 17},
                 {"-3", 1},
                 // On the first question a number that clamps to 1 means "next".
                 {"abc", 2}};
    for (const auto& c : cases) {
        child<QLineEdit>(*view, "TextJiLu")->setText(u8(c.typed));
        view->NextQuestion();
        EXPECT_EQ(view->session().position(), c.position) << c.typed;
    }
    // Out-of-range numbers are clamped silently, with no dialog.
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

TEST_F(FrmKuanPingTest, KeysMoveThroughTheSet) {
    auto view = openStudy();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        long position;
    } steps[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 2},    {Qt::Key_PageDown, Qt::ControlModifier, 45},
        {Qt::Key_PageUp, Qt::NoModifier, 44},     {Qt::Key_Home, Qt::NoModifier, 1},
        {Qt::Key_PageUp, Qt::NoModifier, 1},      {Qt::Key_Return, Qt::NoModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
    };
    for (const auto& s : steps) {
        pressKey(view.get(), s.key, s.modifiers);
        EXPECT_EQ(view->session().position(), s.position) << s.key;
    }
    EXPECT_EQ(env.dialogs.beeps, 1);  // Page Up on the first question
}

TEST_F(FrmKuanPingTest, EnterSubmitsATypedAnswer) {
    auto view = openStudy();
    goTo(*view, 37);  // stored U/R
    // Full-width letters and slash match the stored half-width answer.
    child<QLineEdit>(*view, "TextHuiDa")->setText(u8("Ｕ/Ｒ"));
    // Enter in the answer line submits it and opens the answer panel.
    pressKey(view.get(), Qt::Key_Return);
    EXPECT_TRUE(view->answered());
    EXPECT_EQ(nextCaption(*view), u8("你真棒！ =>  下一题"));
    EXPECT_TRUE(shown(*view, "FrameDaAn"));
}

TEST_F(FrmKuanPingTest, CountdownChecksAtZeroAndPauses) {
    // A one-second countdown; each `Countdown()` call is one tick of half a second here.
    auto view = openStudy(1);
    goTo(*view, 4);
    auto* display = child<QLabel>(*view, "LabJiShi");
    view->Countdown();
    EXPECT_EQ(display->text(), u8("0.5 秒"));
    clickOn(display);
    // Clicking the display pauses the countdown and shows dashes; a second click resumes it.
    EXPECT_EQ(display->text(), u8("---秒"));
    EXPECT_FALSE(view->countdownRunning());
    clickOn(display);
    EXPECT_TRUE(view->countdownRunning());
    // The tick that reaches zero checks the answer; with nothing chosen the question is counted
    // wrong.
    view->Countdown();
    EXPECT_TRUE(view->answered());
    EXPECT_EQ(nextCaption(*view), u8("回答错误！ ==>  下一题"));
    const Stats s = stats(questionId(4));
    EXPECT_EQ(s.attempts, 1);
    EXPECT_EQ(s.right, 0);
}

TEST_F(FrmKuanPingTest, PictureQuestionShowsItsPictureAndABrokenOneIsLeftOut) {
    // Replaces question 16's picture bytes with data that is not an image.
    env.exec(u8("Update 总题库 Set 位图 = ? Where 发表号 = ?"),
             {QByteArray("not a picture at all"), questionId(16)});
    auto view = openStudy();
    goTo(*view, 15);
    auto* picture = child<ui::MediaView>(*view, "ZurPicGif1");
    EXPECT_TRUE(picture->isVisibleTo(view.get()));
    EXPECT_TRUE(picture->showsPicture());
    // Showing the picture writes it to the temporary picture file with a .png suffix.
    EXPECT_TRUE(QFile::exists(env.ctx.state.TempPictureFile1 + u8(".png")));
    goTo(*view, 16);
    // A picture that cannot be read is hidden, while the question text still shows.
    EXPECT_FALSE(picture->isVisibleTo(view.get()));
    EXPECT_FALSE(child<QTextBrowser>(*view, "RichTextBox1")->toPlainText().isEmpty());
    goTo(*view, 12);  // no picture
    EXPECT_FALSE(picture->isVisibleTo(view.get()));
}

TEST_F(FrmKuanPingTest, OwnerControlsFollowTheRole) {
    const struct {
        const char* user;
        int credibility;
        bool technical;
    } cases[] = {{"单机用户", 1, false}, {"Qor", 1, true}, {"Zur", 1, true}, {"Reviewer", 8, true}};
    for (const auto& c : cases) {
        // User and credibility are changed before each view opens, since the controls are set when
        // the view is built.
        env.ctx.state.CurrentUser.UserId = u8(c.user);
        env.ctx.state.CurrentUser.Credibility = c.credibility;
        auto view = openStudy();
        EXPECT_EQ(shown(*view, "lblLabels"), c.technical) << c.user;
        // The sample paper belongs to Qor.
        EXPECT_EQ(shown(*view, "dcButEdit"), c.technical) << c.user;
    }
}

TEST_F(FrmKuanPingTest, JumpToEditorChecksScreenAndRights) {
    auto view = openStudy();
    // The editor needs a screen of at least 1240×720; one pixel short is refused with a notice.
    view->setScreenPixels(QSize(1239, 720));
    view->JumpToEditor();
    EXPECT_EQ(env.dialogs.last(), u8("编辑试题时，屏幕分辨率需大于1240*720。请调整屏幕分辨率！"));
    view->setScreenPixels(QSize(1240, 720));
    view->JumpToEditor();
    // Once the screen size passes, the standalone user is refused for lack of rights.
    EXPECT_EQ(env.dialogs.last(), u8("权限不足，无法跳转！"));
    // The paper's owner passes both checks.
    env.ctx.state.CurrentUser.UserId = u8("Qor");
    QString opened;
    view->openEditor = [&opened](const QString& id) { opened = id; };
    // F10 takes the same path as `JumpToEditor`: it asks for confirmation and then hands the
    // current question id to `openEditor`.
    pressKey(view.get(), Qt::Key_F10);
    EXPECT_EQ(env.dialogs.last(), u8("是否退出学习界面，跳转编辑此试题？"));
    EXPECT_EQ(opened, questionId(1));
}

TEST_F(FrmKuanPingTest, MediaThatCannotPlayShowsANoteInsteadOfFailing) {
    ui::MediaView view;
    // Flash files are never played; `showFile` returns false and leaves a note naming the file.
    EXPECT_FALSE(view.showFile(env.path(u8("movie.swf"))));
    EXPECT_EQ(view.note(), u8("Flash 动画无法播放：movie.swf"));

    // A broken sound file: either no media backend is present, or the backend reports the
    // file as undecodable; both end with the note and nothing playing.
    const QString sound = env.path(u8("sound.mp3"));
    QFile file(sound);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("ID3 not really");
    file.close();
    // A broken sound may be rejected only later by the media backend, so the loop pumps events for
    // up to ten seconds until a note appears.
    view.showFile(sound);
    QDeadlineTimer deadline(10000);
    while (view.note().isEmpty() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_EQ(view.note(), ui::cannotPlayNote(u8("sound.mp3")));
    EXPECT_FALSE(view.isPlaying());
    EXPECT_FALSE(view.showsMedia());

    // A GIF from the program resources plays at once and leaves no note.
    EXPECT_TRUE(view.showFile(u8(":/ui/resources/QorOk.gif")));
    EXPECT_TRUE(view.isPlaying());
    EXPECT_TRUE(view.note().isEmpty());
    view.zoomIn();
    // After one zoom in the zoom is above 1.0; two zoom outs then take it below 1.0.
    EXPECT_GT(view.zoom(), 1.0);
    view.zoomOut();
    view.zoomOut();
    EXPECT_LT(view.zoom(), 1.0);
}

}  // namespace
