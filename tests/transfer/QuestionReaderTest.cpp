/*
 * Unit tests for the text handling under the import: extensions, cleaning and normalising, number
 * stripping, page references, splitting a file into blocks, parsing a block, and reading a file
 * from disk. The pure functions are driven by tables of input and expected output.
 * ReadQuestionFile is checked with real files in a temporary folder across encodings and line
 * ends, whose text then goes through SplitQuestions and ParseQuestion as the import uses them. u8
 * and show turn UTF-8 literals into QString and back to std::string, so failures print readable
 * text.
 */
#include "transfer/QuestionReader.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace transfer;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

std::string show(const QString& text) {
    return text.toStdString();
}

TEST(QuestionReader, FileExtension) {
    // The extension is upper-cased and taken after the last dot. No dot or a trailing dot gives
    // empty, and ".txt" alone still counts.
    const std::pair<const char*, const char*> cases[] = {
        {"D:/TK100A.txt", "TXT"}, {"a.b.Rtf", "RTF"}, {"noext", ""}, {"dot.", ""},
        {"/x/试题.TxT", "TXT"},   {".txt", "TXT"},
    };
    for (const auto& [path, ext] : cases) {
        EXPECT_EQ(FileExtension(u8(path)), u8(ext)) << path;
    }
}

TEST(QuestionReader, CleanAndNormalise) {
    // Tabs, DEL and full-width spaces become single spaces and the ends are trimmed, while CRLF
    // inside the text is left alone.
    const std::pair<const char*, const char*> clean[] = {
        {"  a\t\tb\x7F"
         "c　　d  ",
         "a b c d"},
        {"   ", ""},
        {"x\r\n y", "x\r\n y"},
    };
    for (const auto& [in, out] : clean) {
        EXPECT_EQ(show(CleanImportText(u8(in))), out) << in;
    }
    // Option letters in any width or case become an upper-case letter and "."; 正确答案 and 答案 unify,
    // as do 解析, 附加解答 and 解答. Blanks before a label are removed, and full-width digits and numbered
    // or odd punctuation become plain forms.
    const std::pair<const char*, const char*> normal[] = {
        {"   ", ""},
        {"Ａ、甲\nｂ．乙\nc、丙\nd.丁\nＥ.戊", "A.甲\nB.乙\nC.丙\nD.丁\nE.戊"},
        {"答案：AB\n解析：因为", "答案:AB\n解答:因为"},
        {"正确答案:C\n附加解答:略", "答案:C\n解答:略"},
        {"题 答案: A", "题答案: A"},
        {"解答：x 解答:y", "解答:x解答:y"},
        {"０１２３４５６７８９", "0123456789"},
        {"⒈题一 ⒛题二", "1.题一 20.题二"},
        {"A﹒x ﹑y ︰z", "A.x、y：z"},
        // The list acts inside words too.
        {"cinema. ok", "cinemA. ok"},
    };
    for (const auto& [in, out] : normal) {
        EXPECT_EQ(show(NormaliseImportText(u8(in))), out) << in;
    }
}

