/*
 * Runs ImportQuestions end to end against the fixture database: a text file is parsed into the
 * current user's paper, confirmed through recorded dialogs and written row by row to 总题库. The
 * tests check the stored columns, the refusals that happen before any row is written, the
 * 1500-per-file and 9000-per-paper limits, one question failing to save, and a run broken off by
 * its progress callback. The import helper empties the dialog record first, so shown[] counts from
 * the run. Some tests build on earlier runs in the same test, such as a second import continuing
 * the numbering.
 */
#include "TransferFixture.h"

#include "transfer/QuestionImport.h"

#include <QDir>
#include <QFile>

namespace {

using namespace transfer;

class QuestionImportTest : public TransferFixture {
protected:
    // Forwards to ImportQuestions with default options and no progress callback unless given.
    ImportReport import(const QString& path, ImportOptions options = {},
                        const ImportProgress& progress = {}) {
        env.dialogs.shown.clear();
        return ImportQuestions(env.ctx, path, options, progress);
    }
};

TEST_F(QuestionImportTest, ImportsEveryTypeIntoTheCurrentPaper) {
    // Written as GB18030 so the reader's encoding detection is part of the run. After the header
    // come a true/false block, a five-option multi-answer block, a fill-in block and a block with
    // no answer at all.
    const QString path = writeFile(
        QStringLiteral("q.txt"),
        u8("试卷名：电工\n\n[判断题]\n1、电流的单位是安培。\nA、正确\nB、错误\n答案：A\n\n"
           "2．下列属于导体的是\nA.铜\nB.铝\nC.橡胶\nD.铁\nE.玻璃\n答案：a b d\n"
           "解析：见教材第12页\n\n3.接地电阻不应大于____欧。\n正确答案: 4\n\n"
           "欧姆定律：I=U/R。\n"),
        "GB18030");
    const ImportReport report = import(path);
    EXPECT_EQ(report.outcome, ImportOutcome::Imported);
    EXPECT_EQ(report.count, 4);
    EXPECT_EQ(report.failures, 0);
    // Exactly two dialogs: the confirmation with the first count and the final result.
    ASSERT_EQ(env.dialogs.shown.size(), 2);
    EXPECT_EQ(env.dialogs.shown[0].text,
              u8("初步查明，源文件中共有 4 道试题。\n\n请确认：是否继续导入？ "
                 "执行导入操作后，无法逆转数据库！"));
    EXPECT_EQ(env.dialogs.shown[0].title, u8("是否继续导入试卷？"));
    EXPECT_EQ(env.dialogs.shown[1].text, u8("已成功导入 4 道试题！"));
    EXPECT_EQ(env.dialogs.shown[1].title, u8("O K !"));
    // The busy indicator must be off again once the run ends.
    EXPECT_FALSE(env.dialogs.busyNow);

    const db::Rows rows = env.db()->query(
        u8("Select 发表号, 性质, 问题, 问TXT, 选A, 选B, 选E, 答案, 解答, 排序, 答题秒数, 得分数, "
           "下载数, 位置, 阶段, 类别, 难度, 用户号, 表情号, 信誉度, 发表日期 From 总题库 "
           "Where 试卷号 = ? Order By 排序"),
        {ownPaper()});
    ASSERT_EQ(rows.size(), 4);
    struct Expected {
        const char* key;
        const char* type;
        const char* question;
        const char* a;
        const char* answer;
        int seconds;
        double points;
        int page;
    };
    // Worked values: keys are the paper id plus a four-digit running number and 排序 is (i+1)×10.
    // Seconds and points follow the type: 1 gives 60 and 1.0, 8 and 14 give 90 and 2.0, 0 gives
    // 120 and 0.5. Page 12 comes from "第12页" in the 解析 line. Stems get a leading <br/> and short
    // options a trailing blank.
    const Expected expected[] = {
        {"0001", "1", "<br/>电流的单位是安培。", "正确 ", "A", 60, 1.0, 0},
        {"0002", "8", "<br/>下列属于导体的是", "铜 ", "ABD", 90, 2.0, 12},
        {"0003", "14", "<br/>接地电阻不应大于____欧。", "", "4", 90, 2.0, 0},
        {"0004", "0", "<br/>欧姆定律：I=U/R。", "", "E", 120, 0.5, 0},
    };
    for (int i = 0; i < 4; ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(rows.text(i, u8("发表号")), ownPaper() + u8(e.key)) << i;
        EXPECT_EQ(rows.text(i, u8("性质")), u8(e.type)) << i;
        EXPECT_EQ(rows.text(i, u8("问题")), u8(e.question)) << i;
        EXPECT_EQ(rows.text(i, u8("选A")), u8(e.a)) << i;
        EXPECT_EQ(rows.text(i, u8("答案")), u8(e.answer)) << i;
        EXPECT_EQ(rows.value(i, u8("排序")).toInt(), (i + 1) * 10) << i;
        EXPECT_EQ(rows.value(i, u8("答题秒数")).toInt(), e.seconds) << i;
        EXPECT_DOUBLE_EQ(rows.value(i, u8("得分数")).toDouble(), e.points) << i;
        EXPECT_EQ(rows.value(i, u8("下载数")).toInt(), e.page) << i;
        EXPECT_EQ(rows.text(i, u8("位置")), u8("1101")) << i;
        EXPECT_EQ(rows.text(i, u8("难度")), u8("3")) << i;
        EXPECT_EQ(rows.text(i, u8("用户号")), u8("单机用户")) << i;
        EXPECT_EQ(rows.value(i, u8("表情号")).toInt(), 102) << i;
        EXPECT_EQ(rows.text(i, u8("发表日期")), u8("2026-12-03")) << i;
    }
    // 问TXT joins stem, options and explanation with no separators.
    EXPECT_EQ(rows.text(1, u8("问TXT")), u8("下列属于导体的是铜铝橡胶铁玻璃见教材第12页"));
    EXPECT_EQ(rows.text(1, u8("解答")), u8("见教材第12页"));
    // A block with no answer becomes a knowledge item with a fixed E option.
    EXPECT_EQ(rows.text(3, u8("选E")), u8("以上知识已经学会了，点击此处学习下一题。"));
    // The paper's counters follow.
    EXPECT_EQ(env.scalar(u8("Select 总题数 From 试卷库 Where 编号 = ?"), {ownPaper()}).toInt(), 4);
    EXPECT_EQ(env.ctx.state.CurrentPaper.TotalCount, 4);

    // A second import carries the numbering and the order on.
    import(writeFile(QStringLiteral("more.txt"), u8("头\n\n再一题\n答案:x\n")),
           {.preferFour = false,
            .keepNumbers = true,
            .leadingBlankLine = false,
            .withExplanation = false});
    EXPECT_EQ(env.scalar(u8("Select 排序 From 总题库 Where 发表号 = ?"), {ownPaper() + u8("0005")})
                  .toInt(),
              50);
    EXPECT_EQ(env.scalar(u8("Select 问题 From 总题库 Where 发表号 = ?"), {ownPaper() + u8("0005")})
                  .toString(),
              u8("再一题"));
}

TEST_F(QuestionImportTest, OptionFlags) {
    const QString path =
        writeFile(QStringLiteral("q.txt"),
                  u8("头\n\n12、四个选项\nA.甲\nB.乙\nC.丙\nD.丁\n答案：AC\n解答：因为 所以\n"));
    import(path, {.preferFour = true,
                  .keepNumbers = true,
                  .leadingBlankLine = false,
                  .withExplanation = false});
    const db::Rows rows = env.db()->query(
        u8("Select 性质, 问题, 解答, 问TXT From 总题库 Where 试卷号 = ?"), {ownPaper()});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.text(0, u8("性质")), u8("9"));
    EXPECT_EQ(rows.text(0, u8("问题")), u8("12、四个选项"));
    EXPECT_EQ(rows.text(0, u8("解答")), u8(""));
    EXPECT_EQ(rows.text(0, u8("问TXT")), u8("12、四个选项甲乙丙丁"));
}

