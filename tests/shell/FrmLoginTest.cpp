/*
 * Drives the main FrmLogin window against the StudyFixture database. Each test builds a window on
 * env.ctx, finds child widgets by object name, and acts on them by clicking or by calling public
 * methods such as ChooseCurrentPaper, TogglePaperList and OpenQuestionEditor. Windows the main
 * window would open are caught by replacing studyRunner, dialogRunner or questionEditorOpener with
 * lambdas that record what arrived, so no modal loop blocks the test. Shared state lives in
 * env.ctx.state and the test database. Tests change it before building the window or before
 * calling Activate, which reads it again. Messages the window shows are collected in env.dialogs,
 * and tests check its last() text or the shown list.
 */
#include "shell/FrmLogin.h"

#include "records/CurrentPaper.h"
#include "records/Mottos.h"
#include "study/StudyLayout.h"
#include "ui/RichTextBox.h"
#include "ui/ScreenFit.h"

#include "study/StudyFixture.h"
#include "support/WindowFit.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>

namespace {

using study::FrmKuanPing;
using study::FrmLogin;
using study::StudyMode;

// Every test here starts from the default local user with no current paper, both in the database
// row and in memory.
class FrmLoginTest : public StudyFixture {
protected:
    // The user row is cleared before the base SetUp runs, because the window loads that user
    // again. LoadCurrentPaper with a null id then empties the in-memory paper, so the stored state
    // and the loaded state agree that no paper is chosen.
    void SetUp() override {
        // The window loads the user again: start from a user without a current paper.
        env.exec(u8("Update 用户表 Set 试卷号 = '' Where 用户号 = ?"), {u8("单机用户")});
        StudyFixture::SetUp();
        app::LoadCurrentPaper(env.ctx, QString());
    }
    // Shortcut for the text of the QLabel child with the given object name.
    static QString text(FrmLogin& w, const char* name) { return child<QLabel>(w, name)->text(); }
};

// Checks what a freshly built window shows: the user, the local network mode, the database size in
// K, the title prefix, the time-based motto, and the default per-question time.
TEST_F(FrmLoginTest, LoadShowsUserTitlesMottoAndDefaults) {
    FrmLogin window(env.ctx);
    // The combo's default entry and questionSeconds must agree: both come to 60 seconds.
    EXPECT_EQ(child<QComboBox>(window, "ComboJingSai")->currentText(), u8(" 60 秒"));
    EXPECT_EQ(window.questionSeconds(), 60);
    EXPECT_EQ(text(window, "LabUser"), u8("单机用户"));
    EXPECT_EQ(text(window, "LabXYD"), u8("1"));
    EXPECT_EQ(text(window, "LabNet"), u8("( 本地 )"));
    EXPECT_EQ(child<QPushButton>(window, "dcBut远程登录")->text(), u8("远程登录"));
    EXPECT_TRUE(text(window, "LabSjk2").endsWith(u8(" K")));
    EXPECT_TRUE(window.windowTitle().startsWith(u8(" Lanvik综合培训系统　----　")));
    // The clock stands at 23:15: motto 16.
    EXPECT_EQ(text(window, "LabGeYan"), records::MottoText(env.ctx, 16));
    EXPECT_FALSE(text(window, "LabGeYan").isEmpty());
    // Both motto checks fit a motto number of the minute plus one: 23:15 gives 16, and 23:59 gives
    // 60. ShowMotto has to be called again, because moving the clock does not update the label.
    env.clock.set(QDateTime(QDate(2026, 12, 3), QTime(23, 59, 0)));
    window.ShowMotto();
    EXPECT_EQ(text(window, "LabGeYan"), records::MottoText(env.ctx, 60));

    // The combo index is set and ChooseSeconds is also called with the same index. Index 7 maps to
    // 30 seconds.
    child<QComboBox>(window, "ComboJingSai")->setCurrentIndex(7);
    window.ChooseSeconds(7);
    EXPECT_EQ(window.questionSeconds(), 30);
}

// Opens the paper list from the title label, picks the sample paper, then picks the blank row
// again to clear it, checking the labels and the stored user row at each step.
TEST_F(FrmLoginTest, ChoosingAPaperAndClearingIt) {
    FrmLogin window(env.ctx);
    // With no paper, the title holds a click prompt, LabelLx01 reads as a scope, and the filter
    // alone already counts 45 questions.
    EXPECT_EQ(text(window, "Lab标题"), u8("* * * * * * * * * * 点击此处设置当前试卷　　　"));
    EXPECT_EQ(text(window, "LabelLx01"), u8("范围:"));
    EXPECT_EQ(text(window, "LabelLx04"), u8("45 道"));
    auto* list = child<QListWidget>(window, "ListTop");
    // Clicking the title shows ListTop. Row 0 is the dashed "no paper" entry, and row 1 is the
    // sample paper prefixed by its zero-padded count (045).
    clickOn(child<QLabel>(window, "Lab标题"));
    ASSERT_TRUE(list->isVisibleTo(&window));
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), u8(" - - - - - - - - - - - - - - - - - - - -"));
    EXPECT_TRUE(list->item(1)->text().startsWith(u8("045道 - ")));

    // Choosing row 1 hides the list, shows the paper's name, switches LabelLx01 to a category
    // caption, and writes the paper id into the user's row.
    window.ChooseCurrentPaper(1);
    EXPECT_FALSE(list->isVisibleTo(&window));
    EXPECT_EQ(text(window, "Lab标题"), env.ctx.state.CurrentPaper.Name);
    EXPECT_EQ(text(window, "LabelLx01"), u8("类别:"));
    EXPECT_EQ(text(window, "LabelLx04"), u8("45 道"));
    EXPECT_EQ(
        env.scalar(u8("Select 试卷号 From 用户表 Where 用户号 = ?"), {u8("单机用户")}).toString(),
        samplePaperId());

    // The list is reopened before row 0 is chosen, as a user would do. Clearing the paper restores
    // the prompt and the scope caption. LabelLx06 then shows FilterStatistics' count of questions
    // with pictures.
    window.TogglePaperList();
    window.ChooseCurrentPaper(0);
    EXPECT_EQ(text(window, "Lab标题"), u8("* * * * * * * * * * 点击此处设置当前试卷　　　"));
    EXPECT_EQ(text(window, "LabelLx01"), u8("范围:"));
    EXPECT_EQ(text(window, "LabelLx06"),
              QString::number(study::FilterStatistics(env.ctx).withPictures) + u8(" 道"));
    EXPECT_TRUE(env.ctx.state.CurrentUser.PaperId.isEmpty());
}

