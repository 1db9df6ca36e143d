/*
 * Checks that ReadSmartText and ReadSmartTable turn the many ways people write question banks into
 * the same questions, and that SettleQuestion reshapes a question whose type was changed. Each
 * question is flattened to one "type|stem|options|answer" line, so every case is compared as one
 * multi-line string, and a failure shows the whole set side by side. Other tests check the line
 * numbers, explanations, skipped lines and warnings the reader reports, and how LooksLikeTable
 * tells a table from numbered text.
 */
#include "transfer/SmartReader.h"

#include <gtest/gtest.h>

namespace {

using namespace transfer::smart;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// "type|stem|options|answer" with the options that are set joined by "/".
QString describe(const SmartQuestion& q) {
    QStringList options;
    for (const QString& o : q.options) {
        if (!o.isEmpty()) {
            options << o;
        }
    }
    // The stem, options and answer go into one multi-argument arg call, so a "%1" inside a stem or
    // answer is not substituted again the way a chained arg would.
    return QStringLiteral("%1|%2|%3|%4").arg(q.type).arg(q.stem, options.join(u'/'), q.answer);
}

QStringList describeAll(const SmartResult& result) {
    QStringList out;
    for (const SmartQuestion& q : result.questions) {
        out << describe(q);
    }
    return out;
}

// Joining with newlines into a std::string makes gtest print both sides as readable lines when
// they differ.
std::string show(const QStringList& list) {
    return list.join(QStringLiteral("\n")).toStdString();
}

// One named input text and the flattened lines it must produce, in order; ReadsTables reuses it.
struct ShapeCase {
    const char* name;
    const char* text;
    std::vector<const char*> expected;
};

// Each shape people write, in a small text of its own.
TEST(SmartReader, ReadsEachShape) {
    const ShapeCase cases[] = {
        {"numbering styles, no blank lines",
         "1.甲题\nA.x\nB.y\nC.z\n答案：A\n2、乙题\nA.x\nB.y\nC.z\n答案：B\n3．丙题\nA.x\nB.y\nC.z\n"
         "答案：C\n（4）丁题\nA.x\nB.y\nC.z\n答案：A\n第5题 戊题\nA.x\nB.y\nC.z\n答案：B\n6) 己题\n"
         "A.x\nB.y\nC.z\n答案：C",
         {"2|甲题|x/y/z|A", "2|乙题|x/y/z|B", "2|丙题|x/y/z|C", "2|丁题|x/y/z|A", "2|戊题|x/y/z|B",
          "2|己题|x/y/z|C"}},
        {"headings, header, scores, rulers, numbering restarts",
         "电工复习题\n总分：100分 考试时间：60分钟\n=========\n一、单选题（共2题，2.0分）\n1. 甲\n"
         "A. x\nB. y\nC. z\n答案：B\n4.0 分\n------\n二. 判断题（共1题，1.0分）\n1. 乙\n答案：对\n"
         "三、多选题\n1. 丙\nA. x\nB. y\nC. z\n答案：AC\n第01讲 总论\n1. 丁\nA. x\nB. y\nC. z\n"
         "答案：C",
         {"2|甲|x/y/z|B", "1|乙|正确/错误|A", "8|丙|x/y/z|AC", "2|丁|x/y/z|C"}},
        {"option spellings, indented, several on a line, up to F",
         "1. 甲\n  A、x\n  B、y\n  C、z\n答案：C\n\n2. 乙\n(A) x\n(B) y\n(C) z\n答案：A\n\n"
         "3. 丙\nA) x\nB) y\nC) z\n答案：B\n\n4. 丁\nＡ．x\nＢ．y\nＣ．z\n答案：Ａ\n\n"
         "5. 戊\nA. x    B. y\tC. z\tD. w\n答案：D\n\n6. 己\nA.x  B.y\nC.z  D.w\n答案：B\n\n"
         "7. 庚\nA.a B.b C.c D.d E.e F.f\n答案：ABF",
         {"2|甲|x/y/z|C", "2|乙|x/y/z|A", "2|丙|x/y/z|B", "2|丁|x/y/z|A", "2|戊|x/y/z/w|D",
          "2|己|x/y/z/w|B", "8|庚|a/b/c/d/e/f|ABF"}},
        {"answer labels and several labels on a line",
         "1. 甲\nA.x\nB.y\nC.z\n参考答案: B\n2. 乙\nA.x\nB.y\nC.z\n正确答案：C\n3. 丙\nA.x\nB.y\n"
         "C.z\n【答案】A\n4. 丁\nA.x\nB.y\nC.z\n答：B\n5. 戊\nA.x\nB.y\nC.z\n我的答案:B正确答案:C\n"
         "6. 己\nA.x\nB.y\nC.z\n我的答案：A 得分：0.0分 正确答案：B",
         {"2|甲|x/y/z|B", "2|乙|x/y/z|C", "2|丙|x/y/z|A", "2|丁|x/y/z|B", "2|戊|x/y/z|C",
          "2|己|x/y/z|B"}},
        {"answers inside the question's brackets",
         "1. 下列正确的是（ B ）。\nA.x\nB.y\nC.z\n2. 下列正确的有( ABC )\nA.x\nB.y\nC.z\nD.w\n"
         "3. 全选（ABCDEF）\nA.a\nB.b\nC.c\nD.d\nE.e\nF.f",
         {"2|下列正确的是（  ）。|x/y/z|B", "8|下列正确的有(  )|x/y/z/w|ABC",
          "8|全选（  ）|a/b/c/d/e/f|ABCDEF"}},
        {"multiple answers spelled every way",
         "1. 一\nA.x\nB.y\nC.z\nD.w\n答案：ABD\n2. 二\nA.x\nB.y\nC.z\nD.w\n答案：A,B,D\n"
         "3. 三\nA.x\nB.y\nC.z\nD.w\n答案：A, B, D\n4. 四\nA.x\nB.y\nC.z\nD.w\n答案：A B D\n"
         "5. 五\nA.x\nB.y\nC.z\nD.w\n答案：A、B、D",
         {"8|一|x/y/z/w|ABD", "8|二|x/y/z/w|ABD", "8|三|x/y/z/w|ABD", "8|四|x/y/z/w|ABD",
          "8|五|x/y/z/w|ABD"}},
        {"true/false spellings, in brackets, as pseudo-options",
         "1. 甲\n答案：√\n2. 乙\n答案：×\n3. 丙\n答案：正确\n4. 丁\n答案：错误\n5. 戊\n答案：T\n"
         "6. 己\n答案：false\n7. 庚（ ✓ ）\n8. 辛（❌）\n9. 壬\ntrue. 正确\nfalse. "
         "错误\n答案：false",
         {"1|甲|正确/错误|A", "1|乙|正确/错误|B", "1|丙|正确/错误|A", "1|丁|正确/错误|B",
          "1|戊|正确/错误|A", "1|己|正确/错误|B", "1|庚（  ）|正确/错误|A",
          "1|辛（  ）|正确/错误|B", "1|壬|正确/错误|B"}},
        {"type from tag, heading and answer",
         "一、多选题\n1. (多选题, 2.0 分) "
         "甲\nA.x\nB.y\nC.z\n答案：B\n2.【单选题】乙\nA.x\nB.y\nC.z\n"
         "答案：A\n二、简答题\n1. 丙\n答案：一句话\n三、填空题\n1. 丁____\n答案：四\n"
         "四、练习\n1. 戊\n答案：短\n2. "
         "己\n答案：很长的答案很长的答案很长的答案很长的答案很长的答案很长的答案"
         "很长的答案很长的答案很长的答案",
         {"8|甲|x/y/z|B", "2|乙|x/y/z|A", "15|丙||一句话", "14|丁____||四", "14|戊||短",
          "15|己||很长的答案很长的答案很长的答案很长的答案很长的答案很长的答案很长的答案很长的答案"
          "很长的答案"}},
        {"markdown notes",
         "# 第一章\n## 单选题\n### 1. 甲\n- A. x\n- **B. y**\n- C. z\n\n### 2. 乙\n- A. x\n- B. y\n"
         "- C. z\n\n答案：`C`\n\n## 填空题\n3. 中国的首都是**北京**。\n4. 水的化学式是 `H2O`。",
         {"2|甲|x/y/z|B", "2|乙|x/y/z|C", "14|中国的首都是____。||北京",
          "14|水的化学式是 ____。||H2O"}},
        {"explanations, empty ones, knowledge points",
         "1. 甲\nA.x\nB.y\nC.z\n答案：A\n解析：因为甲\n知识点：\n2. 乙\nA.x\nB.y\nC.z\n答案：B\n"
         "答案解析：\n3. 丙\nA.x\nB.y\nC.z\n【答案】C\n【解析】第一行\n第二行",
         {"2|甲|x/y/z|A", "2|乙|x/y/z|B", "2|丙|x/y/z|C"}},
        {"questions without numbers, separated by blank lines (Aiken)",
         "标题\n\n什么是甲?\nA. x\nB. y\nC. z\nANSWER: B\n\n什么是乙?\nA. x\nB. y\nC. z\nANSWER: C",
         {"2|什么是甲?|x/y/z|B", "2|什么是乙?|x/y/z|C"}},
        {"look-alike characters",
         "1. ⽔是⽣命之源（ A ）\nA.对的\nB.错的\nC.不知",
         {"2|水是生命之源（  ）|对的/错的/不知|A"}},
    };
    for (const ShapeCase& c : cases) {
        const SmartResult result = ReadSmartText(u8(c.text));
        QStringList expected;
        for (const char* e : c.expected) {
            expected << u8(e);
        }
        // The case name is attached to the failure, because every case runs inside the same test.
        EXPECT_EQ(show(describeAll(result)), show(expected)) << c.name;
        for (const SmartQuestion& q : result.questions) {
            // A question may carry warnings only when it has a sixth option, which the reader
            // reports as lying beyond A to E; any other warning on these well-formed texts fails
            // the case.
            EXPECT_TRUE(q.warnings.isEmpty() || q.options[5].size() > 0)
                << c.name << ": " << show(q.warnings);
        }
    }
}

TEST(SmartReader, KeepsExplanationsAndLines) {
    const SmartResult result =
        ReadSmartText(u8("题库\n\n1. 甲\nA.x\nB.y\nC.z\n答案：A\n解析：因为甲\n\n2. "
                         "乙\n答案：四\n【解析】第一行\n第二行"));
    ASSERT_EQ(result.questions.size(), 2);
    EXPECT_EQ(result.questions[0].explanation, u8("因为甲"));
    EXPECT_EQ(result.questions[0].firstLine, 3);
    EXPECT_EQ(result.questions[0].lastLine, 8);
    EXPECT_EQ(result.questions[1].explanation, u8("第一行\n第二行"));
    EXPECT_EQ(result.questions[1].firstLine, 10);
    EXPECT_EQ(result.questions[1].lastLine, 13);
    ASSERT_EQ(result.skipped.size(), 1);
    EXPECT_EQ(result.skipped[0].line, 1);
    EXPECT_EQ(result.skipped[0].reason, TitleReason());
}

// What the reader doubts, it says: per question, and per line it could not place.
TEST(SmartReader, WarnsAndListsWhatItDidNotUnderstand) {
    const std::pair<const char*, const char*> doubts[] = {
        {"1. 甲\nA.x\nB.y\nC.z", "未找到答案"},
        {"1. 甲\nA.x\nB.y\nC.z\n我的答案：A", "只找到“我的答案”，未见正确答案"},
        {"一、单选题\n1. 甲\nA.x\nB.y\nC.z\n答案：AB", "标为单选题，答案却有 2 个"},
        {"1. 甲\nA.x\nB.y\nC.z\n答案：D", "答案 D 不在选项中"},
        {"1. 甲\nA.x\nB.y\nC.z\n答案：北京", "答案“北京”不是选项字母"},
        {"1. 甲\n答案：B", "答案是选项字母，却没有找到选项"},
        {"1. 只有题干", "未找到选项和答案，作为知识题导入"},
        {"1. 甲\nA.a\nB.b\nC.c\nD.d\nE.e\nF.f\n答案：F", "选项 F 超出 A～E，导入时舍去"},
    };
    // Each text holds one question, and that question must carry the given warning and a
    // confidence below 1.0.
    for (const auto& [text, warning] : doubts) {
        const SmartResult result = ReadSmartText(u8(text));
        ASSERT_EQ(result.questions.size(), 1) << text;
        EXPECT_TRUE(result.questions[0].warnings.contains(u8(warning)))
            << text << ": " << show(result.questions[0].warnings);
        EXPECT_LT(result.questions[0].confidence, 1.0) << text;
    }

    const SmartResult none = ReadSmartText(u8("这是一封信\n\n亲爱的同学：\n你好！\n祝好"));
    EXPECT_TRUE(none.questions.isEmpty());
    ASSERT_EQ(none.skipped.size(), 4);
    EXPECT_EQ(none.skipped[3].line, 5);
    EXPECT_EQ(none.skipped[3].text, u8("祝好"));

    const SmartResult mixed =
        ReadSmartText(u8("1. 甲\nA.x\nB.y\nC.z\n答案：A\n\n一段闲话\n\n2. 乙\n答案：对"));
    ASSERT_EQ(mixed.questions.size(), 2);
    ASSERT_EQ(mixed.skipped.size(), 1);
    EXPECT_EQ(mixed.skipped[0].line, 7);
    EXPECT_EQ(mixed.skipped[0].reason, NotReadReason());
}

TEST(SmartReader, NumberedPointsInsideAnAnswerStayThere) {
    // After "答：" the lines "1、" and "2、" are expected to stay in the answer, while "2. 乙" still
    // starts a new question.
    const SmartResult result = ReadSmartText(
        u8("一、简答题\n1. 甲有哪些作用？\n答：\n1、第一点\n2、第二点\n2. 乙\n答案：很短"));
    EXPECT_EQ(show(describeAll(result)),
              show({u8("15|甲有哪些作用？||1、第一点\n2、第二点"), u8("15|乙||很短")}));
}

TEST(SmartReader, ReadsTables) {
    const ShapeCase cases[] = {
        {"tab-separated, no header, number answers",
         "甲\tx\ty\tz\t2\n乙\tx\ty\tz\tw\tAC\n丙\t对\t错\t1",
         {"2|甲|x/y/z|B", "8|乙|x/y/z/w|AC", "1|丙|对/错|A"}},
        {"csv with a header row and quotes",
         "序号,题型,题干,A,B,C,D,答案,解析\n1,单选题,\"甲, 带逗号\",x,y,z,w,B,因为\n"
         "2,判断题,乙,,,,,错,\n3,多选题,\"丙\n两行\",x,y,z,,A C,",
         {"2|甲, 带逗号|x/y/z/w|B", "1|乙|正确/错误|B", "8|丙\n两行|x/y/z|AC"}},
    };
    // The separators pair with the cases by index: tab for the first case, comma for the CSV case.
    const QChar separators[] = {u'\t', u','};
    for (size_t k = 0; k < std::size(cases); ++k) {
        const ShapeCase& c = cases[k];
        // In the tab case a number answer stands for a letter, so "2" becomes B, and a row with
        // options 对/错 and answer 1 becomes type 1 with answer A.
        const SmartResult result = ReadSmartTable(u8(c.text), separators[k]);
        QStringList expected;
        for (const char* e : c.expected) {
            expected << u8(e);
        }
        EXPECT_EQ(show(describeAll(result)), show(expected)) << c.name;
    }
    // Tab-separated rows count as a table, but numbered text with tabs only between its options
    // does not.
    EXPECT_TRUE(LooksLikeTable(u8("甲\tx\ty\t2\n乙\tx\ty\t1")));
    EXPECT_FALSE(LooksLikeTable(u8("1. 甲\nA.x\tB.y\tC.z\n答案：A")));
}

TEST(SmartReader, SettlesAChangedType) {
    // value(0) yields a default question if nothing was read, so the later checks fail instead of
    // crashing.
    SmartQuestion q = ReadSmartText(u8("1. 甲\nA.x\nB.y\nC.z\n答案：AC")).questions.value(0);
    q.type = 1;
    SettleQuestion(q);
    // Narrowing the answer "AC" to type 1 keeps only its first letter.
    EXPECT_EQ(q.answer, u8("A"));  // a true/false answer is one of A, B
    q.type = 14;
    q.answer = u8(" 北京 ");
    SettleQuestion(q);
    // For type 14 the answer is trimmed and the options are cleared, so describe prints "||".
    EXPECT_EQ(describe(q), u8("14|甲||北京"));
    q.type = 0;
    SettleQuestion(q);
    EXPECT_EQ(q.answer, u8("E"));
    // For type 0 the answer becomes E, and a fixed sentence is written into the fifth option slot.
    EXPECT_EQ(q.options[4], u8("以上知识已经学会了，点击此处学习下一题。"));
}

}  // namespace