TEST(QuestionReader, StripQuestionNumber) {
    // A number counts only when followed by 、 or . and more text; "1.5米" stays because a digit
    // follows the dot. Worked: in "1234567、" the separator is the 8th character and the number
    // goes, while in "12345678、" it is the 9th and stays.
    const std::pair<const char*, const char*> cases[] = {
        {"1、题目在此", "题目在此"},
        {"12. 题目在此", "题目在此"},
        {"1.5米高的梯子", "1.5米高的梯子"},
        {"001、 安全电压", "安全电压"},
        {"1 2、题目", "题目"},
        {"abc、题目", "abc、题目"},
        {"1、", "1、"},
        {"123456789、题目", "123456789、题目"},  // separator past the 8th character
        {"12345678、题目", "12345678、题目"},
        {"1234567、题目", "题目"},
        {"题、目1", "题、目1"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(show(StripQuestionNumber(u8(in))), out) << in;
    }
}

TEST(QuestionReader, PageReferenceAndAnswerLetters) {
    // P, p or ｐ with digits, or 第 N 页 with optional blanks, gives the page; Chinese numerals give
    // 0. In "P0 第9页" the zero P gives way to 9, P9999999 gives 99999, and a P12 after fifteen
    // leading characters is not found.
    const std::pair<const char*, long> pages[] = {
        {"P123 说明", 123},
        {"见教材p45", 45},
        {"ｐ7", 7},
        {"参见第45页", 45},
        {"第 12 页", 12},
        {"第1页", 1},
        {"第一页", 0},
        {"无", 0},
        {"P0 第9页", 9},
        {"P9999999", 99999},
        {"x", 0},
        {"第123456789页", 0},
        {"一二三四五六七八九十一二三四五P12", 0},
    };
    for (const auto& [in, page] : pages) {
        EXPECT_EQ(QuestionPageReference(u8(in)), page) << in;
    }
}

struct ParseCase {
    const char* name;
    const char* block;
    bool preferFour;
    int type;
    const char* question;
    // Expected A to E texts, one slot each.
    const char* options[5];
    const char* answer;
    const char* explanation;
};

TEST(QuestionReader, ParseQuestion) {
    const char* knowledge = "以上知识已经学会了，点击此处学习下一题。";
    // Worked types: two options give 1, one letter on five options gives 2 and two letters give 8.
    // With preferFour, four options give 9 for two letters and 3 for one. An answer without
    // options gives 14, and no answer gives 0 with the fixed E text. An option gets a trailing
    // blank only while prefix, text and line end stay under 15 characters. A. with twelve
    // characters and \n makes 15, so no blank; the same text as the last line makes 14, so it gets
    // one.
    const ParseCase cases[] = {
        {"true/false",
         "电流的单位是安培。\nA.正确\nB.错误\n答案:A",
         false,
         1,
         "电流的单位是安培。",
         {"正确 ", "错误 ", "", "", ""},
         "A",
         ""},
        {"five options, one letter",
         "题\nA.甲\nB.乙\nC.丙\nD.丁\nE.戊\n答案:b",
         false,
         2,
         "题",
         {"甲 ", "乙 ", "丙 ", "丁 ", "戊 "},
         "B",
         ""},
        {"four options, two letters",
         "题\nA.甲\nB.乙\nC.丙\nD.丁\n答案:c a",
         false,
         8,
         "题",
         {"甲 ", "乙 ", "丙 ", "丁 ", ""},
         "AC",
         ""},
        {"four options, two letters, 2*2",
         "题\nA.甲\nB.乙\nC.丙\nD.丁\n答案:AC",
         true,
         9,
         "题",
         {"甲 ", "乙 ", "丙 ", "丁 ", ""},
         "AC",
         ""},
        {"four options, one letter, 2*2",
         "题\nA.甲\nB.乙\nC.丙\nD.丁\n答案:D",
         true,
         3,
         "题",
         {"甲 ", "乙 ", "丙 ", "丁 ", ""},
         "D",
         ""},
        {"answer first, explanation last",
         "题\n答案:B\nA.甲\nB.乙\n解答:因为\n所以",
         false,
         1,
         "题",
         {"甲 ", "乙 ", "", "", ""},
         "B",
         "因为\n所以"},
        {"fill in",
         "电压的单位是____。\n答案: 伏特 \n解答:P12",
         false,
         14,
         "电压的单位是____。",
         {"", "", "", "", ""},
         "伏特",
         "P12"},
        {"no marker",
         "欧姆定律：I=U/R。\n第二行",
         false,
         0,
         "欧姆定律：I=U/R。\n第二行",
         {"", "", "", "", knowledge},
         "E",
         ""},
        {"explanation only",
         "题\n解答:见书",
         false,
         0,
         "题",
         {"", "", "", "", knowledge},
         "E",
         "见书"},
        {"long option keeps no blank",
         "题\nA.一二三四五六七八九十一二三\nB.乙\nC.丙",
         false,
         2,
         "题",
         {"一二三四五六七八九十一二三", "乙 ", "丙 ", "", ""},
         "",
         ""},
        {"a blank is added by the option's length with its prefix and line end",
         "题\nA.一二三四五六七八九十一二\nB.\nC.一二三四五六七八九十一二",
         false,
         2,
         "题",
         {"一二三四五六七八九十一二", " ", "一二三四五六七八九十一二 ", "", ""},
         "",
         ""},
        {"multi-line question",
         "第一行\n第二行\nA.x\nB.y",
         false,
         1,
         "第一行\n第二行",
         {"x ", "y ", "", "", ""},
         "",
         ""},
        {"option block without C ignores D",
         "题\nA.x\nB.y\nD.z",
         false,
         1,
         "题",
         {"x ", "y\nD.z ", "", "", ""},
         "",
         ""},
        {"empty answer marker", "题\n答案:", false, 0, "题", {"", "", "", "", knowledge}, "E", ""},
    };
    for (const ParseCase& c : cases) {
        ParsedQuestion parsed;
        EXPECT_TRUE(ParseQuestion(u8(c.block), c.preferFour, parsed)) << c.name;
        EXPECT_EQ(parsed.type, c.type) << c.name;
        EXPECT_EQ(show(parsed.question), c.question) << c.name;
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(show(parsed.options[k]), c.options[k]) << c.name << " option " << k;
        }
        EXPECT_EQ(show(parsed.answer), c.answer) << c.name;
        EXPECT_EQ(show(parsed.explanation), c.explanation) << c.name;
    }
    ParsedQuestion parsed;
    // A block of just a stem is refused, yet the trimmed stem is still stored in parsed.
    EXPECT_FALSE(ParseQuestion(u8(" x "), false, parsed));
    EXPECT_EQ(show(parsed.question), "x");
}