// The example file that comes with the program, imported as a user would: one question of
// every type the file format gives, so the help that walks through it stays true.
TEST_F(QuestionImportTest, TheShippedExampleGivesEveryType) {
    const QString path = env.path(QStringLiteral("example.txt"));
    ASSERT_TRUE(SaveExampleQuestionFile(path));
    struct Case {
        ImportOptions options;
        QStringList types;
    };
    const Case cases[] = {
        {{}, {"1", "2", "2", "8", "14", "0"}},
        // A four-option single choice takes the four-option code when asked to.
        {{.preferFour = true}, {"1", "2", "3", "8", "14", "0"}},
    };
    for (const Case& c : cases) {
        // Clearing the user's rows lets each case start from an empty paper.
        env.exec(u8("Delete From 总题库 Where 试卷号 = ?"), {ownPaper()});
        const ImportReport report = import(path, c.options);
        ASSERT_EQ(report.outcome, ImportOutcome::Imported) << env.dialogs.last().toStdString();
        EXPECT_EQ(report.count, 6);
        EXPECT_EQ(report.failures, 0);
        const db::Rows rows = env.db()->query(
            u8("Select 性质, 问题, 选B, 答案, 解答, 下载数 From 总题库 Where 试卷号 = ? "
               "Order By 排序"),
            {ownPaper()});
        QStringList types;
        for (int i = 0; i < rows.size(); ++i) {
            types << rows.text(i, u8("性质"));
        }
        EXPECT_EQ(types, c.types);
        ASSERT_EQ(rows.size(), 6);
        EXPECT_EQ(rows.text(0, u8("问题")), u8("<br/>电流的单位是安培。"));
        EXPECT_EQ(rows.value(1, u8("下载数")).toInt(), 12);
        EXPECT_EQ(rows.text(3, u8("答案")), u8("ABD"));
        EXPECT_EQ(rows.text(4, u8("答案")), u8("380"));
        // Written superscripts are kept as the text they are.
        EXPECT_EQ(rows.text(2, u8("选B")), u8("3.6×10^6 J "));
        EXPECT_EQ(rows.text(4, u8("解答")), u8("线电压 U_L = √3 × 220V ≈ 380V。"));
    }
}

