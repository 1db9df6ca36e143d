#include "netexam/ExamServer.h"
#include "netexam/FrmKsDengLu.h"
#include "netexam/FrmKsKaoShi.h"
#include "netexam/ServerCalls.h"
#include "netexam/ExamSession.h"
#include "question/Answer.h"
#include "ui/ItemGrid.h"
#include "ui/ItemPanel.h"

#include "ExamFixture.h"
#include "support/WindowFit.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <csignal>
#include <cstdlib>
#include <thread>

// The examinee login and the exam window against the throw-away server.
namespace {

using netexam::FrmKsDengLu;
using netexam::FrmKsKaoShi;
using ui::ItemGrid;

class ExamWindows : public ExamFixture {
protected:
    void SetUp() override {
        ExamFixture::SetUp();
        env.ctx.state.CurrentUser.UserId = u8("ceshi3");
        env.ctx.state.CurrentUser.Credibility = 3;
    }

    // What the login does before it opens the exam window.
    std::unique_ptr<FrmKsKaoShi> openExam(const QString& who, const QString& pw) {
        logIn(who, pw);
        EXPECT_GE(netexam::LoadExaminee(env.ctx, remote::Caller::Examinee, category(), who), 1);
        EXPECT_EQ(netexam::LoadExamCategory(env.ctx, remote::Caller::Examinee, category()), 1);
        env.ctx.state.ExamLoginPassed = true;
        auto w = std::make_unique<FrmKsKaoShi>(env.ctx);
        w->show();
        return w;
    }