// Each of the three study buttons must open the study view on the same 45 questions, with its own
// caption prefix and the default 60 seconds per question.
TEST_F(FrmLoginTest, EachStudyModeOpensTheStudyView) {
    FrmLogin window(env.ctx);
    // Row 0 means no paper, so the study set comes from the filter alone, which gives the 45
    // questions.
    window.ChooseCurrentPaper(0);
    const struct {
        const char* button;
        const char* caption;
    } modes[] = {{"dcBut顺序学习", "顺序学习  ---  "},
                 {"dcBut难点学习", "难点学习  ---  "},
                 {"dcBut随机学习", "随机学习  ---  "}};
    for (const auto& m : modes) {
        long count = 0;
        QString caption;
        int seconds = 0;
        // The runner is replaced on each pass so that it writes into this pass's locals. It only
        // reads the view's session count, title and remaining time instead of running the view.
        window.studyRunner = [&](FrmKuanPing& view) {
            count = view.session().count();
            caption = view.windowTitle();
            seconds = static_cast<int>(view.remainingSeconds());
        };
        clickOn(child<QPushButton>(window, m.button));
        EXPECT_EQ(count, 45) << m.button;
        EXPECT_TRUE(caption.startsWith(u8(m.caption))) << m.button;
        EXPECT_EQ(seconds, 60);
    }
}

// An empty selection must show a message and never reach studyRunner.
TEST_F(FrmLoginTest, EmptySelectionStaysInTheMainWindow) {
    // This 阶段 value matches no question, as the 0 count below confirms. Its quote and percent sign
    // go through the query as plain data.
    env.exec(u8("Update 用户表 Set 阶段 = ? Where 用户号 = ?"), {u8("9'9%"), u8("单机用户")});
    FrmLogin window(env.ctx);
    EXPECT_EQ(text(window, "LabelLx04"), u8("0 道"));
    bool opened = false;
    window.studyRunner = [&opened](FrmKuanPing&) { opened = true; };
    clickOn(child<QPushButton>(window, "dcBut顺序学习"));
    EXPECT_FALSE(opened);
    EXPECT_EQ(env.dialogs.last(),
              u8("按你当前设定的选择条件，本地数据库中无对应记录，请重新设置你的选择条件！"));
}

