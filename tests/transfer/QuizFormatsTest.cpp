/*
 * Checks the GIFT and Moodle XML readers and writers by turning each read question into one
 * pipe-joined line of type, stem, non-empty options, answer and explanation, then comparing those
 * lines with expected lists. The table-driven tests run each case under SCOPED_TRACE, so a failure
 * names its case. The Moodle XML tests also cover embedded pictures and refusal of DTD
 * declarations and broken input. The last test writes a paper with the writers and reads it back
 * through both readers, expecting the same lines it started from.
 */
#include "question/QuestionType.h"
#include "transfer/QuizFormats.h"

#include <gtest/gtest.h>

namespace {

using namespace transfer;

// type|stem|options joined by "/"|answer|explanation
QString describe(const smart::SmartQuestion& q) {
    // Empty option slots are left out, so options {"正确","错误","",""} give "正确/错误" and only filled
    // options are compared.
    QStringList options;
    for (const QString& o : q.options) {
        if (!o.isEmpty()) {
            options << o;
        }
    }
    // The int arg fills %1; the four-string arg then fills the lowest remaining markers, %2 to %5,
    // in order.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(q.type)
        .arg(q.stem, options.join(u'/'), q.answer, q.explanation);
}

// Lines keep the reader's order, so each comparison also checks question order.
QStringList describeAll(const smart::SmartResult& result) {
    QStringList out;
    for (const auto& q : result.questions) {
        out << describe(q);
    }
    return out;
}

// One GIFT case: name labels the trace, text is UTF-8 GIFT source, and expected holds one
// describe() line per question, in order.
struct Case {
    const char* name;
    const char* text;
    QStringList expected;
};

// The cases show the reader's rules. Positive weights on 二 and 四 make type 8 with answer "AB". A
// "//" line is ignored and a blank line separates questions. {T} and {FALSE} give 正确/错误 with
// answer A or B. "####" starts the explanation. Backslash escapes are unescaped, and text without
// braces is type 0. Braces inside the stem become "____".
TEST(QuizFormatsTest, ReadsGiftQuestionsOfEachType) {
    const QList<Case> cases = {
        {"single",
         "::q1:: 中国的首都是？ {=北京 ~上海 ~广州 ####北京是首都}",
         {"2|中国的首都是？|北京/上海/广州|A|北京是首都"}},
        {"multiple by weights",
         "哪些是偶数？ {~%50%二 ~%50%四 ~%-100%三}",
         {"8|哪些是偶数？|二/四/三|AB|"}},
        {"true false",
         "// a comment\n地球是圆的。{T}\n\n太阳绕地球转。{FALSE####错}",
         {"1|地球是圆的。|正确/错误|A|", "1|太阳绕地球转。|正确/错误|B|错"}},
        {"short answer", "水的化学式是 {=H2O =h2o}", {"14|水的化学式是||H2O|"}},
        {"essay with answer label",
         "简述光合作用。{####参考答案：吸收光能\\n见课本}",
         {"15|简述光合作用。||吸收光能|见课本"}},
        {"description and escapes",
         "注意：本节 1\\+1\\=2 \\{说明\\}",
         {"0|注意：本节 1+1=2 {说明}|||"}},
        {"answer in the middle",
         "中国 {=长城 ~黄河} 是古代工程。",
         {"2|中国 ____ 是古代工程。|长城/黄河|A|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The literals are UTF-8 bytes, so they are decoded before parsing.
        const smart::SmartResult result = quiz::ReadGift(QString::fromUtf8(c.text));
        QStringList got = describeAll(result);
        // A knowledge item gets its one option when it is settled; compare without it.
        for (QString& line : got) {
            // section(u'|', 0, 1) keeps fields 0 and 1 (type and stem). So "0|stem|opt|x|y"
            // becomes "0|stem|||" and the option added to a knowledge item is not compared.
            if (line.startsWith(u"0|")) {
                line = line.section(u'|', 0, 1) + QStringLiteral("|||");
            }
        }
        // Streaming the actual lines means a failure shows everything read, not just a mismatch.
        EXPECT_EQ(got, c.expected) << got.join(u'\n').toStdString();
    }
}

TEST(QuizFormatsTest, GiftTellsWhatItCouldNotRead) {
    const smart::SmartResult result =
        quiz::ReadGift(QStringLiteral("$CATEGORY: 第一章\n\n没有结束 {=甲 ~乙\n\n好题 {T}"));
    ASSERT_EQ(result.questions.size(), 1);
    EXPECT_EQ(result.questions.at(0).firstLine, 5);
    ASSERT_EQ(result.skipped.size(), 2);
    EXPECT_EQ(result.skipped.at(0).line, 1);
    EXPECT_EQ(result.skipped.at(1).line, 3);
}

// The category entry yields neither a question nor a skip, since only "matching" is skipped. The
// CDATA HTML is stripped and &amp; decoded, giving "1 & 1 等于几？". The answer with fraction 100
// gives B, and generalfeedback becomes the explanation. Fractions 50/-100/50 give "AC". For
// true/false, the false answer at 100 gives B. For essays, graderinfo becomes the answer.
TEST(QuizFormatsTest, ReadsMoodleXmlQuestionsOfEachType) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<quiz>
  <question type="category"><category><text>$course$/第一章</text></category></question>
  <question type="multichoice">
    <name><text>q1</text></name>
    <questiontext format="html"><text><![CDATA[<p>1 &amp; 1 等于<b>几</b>？</p>]]></text></questiontext>
    <generalfeedback format="html"><text>因为 1+1=2</text></generalfeedback>
    <single>true</single>
    <answer fraction="0"><text>1</text><feedback><text>不对</text></feedback></answer>
    <answer fraction="100"><text>2</text></answer>
  </question>
  <question type="multichoice">
    <questiontext><text>选出质数</text></questiontext>
    <single>false</single>
    <answer fraction="50"><text>2</text></answer>
    <answer fraction="-100"><text>4</text></answer>
    <answer fraction="50"><text>5</text></answer>
  </question>
  <question type="truefalse">
    <questiontext><text>水是液体。</text></questiontext>
    <answer fraction="0"><text>true</text></answer>
    <answer fraction="100"><text>false</text></answer>
  </question>
  <question type="shortanswer">
    <questiontext><text>首都？</text></questiontext>
    <answer fraction="100"><text>北京</text></answer>
  </question>
  <question type="essay">
    <questiontext><text>论述</text></questiontext>
    <graderinfo format="html"><text>要点一</text></graderinfo>
  </question>
  <question type="matching"><questiontext><text>配对</text></questiontext></question>
</quiz>)";
    smart::SmartResult result;
    // ReadMoodleXml reports success by its return value and fills result through the reference.
    ASSERT_TRUE(quiz::ReadMoodleXml(xml, result));
    const QStringList expected = {
        "2|1 & 1 等于几？|1/2|B|因为 1+1=2",
        "8|选出质数|2/4/5|AC|",
        "1|水是液体。|正确/错误|B|",
        "14|首都？||北京|",
        "15|论述||要点一|",
    };
    EXPECT_EQ(describeAll(result), expected) << describeAll(result).join(u'\n').toStdString();
    ASSERT_EQ(result.skipped.size(), 1);
    // A skipped question records its Moodle type name as its text.
    EXPECT_EQ(result.skipped.at(0).text, QStringLiteral("matching"));
}

QByteArray withPicture(const QByteArray& files) {
    return "<quiz><question type=\"essay\"><questiontext format=\"html\">"
           "<text><![CDATA[看图 <img src=\"@@PLUGINFILE@@/a.png\">]]></text>" +
           files + "</questiontext></question></quiz>";
}

QByteArray file(const char* name, const QByteArray& bytes) {
    return QByteArray("<file name=\"") + name + "\" encoding=\"base64\">" + bytes.toBase64() +
           "</file>";
}

TEST(QuizFormatsTest, MoodleXmlPictureBecomesTheQuestionsPicture) {
    // An eight-byte PNG signature followed by 40 filler bytes.
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(40, 'x');
    struct PictureCase {
        const char* name;
        QByteArray files;
        QByteArray picture;
        const char* type;
        const char* warning;
    };
    // With two files, only the first is kept, plus a warning. A ".JPEG" name gives type "jpg" with
    // no warning, even though the bytes are PNG. 600000 bytes is over the 500K limit. A .bmp name
    // is refused by its type. Invalid base64 is refused as bad data. Each refused picture leaves
    // picture and pictureType empty.
    const QList<PictureCase> cases = {
        {"first of two", file("a.png", png) + file("b.jpg", "second picture"), png, "png",
         "只导入了第一张图片"},
        {"jpeg", file("photo.JPEG", png), png, "jpg", ""},
        {"too large",
         file("big.png", QByteArray(600000, 'x')),
         {},
         "",
         "图片未导入：图片文件不要大于500K"},
        {"not a picture type", file("a.bmp", png), {}, "", "图片未导入：文件类型有误"},
        {"broken base64",
         "<file name=\"a.png\" encoding=\"base64\">!!**</file>",
         {},
         "",
         "图片未导入：图片数据有误"},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        smart::SmartResult result;
        ASSERT_TRUE(quiz::ReadMoodleXml(withPicture(c.files), result));
        ASSERT_EQ(result.questions.size(), 1);
        const smart::SmartQuestion& q = result.questions.at(0);
        // The <img> tag is removed and the trailing space trimmed, leaving just "看图".
        EXPECT_EQ(q.stem, QStringLiteral("看图"));
        EXPECT_EQ(q.picture, c.picture);
        EXPECT_EQ(q.pictureType, QString::fromUtf8(c.type));
        const QString warnings = q.warnings.join(u'|');
        // An empty expected warning requires no warnings at all. Otherwise only the prefix is
        // checked, so the message may continue after it.
        EXPECT_TRUE(QString::fromUtf8(c.warning).isEmpty()
                        ? warnings.isEmpty()
                        : warnings.startsWith(QString::fromUtf8(c.warning)))
            << warnings.toStdString();
    }
}

TEST(QuizFormatsTest, RefusesMoodleXmlWithEntitiesOrBrokenXml) {
    // Covers an internal entity declaration, an external SYSTEM identifier, truncated XML and text
    // that is not XML; each must make ReadMoodleXml return false.
    const QList<QByteArray> bad = {
        "<?xml version=\"1.0\"?><!DOCTYPE quiz [<!ENTITY a \"aaaa\">]><quiz>&a;</quiz>",
        "<?xml version=\"1.0\"?><!DOCTYPE quiz SYSTEM \"file:///etc/passwd\"><quiz/>",
        "<quiz><question type=\"essay\">",
        "not xml at all",
    };
    for (const QByteArray& xml : bad) {
        SCOPED_TRACE(xml.toStdString());
        smart::SmartResult result;
        EXPECT_FALSE(quiz::ReadMoodleXml(xml, result));
    }
}

QList<quiz::QuizQuestion> paperQuestions() {
    // Stem and option text contain < & { } ~ = # :, and the explanation contains a newline, so
    // both writers must escape these and the readers must restore them.
    quiz::QuizQuestion single{2, QStringLiteral("a < b 且 c & d？"), {}, "C", "看\n两行"};
    single.options[0] = QStringLiteral("甲");
    single.options[1] = QStringLiteral("乙 {特殊} ~=#:");
    single.options[2] = QStringLiteral("丙");
    quiz::QuizQuestion multiple{8, QStringLiteral("多选"), {}, "ABD", ""};
    for (int k = 0; k < 4; ++k) {
        multiple.options[k] = QStringLiteral("选项%1").arg(k + 1);
    }
    quiz::QuizQuestion yes{1, QStringLiteral("对吗"), {"正确", "错误"}, "A", "是的"};
    quiz::QuizQuestion no{1, QStringLiteral("错吗"), {"正确", "错误"}, "B", ""};
    // The fill-in answer contains "=", which is significant in GIFT answers.
    quiz::QuizQuestion fill{14, QStringLiteral("填空 ____ 处"), {}, "答案=1", "解析"};
    quiz::QuizQuestion worked{15, QStringLiteral("解答"), {}, "参考要点", "评分说明"};
    quiz::QuizQuestion knowledge{0, QStringLiteral("知识点：说明"), {}, "", ""};
    return {single, multiple, yes, no, fill, worked, knowledge};
}

QStringList describePaper(const QList<quiz::QuizQuestion>& questions) {
    QStringList out;
    for (const auto& q : questions) {
        QStringList options;
        // Options count only for choice types, so options of fill-in, essay and knowledge
        // questions are ignored on both sides.
        if (question::IsChoice(q.type)) {
            for (const QString& o : q.options) {
                if (!o.isEmpty()) {
                    options << o;
                }
            }
        }
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(q.type)
                   .arg(q.question, options.join(u'/'), q.answer, q.explanation);
    }
    return out;
}

QStringList describeRead(const smart::SmartResult& result) {
    QStringList out;
    for (const auto& q : result.questions) {
        QStringList options;
        if (question::IsChoice(q.type)) {
            for (const QString& o : q.options) {
                if (!o.isEmpty()) {
                    options << o;
                }
            }
        }
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(q.type)
                   .arg(q.stem, options.join(u'/'),
                        question::IsKnowledge(q.type) ? QString() : q.answer, q.explanation);
    }
    return out;
}

TEST(QuizFormatsTest, RoundTripKeepsTypesOptionsAnswersAndExplanations) {
    const QList<quiz::QuizQuestion> paper = paperQuestions();
    // The document is the start, then each question numbered from 1, then the end; the GIFT text
    // is the questions joined in the same order.
    QString xml = quiz::MoodleXmlStart();
    QString gift;
    for (int i = 0; i < paper.size(); ++i) {
        xml += quiz::MoodleXmlQuestion(i + 1, paper.at(i));
        gift += quiz::GiftQuestion(i + 1, paper.at(i));
    }
    xml += quiz::MoodleXmlEnd();
    smart::SmartResult fromXml;
    ASSERT_TRUE(quiz::ReadMoodleXml(xml.toUtf8(), fromXml));
    EXPECT_EQ(describeRead(fromXml), describePaper(paper)) << xml.toStdString();
    const smart::SmartResult fromGift = quiz::ReadGift(gift);
    EXPECT_EQ(describeRead(fromGift), describePaper(paper)) << gift.toStdString();
    // The GIFT written here must read back with nothing skipped.
    EXPECT_TRUE(fromGift.skipped.isEmpty());
}

}  // namespace