    static QString text(const QWidget& w, const char* name) {
        if (auto* label = w.findChild<QLabel*>(u8(name))) {
            return label->text();
        }
        return child<QPushButton>(w, name)->text();
    }
    static QLineEdit* box(const QWidget& w, const char* name) { return child<QLineEdit>(w, name); }
    static QPushButton* button(const QWidget& w, const char* name) {
        return child<QPushButton>(w, name);
    }
    static void clickLetters(FrmKsKaoShi& w, const QString& letters) {
        for (const QChar l : letters) {
            clickOn(child<QLabel>(w, (u8("Lab") + l).toUtf8().constData()));
        }
    }
    // Answers the five items from the first: A, C, ABD, 120, 答.
    static void answerFive(FrmKsKaoShi& w) {
        w.GoToItem(1);
        clickLetters(w, u8("A"));
        clickLetters(w, u8("C"));
        clickLetters(w, u8("ABD"));
        clickOn(button(w, "ButHuiDa"));
        box(w, "TextHuiDa")->setText(u8("120"));
        clickOn(button(w, "ButHuiDa"));
        box(w, "TextHuiDa")->setText(u8("答"));
        clickOn(button(w, "ButHuiDa"));
    }
    // Every answer waits on its button and in the status line.
    static void expectPending(const FrmKsKaoShi& w, int count) {
        EXPECT_EQ(w.pendingCount(), count);
        for (int i = 1; i <= count; ++i) {
            EXPECT_TRUE(w.grid().isPending(i)) << i;
            EXPECT_EQ(w.grid().colourOf(i), ItemGrid::Answered) << i;
        }
        EXPECT_TRUE(w.statusText().startsWith(u8("有 %1 个回答尚未送达服务器").arg(count)));
        EXPECT_TRUE(child<QLabel>(w, "LabZhuangTai")->isVisibleTo(&w));
    }
    static std::vector<int> colours(const FrmKsKaoShi& w) {
        std::vector<int> out;
        for (int i = 1; i <= w.itemCount(); ++i) {
            out.push_back(w.grid().colourOf(i));
        }
        return out;
    }
};

TEST_F(ExamWindows, TheExamineeLogsInStepByStep) {
    FrmKsDengLu login(env.ctx);
    QString opened;
    login.dialogRunner = [&](QDialog& exam) {
        opened = exam.objectName();
        EXPECT_TRUE(env.ctx.state.ExamLoginPassed);
        EXPECT_EQ(static_cast<FrmKsKaoShi&>(exam).itemCount(), 5);
    };
    auto* categories = child<QComboBox>(login, "Combo考类");
    auto* examinees = child<QComboBox>(login, "Combo考试人");
    // The one valid category is chosen at once; the expired one is not offered.
    ASSERT_EQ(categories->count(), 1);
    EXPECT_EQ(categories->currentText(), category());
    ASSERT_EQ(examinees->count(), 3);
    EXPECT_EQ(examinees->itemText(0), examinee());
    EXPECT_TRUE(examinees->isEnabled());
    EXPECT_FALSE(box(login, "Text密码")->isEnabled());
    EXPECT_FALSE(button(login, "Command提取")->isEnabled());
    EXPECT_FALSE(button(login, "Command登录")->isEnabled());
    // Administrator buttons are hidden from an ordinary user.
    for (const char* name : {"dcBut管理", "dcBut考类", "dcBut考生"}) {
        EXPECT_FALSE(button(login, name)->isVisibleTo(&login)) << name;
    }

    examinees->setCurrentIndex(0);
    login.ChooseExaminee(0);
    EXPECT_TRUE(box(login, "Text密码")->isEnabled());
    EXPECT_TRUE(button(login, "Command提取")->isEnabled());
    box(login, "Text密码")->setText(u8("111111"));
    clickOn(button(login, "Command提取"));
    EXPECT_EQ(env.dialogs.last(), u8("密码输入错误，请重新输入！"));
    EXPECT_FALSE(button(login, "Command登录")->isEnabled());
    // Before the category's scheduled opening the login says so, whatever the password.
    sql(u8("UPDATE 考类表 SET 开考时间 = localtimestamp + interval '1 day' WHERE 考类 = $1"),
        {category()});
    box(login, "Text密码")->setText(password());
    clickOn(button(login, "Command提取"));
    EXPECT_EQ(env.dialogs.last(), u8("该考类现在不在开放考试的时间内，不能登录！"));
    EXPECT_FALSE(button(login, "Command登录")->isEnabled());
    sql(u8("UPDATE 考类表 SET 开考时间 = NULL WHERE 考类 = $1"), {category()});

    // Blanks, full-width blanks and quotes are cleaned away.
    box(login, "Text密码")->setText(u8("2 46'8　10"));
    clickOn(button(login, "Command提取"));
    EXPECT_EQ(box(login, "Text密码")->text(), password());
    EXPECT_FALSE(button(login, "Command提取")->isEnabled());
    EXPECT_EQ(text(login, "Command登录"), u8("输入并仔细核对信息后   开始远程考试"));
    EXPECT_EQ(button(login, "Command登录")->toolTip(), u8("首次考试"));
    for (const char* name : {"Text姓名", "Text部门", "Text电话"}) {
        EXPECT_TRUE(box(login, name)->isEnabled()) << name;
    }

    // The checks in order, each with its message; a long name is cut to 20 characters.
    const QString longName = u8("张三丰李四光王五六七八九十甲乙丙丁戊己庚辛壬癸");
    struct Step {
        QString pw, name, department, phone, message;
    };
    const Step steps[] = {
        {password(), u8("张"), u8("技术部"), u8("1234567"),
         u8("[姓名]输入错误！要求输入2-20位真实姓名。")},
        {password(), longName, u8("技"), u8("1234567"),
         u8("[部门]输入错误！要求输入2-20位部门简称。")},
        {password(), longName, u8("技术部"), u8("12345"),
         u8("你的[电话号码]不能短于6位，请重新输入！")},
        {u8("000000"), longName, u8("技术部"), u8("1234567"), u8("[密码]输入错误，请重新输入！")},
    };
    for (const Step& s : steps) {
        box(login, "Text密码")->setText(s.pw);
        box(login, "Text姓名")->setText(s.name);
        box(login, "Text部门")->setText(s.department);
        box(login, "Text电话")->setText(s.phone);
        clickOn(button(login, "Command登录"));
        EXPECT_EQ(env.dialogs.last(), s.message);
        EXPECT_TRUE(opened.isEmpty());
    }
    EXPECT_EQ(box(login, "Text姓名")->text(), longName.left(20));
    box(login, "Text密码")->setText(password());
    clickOn(button(login, "Command登录"));
    EXPECT_EQ(opened, u8("FrmKsKaoShi"));
    EXPECT_EQ(examineeColumn(examinee(), "姓名").toString(), longName.left(20));
    EXPECT_EQ(examineeColumn(examinee(), "登录次数").toInt(), 1);

    // A later login: the details are complete and the caption tells the interrupted state.
    FrmKsDengLu again(env.ctx);
    child<QComboBox>(again, "Combo考试人")->setCurrentIndex(0);
    again.ChooseExaminee(0);
    box(again, "Text密码")->setText(password());
    clickOn(button(again, "Command提取"));
    EXPECT_EQ(text(again, "Command登录"), u8("上次考试因故中断，继续完成远程考试"));
    EXPECT_EQ(button(again, "Command登录")->toolTip(), u8("继续考试"));
    for (const char* name : {"Text姓名", "Text部门", "Text电话"}) {
        EXPECT_FALSE(box(again, name)->isEnabled()) << name;
    }
    // A finished examinee without a password: an empty box is his password.
    child<QComboBox>(again, "Combo考试人")->setCurrentIndex(2);
    again.ChooseExaminee(2);
    clickOn(button(again, "Command提取"));
    EXPECT_EQ(text(again, "Command登录"), u8("已完成了远程考试 --- 查看考试成绩"));
    EXPECT_EQ(button(again, "Command登录")->toolTip(), u8("成绩查询"));
}

TEST_F(ExamWindows, RepeatedWrongPasswordsMakeTheLoginWaitAndSaySo) {
    FrmKsDengLu login(env.ctx);
    child<QComboBox>(login, "Combo考试人")->setCurrentIndex(0);
    login.ChooseExaminee(0);
    for (int i = 0; i < 6; ++i) {
        box(login, "Text密码")->setText(u8("999999"));
        clickOn(button(login, "Command提取"));
        EXPECT_EQ(env.dialogs.last(), u8("密码输入错误，请重新输入！"));
    }
    box(login, "Text密码")->setText(password());
    clickOn(button(login, "Command提取"));
    EXPECT_EQ(env.dialogs.last(), u8("密码错误次数过多，请等待 1 秒后再试！"));
    EXPECT_FALSE(button(login, "Command登录")->isEnabled());
}

TEST_F(ExamWindows, AdministratorButtonsFollowTheRoles) {
    struct Case {
        const char* user;
        int level;
        bool console, categoriesShown, categories, examinees;
    };
    const Case cases[] = {
        {"Zur", 9, true, true, true, true},
        {"Qor", 8, false, true, true, true},
        {"Gly", 8, false, true, false, true},
        {"Gly", 7, false, false, false, false},
    };
    for (const Case& c : cases) {
        env.ctx.state.CurrentUser.UserId = u8(c.user);
        env.ctx.state.CurrentUser.Credibility = c.level;
        FrmKsDengLu login(env.ctx);
        const std::string who = std::string(c.user) + std::to_string(c.level);
        EXPECT_EQ(button(login, "dcBut管理")->isVisibleTo(&login), c.console) << who;
        EXPECT_EQ(button(login, "dcBut考类")->isVisibleTo(&login), c.categoriesShown) << who;
        EXPECT_EQ(button(login, "dcBut考类")->isEnabled(), c.categories) << who;
        EXPECT_EQ(button(login, "dcBut考生")->isEnabled(), c.examinees) << who;
    }
    // Each button checks the role again when it is clicked.
    FrmKsDengLu login(env.ctx);
    int consoles = 0;
    login.openSqlConsole = [&consoles] { ++consoles; };
    login.ConsoleClicked();
    EXPECT_EQ(env.dialogs.last(), u8("你权力不足！"));
    login.CategoriesClicked();
    EXPECT_EQ(env.dialogs.last(), u8("你权力不足！无法操作此栏目。"));
    login.ExamineesClicked();
    EXPECT_EQ(env.dialogs.last(), u8("你权力不足！无法操作此栏目。"));
    env.ctx.state.CurrentUser.UserId = u8("Zur");
    env.ctx.state.CurrentUser.Credibility = 9;
    login.ConsoleClicked();
    EXPECT_EQ(consoles, 1);
    QStringList opened;
    login.dialogRunner = [&opened](QDialog& window) { opened << window.objectName(); };
    login.CategoriesClicked();
    login.ExamineesClicked();
    EXPECT_EQ(opened, (QStringList{u8("FrmKsLeibie"), u8("FrmKsKaoSheng")}));
}

TEST_F(ExamWindows, AnExamIsAnsweredPausedResumedSubmittedAndReviewed) {
    sql(u8("UPDATE 考生表 SET 姓名 = '张三', 登录次数 = 1 WHERE 考类 = $1 AND 考试人 = $2"),
        {category(), examinee()});
    auto w = openExam(examinee(), password());
    ASSERT_EQ(w->itemCount(), 5);
    EXPECT_EQ(w->windowTitle(), u8("Lanvik综合培训系统 ---- 考号：ew'01     姓名：张三"));
    EXPECT_FALSE(w->reviewMode());
    EXPECT_TRUE(w->timerRunning());
    EXPECT_EQ(text(*w, "dcButTiJiao"), u8("提交试卷"));
    EXPECT_EQ(text(*w, "dcButMyExit"), u8("封卷再考"));
    EXPECT_EQ(text(*w, "labTime1"), u8("90"));
    EXPECT_EQ(text(*w, "labTime2"), u8("90"));
    for (int i = 1; i <= ItemGrid::kButtons; ++i) {
        EXPECT_EQ(w->grid().colourOf(i), i <= 5 ? ItemGrid::Plain : ItemGrid::NoItem);
    }

    clickLetters(*w, u8("A"));  // true/false, right: answered by one click
    EXPECT_EQ(w->currentItem(), 2);
    settle(*w);
    EXPECT_EQ(itemColumn(examinee(), 1, "考试回答").toString(), u8("A"));
    EXPECT_DOUBLE_EQ(itemColumn(examinee(), 1, "考试得分").toDouble(), 1.0);
    // The single choice has its picture from the server in the exam picture folder.
    EXPECT_TRUE(QFileInfo::exists(env.ctx.state.ExamPictureDir + u8("MyTempTu.png")));
    clickLetters(*w, u8("B"));
    settle(*w);
    EXPECT_EQ(itemColumn(examinee(), 2, "考试回答").toString(), u8("B"));
    // Marking only colours the button.
    clickOn(button(*w, "CmdBiaoJi"));
    EXPECT_EQ(w->grid().colourOf(3), ItemGrid::Marked);
    EXPECT_EQ(itemColumn(examinee(), 3, "标记人").toString(), QString());
    clickLetters(*w, u8("AB"));
    clickOn(button(*w, "ButHuiDa"));
    settle(*w);
    EXPECT_DOUBLE_EQ(itemColumn(examinee(), 3, "考试得分").toDouble(), 1.0);  // 2 × 0.5

    // Paused after 30 minutes and 20 seconds (after changing the mind once).
    sql(u8("UPDATE 考生表 SET 已用分钟 = 30, 用时秒 = 20, 心跳时间 = now() "
           "WHERE 考类 = $1 AND 考试人 = $2"),
        {category(), examinee()});
    env.dialogs.answers.enqueue(false);
    clickOn(button(*w, "dcButMyExit"));
    EXPECT_EQ(env.dialogs.shown.last().text, u8("请确认，是否要封卷，有时间再来考试？"));
    EXPECT_EQ(env.dialogs.shown.last().title, u8("封卷"));
    EXPECT_TRUE(w->isVisible());
    clickOn(button(*w, "dcButMyExit"));
    EXPECT_FALSE(w->isVisible());
    w.reset();
    EXPECT_EQ(examineeColumn(examinee(), "已用分钟").toInt(), 31);

    // Logged in again: 59 minutes left, the answers there, the mark gone with the window.
    w = openExam(examinee(), password());
    EXPECT_EQ(text(*w, "labTime1"), u8("59"));
    EXPECT_EQ(colours(*w),
              (std::vector<int>{ItemGrid::Answered, ItemGrid::Answered, ItemGrid::Answered,
                                ItemGrid::Plain, ItemGrid::Plain}));
    w->GoToItem(4);
    box(*w, "TextHuiDa")->setText(u8("１２０"));
    clickOn(button(*w, "ButHuiDa"));
    settle(*w);
    EXPECT_EQ(itemColumn(examinee(), 4, "考试回答").toString(), u8("120"));

    env.dialogs.answers.enqueue(false);
    clickOn(button(*w, "dcButTiJiao"));
    EXPECT_EQ(env.dialogs.shown.last().text, u8("请确认是否【提交所有答案】，完成本次远程考试？"));
    EXPECT_EQ(env.dialogs.shown.last().title, u8("是要交卷吗？"));
    EXPECT_FALSE(w->reviewMode());
    clickOn(button(*w, "dcButTiJiao"));
    EXPECT_TRUE(w->reviewMode());
    EXPECT_EQ(env.dialogs.shown.last().title, u8("考试成绩"));
    EXPECT_TRUE(env.dialogs.last().startsWith(u8("[考生]：ew'01")));
    EXPECT_TRUE(env.dialogs.last().contains(
        u8("总题数：5　　总对数：2　　总题分：11.00　　考生综合得分：4.00")));
    EXPECT_EQ(examineeColumn(examinee(), "考毕否").toInt(), 1);
    EXPECT_FALSE(w->timerRunning());
    EXPECT_EQ(text(*w, "dcButTiJiao"), u8("查看成绩"));
    EXPECT_EQ(text(*w, "dcButMyExit"), u8("退出"));
    EXPECT_FALSE(button(*w, "CmdBiaoJi")->isVisibleTo(w.get()));
    EXPECT_EQ(colours(*w), (std::vector<int>{ItemGrid::Right, ItemGrid::Wrong, ItemGrid::Wrong,
                                             ItemGrid::Right, ItemGrid::Wrong}));
    // Review: the right answers and the explanations came with the items.
    w->GoToItem(3);
    EXPECT_EQ(text(*w, "LabDaAn"), u8("正确答案：ABD"));
    EXPECT_EQ(text(*w, "LabJieDa"), u8("解答：解答三"));
    w->GoToItem(2);
    EXPECT_EQ(w->panel().markCaption(1), question::WrongMark());  // B chosen, wrong
    EXPECT_EQ(w->panel().markCaption(2), question::RightMark());  // C right
    EXPECT_TRUE(w->panel().markShown(2));
    clickOn(button(*w, "dcButTiJiao"));
    EXPECT_TRUE(env.dialogs.last().endsWith(u8("[实际得分] = 36.36 分。")));
}

TEST_F(ExamWindows, FinishedOpensForReviewAndAnEmptySetOpensDisabled) {
    {
        auto w = openExam(finished(), QString());
        EXPECT_TRUE(w->reviewMode());
        EXPECT_FALSE(w->timerRunning());
        EXPECT_EQ(text(*w, "dcButTiJiao"), u8("查看成绩"));
        EXPECT_EQ(text(*w, "dcButMyExit"), u8("退出"));
        EXPECT_EQ(colours(*w), (std::vector<int>{ItemGrid::Right, ItemGrid::Right, ItemGrid::Wrong,
                                                 ItemGrid::Wrong, ItemGrid::Wrong}));
        EXPECT_TRUE(env.dialogs.shown.isEmpty());
    }
    const QString empty =
        u8("此考生的远程【考题库】中无相关试题，请通知管理员，重新设置考生数据！");
    for (const bool loggedIn : {true, false}) {
        env.dialogs.shown.clear();
        auto w = openExam(emptySet(), QString());
        if (!loggedIn) {
            w.reset();
            env.ctx.state.ExamLoginPassed = false;
            w = std::make_unique<FrmKsKaoShi>(env.ctx);
        }
        EXPECT_EQ(env.dialogs.last(), empty);
        EXPECT_EQ(w->itemCount(), 0);
        EXPECT_FALSE(button(*w, "dcButton1")->isEnabled());
        EXPECT_FALSE(button(*w, "dcButTiJiao")->isEnabled());
        EXPECT_EQ(text(*w, "dcButMyExit"), u8("退出"));
        EXPECT_FALSE(button(*w, "ButHuiDa")->isVisibleTo(w.get()));
        EXPECT_FALSE(button(*w, "CmdBiaoJi")->isVisibleTo(w.get()));
        EXPECT_FALSE(button(*w, "cmdNext")->isVisibleTo(w.get()));
        EXPECT_FALSE(w->timerRunning());
        w->Answer();
        EXPECT_EQ(env.dialogs.last(), empty);
    }
}

TEST_F(ExamWindows, AnswersWithoutALineWaitAreShownPendingAndArriveWhenItReturns) {
    auto w = openExam(examinee(), password());
    cutLine();
    // Five answers while the server cannot be reached.
    answerFive(*w);
    EXPECT_EQ(w->pendingCount(), 5);
    settle(*w);
    expectPending(*w, 5);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(itemColumn(examinee(), i, "考试回答").toString(), QString()) << i;
    }
    // No message box interrupts the examinee (only the usual one after the last item).
    EXPECT_EQ(env.dialogs.texts_shown(),
              QStringList({u8("已经到达了数据库尾部！将自动跳转到第一题。")}));