// OpenQuestionEditor returns false without a current paper, and also when either screen dimension
// is below 1240 by 720.
TEST_F(FrmLoginTest, QuestionEntryNeedsScreenAndCurrentPaper) {
    FrmLogin window(env.ctx);
    // The first refusal has no paper; its message carries only a title.
    EXPECT_FALSE(window.OpenQuestionEditor(QSize(1240, 720)));
    EXPECT_EQ(env.dialogs.shown.last().title, u8("没有设置{当前试卷}！"));

    // Clearing first and reopening the list before choosing row 1 repeats the user's path to the
    // sample paper.
    window.ChooseCurrentPaper(0);
    window.TogglePaperList();
    window.ChooseCurrentPaper(1);
    // One pixel short in width, and below one pixel short in height, each refuse with the
    // resolution message. Exactly 1240 by 720 is accepted, so the bound is inclusive.
    EXPECT_FALSE(window.OpenQuestionEditor(QSize(1239, 720)));
    EXPECT_EQ(env.dialogs.last(),
              u8("编辑试题时，屏幕分辨率需大于1240*720。\n\n请调整屏幕分辨率！"));
    EXPECT_FALSE(window.OpenQuestionEditor(QSize(1240, 719)));
    // The sample paper is Qor's: the hint, and the editor still opens.
    bool opened = false;
    // The opener receives the edit target. An empty questionId means the whole current paper
    // rather than one question.
    window.questionEditorOpener = [&opened](const app::EditTarget& target) {
        opened = target.questionId.isEmpty();  // the current paper's questions
    };
    EXPECT_TRUE(window.OpenQuestionEditor(QSize(1240, 720)));
    EXPECT_TRUE(opened);
    EXPECT_EQ(env.dialogs.shown.last().title, u8("提示:"));
}

// applyScreenSize enables only the layout options that fit the screen, and clicking a disabled
// option's label leaves the layout size unchanged.
TEST_F(FrmLoginTest, StudySizesFollowTheScreen) {
    FrmLogin window(env.ctx);
    window.applyScreenSize(QSize(1366, 768));
    // On a 1366 by 768 screen, options 0 through 4 are enabled and every higher one is disabled.
    for (int i = 0; i < study::kSizeOptionCount; ++i) {
        EXPECT_EQ(window.findChild<QRadioButton*>(QStringLiteral("OptionXS%1").arg(i))->isEnabled(),
                  i <= 4)
            << i;
    }
    // Before any choice, the layout size equals the screen size.
    EXPECT_EQ(window.layoutSize(), QSize(1366, 768));
    clickOn(child<QLabel>(window, "LabelXS1"));
    EXPECT_EQ(window.layoutSize(), QSize(1024, 768));
    clickOn(child<QLabel>(window, "LabelXS7"));  // disabled: no change
    EXPECT_EQ(window.layoutSize(), QSize(1024, 768));
}

// LabXYD opens FrmHelp only for Qor. After a remote login, Activate switches the network label and
// the remote button's caption.
TEST_F(FrmLoginTest, RoleGatedLabelsAndLaterButtons) {
    FrmLogin window(env.ctx);
    // Looks for a visible top-level FrmHelp, because the help window is not a child of the main
    // window.
    auto helpOpen = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u8("FrmHelp") && w->isVisible()) {
                return true;
            }
        }
        return false;
    };
    // The default user's click opens nothing.
    clickOn(child<QLabel>(window, "LabXYD"));
    EXPECT_FALSE(helpOpen());
    env.ctx.state.CurrentUser.UserId = u8("Qor");
    clickOn(child<QLabel>(window, "LabXYD"));
    EXPECT_TRUE(helpOpen());
    // Open help windows are closed so that they do not outlive this test.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u8("FrmHelp")) {
            w->close();
        }
    }
    // These three buttons are enabled at this point.
    for (const char* name : {"dcBut上传试题", "dcBut下载试题", "dcBut在线考试"}) {
        EXPECT_TRUE(child<QPushButton>(window, name)->isEnabled()) << name;
    }
    env.ctx.state.RemoteLoggedIn = true;
    // Activate re-reads RemoteLoggedIn. Without it, the labels would keep their local text.
    window.Activate();
    EXPECT_EQ(text(window, "LabNet"), u8("( 远程 )"));
    EXPECT_EQ(child<QPushButton>(window, "dcBut远程登录")->text(), u8("远程编辑"));
}

