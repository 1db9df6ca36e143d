/*
 * Drives the test settings window in its two modes. It checks how the fields load from and save to
 * the user row, how chosen counts and points are kept consistent, how the paper list and filters
 * change the counted range, and how the main window hands over to the settings window. Tests that
 * go through the main window set callbacks on it and on the settings window, so the nested windows
 * are handed to the test. Database triggers make chosen updates fail to reach the error paths.
 */
#include "practice/FrmSetKS.h"

#include "app/Text.h"
#include "records/ListTables.h"
#include "practice/FrmKaoShi.h"
#include "shell/FrmLogin.h"

#include "KaoShiFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace {

using practice::FrmKaoShi;
using practice::FrmSetKS;

class FrmSetKSTest : public KaoShiFixture {
protected:
    // Only the exact settings text gives Settings mode; any other text opens Test mode.
    std::unique_ptr<FrmSetKS> openSettings(const char* mode) {
        auto w = std::make_unique<FrmSetKS>(
            env.ctx, u8(mode) == u8("设置参数") ? FrmSetKS::Mode::Settings : FrmSetKS::Mode::Test);
        w->show();
        return w;
    }
    static QLineEdit* field(const FrmSetKS& w, const char* name) {
        return child<QLineEdit>(w, name);
    }
    static QString fieldText(const FrmSetKS& w, const char* name) { return field(w, name)->text(); }
    // Five count fields: the total first, then one per question group.
    static QStringList counts(const FrmSetKS& w) {
        QStringList out;
        for (int i = 0; i < 5; ++i) {
            out << fieldText(w, QStringLiteral("TextTiShu%1").arg(i).toUtf8().constData());
        }
        return out;
    }
    static void setCounts(const FrmSetKS& w, const QStringList& texts) {
        for (int i = 0; i < 5; ++i) {
            field(w, QStringLiteral("TextTiShu%1").arg(i).toUtf8().constData())
                ->setText(texts.at(i));
        }
    }
    // Index of an entry in a drop list, or -1 when the text is not there.
    static int entryOf(const FrmSetKS& w, const char* drop, const char* entry) {
        return child<QComboBox>(w, drop)->findText(u8(entry));
    }
};

TEST_F(FrmSetKSTest, ModesShowTheirButtons) {
    auto w = openSettings("设置参数");
    EXPECT_TRUE(w->settingsMode());
    EXPECT_TRUE(child<QPushButton>(*w, "dcBut保存")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*w, "dcBut新模拟")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*w, "dcBut旧测试")->isVisible());
    w->close();

    // Test mode without items of a test: no old test to continue.
    w = openSettings("模拟测试");
    EXPECT_FALSE(w->settingsMode());
    EXPECT_FALSE(child<QPushButton>(*w, "dcBut保存")->isVisible());
    EXPECT_TRUE(child<QPushButton>(*w, "dcBut新模拟")->isVisible());
    EXPECT_FALSE(child<QPushButton>(*w, "dcBut旧测试")->isVisible());
    // Once a test is built, the test-mode window offers to continue it.
    ASSERT_TRUE(build({2, 0, 0, 0}));
    w = openSettings("模拟测试");
    EXPECT_TRUE(child<QPushButton>(*w, "dcBut旧测试")->isVisible());
}