    // Still no line: retries keep them; submission waits; pausing asks first.
    for (int i = 0; i < 10; ++i) {
        w->Tick();
    }
    settle(*w);
    EXPECT_EQ(w->pendingCount(), 5);
    env.dialogs.answers.enqueue(true);
    clickOn(button(*w, "dcButTiJiao"));
    EXPECT_EQ(env.dialogs.last(),
              u8("还有 5 个回答尚未送达服务器，请等连接恢复、回答全部送达后再交卷！"));
    EXPECT_FALSE(w->reviewMode());
    env.dialogs.answers.enqueue(false);
    clickOn(button(*w, "dcButMyExit"));
    EXPECT_TRUE(env.dialogs.last().startsWith(u8("还有 5 个回答尚未送达服务器，它们已保存在本机")));
    EXPECT_TRUE(w->isVisible());

    // The line is back: the next retry sends all five.
    mendLine();
    for (int i = 0; i < 10; ++i) {
        w->Tick();
    }
    settle(*w);
    EXPECT_EQ(w->pendingCount(), 0);
    EXPECT_FALSE(w->grid().isPending(3));
    EXPECT_FALSE(child<QLabel>(*w, "LabZhuangTai")->isVisibleTo(w.get()));
    const char* const given[] = {"A", "C", "ABD", "120", "答"};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(itemColumn(examinee(), i, "考试回答").toString(), u8(given[i - 1])) << i;
    }

    // The program is killed while an answer waits; the next start offers to send it.
    cutLine();
    w->GoToItem(1);
    clickLetters(*w, u8("AB"));  // A taken back, B chosen
    EXPECT_EQ(w->pendingCount(), 1);
    w.reset();
    mendLine();
    env.dialogs.shown.clear();
    {
        FrmKsDengLu login(env.ctx);
        EXPECT_EQ(env.dialogs.last(), u8("本机还保存着考生【ew'01】（考类【ew考类'A】）1 "
                                         "个尚未送达服务器的回答。\n\n"
                                         "请该考生重新登录远程考试，登录后即可补发。"));
    }
    env.dialogs.shown.clear();
    w = openExam(examinee(), password());
    EXPECT_EQ(
        env.dialogs.shown.value(0).text,
        u8("上次考试还有 1 个回答没有送达服务器，是否现在补发？\n\n选择“否”将放弃这些回答。"));
    EXPECT_EQ(w->current()->givenAnswer, u8("B"));
    settle(*w);
    EXPECT_EQ(w->pendingCount(), 0);
    EXPECT_EQ(itemColumn(examinee(), 1, "考试回答").toString(), u8("B"));
    EXPECT_EQ(w->current()->givenAnswer, u8("B"));
}