// YaSuo and 服务器 open their dialogs. LabelJingSai opens FrmZurSQL only for Zur with a Credibility
// of at least 8.
TEST_F(FrmLoginTest, MaintenanceAndServerWindowsOpenForTheRightUsers) {
    FrmLogin window(env.ctx);
    QStringList opened;
    // dialogRunner records each dialog's object name instead of running it.
    window.dialogRunner = [&opened](QDialog& dialog) { opened << dialog.objectName(); };
    // A server on this machine counts as reachable, whatever the machine's network.
    env.ctx.state.RemoteConnectionString = u8("Provider=sqloledb;Server=127.0.0.1\\LANVIK,1");
    child<QPushButton>(window, "dcButYaSuo")->click();
    child<QPushButton>(window, "dcBut服务器")->click();
    EXPECT_EQ(opened, QStringList({u8("FrmSuoJian"), u8("FrmCnnLocal")}));

    opened.clear();
    // The default user's click opens nothing, and Zur at 7 is still refused. At 8 the dialog
    // opens, so 8 is the threshold.
    clickOn(child<QLabel>(window, "LabelJingSai"));
    env.ctx.state.CurrentUser.UserId = u8("Zur");
    env.ctx.state.CurrentUser.Credibility = 7;
    clickOn(child<QLabel>(window, "LabelJingSai"));
    EXPECT_TRUE(opened.isEmpty());
    env.ctx.state.CurrentUser.Credibility = 8;
    clickOn(child<QLabel>(window, "LabelJingSai"));
    EXPECT_EQ(opened, QStringList({u8("FrmZurSQL")}));
}

// With no answering server, the online exam button only shows a message. With a real server, it
// opens FrmKsDengLu.
TEST_F(FrmLoginTest, TheOnlineExamButtonOpensTheExamineeLoginOnceTheServerAnswers) {
    FrmLogin window(env.ctx);
    QStringList opened;
    window.dialogRunner = [&opened](QDialog& dialog) { opened << dialog.objectName(); };
    env.ctx.state.RemoteConnectionString = u8("Provider=sqloledb;Server=127.0.0.1\\LANVIK,1");
    // The fallback is set to the same address, so retrying with the fallback cannot reach a server
    // either.
    env.ctx.state.RemoteConnectionFallback = env.ctx.state.RemoteConnectionString;
    child<QPushButton>(window, "dcBut在线考试")->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(env.dialogs.shown.isEmpty());

    // The part that needs a real server runs only when LANVIK_TEST_SERVER names one.
    const QString server = qEnvironmentVariable("LANVIK_TEST_SERVER");
    if (server.isEmpty()) {
        return;
    }
    env.ctx.state.RemoteConnectionString = server;
    env.ctx.state.RemoteConnectionFallback = server;
    child<QPushButton>(window, "dcBut在线考试")->click();
    EXPECT_EQ(opened, QStringList({u8("FrmKsDengLu")}));
}

TEST_F(FrmLoginTest, TheRemoteAccountButtonAndTheVersionWindowOpenTheRightWindow) {
    FrmLogin window(env.ctx);
    QStringList opened;
    window.dialogRunner = [&opened](QDialog& dialog) { opened << dialog.objectName(); };
    EXPECT_TRUE(child<QPushButton>(window, "dcBut远程登录")->isEnabled());
    // The server button carries an "online" property once the window is built.
    EXPECT_TRUE(child<QPushButton>(window, "dcBut服务器")->property("online").isValid());

    // A server that does not answer: OpenRemote says why, nothing opens.
    env.ctx.state.RemoteConnectionString = u8("Provider=sqloledb;Server=127.0.0.1\\LANVIK,1");
    env.ctx.state.RemoteConnectionFallback = env.ctx.state.RemoteConnectionString;
    child<QPushButton>(window, "dcBut远程登录")->click();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(env.dialogs.shown.isEmpty());
    // The LabelJiaZai loading label must be hidden again after the failed attempt.
    EXPECT_FALSE(child<QLabel>(window, "LabelJiaZai")->isVisibleTo(&window));

    // Lab信誉: the maker and the author only; an unreachable server shows version 0.
    clickOn(child<QLabel>(window, "Lab信誉"));
    EXPECT_TRUE(opened.isEmpty());
    env.ctx.state.CurrentUser.UserId = u8("Qor");
    clickOn(child<QLabel>(window, "Lab信誉"));
    EXPECT_EQ(opened, QStringList({u8("FrmFar")}));
    // Opening FrmFar while the server does not answer leaves ServerVerSql at 0.
    EXPECT_EQ(env.ctx.state.ServerVerSql, 0.0f);

    const QString server = qEnvironmentVariable("LANVIK_TEST_SERVER");
    if (server.isEmpty()) {
        return;
    }
    opened.clear();
    env.ctx.state.RemoteConnectionString = server;
    env.ctx.state.RemoteConnectionFallback = server;
    // The default user gets FrmYcZhuCe. A named user who is remote-logged-in gets FrmYcUser1 from
    // the same button.
    env.ctx.state.CurrentUser.UserId = u8("单机用户");
    child<QPushButton>(window, "dcBut远程登录")->click();
    env.ctx.state.CurrentUser.UserId = u8("ceshi3");
    env.ctx.state.RemoteLoggedIn = true;
    child<QPushButton>(window, "dcBut远程登录")->click();
    EXPECT_EQ(opened, QStringList({u8("FrmYcZhuCe"), u8("FrmYcUser1")}));
}