TEST_F(FrmSetKSTest, TheFieldsShowTheLoadedSettings) {
    // Scores by the user's own points, with single choice 1.5, partial credit 3, stage 2, a
    // category and no difficulty.
    env.exec(u8("Update 用户表 Set 得分来源 = 1, 单选得分 = 1.5, 得分选项 = 3, 阶段 = '2', "
                "类别 = '1102', 难度 = '' Where 用户号 = ?"),
             {user()});
    auto w = openSettings("设置参数");
    // The shipped split 40/30/10/10 of 100: single choice takes what is left.
    EXPECT_EQ(counts(*w),
              (QStringList{u8("100 道"), u8("50 道"), u8("30 道"), u8("10 道"), u8("10 道")}));
    EXPECT_EQ(fieldText(*w, "TextFen0"), u8("90 分钟"));
    EXPECT_EQ(fieldText(*w, "TextFen1"), u8("1.5 分"));
    EXPECT_EQ(fieldText(*w, "TextFen2"), u8("2 分"));
    EXPECT_EQ(fieldText(*w, "TextFen5"), u8("2.0 分"));  // cut to the multiple-choice points
    EXPECT_TRUE(child<QRadioButton>(*w, "OptionF1")->isChecked());
    EXPECT_TRUE(child<QComboBox>(*w, "DropFen1")->isVisible());
    EXPECT_EQ(fieldText(*w, "txtFields2"), u8("2"));
    // Filter codes show in the code field and the list name beside it; an empty difficulty leaves
    // the name empty.
    EXPECT_EQ(fieldText(*w, "TextDrop2"),
              records::ListName(env.ctx, app::ListKind::Stage, u8("2")));
    EXPECT_FALSE(fieldText(*w, "TextDrop3").isEmpty());
    EXPECT_EQ(fieldText(*w, "TextDrop5"), QString());

    // Standard points or the questions' own: the fields show 1, 2, 2, 5 and cannot be chosen.
    for (const char* label : {"LabelF2", "LabelF3"}) {
        field(*w, "TextFen1")->setText(u8("7 分"));
        clickOn(child<QLabel>(*w, label));
        EXPECT_EQ(fieldText(*w, "TextFen1"), u8("1 分")) << label;
        EXPECT_EQ(fieldText(*w, "TextFen4"), u8("5 分")) << label;
        EXPECT_FALSE(child<QComboBox>(*w, "DropFen3")->isVisible()) << label;
        EXPECT_TRUE(field(*w, "TextFen3")->isReadOnly()) << label;
    }
    // Back on the user's own points, the drop lists come back.
    clickOn(child<QLabel>(*w, "LabelF1"));
    EXPECT_TRUE(child<QRadioButton>(*w, "OptionF1")->isChecked());
    EXPECT_TRUE(child<QComboBox>(*w, "DropFen3")->isVisible());
}

TEST_F(FrmSetKSTest, ChosenCountsAreBalancedAndPartialPointsCut) {
    auto w = openSettings("设置参数");
    setCounts(*w, {u8("100 道"), u8("60 道"), u8("20 道"), u8("10 道"), u8("0 道")});
    // The later groups are cut so the sum fits the total: 90 + 10 + 0 + 0 = 100.
    w->ChooseCount(1, entryOf(*w, "DropTiShu1", "90 道"));
    EXPECT_EQ(counts(*w),
              (QStringList{u8("100 道"), u8("90 道"), u8("10 道"), u8("0 道"), u8("0 道")}));
    // A count above the total is cut to 100, and the other groups drop to 0.
    w->ChooseCount(4, entryOf(*w, "DropTiShu4", "120 道"));
    EXPECT_EQ(counts(*w),
              (QStringList{u8("100 道"), u8("0 道"), u8("0 道"), u8("0 道"), u8("100 道")}));
    // Lowering the total to 50 cuts the worked count to 50.
    w->ChooseCount(0, entryOf(*w, "DropTiShu0", "50 道"));
    EXPECT_EQ(counts(*w),
              (QStringList{u8("50 道"), u8("0 道"), u8("0 道"), u8("0 道"), u8("50 道")}));

    clickOn(child<QLabel>(*w, "LabelF1"));
    w->ChoosePoints(2, entryOf(*w, "DropFen2", "2 分"));
    // Partial points are capped at the multiple-choice points: 3.0 becomes 2.0, and 0.7 stays
    // until the multiple points drop to 0.5, which cuts it to 0.5.
    w->ChoosePoints(5, entryOf(*w, "DropFen5", "3.0 分"));
    EXPECT_EQ(fieldText(*w, "TextFen5"), u8("2.0 分"));
    w->ChoosePoints(5, entryOf(*w, "DropFen5", "0.7 分"));
    w->ChoosePoints(2, entryOf(*w, "DropFen2", "0.5 分"));
    EXPECT_EQ(fieldText(*w, "TextFen5"), u8("0.5 分"));
    w->ChoosePoints(0, entryOf(*w, "DropFen0", "120 分钟"));
    EXPECT_EQ(fieldText(*w, "TextFen0"), u8("120 分钟"));
}

