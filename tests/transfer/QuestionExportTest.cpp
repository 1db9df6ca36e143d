/*
 * Exercises paper export: ExportPaper stages a paper's questions by type group, asks for
 * confirmation through the fixture's recorded dialogs, and writes a TXT or RTF file. Other tests
 * cover FormatExportQuestion's layout of one question, WriteExportFile's overwrite, encoding and
 * failure handling, and the count and share choice lists. exportSample points each request at a
 * file in the test folder and empties the dialog record first, so assertions only see that run's
 * dialogs. The TXT round trip reads an exported file back through ImportQuestions into the user's
 * own paper. It then compares it column by column after the same cleaning and normalising the
 * import applies.
 */
#include "TransferFixture.h"

#include "transfer/QuestionExport.h"
#include "transfer/QuestionImport.h"
#include "question/RichTextModel.h"
#include "question/RtfReader.h"
#include "question/RtfWriter.h"

#include <QDir>
#include <QStringDecoder>

namespace {

using namespace transfer;

class QuestionExportTest : public TransferFixture {
protected:
    // Copies the base request so the caller's stays untouched and only the path changes; the
    // sample paper is always the one exported.
    ExportReport exportSample(const QString& name, const ExportRequest& base) {
        ExportRequest request = base;
        request.path = env.path(name);
        // Emptying the record here is what lets CountsSharesAndOrder read the run's confirmation
        // as shown[0].
        env.dialogs.shown.clear();
        return ExportPaper(env.ctx, samplePaperId(), request);
    }

    // Every output option is on and random only switches the order. As CountsSharesAndOrder shows,
    // "全 部" with " 50%" asks for 500000 and 499999 but stages all 23 and 19 questions the sample
    // has.
    static ExportRequest everything(bool random = false) {
        ExportRequest request;
        request.countText = u8("全 部");
        request.shareText = u8(" 50%");
        request.options = {
            .randomOrder = random, .numbers = true, .explanations = true, .answers = true};
        return request;
    }