TEST_F(ExamWindows, ALaterLoginOfTheSameExamineeEndsThisWindowWithoutTakingItBack) {
    auto w = openExam(examinee(), password());
    ASSERT_EQ(w->itemCount(), 5);
    TestEnv elsewhere;
    elsewhere.ctx.state.RemoteConnectionString = env.ctx.state.RemoteConnectionString;
    ASSERT_EQ(remote::OpenExamSession(elsewhere.ctx, category(), examinee(), password()).kind,
              remote::LoginResult::Kind::Accepted);

    clickLetters(*w, u8("A"));
    settle(*w);
    EXPECT_EQ(env.dialogs.last(), netexam::examSessionEndedMessage);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->timerRunning());
    EXPECT_TRUE(env.ctx.state.ExamSessionExaminee.isEmpty());
    // The newer window keeps its session: the old one did not log in again behind it.
    EXPECT_TRUE(netexam::SaveUsedMinutes(elsewhere.ctx, examinee(), category(), 0));
}

TEST_F(ExamWindows, AnswersPendingWhenTheProgramIsKilledAreSentAfterTheRestart) {
    // The program runs in a child process of its own and is killed there with five answers
    // pending: nothing but what each answer wrote before it was sent survives.
    // (The child runs this test from its start again: it finds the program folder made here.)
    std::optional<QTemporaryDir> made;
    if (qEnvironmentVariableIsEmpty("LANVIK_TEST_PROGRAM_DIR")) {
        made.emplace();
        ASSERT_TRUE(made->isValid());
        qputenv("LANVIK_TEST_PROGRAM_DIR", made->path().toUtf8());
    }
    const QString program = qEnvironmentVariable("LANVIK_TEST_PROGRAM_DIR") + u'/';
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            env.ctx.state.AppDir = program;
            auto w = openExam(examinee(), password());
            cutLine();
            answerFive(*w);
            settle(*w);
            if (w->pendingCount() == 5) {
                env.dir.remove();  // nobody is left to remove the child's own folder
                std::raise(SIGKILL);
            }
            std::exit(1);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    qunsetenv("LANVIK_TEST_PROGRAM_DIR");

    env.ctx.state.AppDir = program;
    env.dialogs.shown.clear();
    auto w = openExam(examinee(), password());
    EXPECT_TRUE(env.dialogs.last().startsWith(u8("上次考试还有 5 个回答没有送达服务器")));
    settle(*w);
    EXPECT_EQ(w->pendingCount(), 0);
    const char* const given[] = {"A", "C", "ABD", "120", "答"};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(itemColumn(examinee(), i, "考试回答").toString(), u8(given[i - 1])) << i;
    }
}