TEST_F(FrmSetKSTest, SavingTypedValuesKeepsThemInRange) {
    auto w = openSettings("设置参数");
    const struct {
        const char* typed;
        long saved;
    } counts[] = {{"abc", 0}, {"-5 道", 0}, {"500", 120}, {" 12 道", 12}};
    setCounts(*w, {u8("x"), u8(counts[0].typed), u8(counts[1].typed), u8(counts[2].typed),
                   u8(counts[3].typed)});
    field(*w, "TextFen0")->setText(u8("45.6 分钟"));
    clickOn(child<QLabel>(*w, "LabelF1"));
    field(*w, "TextFen1")->setText(u8("0"));
    field(*w, "TextFen2")->setText(u8("-2 分"));
    field(*w, "TextFen5")->setText(u8("0.25"));
    clickOn(child<QPushButton>(*w, "dcBut保存"));
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(userColumn("考题数").toInt(), 100);  // a total that is not a number
    const char* const columns[] = {"单选题数", "多选题数", "填空题数", "解答题数"};
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(userColumn(columns[g]).toInt(), counts[g].saved) << counts[g].typed;
    }
    // 45.6 minutes is rounded to 46.
    EXPECT_EQ(userColumn("考试分钟").toInt(), 46);
    EXPECT_EQ(env.ctx.state.CurrentUser.TestMinutes, 46);  // the user was read again
    // Points have no lower bound: 0 and -2 are stored, and the partial 0.25 is cut to the -2 of
    // multiple choice.
    EXPECT_EQ(userColumn("单选得分").toDouble(), 0.0);
    EXPECT_EQ(userColumn("多选得分").toDouble(), -2.0);
    EXPECT_EQ(userColumn("得分选项").toDouble(), -2.0);  // never above the multiple points
    EXPECT_EQ(userColumn("得分来源").toInt(), 1);

    // Minutes below 5 count as 90; a failed save keeps the window open.
    w = openSettings("设置参数");
    field(*w, "TextFen0")->setText(u8("3 分钟"));
    clickOn(child<QPushButton>(*w, "dcBut保存"));
    EXPECT_EQ(userColumn("考试分钟").toInt(), 90);
    w = openSettings("设置参数");
    // With the user row deleted the save fails.
    env.exec(u8("Delete From 用户表 Where 用户号 = ?"), {user()});
    clickOn(child<QPushButton>(*w, "dcBut保存"));
    EXPECT_EQ(env.dialogs.last(), u8("存储用户的基本信息时，出现异常！"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->settingsMode());
}

TEST_F(FrmSetKSTest, TheChineseAnswerCheckBoxIsOffAndSavedWhenTicked) {
    auto w = openSettings("设置参数");
    auto* box = child<QCheckBox>(*w, "ChkZhongWen");
    EXPECT_FALSE(box->isChecked()) << "off by default";
    // Ticking and saving stores 1 and reads the user again; a new window shows the box ticked.
    clickOn(box);
    clickOn(child<QPushButton>(*w, "dcBut保存"));
    EXPECT_EQ(userColumn("中文判题").toInt(), 1);
    EXPECT_TRUE(env.ctx.state.CurrentUser.ChineseAnswerCheck) << "the user was read again";
    w = openSettings("设置参数");
    EXPECT_TRUE(child<QCheckBox>(*w, "ChkZhongWen")->isChecked());
}

