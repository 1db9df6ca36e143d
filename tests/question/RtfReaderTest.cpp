/*
 * Tests fromRtf, which reads RTF into the same rich-text subset the sanitiser emits. It checks a
 * table of hand-written inputs, some of them broken, and checks that fromRtf reads back what
 * rtfDocument writes.
 */
#include "question/RtfReader.h"
#include "question/RichTextSanitiser.h"
#include "question/RtfWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace richtext;

// The literals hold UTF-8 CJK text, so they have to be decoded as UTF-8.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(RtfReader, ReadsTheSubset) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\\rtf1 abc\\par def}", "abc<br/>def"},
        {"{\\rtf1 {\\b bold} plain {\\i\\ul x}}", "<b>bold</b> plain <i><u>x</u></i>"},
        {"{\\rtf1 H{\\sub 2}O x{\\super 2}}", "H<sub>2</sub>O x<sup>2</sup>"},
        {"{\\rtf1\\uc1 \\u20013?\\u-26472?}", "中题"},
        {"{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}", "中文"},
        {"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}{\\cf1 red}\\cf0 auto}",
         "<span style=\"color:#ff0000\">red</span>auto"},
        {"{\\rtf1\\fs24 normal {\\fs32 big}}", "normal <span style=\"font-size:16pt\">big</span>"},
        {"{\\rtf1{\\fonttbl{\\f0 SimSun;}{\\f1\\fcharset134 \\'bf\\'ac\\'cc\\'e5_GB2312;}}"
         "\\f0 a{\\f1 b}}",
         "a<span style=\"font-family:楷体_GB2312\">b</span>"},
        {"{\\rtf1{\\*\\generator x;}{\\info{\\title t}}{\\stylesheet{s;}}text}", "text"},
        {"{\\rtf1 a\\b b\\b0 c}", "a<b>b</b>c"},
        {"{\\rtf1 \\{x\\} \\\\ <&>}", "{x} \\ &lt;&amp;&gt;"},
        // Broken input still gives its text.
        {"{\\rtf1 {\\b open", "<b>open</b>"},
        {"}}text{\\", "text"},
        {"\\'zz\\u", ""},
    };
    for (const auto& [rtf, rich] : cases) {
        EXPECT_EQ(fromRtf(u8(rtf)).toStdString(), rich) << rtf;
    }
}

TEST(RtfReader, ReadsWhatTheWriterWrites) {
    const char* texts[] = {
        "plain &amp; simple<br/>second line",
        "<b>粗体</b>与<i>斜体</i>，R<sub>1</sub>=6Ω，10<sup>6</sup>",
        "<span style=\"color:#1a8b2a\">绿</span><span style=\"color:#ff0000\">红</span>",
        "<span style=\"font-size:16pt\">大字</span><u>下划线</u>",
        "emoji 😀 and ideographic　space",
    };
    for (const char* text : texts) {
        const QString rich = sanitize(u8(text));
        // rtfDocument ends every paragraph with a break, so reading it back gives the sanitised
        // text plus one <br/>.
        EXPECT_EQ(fromRtf(rtfDocument({rich})).toStdString(), (rich + u8("<br/>")).toStdString())
            << text;
    }
}

}  // namespace