TEST_F(ExamWindows, ASessionTheLineRenewsIsTheWindowsToo) {
    auto w = openExam(examinee(), password());
    settle(*w);
    const QString before = env.ctx.state.ExamSession;
    sql(u8("UPDATE lanvik_sessions SET expires = now() - interval '1 second' "
           "WHERE kind = 'exam' AND 考试人 = $1"),
        {examinee()});
    clickLetters(*w, u8("A"));
    settle(*w);
    EXPECT_EQ(w->pendingCount(), 0);
    EXPECT_EQ(itemColumn(examinee(), 1, "考试回答").toString(), u8("A"));
    // The line logged in again; the window's own calls go on with that session instead of
    // logging in once more (and ending the line's).
    const QString renewed = env.ctx.state.ExamSession;
    EXPECT_NE(renewed, before);
    EXPECT_TRUE(netexam::LoadExamItems(env.ctx).has_value());
    EXPECT_EQ(env.ctx.state.ExamSession, renewed);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

// A port where the connection is taken but nothing ever answers: a server that hangs, or a
// line that drops every packet after the handshake. Every call there waits for its time-out.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "no silent port";
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentPort() { close(); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    int port() const { return port_; }
    // The connections it holds are reset: whatever waits on them fails at once.
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(ExamWindows, ASilentServerNeverHoldsTheWindowUpAndClosingLosesNothing) {
    auto w = openExam(examinee(), password());
    settle(*w);
    SilentPort silent;
    env.ctx.state.RemoteConnectionString = QString(client_).replace(
        QRegularExpression(QStringLiteral(",\\d+;")), QStringLiteral(",%1;").arg(silent.port()));
    env.ctx.closeConnections();

    // Each answer comes back at once (one call waiting for its time-out takes 15 s)...
    QElapsedTimer clicks;
    clicks.start();
    answerFive(*w);
    EXPECT_LT(clicks.elapsed(), 5000);
    // ...and the window goes on handling events while the first is still on its way.
    int ticks = 0;
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&ticks] { ++ticks; });
    counter.start(10);
    QElapsedTimer waited;
    waited.start();
    while (ticks < 20 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
    EXPECT_GE(ticks, 20);
    EXPECT_TRUE(w->lineBusy());
    // Two seconds on, the status line says they are still on their way.
    w->Tick();
    w->Tick();
    expectPending(*w, 5);

    // Closed while an answer is on its way: the line's thread ends with its call, and the
    // journal keeps all five for the next login.
    std::thread reset([&silent] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        silent.close();
    });
    w.reset();
    reset.join();
    mendLine();
    w = openExam(examinee(), password());
    EXPECT_TRUE(env.dialogs.last().startsWith(u8("上次考试还有 5 个回答没有送达服务器")));
    settle(*w);
    EXPECT_EQ(w->pendingCount(), 0);
    const char* const given[] = {"A", "C", "ABD", "120", "答"};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(itemColumn(examinee(), i, "考试回答").toString(), u8(given[i - 1])) << i;
    }
}