TEST_F(QuestionImportTest, RefusalsWriteNothing) {
    // A valid TXT copied to .rtf, so that case is refused on the extension alone.
    QFile::copy(writeFile(QStringLiteral("ok.txt"), u8("头\n\n题\n答案:x\n")),
                env.path(QStringLiteral("ok.rtf")));
    const QString noEmptyLine = writeFile(QStringLiteral("flat.txt"), u8("题一\nA.x\nB.y\n"));
    const QString onlyHeader = writeFile(QStringLiteral("head.txt"), u8("试卷名：空\n\n"));
    QFile binary(env.path(QStringLiteral("bin.txt")));
    binary.open(QIODevice::WriteOnly);
    // Repeated bytes with NUL characters, for the binary-file refusal.
    binary.write(QByteArray("PK\x03\x04\0\0\x08\0", 8).repeated(100));
    binary.close();
    QFile big(env.path(QStringLiteral("big.txt")));
    big.open(QIODevice::WriteOnly);
    // Resizing gives a file far above the 32 MB limit quoted in the refusal.
    big.resize(200LL * 1024 * 1024);
    big.close();
    // A folder with a .txt name passes the extension check but cannot be opened as a file.
    QDir(env.dir.path()).mkdir(QStringLiteral("folder.txt"));

    struct Case {
        const char* name;
        QString paper;
        QString path;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {"no current paper", u8(""), env.path(QStringLiteral("ok.txt")),
         "当前试卷不存在，用户参数设置异常！", "当前试卷错误！"},
        {"unknown paper", u8("不存在的试卷"), env.path(QStringLiteral("ok.txt")),
         "当前试卷不存在，用户参数设置异常！", "当前试卷错误！"},
        {"someone else's paper", samplePaperId(), env.path(QStringLiteral("ok.txt")),
         "这是他人的试卷，你仅能向本人的试卷中导入试题！\n\n建议您先创建自己的试卷，再导入试题！",
         "提示："},
        {"not a txt file", ownPaper(), env.path(QStringLiteral("ok.rtf")),
         "请重新指定 .txt 格式文件。\n\n导入试卷必须使用软件支持的 .txt 文件。", "文件格式错误！"},
        {"missing file", ownPaper(), env.path(QStringLiteral("none.txt")),
         "左上角指定的文件不存在，无法读取试卷文件！\n\n请重新设置 .txt 源文件。", "文件不存在！"},
        {"a folder", ownPaper(), env.path(QStringLiteral("folder.txt")),
         "左上角指定的文件无法打开，请检查文件的读取权限！\n\n请重新设置 .txt 源文件。",
         "文件无法读取！"},
        {"no empty line", ownPaper(), noEmptyLine, "数据文件错误，无法读取试卷！", "格式错误！"},
        {"only a header", ownPaper(), onlyHeader, "数据文件错误，无法读取试卷！", "格式错误！"},
        {"binary", ownPaper(), binary.fileName(), "该文件不是文本文件，无法读取试卷！",
         "格式错误！"},
        {"200 MB", ownPaper(), big.fileName(),
         "文件太大（超过 32 MB），不是软件支持的试题文件，无法读取试卷！", "文件太大！"},
    };
    const long before = allQuestions();
    for (const Case& c : cases) {
        env.ctx.state.CurrentUser.PaperId = c.paper;
        const ImportReport report = import(c.path);
        EXPECT_EQ(report.outcome, ImportOutcome::Refused) << c.name;
        // Each refusal shows a single dialog, with no confirmation before it.
        ASSERT_EQ(env.dialogs.shown.size(), 1) << c.name;
        EXPECT_EQ(env.dialogs.shown[0].text, u8(c.text)) << c.name;
        EXPECT_EQ(env.dialogs.shown[0].title, u8(c.title)) << c.name;
        EXPECT_FALSE(env.dialogs.busyNow) << c.name;
    }
    // None of the refusals added a row anywhere.
    EXPECT_EQ(allQuestions(), before);

    env.ctx.state.CurrentUser.PaperId = ownPaper();
    // Answering no to the confirmation gives Declined and still writes nothing.
    env.dialogs.answers.enqueue(false);
    EXPECT_EQ(import(env.path(QStringLiteral("ok.txt"))).outcome, ImportOutcome::Declined);
    EXPECT_EQ(allQuestions(), before);
}

