/*
 * Tests toRtf on single fragments, and RtfWriter and RtfTables on whole documents. The document
 * test parses the output with readRtf, a small reader defined here that follows brace groups and
 * records each character's bold, italic, underline, super, sub, colour index and font index. This
 * lets the test check formats per character rather than by matching text. Further tests check that
 * one colour table serves all paragraphs and that named colours have Qt's values.
 */
#include "question/RtfWriter.h"
#include "question/RichTextModel.h"

#include <QColor>

#include <gtest/gtest.h>

namespace {

using namespace richtext;

std::string show(const QString& text) {
    return text.toStdString();
}

// ---------------------------------------------------------------------------------------
// RTF

struct RtfCase {
    const char* name;
    QString rich;
    QString rtf;
};

TEST(RichTextRtf, WritesFragments) {
    const RtfCase cases[] = {
        {"bold Chinese", "<b>中</b>文", "{\\b \\u20013?}\\u25991?"},
        {"code units above 0x7FFF are negative", "题", "\\u-26472?"},
        {"surrogate pair as two escapes", "𠀀", "\\u-10176?\\u-9216?"},
        {"superscript", "x<sup>2</sup>", "x{\\super 2}"},
        {"subscript", "H<sub>2</sub>O", "H{\\sub 2}O"},
        {"colour", "<span style=\"color:red\">R</span>", "{\\cf1 R}"},
        {"everything at once",
         "<span style=\"color:#0000ff\"><b><i><u><sup>n</sup></u></i></b></span>",
         "{\\b\\i\\ul\\super\\cf1 n}"},
        {"point size in half-points", "<span style=\"font-size:10.5pt\">x</span>", "{\\fs21 x}"},
        {"pixel size", "<span style=\"font-size:16px\">x</span>", "{\\fs24 x}"},
        {"RTF specials escaped", "a{b}\\c", "a\\{b\\}\\\\c"},
        {"line break", "a<br/>b", "a\\line b"},
        {"space after a group", "<b>a</b> b", "{\\b a} b"},
        {"tab and no-break space", "a\tb&nbsp;c", "a\\tab b\\~c"},
        {"entities decoded first", "&lt;&amp;&gt;", "<&>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(toRtf(c.rich)), show(c.rtf));
    }
}

// A small RTF reader, enough to see what a word processor would see: the text with its
// bold, italic, superscript, subscript and colour per character.
struct RtfChar {
    // color and font hold table indices, with 0 as the default entry.
    QChar c;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool super = false;
    bool sub = false;
    int color = 0;
    int font = 0;
};

// balanced becomes false on a '}' with no open group, or when groups are still open at the end.
struct RtfRead {
    QList<RtfChar> chars;
    bool balanced = true;

    QString text() const {
        QString out;
        for (const auto& ch : chars) {
            out += ch.c;
        }
        return out;
    }
    // Returns the format of the first character of the first match. When nothing matches, it
    // returns a shared default, so the checks see false or 0.
    const RtfChar& at(const QString& what) const {
        static const RtfChar none;
        const qsizetype i = text().indexOf(what);
        return i < 0 ? none : chars.at(i);
    }
};

RtfRead readRtf(const QString& rtf) {
    struct State {
        RtfChar format;
        bool hidden = false;
    };
    RtfRead read;
    QList<State> stack = {State{}};
    int fallback = 0;
    const auto put = [&](QChar c) {
        if (fallback > 0) {
            --fallback;
        } else if (!stack.last().hidden) {
            RtfChar ch = stack.last().format;
            ch.c = c;
            read.chars.append(ch);
        }
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf.at(i);
        if (c == u'{') {
            stack.append(stack.last());
        } else if (c == u'}') {
            // The stack starts with one state, so a '}' at depth 1 has no matching '{' and ends
            // the read.
            if (stack.size() == 1) {
                read.balanced = false;
                return read;
            }
            stack.removeLast();
        } else if (c == u'\r' || c == u'\n') {
            continue;
        } else if (c != u'\\') {
            put(c);
        } else if (i + 1 < rtf.size() && QStringLiteral("\\{}").contains(rtf.at(i + 1))) {
            put(rtf.at(++i));
        } else if (i + 1 < rtf.size() && rtf.at(i + 1) == u'~') {
            ++i;
            put(QChar(0xA0));
        } else if (i + 1 < rtf.size() && rtf.at(i + 1) == u'*') {
            ++i;
            stack.last().hidden = true;
        } else if (i + 1 < rtf.size() && rtf.at(i + 1) == u'\'') {
            // Skips the quote and two hex digits and stands in '?', because this reader does not
            // decode code pages.
            i += 3;
            put(u'?');
        } else {
            // A control word is letters, then an optional signed number, then one optional space
            // that belongs to the word.
            qsizetype j = i + 1;
            while (j < rtf.size() && rtf.at(j).isLetter()) {
                ++j;
            }
            const QString word = rtf.mid(i + 1, j - i - 1);
            const qsizetype numberStart = j;
            if (j < rtf.size() && rtf.at(j) == u'-') {
                ++j;
            }
            while (j < rtf.size() && rtf.at(j).isDigit()) {
                ++j;
            }
            const bool hasNumber = j > numberStart;
            const int number = rtf.mid(numberStart, j - numberStart).toInt();
            if (j < rtf.size() && rtf.at(j) == u' ') {
                ++j;
            }
            // Points at the last consumed character, because the for loop adds one.
            i = j - 1;
            RtfChar& f = stack.last().format;
            // A bare \b turns the format on, and \b0 turns it off.
            const bool on = !hasNumber || number != 0;
            if (word == "b") {
                f.bold = on;
            } else if (word == "i") {
                f.italic = on;
            } else if (word == "ul") {
                f.underline = on;
            } else if (word == "super") {
                f.super = true;
            } else if (word == "sub") {
                f.sub = true;
            } else if (word == "cf") {
                f.color = number;
            } else if (word == "f") {
                f.font = number;
            } else if (word == "line" || word == "par") {
                put(u'\n');
            } else if (word == "tab") {
                put(u'\t');
            } else if (word == "u") {
                // The cast wraps a negative value back to its code unit: -26472 becomes 0x9898.
                put(QChar(static_cast<char16_t>(number)));
                fallback = 1;
            } else if (word == "fonttbl" || word == "colortbl") {
                // The contents of these groups are table entries, not document text.
                stack.last().hidden = true;
            }
        }
    }
    read.balanced = read.balanced && stack.size() == 1;
    return read;
}

TEST(RichTextRtf, WritesADocumentThatReadsBack) {
    RtfWriter writer;
    // fromPlainText output containing braces makes the writer escape them.
    writer.addParagraph(fromPlainText("试卷名：样卷 {第1套}"));
    writer.addParagraph(
        "001、 <b>粗体</b>和<span style=\"color:#ff0000\">红色</span>"
        "，E=mc<sup>2</sup>，H<sub>2</sub>O");
    writer.addParagraph(
        "<span style=\"color:blue\">蓝</span><span style=\"color:red\">又红</span>"
        "<br/>𠀀<span style=\"font-family:楷体_GB2312\">楷</span>");
    const QString rtf = writer.document();

    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1")) << show(rtf);
    EXPECT_TRUE(
        rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun{\\*\\falt Noto Sans CJK "
                     "SC};}{\\f1\\fnil\\fcharset134 \\'bf\\'ac\\'cc\\'e5_GB2312;}}"))
        << show(rtf);
    // One colour table for the whole document: red is 1 everywhere, blue 2.
    EXPECT_TRUE(rtf.contains("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"))
        << show(rtf);
    // \cf1 appears twice, for 红色 and 又红 in different paragraphs. This shows the colour indices are
    // shared across the whole document.
    EXPECT_EQ(rtf.count("\\cf1 "), 2);
    EXPECT_EQ(rtf.count("\\cf2 "), 1);
    for (const QChar c : rtf) {
        ASSERT_LT(c.unicode(), 128) << "RTF must be 7-bit";
    }

    const RtfRead read = readRtf(rtf);
    ASSERT_TRUE(read.balanced);
    // Each paragraph ends in a newline, and the <br/> in the third paragraph splits 蓝又红 from 𠀀楷.
    EXPECT_EQ(show(read.text()), show(QStringLiteral("试卷名：样卷 {第1套}\n"
                                                     "001、 粗体和红色，E=mc2，H2O\n"
                                                     "蓝又红\n𠀀楷\n")));
    EXPECT_TRUE(read.at("粗体").bold);
    EXPECT_FALSE(read.at("和").bold);
    EXPECT_EQ(read.at("红色").color, 1);
    // at() takes the first character of the first match, so "2，H" picks the superscript 2 rather
    // than the subscript one.
    EXPECT_TRUE(read.at("2，H").super);
    EXPECT_TRUE(read.at("2O").sub);
    // The first "O" in the text is the one in H2O, so this checks that the subscript ended.
    EXPECT_FALSE(read.at("O").sub);
    EXPECT_EQ(read.at("蓝").color, 2);
    EXPECT_EQ(read.at("又红").color, 1);
    EXPECT_EQ(read.at("楷").font, 1);
    // rtfDocument on a list must give the same document as adding the same paragraphs to a writer
    // one by one.
    EXPECT_EQ(rtfDocument({"a", "<b>b</b>"}), [] {
        RtfWriter w;
        w.addParagraph("a");
        w.addParagraph("<b>b</b>");
        return w.document();
    }());
}

// The colour names we accept are the ones Qt knows, with the same values.
TEST(RichTextRtf, NamedColoursMatchQt) {
    for (const QString& name : QColor::colorNames()) {
        if (name == QLatin1String("transparent")) {
            continue;
        }
        // A fresh table for each name, so every accepted name gets index 1.
        RtfTables tables;
        EXPECT_EQ(tables.colorIndex(name), 1) << show(name);
        const QColor color(name);
        EXPECT_EQ(show(tables.colorTable()),
                  show(QStringLiteral("{\\colortbl;\\red%1\\green%2\\blue%3;}")
                           .arg(color.red())
                           .arg(color.green())
                           .arg(color.blue())))
            << show(name);
    }
    RtfTables tables;
    // An unknown name gets 0, the default colour. #abc and #AABBCC then share entry 1, so the
    // short form expands and case does not matter.
    EXPECT_EQ(tables.colorIndex("windowtext"), 0);
    EXPECT_EQ(tables.colorIndex("#abc"), 1);
    EXPECT_EQ(tables.colorIndex("#AABBCC"), 1);
}

}  // namespace
