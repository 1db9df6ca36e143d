/*
 * Tests the question editor window. SetUp gives the standalone user a current paper with three
 * questions ordered 10, 20 and 30, so open() with its default target browses them. The tests fill
 * rich text boxes, field boxes and the type combo, then check the stored columns, the recorded
 * dialogs and the record counter. They cover adding to an empty paper, clamping numbers and
 * normalising answers, refusals, the jump box during an edit, value lists, a delete that needs two
 * confirmations, picture limits, type defaults, insert buttons, paste reduction, single-question
 * mode and the explanation frame.
 */
#include "editing/FrmTianJia.h"

#include "editing/QuestionEdit.h"
#include "ui/MediaView.h"
#include "ui/RichTextBox.h"

#include "EditingFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>

#include <memory>

namespace {

using editing::FrmTianJia;

class FrmTianJiaTest : public EditingFixture {
protected:
    void SetUp() override {
        EditingFixture::SetUp();
        makePaper(paper, user(), {10, 20, 30});
        usePaper(paper);
    }

    // The default target is currentPaper, which follows the paper set by usePaper. Tests that pass
    // EditTarget::question get single-question mode.
    std::unique_ptr<FrmTianJia> open(
        const app::EditTarget& target = app::EditTarget::currentPaper()) {
        auto w = std::make_unique<FrmTianJia>(env.ctx, target);
        w->show();
        return w;
    }

    static QLineEdit* line(FrmTianJia& w, const char* column) {
        return child<QLineEdit>(w, (QStringLiteral("txtFields") + u8(column)).toUtf8().constData());
    }
    static ui::RichTextBox* rich(FrmTianJia& w, int n) {
        return child<ui::RichTextBox>(w,
                                      QStringLiteral("RichTextBox%1").arg(n).toUtf8().constData());
    }
    static void click(FrmTianJia& w, const char* name) { clickOn(child<QWidget>(w, name)); }
    // Sets the type code and then calls TypeChosen directly, so the type's defaults and answer
    // list are applied before the test fills the boxes.
    static void chooseType(FrmTianJia& w, const char* code) {
        child<ui::CodeCombo>(w, "Combo性质")->setCode(u8(code));
        w.TypeChosen();
    }