    QByteArray bytes(const QString& name) {
        QFile file(env.path(name));
        // The open result is not checked, so a file that was never written reads back as an empty
        // array.
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Staged type codes by group: true/false and single choice, everything else.
    std::pair<long, long> stagedGroups() {
        // Type 0 falls in neither count, so knowledge items never show up in either group.
        return {env.scalar(u8("Select count(*) From 导出库 Where Abs(性质) > 0 and Abs(性质) < 8"))
                    .toLongLong(),
                env.scalar(u8("Select count(*) From 导出库 Where Abs(性质) > 7")).toLongLong()};
    }
};

// A stored text as the TXT file carries it: raised and lowered runs written with ^ and _.
// The import keeps those marks as they stand, so a re-imported text shows "10^6".
QString comparable(const QString& rich) {
    return NormaliseImportText(CleanExportText(richtext::toScriptedPlainText(rich)));
}

TEST_F(QuestionExportTest, TxtRoundTripThroughTheImport) {
    ExportRequest request = everything();
    // With numbers off each block starts with the stem, as the bare case in FormatOfOneQuestion
    // shows.
    request.options.numbers = false;
    const ExportReport report = exportSample(QStringLiteral("sample.txt"), request);
    ASSERT_TRUE(report.written);
    EXPECT_EQ(report.count, 42);  // 45 questions less the 3 knowledge items
    EXPECT_EQ(env.dialogs.last(), u8("成功导出了 42 道试题。 OK ！"));
    const QByteArray file = bytes(QStringLiteral("sample.txt"));
    // The UTF-8 byte order mark is what WriteExportFile puts first under its default encoding (see
    // WritingFiles).
    ASSERT_TRUE(file.startsWith("\xEF\xBB\xBF"));
    // The header reports 999999 for the "全 部" count even though 42 questions follow;
    // KnowledgeOnlyPaperWritesTheHeader expects the same line.
    EXPECT_TRUE(QString::fromUtf8(file).contains(
        u8("试卷名：低压电工作业安全技术综合练习（示例）\r\n---  ( 顺序导出 999999 道试题 )\r\n")));

    // The import refuses a paper owned by someone else (RefusalsWriteNothing), so the file goes
    // into the user's own paper.
    env.ctx.state.CurrentUser.PaperId = ownPaper();
    ImportReport imported = ImportQuestions(env.ctx, env.path(QStringLiteral("sample.txt")), {});
    ASSERT_EQ(imported.outcome, ImportOutcome::Imported) << env.dialogs.last().toStdString();
    ASSERT_EQ(imported.count, 42);

    const QString columns = u8("性质, 问题, 选A, 选B, 选C, 选D, 选E, 答案, 解答");
    // The original skips type '0' and orders by 排序 then type, while the import assigns 排序 in file
    // order (10, 20, ...), so row i on each side is the same question.
    const db::Rows original = env.db()->query(
        u8("Select ") + columns +
            u8(" From 总题库 Where 试卷号 = ? and 性质 <> '0' Order By 排序, Abs(性质)"),
        {samplePaperId()});
    const db::Rows back = env.db()->query(
        u8("Select ") + columns + u8(" From 总题库 Where 试卷号 = ? Order By 排序"), {ownPaper()});
    ASSERT_EQ(back.size(), original.size());
    for (int i = 0; i < back.size(); ++i) {
        const int type = original.text(i, u8("性质")).toInt();
        const int backType = back.text(i, u8("性质")).toInt();
        // Tags are compared rather than codes, so codes written under one tag still match; 3 and 2
        // both come out as [单选题]. A type 15 question must come back with the tag of 14.
        EXPECT_EQ(typeTag(backType), typeTag(type == 15 ? 14 : type)) << i;
        for (const char* column : {"问题", "选A", "选B", "选C", "选D", "选E", "解答"}) {
            EXPECT_EQ(comparable(back.text(i, u8(column))),
                      comparable(original.text(i, u8(column))))
                << i << " " << column;
        }
        // The answer is plain text, so it gets only the clean and normalise steps, without the
        // rich-text conversion the other columns need.
        EXPECT_EQ(back.text(i, u8("答案")),
                  NormaliseImportText(CleanExportText(original.text(i, u8("答案")))))
            << i;
    }
    // The sample's 3.6×10<sup>6</sup> J comes back as the caret text, not as 106.
    EXPECT_EQ(env.scalar(u8("Select count(*) From 总题库 Where 试卷号 = ? and 解答 like ?"),
                         {ownPaper(), u8("%3.6×10^6 J%")})
                  .toInt(),
              2);
}

TEST_F(QuestionExportTest, CountsSharesAndOrder) {
    struct Case {
        const char* count;
        const char* share;
        // The two numbers the confirmation text should quote for this count and share.
        long first;
        long others;
        // The rows actually staged per group, capped by what the sample holds.
        long stagedFirst;
        long stagedOthers;
    };
    // The sample: 23 true/false and single choice, 19 others, 3 knowledge items.
    const Case cases[] = {
        {"100题", " 60%", 60, 40, 23, 19}, {" 20题", " 60%", 12, 8, 12, 8},
        {" 20题", "100%", 20, 0, 20, 0},   {" 20题", "  0%", 0, 20, 0, 19},
        {" 40题", " 55%", 22, 18, 22, 18}, {"全 部", " 50%", 500000, 499999, 23, 19},
    };
    // Worked cases: " 40题" with " 55%" quotes 40×0.55 = 22 and 18 and stages both in full. " 20题"
    // with "  0%" quotes 0 and 20 but stages only the 19 others there are. "100题" with " 60%"
    // quotes 60 and 40 and stages all 23 and 19.
    for (const Case& c : cases) {
        ExportRequest request;
        request.countText = u8(c.count);
        request.shareText = u8(c.share);
        // A bare request only sets count and share; the file content is not checked here, only the
        // dialog and the staging table.
        exportSample(QStringLiteral("c.txt"), request);
        ASSERT_FALSE(env.dialogs.shown.isEmpty());
        // The confirmation always quotes 45 available questions, the knowledge items included,
        // while the groups leave them out.
        EXPECT_EQ(env.dialogs.shown[0].text,
                  u8("按你的设置，将导出 %1 道单选题；%2 道其它题。\n\n有 45 "
                     "道试题可供选择。请确认：是否继续导出？ ")
                      .arg(c.first)
                      .arg(c.others))
            << c.count << c.share;
        EXPECT_EQ(env.dialogs.shown[0].title, u8("是否继续导出试卷？"));
        EXPECT_EQ(stagedGroups(), std::make_pair(c.stagedFirst, c.stagedOthers))
            << c.count << c.share;
    }

    // Stored order follows 排序 and writes numbers; random order draws new keys.
    exportSample(QStringLiteral("s.txt"), everything(false));
    const QString stored = QString::fromUtf8(bytes(QStringLiteral("s.txt")));
    // Stored order numbers each question with three digits after a blank line.
    EXPECT_TRUE(stored.contains(u8(" \r\n001、 ")));
    exportSample(QStringLiteral("r.txt"), everything(true));
    const QString random = QString::fromUtf8(bytes(QStringLiteral("r.txt")));
    EXPECT_TRUE(random.contains(u8("---  ( 随机导出 999999 道试题 )")));
    // Both texts are cut at the first question so the differing header line plays no part; what
    // remains must differ in order.
    EXPECT_NE(random.mid(random.indexOf(u8("001、"))), stored.mid(stored.indexOf(u8("001、"))));
    // The shuffled file still carries one answer line for each of the 42 questions.
    EXPECT_EQ(random.count(u8("答案： ")), 42);
}

// Worked result: number 7 becomes "007、 ", and the leading <br/> is dropped. Tab, full-width space
// and double spaces each collapse to one space, and <br/><br/> becomes a single \n. The bold
// markup is removed, the empty C and E options are skipped, and a blank-only explanation writes no
// 解答 line.
TEST_F(QuestionExportTest, FormatOfOneQuestion) {
    ExportQuestion q;
    q.type = 3;
    q.question = u8("<br/>题　干  有\t空白<br/><br/>第二行 ");
    q.options[0] = u8("甲 ");
    q.options[1] = u8("<b>乙</b>");
    q.options[3] = u8("丁");
    q.answer = u8("B");
    q.explanation = u8(" <br/> ");
    richtext::RtfTables tables;
    // Default options write the number and the answer line.
    const ExportOptions all;
    EXPECT_EQ(FormatExportQuestion(7, ExportKind::Txt, q, all, tables),
              u8(" \r\n007、 题 干 有 空白\n第二行 [单选题]\r\nA、 甲\r\nB、 乙\r\nD、 丁\r\n"
                 "答案： B\r\n"));
    // Answers and numbers off: no 答案 line and no numeric prefix; the explanation is still written.
    ExportOptions bare{
        .randomOrder = false, .numbers = false, .explanations = true, .answers = false};
    // The options set above stay in q, yet a type 15 question writes none of them.
    q.type = 15;
    q.explanation = u8("解<sup>2</sup>");
    EXPECT_EQ(FormatExportQuestion(1, ExportKind::Txt, q, bare, tables),
              u8(" \r\n题 干 有 空白\n第二行 [解答题]\r\n解答： 解^2\r\n"));
    const QString rtf = FormatExportQuestion(1, ExportKind::Rtf, q, bare, tables);
    EXPECT_TRUE(rtf.startsWith(u8(" \\par\n [\\u-30237?\\u31572?\\u-26472?]\\line ")))
        << rtf.toStdString();
    // The superscript survives as an RTF group instead of the caret form TXT uses.
    EXPECT_TRUE(rtf.contains(u8("{\\super 2}"))) << rtf.toStdString();
}

// Superscripts and subscripts keep their meaning in the plain TXT line: one character after
// ^ or _, a longer run in braces.
TEST(TxtExport, RaisedAndLoweredTextKeepsItsMeaning) {
    struct Case {
        const char* stored;
        const char* line;
    };
    // Worked rules: a single raised character is written bare (10^6), a longer run goes in braces
    // (^{n+1}). Pieces of one run merge even when their weight differs (^{17}), and a raised and a
    // lowered run follow each other (^2_i). The CSS vertical-align form counts as raised too.
    const Case cases[] = {
        {"1kW·h = 3.6×10<sup>6</sup> J", "1kW·h = 3.6×10^6 J"},
        {"H<sub>2</sub>O", "H_2O"},
        {"R<sub>1</sub>R<sub>2</sub>/(R<sub>1</sub>+R<sub>2</sub>)", "R_1R_2/(R_1+R_2)"},
        {"x<sup>n+1</sup>", "x^{n+1}"},
        {"10<sup>-3</sup> A", "10^{-3} A"},
        {"U<sub>AB</sub>", "U_{AB}"},
        // One run although its pieces differ in weight; next to a lowered run.
        {"10<sup><b>1</b>7</sup>", "10^{17}"},
        {"x<sup>2</sup><sub>i</sub>", "x^2_i"},
        {"mc<span style=\"vertical-align:super\">2</span>", "mc^2"},
        // A raised blank is no script; a break ends the run.
        {"a<sup> </sup>b", "a b"},
        {"I<sub>1<br/>2</sub>", "I_1\n_2"},
        // A caret already in the text stays as it is.
        {"2^3 = 8", "2^3 = 8"},
    };
    richtext::RtfTables tables;
    const ExportOptions bare{
        .randomOrder = false, .numbers = false, .explanations = true, .answers = false};
    // Each case is a type 14 stem with nothing else, so the line is the converted stem, a blank
    // and [填空题].
    for (const Case& c : cases) {
        ExportQuestion q;
        q.type = 14;
        q.question = u8(c.stored);
        EXPECT_EQ(FormatExportQuestion(1, ExportKind::Txt, q, bare, tables),
                  u8(" \r\n") + u8(c.line) + u8(" [填空题]\r\n"))
            << c.stored;
    }
    // Options and explanations alike.
    ExportQuestion q;
    q.type = 2;
    q.question = u8("功率");
    q.options[0] = u8("I<sup>2</sup>R");
    q.options[1] = u8("U<sup>2</sup>/R");
    q.explanation = u8("P = I<sup>2</sup>R");
    // C to E are empty and answers are off, so only A, B and the explanation follow the stem.
    EXPECT_EQ(FormatExportQuestion(1, ExportKind::Txt, q, bare, tables),
              u8(" \r\n功率 [单选题]\r\nA、 I^2R\r\nB、 U^2/R\r\n解答： P = I^2R\r\n"));
    // The quiz files are plain text too: the same forms, escaped as each format wants.
    q.type = 14;
    q.question = u8("x<sup>n+1</sup>");
    q.answer = u8("1");
    // GIFT escapes the braces of the run as \{ \}, while Moodle XML keeps them as they are.
    EXPECT_TRUE(FormatExportQuestion(1, ExportKind::Gift, q, bare, tables)
                    .startsWith(u8("::1:: x^\\{n+1\\}")));
    EXPECT_TRUE(FormatExportQuestion(1, ExportKind::MoodleXml, q, bare, tables)
                    .contains(u8("<text>x^{n+1}</text>")));
}

TEST_F(QuestionExportTest, RtfDocumentOpensAsRtf) {
    // With no format string the document opens with the default {\rtf1\ansi\ansicpg936 header.
    env.ctx.state.VersionInfo.FormatString.clear();
    ASSERT_TRUE(exportSample(QStringLiteral("sample.rtf"), everything()).written);
    const QByteArray file = bytes(QStringLiteral("sample.rtf"));
    ASSERT_TRUE(file.startsWith("{\\rtf1\\ansi\\ansicpg936"));
    ASSERT_TRUE(file.endsWith("}"));
    int depth = 0;
    // Each byte must be ASCII, a closing brace may never outnumber the opening ones seen so far,
    // and the count must end at zero.
    for (const char c : file) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "ASCII only";
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0);
    // Bold and subscript groups come from the sample's own rich text.
    EXPECT_TRUE(file.contains("{\\b "));
    EXPECT_TRUE(file.contains("{\\sub 1}"));
    // Read back with the inspector's reader: the texts are all there.
    const QString plain = richtext::toPlainText(richtext::fromRtf(QString::fromLatin1(file)));
    EXPECT_TRUE(plain.contains(u8("试卷名：低压电工作业安全技术综合练习（示例）")));
    EXPECT_TRUE(plain.contains(u8("螺口灯座接线时，相线（火线）应接在（　）。")));
    EXPECT_EQ(plain.count(u8("答案： ")), 42);