TEST_F(FrmSetKSTest, NewTestFromTheMainWindowAndBackToIt) {
    study::FrmLogin main(env.ctx);
    int testItems = -1;
    QString testMode;
    // The main window hands its settings window to this callback, and the settings window hands on
    // its test window, so both run inside the test.
    main.settingsRunner = [&](FrmSetKS& settings) {
        EXPECT_FALSE(settings.settingsMode());
        settings.testRunner = [&](FrmKaoShi& test) {
            testItems = test.itemCount();
            testMode = child<QPushButton>(test, "dcButTiJiao")->text();
        };
        // A total of 10 split 4, 3, 2 and 1, scored by standard points.
        setCounts(settings, {u8("10 道"), u8("4 道"), u8("3 道"), u8("2 道"), u8("1 道")});
        clickOn(child<QLabel>(settings, "LabelF2"));
        clickOn(child<QPushButton>(settings, "dcBut新模拟"));
    };
    clickOn(child<QPushButton>(main, "dcBut模拟测试"));
    EXPECT_EQ(testItems, 10);
    EXPECT_EQ(testMode, u8("提交试卷"));
    // The multiple-choice count is stored as 3, and exactly one built item is worked (type 15).
    EXPECT_EQ(userColumn("多选题数").toInt(), 3);
    EXPECT_EQ(items(u8("And 性质 = '15'")), 1);

    // An empty range: the message, and the settings window stays.
    testItems = -1;
    main.settingsRunner = [&](FrmSetKS& settings) {
        settings.show();
        settings.testRunner = [&](FrmKaoShi& test) { testItems = test.itemCount(); };
        // With no paper and the last difficulty chosen, the range holds no question.
        env.ctx.state.CurrentUser.PaperId.clear();
        settings.OpenFilterDrop(5);
        auto* drop = child<QComboBox>(settings, "ComboDrop");
        settings.ChooseFilter(drop->count() - 1);  // the last difficulty: no sample question
        env.exec(u8("Update 用户表 Set 试卷号 = '' Where 用户号 = ?"), {user()});
        clickOn(child<QPushButton>(settings, "dcBut新模拟"));
        EXPECT_TRUE(settings.isVisible());
        EXPECT_EQ(env.dialogs.last(), u8("设定的学习范围中，无试题。请重新设置！"));
        // Continuing the old test is still possible.
        clickOn(child<QPushButton>(settings, "dcBut旧测试"));
    };
    clickOn(child<QPushButton>(main, "dcBut模拟测试"));
    // The continued test still has the 10 items built above.
    EXPECT_EQ(testItems, 10);
}

TEST_F(FrmSetKSTest, TheMainWindowOpensTheSettings) {
    study::FrmLogin main(env.ctx);
    QStringList modes;
    main.settingsRunner = [&](FrmSetKS& settings) {
        modes << (settings.settingsMode() ? u8("设置参数") : u8("模拟测试"));
        EXPECT_TRUE(settings.settingsMode());
    };
    // The settings button and both labels each open settings mode.
    clickOn(child<QPushButton>(main, "dcBut设置"));
    clickOn(child<QLabel>(main, "LabelLx01"));
    clickOn(child<QLabel>(main, "LabelLx02"));
    EXPECT_EQ(modes, (QStringList{u8("设置参数"), u8("设置参数"), u8("设置参数")}));
    EXPECT_TRUE(child<QPushButton>(main, "dcBut模拟测试")->isEnabled());
}