// Fits the window with a paper loaded into three work areas, one of them 40 pixels below the top.
// The outer frame and every button must lie inside the area.
TEST_F(FrmLoginTest, TheMainWindowAndItsButtonsFitCommonScreens) {
    const QRect areas[] = {QRect(0, 0, 1366, 728), QRect(0, 0, 1024, 728), QRect(0, 40, 1366, 728)};
    for (const QRect& area : areas) {
        FrmLogin window(env.ctx);
        // A paper is chosen so that the paper-specific labels hold their longest text when the
        // window is fitted.
        window.ChooseCurrentPaper(0);
        window.TogglePaperList();
        window.ChooseCurrentPaper(1);
        ui::fitOnScreen(window, QSize(1024, 720), area);
        window.show();
        EXPECT_TRUE(area.contains(outerRect(window))) << area.width();
        EXPECT_TRUE(buttonsOffArea(window, area).isEmpty())
            << area.width() << buttonsOffArea(window, area).join(u' ').toStdString();
    }
}

// After editors return, the current-paper label and its question count must reflect the user's own
// paper.
TEST_F(FrmLoginTest, TheCurrentPaperAndItsCountFollowTheEditors) {
    env.exec(u8("Insert Into 试卷库 (编号, 名称, 用户号, 性质, 位置) Values (?, ?, ?, '2', '1')"),
             {u8("单机用户K26C3N01"), u8("自己的练习卷"), u8("单机用户")});
    FrmLogin window(env.ctx);
    EXPECT_EQ(text(window, "Lab当前试卷"), u8("（未设置）"));
    window.TogglePaperList();
    const auto* list = child<QListWidget>(window, "ListTop");
    int row = 0;
    // The row is found by the paper's name, since its position in the list depends on the other
    // papers.
    while (row < list->count() && !list->item(row)->text().endsWith(u8("自己的练习卷"))) {
        ++row;
    }
    window.ChooseCurrentPaper(row);
    // ASSERT, because every later check depends on this paper being current.
    ASSERT_EQ(env.ctx.state.CurrentUser.PaperId, u8("单机用户K26C3N01"));
    EXPECT_EQ(text(window, "Lab当前试卷"), u8("自己的练习卷"));
    EXPECT_EQ(text(window, "LabelLx04"), u8("0 道"));

    // The question editor opens adding the first question of the empty paper; it is saved.
    window.dialogRunner = [](QDialog& editor) {
        child<ui::RichTextBox>(editor, "RichTextBox1")->setPlainText(u8("新的一题"));
        clickOn(child<QPushButton>(editor, "cmdUpdate"));
    };
    EXPECT_TRUE(window.OpenQuestionEditor(QSize(1366, 768)));
    EXPECT_EQ(text(window, "LabelLx04"), u8("1 道"));

    // A window that looked at another paper (the study view's editor on one question) leaves
    // the user's own paper shown.
    window.dialogRunner = [this](QDialog&) {
        records::LoadPaperKeepingChoice(env.ctx, samplePaperId());
    };
    window.OpenCompaction();
    EXPECT_EQ(text(window, "Lab当前试卷"), u8("自己的练习卷"));
    EXPECT_EQ(text(window, "LabelLx04"), u8("1 道"));
}

// Pictures of the two main windows for the README; run by scripts/screenshots.sh.
TEST_F(FrmLoginTest, Screenshots) {
    const QString dir = screenshotDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    QDir().mkpath(dir);
    FrmLogin window(env.ctx);
    window.ChooseCurrentPaper(0);
    window.TogglePaperList();
    window.ChooseCurrentPaper(1);
    // A fixed size keeps the pictures identical from one run to the next.
    window.resize(1024, 720);
    EXPECT_TRUE(saveScreenshot(window, u8("main-window")));
    window.studyRunner = [](FrmKuanPing& view) {
        goTo(view, 17);  // a picture question
        EXPECT_TRUE(saveScreenshot(view, u8("study-view"), true));
        clickOn(view.findChild<QLabel*>(u8("LabA")));  // stored B: the wrong verdict
        EXPECT_TRUE(saveScreenshot(view, u8("study-view-answered"), true));
    };
    // The click runs the studyRunner above, which takes the two study-view pictures.
    clickOn(child<QPushButton>(window, "dcBut顺序学习"));
}

}  // namespace