TEST(QuestionReader, SplitQuestions) {
    struct Case {
        const char* name;
        const char* text;
        bool ok;
        int count;
    };
    // A file needs a header and an empty line; blocks[0] is the header and count leaves it out.
    // Blank lines with spaces count as empty, and a heading like [单选题] alone on its lines is not a
    // question.
    const Case cases[] = {
        {"header and one question", "试卷\r\n\r\n题一\r\nA.x\r\nB.y\r\n", true, 1},
        {"ending with an empty line", "试卷\r\n\r\n题一\r\n\r\n", true, 1},
        {"no empty line", "题一\r\nA.x\r\nB.y\r\n", false, 0},
        {"only a header", "试卷名：某某\r\n", false, 0},
        {"too short", "ab\r\n\r\n", false, 0},
        {"many empty lines", "头\r\n\r\n\r\n\r\n题一\r\n\r\n\r\n题二\r\n", true, 2},
        {"blank lines with spaces", "头\r\n   \r\n题一\r\n \r\n题二", true, 2},
        {"headings on their own lines",
         "头\r\n\r\n[单选题]\r\n\r\n题一\r\n\r\n[多选题]\r\n题二 [多选题]\r\n", true, 2},
    };
    for (const Case& c : cases) {
        QuestionList list;
        EXPECT_EQ(SplitQuestions(u8(c.text), list), c.ok) << c.name;
        EXPECT_EQ(list.count, c.count) << c.name;
        // On failure no blocks are kept at all.
        EXPECT_EQ(list.blocks.size(), c.ok ? c.count + 1 : 0) << c.name;
    }
    QuestionList list;
    // A tag is removed from the header and from the end of a question line, keeping the blank
    // before it.
    ASSERT_TRUE(SplitQuestions(u8("[单选题]头\r\n\r\n题一 [单选题]\r\n\r\n题二"), list));
    EXPECT_EQ(show(list.blocks.at(0)), "头");
    EXPECT_EQ(show(list.blocks.at(1)), "题一 ");
    EXPECT_EQ(show(list.blocks.at(2)), "题二");
}

// ---- files as people write them -----------------------------------------------------------

QString sampleText(const char* lineEnd) {
    // The sample mixes full-width digits and letters, lower-case option letters, 正确答案, 解析, a
    // heading line and a numbered ⒉ character.
    QString text =
        u8("试卷名：电工基础\n\n１、电流的单位是（　）。\nＡ．安培\nｂ、伏特\nC、欧姆\n"
           "正确答案：a\n解析：见教材第12页\n\n[多选题]\n⒉下列属于导体的是：\n"
           "A.铜\nB.铝\nC.橡胶\nD.铁\n答案：ABD\n\n3.接地电阻不应大于____欧。\n答案： 4\n");
    return text.replace(u'\n', QString::fromLatin1(lineEnd));
}