TEST_F(QuestionImportTest, Limits) {
    const QString limitText = u8("Txt文件中试题数超过了1500道，请减少试题数后再导入！");
    const QString fullText = u8("导入后，试题总数将超过9000道，一套试卷不要超过9000道题！");

    // 1501 questions in one file are refused before any row is written; 1500 pass, each with its
    // own key.
    EXPECT_EQ(import(generatedFile(QStringLiteral("1501.txt"), 1501)).outcome,
              ImportOutcome::Refused);
    EXPECT_EQ(env.dialogs.last(), limitText);
    EXPECT_EQ(env.dialogs.shown.last().title, u8("试题数太多了！"));
    EXPECT_EQ(questions(ownPaper()), 0);

    const ImportReport full = import(generatedFile(QStringLiteral("1500.txt"), 1500));
    EXPECT_EQ(full.outcome, ImportOutcome::Imported);
    EXPECT_EQ(questions(ownPaper()), 1500);
    EXPECT_EQ(env.dialogs.last(), u8("已成功导入 1500 道试题！"));
    EXPECT_EQ(
        env.scalar(u8("Select count(distinct 发表号) From 总题库 Where 试卷号 = ?"), {ownPaper()})
            .toInt(),
        1500);

    // Fill the paper up to 8 990 with plain rows.
    {
        auto c = env.db();
        db::Transaction t(*c);
        // Plain rows with four-digit keys 1501 to 8990 bring the paper to 8990 without going
        // through the import.
        for (int i = 1501; i <= 8990; ++i) {
            c->exec(u8("Insert Into 总题库 (发表号, 试卷号, 排序) Values (?, ?, ?)"),
                    {ownPaper() + QString::number(i).rightJustified(4, u'0'), ownPaper(), i * 10});
        }
        t.commit();
    }
    // 8990 + 20 would pass 9000 and is refused whole; 8990 + 10 lands on exactly 9000 and is
    // accepted, so the limit is inclusive.
    EXPECT_EQ(import(generatedFile(QStringLiteral("20.txt"), 20)).outcome, ImportOutcome::Refused);
    EXPECT_EQ(env.dialogs.last(), fullText);
    EXPECT_EQ(questions(ownPaper()), 8990);
    EXPECT_EQ(import(generatedFile(QStringLiteral("10.txt"), 10)).outcome, ImportOutcome::Imported);
    EXPECT_EQ(questions(ownPaper()), 9000);
}