// The throw-away server itself goes down and comes back (scripts/pg-local.sh halt and start).
// These tests run alone: the tests of other folders use the same server.
// On a laptop screen with a task bar the login keeps its buttons on the screen at any size it
// opens at, as it opens for the author (every administrator button shown) and once the
// examinee's details are fetched; the exam window, fitted to the screen as it opens (frame and
// all), on every item.
TEST_F(ExamWindows, ButtonsStayOnLaptopScreens) {
    env.ctx.state.CurrentUser.UserId = u8("Zur");
    env.ctx.state.CurrentUser.Credibility = 9;
    for (const bool fetched : {false, true}) {
        for (const QRect& area : kLaptopAreas) {
            SCOPED_TRACE(std::to_string(area.width()) + (fetched ? " fetched" : " opened"));
            FrmKsDengLu login(env.ctx);
            if (fetched) {
                child<QComboBox>(login, "Combo考试人")->setCurrentIndex(0);
                login.ChooseExaminee(0);
                box(login, "Text密码")->setText(password());
                login.FetchClicked();
                ASSERT_TRUE(box(login, "Text姓名")->isEnabled());
            }
            EXPECT_TRUE(nothingOff(opensOffItsScreen(login)));
            EXPECT_TRUE(nothingOff(offAreaAtAnySize(login, area)));
        }
    }
    const std::unique_ptr<FrmKsKaoShi> exam = openExam(examinee(), password());
    for (const QRect& area : kLaptopAreas) {
        exam->fitInto(area);
        for (int i = 1; i <= exam->itemCount(); ++i) {
            SCOPED_TRACE(std::to_string(area.width()) + " item " + std::to_string(i));
            exam->GoToItem(i);
            QApplication::processEvents();
            // The window fits itself to the frame the window system reports.
            EXPECT_TRUE(area.contains(exam->frameGeometry()));
            EXPECT_TRUE(nothingOff(buttonsOutside(*exam, area)));
            // Its smallest size leaves room for a title bar.
            EXPECT_TRUE(area.size().expandedTo(exam->minimumSizeHint() + ui::kFrameAllowance) ==
                        area.size());
        }
    }
}

