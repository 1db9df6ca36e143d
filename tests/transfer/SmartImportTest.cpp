/*
 * Checks smart import from Word, Excel and plain text. The fixture writes .docx and .xlsx zips
 * from hand-made XML parts, ReadSmartFile parses them into a SmartResult, and each question is
 * reduced to a "type|stem|options|answer" line for comparison. Other tests check that bad files
 * are refused with a user message, and that ImportSmartQuestions writes rows and pictures into the
 * current paper's database table. Further tests check pictures taken from Word relations and the
 * text that SmartReportText produces. Import tests first load the user's own paper; one case then
 * switches to the sample paper to check refusal.
 */
#include "OfficeFixture.h"
#include "TransferFixture.h"

#include "transfer/OfficeDocument.h"
#include "transfer/SmartImport.h"

#include <QBuffer>
#include <QFile>

namespace {

using namespace transfer;

// Unlike the format tests, the explanation is not part of the line.
QString describe(const smart::SmartQuestion& q) {
    QStringList options;
    for (const QString& o : q.options) {
        if (!o.isEmpty()) {
            options << o;
        }
    }
    return QStringLiteral("%1|%2|%3|%4").arg(q.type).arg(q.stem, options.join(u'/'), q.answer);
}

// Returns std::string so a failed EXPECT_EQ prints the joined lines directly.
std::string describeAll(const smart::SmartResult& result) {
    QStringList out;
    for (const auto& q : result.questions) {
        out << describe(q);
    }
    return out.join(u'\n').toStdString();
}

// Wraps text in a level-0 list paragraph with the given numId, so the visible number or letter
// comes from numbering.xml and not from the text.
QString numbered(const QString& text, int numId) {
    return paragraph(text, QStringLiteral("<w:pPr><w:numPr><w:ilvl w:val=\"0\"/>"
                                          "<w:numId w:val=\"%1\"/></w:numPr></w:pPr>")
                               .arg(numId));
}

// numId 1 maps to abstract list 0 (decimal, "%1."); numIds 2 and 3 both map to abstract list 1
// (upper letters).
QByteArray numberingXml() {
    const char* xml =
        "<?xml version=\"1.0\"?><w:numbering xmlns:w=\"http://schemas.openxmlformats.org/"
        "wordprocessingml/2006/main\">"
        "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
        "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
        "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
        "<w:numFmt w:val=\"upperLetter\"/><w:lvlText w:val=\"%1.\"/></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"
        "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"1\"/></w:num>"
        "</w:numbering>";
    return QByteArray(xml);
}

class SmartImportTest : public TransferFixture {
protected:
    // Writes word/document.xml built from body, and word/numbering.xml only when numbering is
    // non-empty, then returns the file's path.
    QString docx(const QString& name, const QString& body, const QByteArray& numbering = {}) {
        const QString path = env.path(name);
        QList<std::pair<QString, QByteArray>> parts = {
            {QStringLiteral("word/document.xml"), wordDocument(body)}};
        if (!numbering.isEmpty()) {
            parts.append({QStringLiteral("word/numbering.xml"), numbering});
        }
        writeZip(path, parts);
        return path;
    }
};

// Word draws list numbers itself; bold and underline mark answers; tables are rows.
TEST_F(SmartImportTest, ReadsWordDocuments) {
    // The title and both headings produce no question. Marked 橡胶 options give answer B, and a
    // two-option question becomes type 1. An underlined 北京 becomes "____" with answer 北京. An
    // underlined run of spaces takes its answer from the following "答案：4" line. Inside one
    // paragraph, <w:br/> and <w:tab/> split the stem from options A and B.
    const QString body =
        paragraph(u8("电工复习题")) + paragraph(u8("*一、单选题*")) +
        numbered(u8("下列属于导体的是（ ）"), 1) + numbered(u8("铜"), 2) +
        numbered(u8("*橡胶*"), 2) + numbered(u8("玻璃"), 2) + numbered(u8("下列是绝缘体的是"), 1) +
        numbered(u8("铜"), 3) + numbered(u8("*橡胶*"), 3) + paragraph(u8("二、填空题")) +
        numbered(u8("中国的首都是|_北京_|。"), 1) +
        numbered(u8("接地电阻不应大于|_    _|欧。"), 1) + paragraph(u8("答案：4")) +
        QStringLiteral(
            "<w:p><w:r><w:t>5. 电压的单位是</w:t><w:br/><w:t>A.伏特</w:t>"
            "<w:tab/><w:t>B.安培</w:t></w:r></w:p>") +
        paragraph(u8("答案：A"));
    const SmartFile file = ReadSmartFile(docx(u8("题库.docx"), body, numberingXml()));
    ASSERT_TRUE(file.ok) << file.message.toStdString();
    EXPECT_EQ(describeAll(file.result),
              "2|下列属于导体的是（ ）|铜/橡胶/玻璃|B\n1|下列是绝缘体的是|铜/橡胶|B\n"
              "14|中国的首都是____。||北京\n14|接地电阻不应大于____欧。||4\n"
              "1|电压的单位是|伏特/安培|A");

    // The first row is a header (题干/A/B/答案) and yields no question; the data row has two options
    // 对/错 and answer A, so it reads as type 1.
    const QString table =
        QStringLiteral("<w:tbl>%1%2</w:tbl>")
            .arg(QStringLiteral("<w:tr><w:tc>%1</w:tc><w:tc>%2</w:tc><w:tc>%3</w:tc>"
                                "<w:tc>%4</w:tc></w:tr>")
                     .arg(paragraph(u8("题干")), paragraph(u8("A")), paragraph(u8("B")),
                          paragraph(u8("答案"))),
                 QStringLiteral("<w:tr><w:tc>%1</w:tc><w:tc>%2</w:tc><w:tc>%3</w:tc>"
                                "<w:tc>%4</w:tc></w:tr>")
                     .arg(paragraph(u8("铜是导体")), paragraph(u8("对")), paragraph(u8("错")),
                          paragraph(u8("A"))));
    const SmartFile rows = ReadSmartFile(docx(u8("表格.docx"), table));
    ASSERT_TRUE(rows.ok);
    EXPECT_EQ(describeAll(rows.result), "1|铜是导体|对/错|A");
}

TEST_F(SmartImportTest, ReadsExcelWorkbooks) {
    // Shared string 6 is rich text: its runs join into "下列正确的是" and the rPh phonetic text is
    // dropped. Shared string 7, "多选题", makes the row type 8.
    const QByteArray shared =
        u8("<?xml version=\"1.0\"?><sst><si><t>题型</t></si><si><t>题干</t></si>"
           "<si><t>选项A</t></si><si><t>选项B</t></si><si><t>选项C</t></si><si><t>答案</t></si>"
           "<si><r><t>下列</t></r><r><t>正确的是</t></r><rPh><t>xia lie</t></rPh></si>"
           "<si><t>多选题</t></si></sst>")
            .toUtf8();
    // D2 has no t attribute, so its value 12 is taken as the option text "12". "A,C" reads as
    // "AC". Row 3 is absent. Row 4 has no type, and its answer √ makes a true/false question. The
    // XFD4 cell lies past every header column.
    const QByteArray sheet =
        u8("<?xml version=\"1.0\"?><worksheet><sheetData>"
           "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
           "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c>"
           "<c r=\"E1\" t=\"s\"><v>4</v></c><c r=\"F1\" t=\"s\"><v>5</v></c></row>"
           "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>7</v></c><c r=\"B2\" t=\"s\"><v>6</v></c>"
           "<c r=\"C2\" t=\"inlineStr\"><is><t>甲</t></is></c><c r=\"D2\"><v>12</v></c>"
           "<c r=\"E2\" t=\"inlineStr\"><is><t>丙</t></is></c>"
           "<c r=\"F2\" t=\"inlineStr\"><is><t>A,C</t></is></c></row>"
           "<row r=\"4\"><c r=\"B4\" t=\"inlineStr\"><is><t>地球是圆的</t></is></c>"
           "<c r=\"F4\" t=\"inlineStr\"><is><t>√</t></is></c><c r=\"XFD4\"><v>1</v></c></row>"
           "</sheetData></worksheet>")
            .toUtf8();
    const QString path = env.path(u8("题库.xlsx"));
    writeZip(path, {{u8("xl/sharedStrings.xml"), shared}, {u8("xl/worksheets/sheet1.xml"), sheet}});
    const SmartFile file = ReadSmartFile(path);
    ASSERT_TRUE(file.ok) << file.message.toStdString();
    EXPECT_EQ(describeAll(file.result), "8|下列正确的是|甲/12/丙|AC\n1|地球是圆的|正确/错误|A");
    // firstLine comes from the row's r attribute (4), not from its position among the rows.
    EXPECT_EQ(file.result.questions.at(1).firstLine, 4);
}

// Whatever is wrong with a file, the user reads why, and nothing is read from it.
TEST_F(SmartImportTest, RefusesBadFilesWithAMessage) {
    QFile plain(env.path(u8("坏.docx")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("this is no zip at all");
    plain.close();

    // A part that inflates far beyond what any document holds.
    const QString bomb = env.path(u8("炸弹.docx"));
    // A part slightly over office::kMaxPartBytes that compresses well; the next line ensures the
    // zip itself is small, so the refusal must come from the inflated size.
    writeZip(bomb, {{u8("word/document.xml"), QByteArray(office::kMaxPartBytes + 1024, ' ')}});
    EXPECT_LT(QFileInfo(bomb).size(), 1024 * 1024);

    // docx() creates the file, and writeZip then overwrites it with a document whose entity b
    // expands to ten copies of a.
    const QString entities = docx(u8("实体.docx"), {});
    writeZip(entities, {{u8("word/document.xml"),
                         QByteArray("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\">"
                                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                                    "<w:document><w:body><w:p><w:r><w:t>&b;</w:t></w:r></w:p>"
                                    "</w:body></w:document>")}});
    const QString external = env.path(u8("外部.docx"));
    writeZip(external, {{u8("word/document.xml"),
                         QByteArray("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM "
                                    "\"file:///etc/passwd\">]><w:document>&x;</w:document>")}});
    // A valid zip that lacks word/document.xml.
    const QString noBody = env.path(u8("空.docx"));
    writeZip(noBody, {{u8("word/styles.xml"), QByteArray("<x/>")}});

    QFile huge(env.path(u8("大.txt")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // resize() makes a 40 MB file, above the 32 MB limit for text files.
    ASSERT_TRUE(huge.resize(40LL * 1024 * 1024));
    huge.close();

    // The .doc, .xls and .png paths are never created, yet each gets its format message, so the
    // extension is checked before the file's existence.
    const std::pair<QString, const char*> cases[] = {
        {env.path(u8("旧.doc")), "不能直接读取旧版 .doc/.xls 文件"},
        {env.path(u8("旧.xls")), "不能直接读取旧版 .doc/.xls 文件"},
        {env.path(u8("图.png")),
         "智能导入可读取 .txt、.md、.csv、.tsv、.docx、.xlsx、.xml 和 .gift 文件"},
        {env.path(u8("没有.txt")), "指定的文件不存在"},
        {plain.fileName(), "不是有效的 Word/Excel 文档"},
        {bomb, "文档解压后的内容过大（超过 64 MB）"},
        {entities, "文档内容格式错误或含有不允许的声明"},
        {external, "文档内容格式错误或含有不允许的声明"},
        {noBody, "文档中缺少正文内容"},
        {huge.fileName(), "文件太大（超过 32 MB）"},
    };
    for (const auto& [path, message] : cases) {
        const SmartFile file = ReadSmartFile(path);
        EXPECT_FALSE(file.ok) << path.toStdString();
        EXPECT_TRUE(file.message.contains(u8(message)))
            << path.toStdString() << ": " << file.message.toStdString();
        EXPECT_TRUE(file.result.questions.isEmpty());
    }
}

TEST_F(SmartImportTest, WritesWhatWasUnderstoodIntoThePaper) {
    // Imports go into the current paper, so the user's own paper is loaded first.
    app::LoadCurrentPaper(env.ctx, ownPaper());
    const smart::SmartResult result = smart::ReadSmartText(
        u8("1. 下列属于导体的是\nA. 铜\nB. 铝\nC. 橡胶\nD. 铁\n答案：ABD\n解析：见P12\n"
           "2. 地球是圆的（√）\n3. 选一个\nA.a B.b C.c D.d E.e F.f\n答案：BF\n"
           "4. 中国的首都是**北京**。"));
    ImportOptions options;
    // Judging from the expected rows, keepNumbers keeps the "1、" prefixes in the stored stems. The
    // six-option question keeps only five options, a to e, and answer "BF" is stored as "B".
    options.preferFour = true;
    options.keepNumbers = true;
    const ImportReport report = ImportSmartQuestions(env.ctx, result.questions, options);
    EXPECT_EQ(report.outcome, ImportOutcome::Imported);
    EXPECT_EQ(report.count, 4);
    EXPECT_EQ(env.dialogs.shown.last().text, u8("已成功导入 4 道试题！"));
    const db::Rows rows = env.db()->query(
        u8("Select 性质, 问TXT, 选A, 选E, 答案, 解答, 下载数 From 总题库 Where 试卷号 = ? "
           "Order By 排序"),
        {ownPaper()});
    ASSERT_EQ(rows.size(), 4);
    // Columns are compared by index 0, 1, 2, 4 and 6, so expected[i][5] is checked against 下载数.
    // Option A is matched with contains() because the stored value carries more than the option
    // text.
    const char* expected[][6] = {
        {"9", "1、下列属于导体的是铜铝橡胶铁见P12", "铜 ", "", "ABD", "12"},
        {"1", "2、地球是圆的（）正确错误", "正确 ", "", "A", "0"},
        {"8", "3、选一个abcde", "a ", "e ", "B", "0"},
        {"14", "4、中国的首都是____。", "", "", "北京", "0"},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rows.value(i, 0).toString(), u8(expected[i][0])) << i;
        EXPECT_EQ(rows.value(i, 1).toString(), u8(expected[i][1])) << i;
        EXPECT_TRUE(rows.value(i, 2).toString().contains(u8(expected[i][2]))) << i;
        EXPECT_EQ(rows.value(i, 4).toString(), u8(expected[i][4])) << i;
        EXPECT_EQ(rows.value(i, 6).toString(), u8(expected[i][5])) << i;
    }

    // Another user's paper is refused before anything is written.
    env.ctx.state.CurrentUser.PaperId = samplePaperId();
    const long before = allQuestions();
    EXPECT_EQ(ImportSmartQuestions(env.ctx, result.questions, options).outcome,
              ImportOutcome::Refused);
    // The refusal must happen before any row is written, so the total question count stays the
    // same.
    EXPECT_EQ(allQuestions(), before);
    EXPECT_TRUE(env.dialogs.shown.last().text.startsWith(u8("这是他人的试卷")));
}

// A run that draws the picture of relation `id`, as Word writes it.
QString drawing(const QString& id) {
    // The a:blip r:embed attribute names the relation id that document.xml.rels resolves to a
    // media file.
    return QStringLiteral(
               "<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData>"
               "<pic:pic><pic:blipFill><a:blip r:embed=\"%1\"/></pic:blipFill>"
               "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>"
               "</w:p>")
        .arg(id);
}

TEST_F(SmartImportTest, WordPicturesBecomeTheirQuestionsPictures) {
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, 'p');
    // Question 1 has two pictures and keeps only the png. Question 2's 600000-byte jpeg is over
    // the size limit and gives a warning. Question 3 has no picture and no warning. Question 4's
    // relation points outside word/ to a file not in the zip, so it gets no picture.
    const QString body = paragraph(u8("1. 看图，这是什么？")) + drawing(u8("rId1")) +
                         drawing(u8("rId2")) + paragraph(u8("A. 电阻")) + paragraph(u8("B. 电容")) +
                         paragraph(u8("答案：A")) + paragraph(u8("2. 大图题（ B ）")) +
                         drawing(u8("rId3")) + paragraph(u8("A. 甲")) + paragraph(u8("B. 乙")) +
                         paragraph(u8("3. 无图题（ A ）")) + paragraph(u8("A. 甲")) +
                         paragraph(u8("B. 乙")) + paragraph(u8("4. 外部图（ A ）")) +
                         drawing(u8("rId4")) + paragraph(u8("A. 甲")) + paragraph(u8("B. 乙"));
    // The w, r, a, wp and pic namespaces are declared because the drawing markup uses those
    // prefixes.
    const QByteArray document =
        (QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
             "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
             "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
             "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
             "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>") +
         body + QStringLiteral("</w:body></w:document>"))
            .toUtf8();
    // Targets are relative to word/, so "media/image1.png" is found as word/media/image1.png.
    const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
        "package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"image\" Target=\"media/image1.png\"/>"
        "<Relationship Id=\"rId2\" Type=\"image\" Target=\"media/image2.gif\"/>"
        "<Relationship Id=\"rId3\" Type=\"image\" Target=\"media/big.jpeg\"/>"
        "<Relationship Id=\"rId4\" Type=\"image\" Target=\"../../outside.png\"/>"
        "</Relationships>";
    const QString path = env.path(u8("图片.docx"));
    writeZip(path, {{u8("word/document.xml"), document},
                    {u8("word/_rels/document.xml.rels"), rels},
                    {u8("word/media/image1.png"), png},
                    {u8("word/media/image2.gif"), "GIF89a second"},
                    {u8("word/media/big.jpeg"), QByteArray(600000, 'j')}});
    const SmartFile file = ReadSmartFile(path);
    ASSERT_TRUE(file.ok) << file.message.toStdString();
    ASSERT_EQ(file.result.questions.size(), 4) << describeAll(file.result);
    const auto& q = file.result.questions;
    // The leading "1. " number is stripped from the stem.
    EXPECT_EQ(q[0].stem, u8("看图，这是什么？"));
    EXPECT_EQ(q[0].picture, png);
    EXPECT_EQ(q[0].pictureType, u8("png"));
    EXPECT_TRUE(q[1].picture.isEmpty());
    EXPECT_TRUE(q[1].warnings.join(u'|').contains(u8("图片未导入：图片文件不要大于500K")));
    EXPECT_TRUE(q[2].picture.isEmpty());
    EXPECT_TRUE(q[2].warnings.isEmpty());
    EXPECT_TRUE(q[3].picture.isEmpty());
}

TEST_F(SmartImportTest, StoresAQuestionsPictureWithIt) {
    app::LoadCurrentPaper(env.ctx, ownPaper());
    smart::SmartQuestion pictured;
    pictured.type = 15;
    pictured.stem = u8("看图作答");
    pictured.picture = QByteArray("\x89PNG picture bytes");
    pictured.pictureType = u8("png");
    // A copy of the pictured question with its picture bytes and type cleared.
    smart::SmartQuestion plain = pictured;
    plain.stem = u8("无图");
    plain.picture.clear();
    plain.pictureType.clear();
    const ImportReport report = ImportSmartQuestions(env.ctx, {pictured, plain}, ImportOptions());
    EXPECT_EQ(report.count, 2);
    const db::Rows rows = env.db()->query(
        u8("Select 图片, 位图 From 总题库 Where 试卷号 = ? Order By 排序"), {ownPaper()});
    ASSERT_EQ(rows.size(), 2);
    // The 图片 column holds the picture type and 位图 holds the bytes; a question with no picture
    // stores an empty type and empty bytes.
    EXPECT_EQ(rows.value(0, 0).toString(), u8("png"));
    EXPECT_EQ(rows.value(0, 1).toByteArray(), pictured.picture);
    EXPECT_EQ(rows.value(1, 0).toString(), QString());
    EXPECT_TRUE(rows.value(1, 1).toByteArray().isEmpty());
}

TEST_F(SmartImportTest, ReportsEveryQuestionAndEveryLineNotRead) {
    const smart::SmartResult result =
        smart::ReadSmartText(u8("题库\n1. 甲\nA.x\nB.y\nC.z\n2. 乙\n答案：对\n\n闲话一句"));
    const QString report = SmartReportText(result);
    // The summary names the judge type before the single-choice type, each with its count.
    EXPECT_TRUE(report.startsWith(u8("识别出 2 道试题： 判断题 1 道 单选题 1 道\n")))
        << report.toStdString();
    // Report rows are tab-separated: number, line range, type, answer and problem; a question
    // without an answer shows "未找到答案".
    EXPECT_TRUE(report.contains(u8("1\t第 2-5 行\t单选题\t答案：\t未找到答案\n")));
    EXPECT_TRUE(report.contains(u8("2\t第 6-7 行\t判断题\t答案：A\t-\n")));
    EXPECT_TRUE(report.contains(u8("第 1 行\t标题或说明，未导入\t题库\n")));
    EXPECT_TRUE(report.contains(u8("第 9 行\t无法识别\t闲话一句\n")));
}

}  // namespace