TEST_F(QuestionImportTest, AFailingQuestionIsReportedAndSkipped) {
    // The trigger aborts any insert whose 问TXT contains 坏, so only the second block fails.
    env.exec(
        u8("Create Trigger refuse Before Insert On 总题库 When New.问TXT Like '%坏%' "
           "Begin Select Raise(Abort, 'refused'); End"));
    const QString path = writeFile(QStringLiteral("q.txt"),
                                   u8("头\n\n好题一\n答案:1\n\n坏题\n答案:2\n\n好题三\n答案:3\n"));
    const ImportReport report = import(path);
    EXPECT_EQ(report.outcome, ImportOutcome::Imported);
    EXPECT_EQ(report.failures, 1);
    ASSERT_EQ(env.dialogs.shown.size(), 3);
    // The per-question dialog numbers the block by its place in the file.
    EXPECT_EQ(env.dialogs.shown[1].text, u8("第 2 题，保存数据异常！"));
    EXPECT_EQ(env.dialogs.shown[1].title, u8("存储异常？"));
    EXPECT_EQ(env.dialogs.shown[2].text,
              u8("成功导入 2 道试题！\n\n但有 1 道试题无法导入！ 未知错误？"));
    EXPECT_EQ(env.dialogs.shown[2].title, u8("异常："));
    const db::Rows rows = env.db()->query(
        u8("Select 发表号, 排序 From 总题库 Where 试卷号 = ? Order By 排序"), {ownPaper()});
    ASSERT_EQ(rows.size(), 2);
    // The third question gets key 0002 and 排序 20, so the failed block uses up neither number.
    EXPECT_EQ(rows.text(1, u8("发表号")), ownPaper() + u8("0002"));
    EXPECT_EQ(rows.value(1, u8("排序")).toInt(), 20);
}

TEST_F(QuestionImportTest, AnInterruptedRunLeavesNothing) {
    const QString path = generatedFile(QStringLiteral("q.txt"), 5);
    long seenOutside = -1;
    std::vector<int> calls;
    // The callback gets the number done and the total after each question; throwing at 3 breaks
    // off the run.
    const ImportReport report = import(path, {}, [&](int done, int total) {
        calls.push_back(done);
        EXPECT_EQ(total, 5);
        if (done == 3) {
            // Another connection sees none of the run's rows before it ends.
            seenOutside = questions(ownPaper());
            throw std::runtime_error("power cut");
        }
    });
    // Zero rows outside and zero afterwards: the run's rows are not visible before it ends and are
    // all rolled back.
    EXPECT_EQ(seenOutside, 0);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(report.outcome, ImportOutcome::Failed);
    EXPECT_EQ(questions(ownPaper()), 0);
    EXPECT_EQ(env.dialogs.last(), u8("保存数据异常，本次导入的试题均未写入数据库！"));
    // The in-memory total is left at zero as well.
    EXPECT_EQ(env.ctx.state.CurrentPaper.TotalCount, 0);
}

TEST_F(QuestionImportTest, StageQuestion) {
    ParsedQuestion parsed;
    parsed.type = 2;
    parsed.question = u8("3.题 干");
    parsed.options[0] = u8("甲 ");
    parsed.answer = u8(" B ");
    parsed.explanation = u8("P9　说明\n第二行");
    // Default options: "3." is stripped and the stem starts with a line break. The search text
    // drops blanks, the full-width space and the line break, the answer is trimmed, and P9 gives
    // page 9.
    StagedQuestion q = StageQuestion(parsed, {});
    EXPECT_EQ(q.question, u8("\r\n题 干"));
    EXPECT_EQ(q.searchText, u8("题干甲P9说明第二行"));
    EXPECT_EQ(q.answer, u8("B"));
    EXPECT_EQ(q.pageReference, 9);
    parsed.question = QString(110, u'题');
    q = StageQuestion(parsed, {.preferFour = false,
                               .keepNumbers = false,
                               .leadingBlankLine = true,
                               .withExplanation = false});
    // A 110-character stem gets no leading break even with leadingBlankLine on.
    EXPECT_EQ(q.question, QString(110, u'题'));
    EXPECT_EQ(q.explanation, QString());
    // withExplanation false empties the explanation, yet the page is still read from it.
    EXPECT_EQ(q.pageReference, 9);
}

}  // namespace