TEST(QuestionReader, FilesInTheirEncodingsAndLineEnds) {
    QTemporaryDir dir;
    struct Encoding {
        const char* name;
        const char* encoder;
        QByteArray bom;
    };
    const Encoding encodings[] = {
        {"UTF-8", "UTF-8", {}},
        {"UTF-8 BOM", "UTF-8", QByteArray("\xEF\xBB\xBF")},
        {"GBK", "GB18030", {}},
        {"UTF-16LE BOM", "UTF-16LE", QByteArray("\xFF\xFE")},
        {"UTF-16BE BOM", "UTF-16BE", QByteArray("\xFE\xFF")},
    };
    // 5 encodings times 3 line ends give 15 files, each written over the same path with Truncate.
    for (const Encoding& e : encodings) {
        for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
            QStringEncoder encoder(e.encoder);
            ASSERT_TRUE(encoder.isValid()) << e.name;
            const QByteArray bytes = e.bom + QByteArray(encoder(sampleText(lineEnd)));
            const QString path = dir.filePath(QStringLiteral("q.txt"));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
            file.close();
            const std::string where =
                std::string(e.name) + " " + QByteArray(lineEnd).toHex().toStdString();

            const QuestionFileText read = ReadQuestionFile(path);
            ASSERT_EQ(read.status, FileStatus::Ok) << where;
            // Whatever the encoding, mark or line end, the text comes back decoded with CRLF line
            // ends, including GB18030 without a mark.
            EXPECT_EQ(read.text, sampleText("\r\n")) << where;

            QuestionList list;
            ASSERT_TRUE(SplitQuestions(read.text, list)) << where;
            ASSERT_EQ(list.count, 3) << where;
            ParsedQuestion q;
            // q is reused across the three parses; each call sets the fields checked after it.
            ParseQuestion(list.blocks.at(1), false, q);
            EXPECT_EQ(q.type, 2) << where;
            EXPECT_EQ(show(StripQuestionNumber(q.question)), "电流的单位是（ ）。") << where;
            EXPECT_EQ(show(q.answer), "A") << where;
            EXPECT_EQ(QuestionPageReference(q.explanation), 12) << where;
            ParseQuestion(list.blocks.at(2), false, q);
            EXPECT_EQ(q.type, 8) << where;
            EXPECT_EQ(show(StripQuestionNumber(q.question)), "下列属于导体的是：") << where;
            EXPECT_EQ(show(q.answer), "ABD") << where;
            ParseQuestion(list.blocks.at(3), false, q);
            EXPECT_EQ(q.type, 14) << where;
            EXPECT_EQ(show(q.answer), "4") << where;
        }
    }
}

TEST(QuestionReader, FilesThatAreNoQuestionFiles) {
    QTemporaryDir dir;
    EXPECT_EQ(ReadQuestionFile(dir.filePath(QStringLiteral("missing.txt"))).status,
              FileStatus::Missing);
    EXPECT_EQ(ReadQuestionFile(dir.path()).status, FileStatus::Unreadable);

    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) {
        // 37 is odd, so i×37 modulo 256 runs through every byte value, control bytes included.
        binary += static_cast<char>((i * 37) & 0xFF);
    }
    EXPECT_EQ(ReadQuestionFile(write("binary.txt", binary)).status, FileStatus::NotText);
    EXPECT_EQ(
        ReadQuestionFile(write("png.txt", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16))).status,
        FileStatus::NotText);
    // An empty file reads as Ok; refusing it is left to SplitQuestions.
    EXPECT_EQ(ReadQuestionFile(write("empty.txt", {})).status, FileStatus::Ok);

    // A sparse file: large on disk without taking the space.
    QFile big(dir.filePath(QStringLiteral("big.txt")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(200LL * 1024 * 1024));
    big.close();
    EXPECT_EQ(ReadQuestionFile(big.fileName()).status, FileStatus::TooLarge);

    const QString locked = write("locked.txt", "x\r\n\r\ny\r\n");
    // All permissions removed; the check only runs when the probe itself cannot open the file.
    QFile::setPermissions(locked, QFileDevice::Permissions{});
    QFile probe(locked);
    if (!probe.open(QIODevice::ReadOnly)) {  // root reads everything
        EXPECT_EQ(ReadQuestionFile(locked).status, FileStatus::Unreadable);
    }
}

}  // namespace