    const QString paper = u8("单机用户K26C3N01");
};

TEST_F(FrmTianJiaTest, AddingToAnEmptyPaperStartsANewRowAndSavesIt) {
    // The paper has no questions, so the window opens straight into adding. The counter reads 0,
    // seconds default to 90, the proposed key is questionKey(empty, 1), the key box stays editable
    // and Add is disabled.
    const QString empty = u8("单机用户K26C3N02");
    makePaper(empty, user(), {});
    usePaper(empty);
    auto w = open();
    EXPECT_EQ(w->windowTitle(), u8("  《测试试卷 单机用户K26C3N02》"));
    EXPECT_TRUE(w->editing());
    EXPECT_EQ(child<QLabel>(*w, "LabJiLu")->text(), u8("0"));
    EXPECT_EQ(line(*w, "答题秒数")->text(), u8("90"));
    EXPECT_EQ(line(*w, "发表号")->text(), questionKey(empty, 1));
    EXPECT_FALSE(line(*w, "发表号")->isReadOnly()) << "a new key may be typed";
    EXPECT_FALSE(child<QPushButton>(*w, "cmdAdd")->isEnabled());

    // Fills the question and options A and B, then saves with no dialog. The answer is stored as
    // "A", and 问TXT joins the plain texts of question and options in order: "水的化学式是什么？" + "H2O" +
    // "CO2". The paper's 总题数 becomes 1.
    rich(*w, 1)->setPlainText(u8("水的化学式是什么？"));
    rich(*w, 2)->setPlainText(u8("H2O"));
    rich(*w, 3)->setPlainText(u8("CO2"));
    click(*w, "cmdUpdate");
    EXPECT_TRUE(env.dialogs.shown.isEmpty()) << env.dialogs.last().toStdString();
    EXPECT_FALSE(w->editing());
    const QString key = questionKey(empty, 1);
    EXPECT_EQ(questionsOf(empty), 1);
    EXPECT_EQ(column("答题秒数", key).toInt(), 90);
    EXPECT_EQ(column("用户号", key).toString(), user());
    EXPECT_EQ(column("发表日期", key).toString(), u8("2026-12-03"));
    EXPECT_EQ(column("问题", key).toString(), u8("水的化学式是什么？"));
    EXPECT_EQ(column("答案", key).toString(), u8("A"));
    EXPECT_EQ(column("问TXT", key).toString(), u8("水的化学式是什么？H2OCO2"));
    EXPECT_EQ(child<QLabel>(*w, "LabJiLu")->text(), u8("1"));
    EXPECT_EQ(env.scalar(u8("Select 总题数 From 试卷库 Where 编号 = ?"), {empty}).toInt(), 1);
}

TEST_F(FrmTianJiaTest, SaveClampsNumbersAndNormalisesAnswers) {
    const struct {
        const char* type;
        const char* order;
        const char* seconds;
        const char* downloads;
        const char* answer;
        int storedOrder, storedSeconds, storedDownloads;
        const char* storedAnswer;
    } cases[] = {
        {"2", "-4", "3", "", " c ", 0, 5, 0, "C"},
        {"9", "1234567", "500", "１２", "bd", 999999, 210, 12, "BD"},
        {"14", "35", "６０", "7", "1, 2", 35, 60, 7, "12"},
        {"15", "10", " 90 ", "0", "１２ ａ", 10, 90, 0, "12ａ"},
    };
    auto w = open();
    const QString key = questionKey(paper, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // MoveFirst before each edit keeps every case on the same first question, whose key is
        // checked. The seconds box then shows the clamped value.
        w->MoveFirst();
        click(*w, "cmdEdit");
        ASSERT_TRUE(w->editing());
        chooseType(*w, c.type);
        line(*w, "排序")->setText(u8(c.order));
        line(*w, "答题秒数")->setText(u8(c.seconds));
        line(*w, "下载数")->setText(u8(c.downloads));
        child<QLineEdit>(*w, "RtxtBox14")->setText(u8(c.answer));
        click(*w, "cmdUpdate");
        EXPECT_FALSE(w->editing());
        EXPECT_EQ(column("排序", key).toInt(), c.storedOrder);
        EXPECT_EQ(column("答题秒数", key).toInt(), c.storedSeconds);
        EXPECT_EQ(column("下载数", key).toInt(), c.storedDownloads);
        EXPECT_EQ(column("答案", key).toString(), u8(c.storedAnswer));
        EXPECT_EQ(column("性质", key).toString(), u8(c.type));
        EXPECT_EQ(column("修改日期", key).toString(), u8("2026-12-03"));
        EXPECT_EQ(line(*w, "答题秒数")->text(), QString::number(c.storedSeconds));
    }
    EXPECT_TRUE(env.dialogs.shown.isEmpty()) << env.dialogs.last().toStdString();
}

TEST_F(FrmTianJiaTest, RefusalsChangeNothing) {
    // Every case must leave three questions with the first one's text and modified date as seeded,
    // whether it fails at edit, add or save.
    const QString key = questionKey(paper, 1);
    const struct {
        const char* name;
        std::function<void(app::Context&, FrmTianJia&)> act;
        const char* message;
    } cases[] = {
        {"blank question",
         [](app::Context&, FrmTianJia& w) {
             click(w, "cmdEdit");
             // A newline and a full-width space count as blank, so the question is refused as
             // empty.
             rich(w, 1)->setPlainText(u8(" \n　"));
             click(w, "cmdUpdate");
         },
         "必须输入问题的相关内容！"},
        {"credibility 0",
         [](app::Context& ctx, FrmTianJia& w) {
             click(w, "cmdEdit");
             // Credibility is dropped after the edit has started, so the check happens when
             // saving.
             ctx.state.CurrentUser.Credibility = 0;
             click(w, "cmdUpdate");
         },
         "由于你的{信誉度}等级较低，不能修改当前记录！"},
        {"another owner's question",
         [](app::Context& ctx, FrmTianJia& w) {
             ctx.state.CurrentUser.UserId = u8("li");
             click(w, "cmdEdit");
             EXPECT_FALSE(w.editing());
         },
         "这是别人的试题，你无权修改此记录！"},
        {"another owner's paper",
         [](app::Context& ctx, FrmTianJia& w) {
             ctx.state.CurrentUser.UserId = u8("li");
             click(w, "cmdAdd");
             EXPECT_FALSE(w.set().adding());
         },
         "这是别人的试题，你无权修改此记录！"},
        {"a typed key that another question has",
         [key](app::Context&, FrmTianJia& w) {
             click(w, "cmdAdd");
             // The lower-cased copy of an existing key is refused as already used, and the message
             // echoes the typed text. The new row stays open for another key.
             line(w, "发表号")->setText(key.toLower());
             click(w, "cmdUpdate");
             EXPECT_TRUE(w.editing()) << "the new row stays for another key";
         },
         "试题的发表ID号[单机用户k26c3n010001]已被另一道试题使用，请修改ID号后再保存！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reloads the user, resets the current paper and opens a fresh window, so a user
        // id or credibility changed by an earlier case does not carry over.
        app::LoadUser(env.ctx, user());
        usePaper(paper);
        env.dialogs.shown.clear();
        auto w = open();
        c.act(env.ctx, *w);
        EXPECT_EQ(env.dialogs.last(), u8(c.message));
        EXPECT_EQ(questionsOf(paper), 3);
        EXPECT_EQ(column("问题", key).toString(), u8("第1题"));
        EXPECT_EQ(column("修改日期", key).toString(), u8("2020-01-01"));
    }
}

TEST_F(FrmTianJiaTest, TheJumpBoxDoesNotLeaveAnEditInProgress) {
    for (const char* start : {"cmdAdd", "cmdEdit"}) {
        SCOPED_TRACE(start);
        auto w = open();
        click(*w, start);
        ASSERT_TRUE(w->editing());
        const bool adding = w->set().adding();
        rich(*w, 1)->setPlainText(u8("正在输入的试题"));
        QLineEdit* jump = child<QLineEdit>(*w, "TextJiLu");
        jump->setText(u8("3"));
        pressKey(jump, Qt::Key_Return);
        EXPECT_TRUE(w->editing());
        EXPECT_EQ(w->set().adding(), adding) << "a new row is not dropped";
        EXPECT_EQ(rich(*w, 1)->toPlainText(), u8("正在输入的试题"));
        click(*w, "cmdUpdate");
        EXPECT_TRUE(env.dialogs.shown.isEmpty()) << env.dialogs.last().toStdString();
        EXPECT_EQ(questionsOf(paper), 4);
    }
    EXPECT_EQ(column("问题", questionKey(paper, 1)).toString(), u8("正在输入的试题"));
    EXPECT_EQ(column("问题", questionKey(paper, 3)).toString(), u8("第3题"));
}

TEST_F(FrmTianJiaTest, ValueListsChangeTheBoxesOnlyWhileEditing) {
    env.ctx.state.CurrentUser.Credibility = 8;
    auto w = open();
    // The three value lists are enabled only while editing and are disabled again after Cancel.
    const char* lists[] = {"Combo答题秒数", "Combo得分数", "Combo虚拟金"};
    for (const char* list : lists) {
        EXPECT_FALSE(child<QComboBox>(*w, list)->isEnabled()) << list << " while browsing";
    }
    click(*w, "cmdEdit");
    for (const char* list : lists) {
        EXPECT_TRUE(child<QComboBox>(*w, list)->isEnabled()) << list << " while editing";
    }
    click(*w, "cmdCancel");
    EXPECT_FALSE(child<QComboBox>(*w, "Combo得分数")->isEnabled());
}

TEST_F(FrmTianJiaTest, DeletingNeedsTwoYes) {
    const struct {
        QList<bool> answers;
        bool deleted;
    } cases[] = {{{false}, false}, {{true, false}, false}, {{true, true}, true}};
    for (const auto& c : cases) {
        auto w = open();
        w->MoveNext();
        const QString key = w->set().currentKey();
        env.dialogs.shown.clear();
        for (bool answer : c.answers) {
            env.dialogs.answers.enqueue(answer);
        }
        click(*w, "cmdDelete");
        EXPECT_EQ(env.dialogs.shown.size(), c.answers.size());
        EXPECT_EQ(env.dialogs.shown.first().title, u8("请谨慎操作"));
        EXPECT_EQ(column("发表号", key).isValid(), !c.deleted);
        if (c.deleted) {
            EXPECT_EQ(env.dialogs.shown.last().text,
                      u8("再次确认删除这道试题吗？---删除后将无法恢复！"));
            EXPECT_EQ(w->set().currentKey(), questionKey(paper, 3));
            EXPECT_EQ(child<QLabel>(*w, "LabJiLu")->text(), u8("2"));
        }
    }
}

TEST_F(FrmTianJiaTest, PicturesUpTo512000BytesOfTheKnownTypes) {
    const QString key = questionKey(paper, 1);
    const struct {
        const char* file;
        qint64 size;
        const char* message;
        const char* title;
    } cases[] = {
        {"big.jpg", 512001, "图片文件不要大于500K，宽高比最好4:3附近，宽度像素最好在1600点以下。",
         "图片说明"},
        {"pic.bmp", 100, "文件类型有误，系统仅可上传 .jpg .gif .png .swf 型图型文件！", ""},
        {"ok.JPG", 512000, nullptr, nullptr},
    };
    auto w = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        env.dialogs.shown.clear();
        // Queues the file that the next file-open dialog in the fixture returns.
        env.dialogs.files.enqueue(sizedFile(u8(c.file), c.size));
        click(*w, "ComUpLoad1");
        if (c.message != nullptr) {
            EXPECT_EQ(env.dialogs.last(), u8(c.message));
            EXPECT_EQ(env.dialogs.shown.last().title, u8(c.title));
            EXPECT_EQ(column("图片", key).toString(), QString());
            EXPECT_TRUE(column("位图", key).isNull());
        } else {
            EXPECT_TRUE(env.dialogs.shown.isEmpty()) << env.dialogs.last().toStdString();
            EXPECT_EQ(column("图片", key).toString(), u8("jpg"));
            EXPECT_EQ(column("length(位图)", key).toInt(), 512000);
            EXPECT_TRUE(child<ui::MediaView>(*w, "ZurPicGif1")->isVisibleTo(w.get()));
        }
    }
    // Removing asks first; No keeps the picture.
    env.dialogs.answers.enqueue(false);
    env.dialogs.answers.enqueue(true);
    clickOn(child<QLabel>(*w, "Lab图片"));
    EXPECT_EQ(column("图片", key).toString(), u8("jpg"));
    clickOn(child<QLabel>(*w, "Lab图片"));
    EXPECT_EQ(env.dialogs.last(),
              u8("确实要清空数据库中的当前图片吗？\n  是 -- 清空图片；否 -- 不清空！"));
    EXPECT_EQ(column("图片", key).toString(), QString());
    EXPECT_TRUE(column("位图", key).isNull());
    EXPECT_FALSE(child<ui::MediaView>(*w, "ZurPicGif1")->isVisibleTo(w.get()));
}

TEST_F(FrmTianJiaTest, TypeDefaultsAndAnswerChoices) {
    const struct {
        const char* type;
        int choices;
        const char* answer;
        const char* optionA;
        const char* optionE;
    } cases[] = {
        {"0", 1, "E", "", "以上知识已经学会了，点击此处学习下一题。"},
        {"1", 2, "A", " 正确 -- Yes", ""},
        {"10", 31, "AB", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Appending the type gives each case its own paper key, for example N10, N11 and N110.
        const QString id = u8("单机用户K26C3N1") + u8(c.type);
        makePaper(id, user(), {}, u8(c.type));
        usePaper(id);
        auto w = open();
        ASSERT_TRUE(w->set().adding());
        EXPECT_EQ(child<QComboBox>(*w, "ComboDaAn")->count(), c.choices);
        EXPECT_EQ(child<QLineEdit>(*w, "RtxtBox14")->text(), u8(c.answer));
        // Shown as HTML: the leading blank of the true/false options is not shown.
        EXPECT_EQ(rich(*w, 2)->toPlainText(), u8(c.optionA).trimmed());
        EXPECT_EQ(rich(*w, 6)->toPlainText(), u8(c.optionE));
    }
}

TEST_F(FrmTianJiaTest, InsertButtonsActOnTheLastFocusedBox) {
    auto w = open();
    click(*w, "cmdEdit");
    ui::RichTextBox* option = rich(*w, 3);
    option->setPlainText(u8("x"));
    option->moveCursor(QTextCursor::End);
    option->setFocus();
    // The window tracks the last box that reported focus through this signal. Symbol button 01 and
    // pinyin entry 0 then insert at the cursor, which is at the end, so "x" becomes "x∞ā". The
    // stored HTML carries the Times New Roman font.
    Q_EMIT option->focused(option);  // offscreen windows may not get focus events
    click(*w, "dcButZiFu01");
    child<QComboBox>(*w, "Combo拼音")->activated(0);
    EXPECT_EQ(option->toPlainText(), u8("x∞ā"));
    EXPECT_TRUE(option->stored().contains(u8("font-family:Times New Roman")))
        << option->stored().toStdString();

    // A full box takes no more, except for Ξ.
    option->setPlainText(QString(editing::kMaxRichTextLength, u'y'));
    click(*w, "dcButZiFu01");
    EXPECT_EQ(env.dialogs.last(), u8("插入的字符，将超出输入控件的最大长度限制！"));
    EXPECT_EQ(option->plainLength(), editing::kMaxRichTextLength);
    click(*w, "dcButZiFu40");
    EXPECT_TRUE(option->toPlainText().contains(u8("Ξ")));
    EXPECT_EQ(option->plainLength(), editing::kMaxRichTextLength + 1);
}

TEST_F(FrmTianJiaTest, PastedWebPageIsReducedToTheStoredSubset) {
    auto w = open();
    click(*w, "cmdEdit");
    ui::RichTextBox* question = rich(*w, 1);
    question->clear();
    // The HTML holds a style block, a script, event handlers, a remote image and a fixed-position
    // paragraph. After the paste and the save, only text, bold and a line break between the two
    // paragraphs remain. setMimeData gives the clipboard ownership of mime.
    auto* mime = new QMimeData;
    mime->setHtml(
        u8("<html><head><style>p{color:red}</style><script>alert(1)</script></head>"
           "<body><p onclick=\"steal()\">题<img src=\"http://x/y.png\" "
           "onerror=\"alert(2)\"><b>干</b></p><p style=\"position:fixed\">二</p>"
           "</body></html>"));
    mime->setText(u8("题干二"));
    QGuiApplication::clipboard()->setMimeData(mime);
    question->paste();
    click(*w, "cmdUpdate");
    const QString stored = column("问题", questionKey(paper, 1)).toString();
    EXPECT_EQ(stored, u8("题<b>干</b><br/>二"));
}

TEST_F(FrmTianJiaTest, SingleQuestionModeAndHandOverToThePaperEditor) {
    const QString key = questionKey(samplePaperId(), 7);
    // A question target opens only question 7 of the sample paper. The title names single-record
    // mode, the counter reads 1, and Add and navigation are hidden. The current paper becomes the
    // sample paper while the user's own paper id is kept.
    auto w = open(app::EditTarget::question(key));
    EXPECT_TRUE(w->singleMode());
    EXPECT_EQ(w->windowTitle(), u8("  管理【单条试题记录】"));
    EXPECT_EQ(child<QLabel>(*w, "LabJiLu")->text(), u8("1"));
    EXPECT_EQ(line(*w, "发表号")->text(), key);
    for (const char* hidden : {"cmdAdd", "cmdFirst", "cmdPrevious", "cmdNext", "cmdLast"}) {
        EXPECT_FALSE(child<QWidget>(*w, hidden)->isVisibleTo(w.get())) << hidden;
    }
    EXPECT_EQ(env.ctx.state.CurrentPaper.Id, samplePaperId());
    EXPECT_EQ(env.ctx.state.CurrentUser.PaperId, paper) << "the user's own paper stays";

    bool paperEditor = false;
    // handed starts in AddPaper mode so that the Browse mode checked later proves the opener
    // overwrote it.
    app::EditTarget handed = app::EditTarget::paper({}, app::EditTarget::Mode::AddPaper);
    w->paperEditorOpener = [&paperEditor, &handed](const app::EditTarget& target) {
        paperEditor = true;
        handed = target;
    };
    // ComManSetup hides the window and passes the opener the question's paper in Browse mode.
    click(*w, "ComManSetup");
    EXPECT_TRUE(paperEditor);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(handed.paperId, samplePaperId());
    EXPECT_EQ(handed.mode, app::EditTarget::Mode::Browse);
}

TEST_F(FrmTianJiaTest, ExplanationFrameToggles) {
    // The toggle's caption follows state. It reads "add" while the current question has no
    // explanation, "show again" after hiding, and "hide" while shown. Moving to question 2, which
    // is given an explanation, makes it read "edit".
    auto w = open();
    auto* frame = child<QGroupBox>(*w, "FrameDaAn");
    auto* toggle = child<QPushButton>(*w, "CommXianShi");
    EXPECT_EQ(toggle->text(), u8("添加解答"));
    click(*w, "CommXianShi");
    EXPECT_FALSE(frame->isVisibleTo(w.get()));
    EXPECT_EQ(toggle->text(), u8("重 现 解 答"));
    click(*w, "CommXianShi");
    EXPECT_TRUE(frame->isVisibleTo(w.get()));
    EXPECT_EQ(toggle->text(), u8("隐 藏 解 答"));
    click(*w, "CommYingCang");
    EXPECT_FALSE(frame->isVisibleTo(w.get()));
    click(*w, "dcBut显示解答");
    EXPECT_TRUE(frame->isVisibleTo(w.get()));
    env.exec(u8("Update 总题库 Set 解答 = ? Where 发表号 = ?"),
             {u8("因为"), questionKey(paper, 2)});
    click(*w, "cmdNext");
    EXPECT_EQ(toggle->text(), u8("编辑解答"));
}

}  // namespace