class ExamWindowsOnAStoppedServer : public ExamWindows {
protected:
    void SetUp() override {
        folder_ = qEnvironmentVariable("LANVIK_TEST_SERVER_DIR");
        if (folder_.isEmpty()) {
            GTEST_SKIP() << "no test server folder";
        }
        ExamWindows::SetUp();
        dropArrivals();
        // Every answer the server stores for the examinee, in the order it stored them.
        sql(u8(
            "CREATE TABLE lanvik.ew_arrivals (n serial PRIMARY KEY, 顺序号 integer, 回答 text)"));
        sql(
            u8("CREATE FUNCTION lanvik.ew_arrived() RETURNS trigger LANGUAGE plpgsql AS $$ "
               "BEGIN INSERT INTO lanvik.ew_arrivals (顺序号, 回答) VALUES (NEW.顺序号, "
               "NEW.考试回答); RETURN NEW; END $$"));
        sql(
            u8("CREATE TRIGGER ew_arrived AFTER UPDATE OF 考试回答 ON lanvik.考题库 FOR EACH ROW "
               "WHEN (NEW.考试人 = 'ew''01') EXECUTE FUNCTION lanvik.ew_arrived()"));
    }
    void TearDown() override {
        if (!folder_.isEmpty()) {
            if (down_) {
                up();
            }
            dropArrivals();
        }
        ExamWindows::TearDown();
    }