TEST_F(FrmSetKSTest, PaperListAndFiltersSetTheStudyRange) {
    auto w = openSettings("设置参数");
    EXPECT_EQ(child<QLabel>(*w, "LabTop3")->text(), env.ctx.state.CurrentPaper.Name);
    // The current paper holds 45 questions.
    EXPECT_EQ(child<QLabel>(*w, "LabTiShu")->text(), u8("45 道"));
    auto* list = child<QListWidget>(*w, "ListTop");
    clickOn(child<QLabel>(*w, "LabTop1"));
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->item(1)->text().startsWith(u8("045道 - ")));
    // Entry 0 clears the paper: the caption shows the placeholder and the stored id is emptied,
    // while the range still counts one paper of 45.
    w->ChoosePaper(0);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(child<QLabel>(*w, "LabTop3")->text(),
              u8("* * * * * * * * * * 点击此处设置当前试卷　　　"));
    EXPECT_EQ(child<QLabel>(*w, "LabFanWei")->text(), u8("试卷范围："));
    EXPECT_EQ(child<QLabel>(*w, "LabJuanShu")->text(), u8("1 套试卷"));
    EXPECT_EQ(child<QLabel>(*w, "LabTiShu")->text(), u8("45 道"));
    EXPECT_EQ(userColumn("试卷号").toString(), QString());

    // A stage filter narrows the range at once; the first entry lifts it again.
    clickOn(field(*w, "txtFields2"));
    auto* drop = child<QComboBox>(*w, "ComboDrop");
    // Filter entries carry their code as data; entry 0 lifts the filter.
    const int stage = drop->findData(u8("1"));
    ASSERT_GT(stage, 0);
    w->ChooseFilter(stage);
    EXPECT_EQ(fieldText(*w, "txtFields2"), u8("1"));
    EXPECT_EQ(fieldText(*w, "TextDrop2"), drop->itemText(stage));
    const long staged =
        env.scalar(u8("Select count(*) From 总题库 Where 阶段 Like '1%'")).toLongLong();
    EXPECT_GT(staged, 0);
    EXPECT_EQ(child<QLabel>(*w, "LabTiShu")->text(), QString::number(staged) + u8(" 道"));
    EXPECT_EQ(child<QLabel>(*w, "LabJuanShu")->text(), u8("0 套试卷"));  // the paper is stage 23
    clickOn(field(*w, "txtFields2"));
    w->ChooseFilter(0);
    EXPECT_EQ(fieldText(*w, "txtFields2"), QString());
    EXPECT_EQ(child<QLabel>(*w, "LabTiShu")->text(), u8("45 道"));

    // Choosing the paper again.
    w->TogglePaperList();
    w->ChoosePaper(1);
    EXPECT_EQ(userColumn("试卷号").toString(), samplePaperId());
    EXPECT_EQ(child<QLabel>(*w, "LabTop3")->text(), env.ctx.state.CurrentPaper.Name);
}