    // A format string of the version table starts the document; it gets our tables.
    env.ctx.state.VersionInfo.FormatString = u8("\\ansi\\ansicpg936\\deff0 ");
    // sample.rtf already exists from the first run; a default answer of true accepts the overwrite
    // prompt.
    env.dialogs.defaultAnswer = true;
    ASSERT_TRUE(exportSample(QStringLiteral("sample.rtf"), everything()).written);
    // The format string is placed after "{\rtf1 " and the export's font table follows right after
    // it.
    EXPECT_TRUE(bytes(QStringLiteral("sample.rtf"))
                    .startsWith("{\\rtf1 \\ansi\\ansicpg936\\deff0 {\\fonttbl"));
}

TEST_F(QuestionExportTest, FormatStringWithItsOwnTablesKeepsEveryColourAndFont) {
    // The format inspector writes format strings with both tables; its own text uses them,
    // and the exported texts must still get their colours and fonts, not the format's.
    env.exec(u8("Update 总题库 Set 问题 = ? Where 试卷号 = ? and 性质 = '2'"),
             {u8("<span style=\"color:#ff0000;font-family:KaiTi\">红字</span>"), samplePaperId()});
    // The format string brings its own tables: font 1 is Arial and colour 1 is green, which its
    // Head text uses.
    env.ctx.state.VersionInfo.FormatString =
        u8("\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}"
           "{\\f1\\fnil\\fcharset134 Arial;}}\n{\\colortbl;\\red0\\green128\\blue0;}\n"
           "\\pard\\plain\\f0\\fs24\n{\\cf1\\f1 Head}\\par\n");
    ASSERT_TRUE(exportSample(QStringLiteral("fmt.rtf"), everything()).written);
    const QString back = richtext::fromRtf(QString::fromLatin1(bytes(QStringLiteral("fmt.rtf"))));
    // Head keeps the green Arial of the format's tables while the question keeps its red KaiTi.
    // Both survive the read-back, so neither text's index points at the other's entry.
    EXPECT_TRUE(back.contains(u8("<span style=\"color:#008000;font-family:Arial\">Head</span>")));
    EXPECT_TRUE(back.contains(u8("<span style=\"color:#ff0000;font-family:KaiTi\">红字</span>")));
}

TEST_F(QuestionExportTest, KnowledgeOnlyPaperWritesTheHeader) {
    // Moving the sample's type '0' rows leaves the user's own paper with knowledge items only.
    env.exec(u8("Update 总题库 Set 试卷号 = ? Where 试卷号 = ? and 性质 = '0'"),
             {ownPaper(), samplePaperId()});
    ExportRequest request = everything();
    request.path = env.path(QStringLiteral("k.txt"));
    // Called directly because exportSample always exports the sample paper.
    const ExportReport report = ExportPaper(env.ctx, ownPaper(), request);
    EXPECT_TRUE(report.written);
    EXPECT_EQ(report.count, 0);
    // mid(3) skips the byte order mark; the file holds the header and nothing else.
    EXPECT_EQ(QString::fromUtf8(bytes(QStringLiteral("k.txt")).mid(3)),
              u8("试卷名：导入试卷\r\n---  ( 顺序导出 999999 道试题 )\r\n"));
}

TEST_F(QuestionExportTest, WritingFiles) {
    const QString path = env.path(QStringLiteral("old.txt"));
    QFile old(path);
    old.open(QIODevice::WriteOnly);
    old.write("keep me");
    old.close();

    // The queued false declines the overwrite prompt, so the old bytes stay.
    env.dialogs.answers.enqueue(false);
    EXPECT_FALSE(WriteExportFile(env.ctx, u8("新内容"), path));
    EXPECT_EQ(env.dialogs.last(), u8("要存储的文件已经存在！是否覆盖此文件？"));
    EXPECT_EQ(env.dialogs.shown.last().title, u8("是否覆盖？"));
    EXPECT_EQ(bytes(QStringLiteral("old.txt")), QByteArray("keep me"));

    // With the queue empty the prompt takes the fixture's default answer, which here lets the
    // write replace the file.
    EXPECT_TRUE(WriteExportFile(env.ctx, u8("新内容\r\n"), path));
    EXPECT_EQ(bytes(QStringLiteral("old.txt")),
              QByteArray("\xEF\xBB\xBF") + u8("新内容\r\n").toUtf8());

    env.ctx.settings.exportEncoding = QStringLiteral("GB18030");
    EXPECT_TRUE(WriteExportFile(env.ctx, u8("新内容"), path));
    QStringDecoder gb("GB18030");
    // The decoded text equals the string exactly, so no byte order mark is written under GB18030;
    // a decoded mark would add a leading U+FEFF.
    EXPECT_EQ(QString(gb(bytes(QStringLiteral("old.txt")))), u8("新内容"));

    // A path of blanks is refused outright.
    EXPECT_FALSE(WriteExportFile(env.ctx, u8("x"), u8("  ")));
    env.dialogs.shown.clear();
    const QString missing = env.path(QStringLiteral("no/such/folder/x.txt"));
    EXPECT_FALSE(WriteExportFile(env.ctx, u8("x"), missing));
    EXPECT_EQ(env.dialogs.last(),
              u8("无法存储文件：%1\n\n请检查文件夹是否存在、是否允许写入。").arg(missing));
    // A failed write leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(missing));

    // Through the whole run: nothing written, the staging table stays as it was.
    ExportRequest request = everything();
    request.path = missing;
    env.dialogs.shown.clear();
    EXPECT_FALSE(ExportPaper(env.ctx, samplePaperId(), request).written);
    EXPECT_EQ(env.dialogs.last(),
              u8("无法存储文件：%1\n\n请检查文件夹是否存在、是否允许写入。").arg(missing));
    // An extension other than .rtf or .txt is refused with its own message.
    request.path = env.path(QStringLiteral("x.doc"));
    env.dialogs.shown.clear();
    EXPECT_FALSE(ExportPaper(env.ctx, samplePaperId(), request).written);
    EXPECT_EQ(env.dialogs.last(), u8("请重新指定 .rtf 或 .txt 格式文件。"));
    env.dialogs.shown.clear();
    // An unknown paper id is refused before any file is written.
    EXPECT_FALSE(ExportPaper(env.ctx, u8("没有这套试卷"), request).written);
    EXPECT_EQ(env.dialogs.last(), u8("当前试卷不存在，用户参数设置异常！"));
}

TEST(ExportChoices, ListsFollowCredibility) {
    // Credibility 1 gives 7 count choices and 8 gives 15; kFirstExportChoice marks "100题".
    // Credibility 3 ends at "300题", 9 ends at "全 部", and the share list has 17 entries.
    EXPECT_EQ(exportCountChoices(1).size(), 7);
    EXPECT_EQ(exportCountChoices(1).at(kFirstExportChoice), u8("100题"));
    EXPECT_EQ(exportCountChoices(3).last(), u8("300题"));
    EXPECT_EQ(exportCountChoices(8).size(), 15);
    EXPECT_EQ(exportCountChoices(9).last(), u8("全 部"));
    EXPECT_EQ(exportShareChoices().at(kFirstExportChoice), u8(" 60%"));
    EXPECT_EQ(exportShareChoices().size(), 17);
}

}  // namespace