    bool server(const char* command) {
        QProcess script;
        script.start(QStringLiteral(LANVIK_FIXTURES "/../../scripts/pg-local.sh"),
                     {QString::fromLatin1(command), folder_});
        const bool done = script.waitForFinished(120000) &&
                          script.exitStatus() == QProcess::NormalExit && script.exitCode() == 0;
        EXPECT_TRUE(done) << command << ": " << script.readAllStandardError().toStdString();
        return done;
    }
    void down() {
        down_ = server("halt");
        ASSERT_TRUE(down_);
    }
    // The server back, and the owner's connection with it.
    void up() {
        ASSERT_TRUE(server("start"));
        down_ = false;
        owner_ = std::make_unique<db::PostgresConnection>(
            qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER"));
        sql(QStringLiteral("SET search_path = lanvik, public"));
    }
    QString arrivals() {
        return ownerValue(u8("SELECT string_agg(顺序号 || '=' || 回答, ' ' ORDER BY n) "
                             "FROM lanvik.ew_arrivals"))
            .toString();
    }
    void dropArrivals() {
        sql(u8("DROP TRIGGER IF EXISTS ew_arrived ON lanvik.考题库"));
        sql(u8("DROP FUNCTION IF EXISTS lanvik.ew_arrived()"));
        sql(u8("DROP TABLE IF EXISTS lanvik.ew_arrivals"));
    }

    QString folder_;
    bool down_ = false;
};

TEST_F(ExamWindowsOnAStoppedServer, AnswersGivenWhileItIsDownArriveInOrderOnceEach) {
    auto w = openExam(examinee(), password());
    settle(*w);
    down();
    answerFive(*w);
    settle(*w);
    expectPending(*w, 5);

    up();
    for (int i = 0; i < 10; ++i) {
        w->Tick();
    }
    settle(*w);
    EXPECT_EQ(w->pendingCount(), 0);
    EXPECT_FALSE(child<QLabel>(*w, "LabZhuangTai")->isVisibleTo(w.get()));
    EXPECT_EQ(arrivals(), u8("1=A 2=C 3=ABD 4=120 5=答"));

    // Down again, an answer changed, and the program killed: the next start sends it.
    down();
    w->GoToItem(1);
    clickLetters(*w, u8("AB"));  // A taken back, B chosen
    settle(*w);
    expectPending(*w, 1);
    w.reset();
    up();
    env.dialogs.shown.clear();
    w = openExam(examinee(), password());
    EXPECT_TRUE(env.dialogs.last().startsWith(u8("上次考试还有 1 个回答没有送达服务器")));
    settle(*w);
    EXPECT_EQ(w->pendingCount(), 0);
    EXPECT_EQ(arrivals(), u8("1=A 2=C 3=ABD 4=120 5=答 1=B"));
}

}  // namespace