TEST_F(FrmSetKSTest, ResettingStatisticsAndRenamingTheProgram) {
    env.exec(u8("Update 总题库 Set 答题数 = 7, 答对数 = 3"));
    auto w = openSettings("设置参数");
    // A no leaves 7 attempts on each of the 45 questions; the second click resets both counters.
    env.dialogs.answers.enqueue(false);
    clickOn(child<QPushButton>(*w, "dcBut初始化"));
    EXPECT_EQ(env.scalar(u8("Select sum(答题数) From 总题库")).toInt(), 7 * 45);
    clickOn(child<QPushButton>(*w, "dcBut初始化"));
    EXPECT_EQ(env.scalar(u8("Select sum(答题数) + sum(答对数) From 总题库")).toInt(), 0);
    EXPECT_EQ(env.dialogs.last(), u8("已完成【初始化试卷信息】，已将答题数、答对数重置为零！"));
    env.exec(u8("Update 总题库 Set 答题数 = 2"));
    // The trigger makes the reset fail and shows the error message.
    env.exec(
        u8("Create Trigger locked Before Update Of 答题数 On 总题库 "
           "Begin Select Raise(Abort, 'locked'); End"));
    clickOn(child<QPushButton>(*w, "dcBut初始化"));
    EXPECT_EQ(env.dialogs.last(), u8("初始化答题信息时出错了，答题数、答对数没有全部重置为零！"));
    env.exec(u8("Drop Trigger locked"));

    env.ctx.state.VersionInfo.SoftwareDisplay = u8("Lanvik综合培训系统");
    w = openSettings("设置参数");
    auto* rename = child<QPushButton>(*w, "ComBut改名");
    EXPECT_EQ(rename->text(), u8("将软件名称改为[左侧文本框中的文字]"));
    const auto title = [this] {
        return env.scalar(u8("Select 软件显示 From 版本表 Where 软件ID = 'QorTiKu100'")).toString();
    };
    const QString before = title();
    // Lengths 0, 3 and 13 are refused, since 4 to 12 characters are required.
    for (const char* refused : {"", "电工题", "一二三四五六七八九十一二三"}) {
        field(*w, "txtSoftName")->setText(u8(refused));
        clickOn(rename);
        EXPECT_EQ(env.dialogs.last(),
                  u8("修改【软件标题名】，要求{文本框}中的文本长度必须在 4-12 之间！"))
            << refused;
        EXPECT_EQ(title(), before);
    }
    // A quote in the name is stored as typed.
    field(*w, "txtSoftName")->setText(u8("电工'考试"));
    clickOn(rename);
    EXPECT_EQ(env.dialogs.last(), u8("已成功设置【软件标题名】，可退出软件再启动后查看显示效果！"));
    EXPECT_EQ(title(), u8("电工'考试"));
    // Once renamed, the button offers the built-in title set in memory above.
    EXPECT_EQ(rename->text(), u8("将软件名称改为《Lanvik综合培训系统》"));
    // Back to the built-in title, after a question.
    env.dialogs.answers.enqueue(false);
    clickOn(rename);
    EXPECT_EQ(env.dialogs.shown.last().title, u8("更改软件的标题名称"));
    EXPECT_EQ(title(), u8("电工'考试"));
    clickOn(rename);
    EXPECT_EQ(title(), u8("Lanvik综合培训系统"));
    EXPECT_EQ(rename->text(), u8("将软件名称改为[左侧文本框中的文字]"));
}

}  // namespace

namespace {

// Pictures of the test window and the settings window, made when LANVIK_SCREENSHOT_DIR is set.
TEST_F(FrmSetKSTest, Screenshots) {
    const QString dir = screenshotDir();
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    auto settings = openSettings("模拟测试");
    settings->resize(900, 640);
    EXPECT_TRUE(saveScreenshot(*settings, u8("test-settings")));
    settings->close();

    // A large build, so a picture item and all groups are there; six right clicks and a mark
    // colour the grid.
    ASSERT_TRUE(build({23, 10, 5, 4}));
    auto w = open();
    for (int i = 0; i < 6; ++i) {
        clickOn(letter(*w, w->current()->answer.at(0)));
    }
    clickOn(child<QPushButton>(*w, "CmdBiaoJi"));
    // Stops on the first item with a picture and more than two options, or ends on the last item.
    for (int i = 1; i <= w->itemCount(); ++i) {
        w->GoToItem(i);
        if (text::isSet(w->current()->picture) && w->current()->type >= 2) {
            break;
        }
    }
    EXPECT_TRUE(saveScreenshot(*w, u8("test-window"), true));
    // A yes to the submit question gives the result window and then review mode for the last
    // picture.
    env.dialogs.answers.enqueue(true);
    clickOn(child<QPushButton>(*w, "dcButTiJiao"));
    ASSERT_NE(resultWindow(*w), nullptr);
    EXPECT_TRUE(saveScreenshot(*resultWindow(*w), u8("test-result")));
    resultWindow(*w)->close();
    w->GoToItem(2);
    EXPECT_TRUE(saveScreenshot(*w, u8("test-review"), true));
}

}  // namespace
