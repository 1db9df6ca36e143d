/*
 * Tests the rich-text sanitiser against Qt's own HTML, a live QTextDocument, hostile web
 * fragments, style values, block structure and random markup. Every expected result is written in
 * a small canonical subset: b, i, u, sup, sub, br, and span with a style attribute. Most cases go
 * through expectSanitized, which also requires that sanitising the output a second time changes
 * nothing. Other tests pair sanitize with toPlainText and fromPlainText, so the stored form must
 * keep the same text, and Qt must read the same formats back from it. The two randomised tests use
 * fixed seeds, so any failing input comes back on the next run.
 */
#include "question/RichTextSanitiser.h"
#include "question/RichTextModel.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace richtext;

// Converts to std::string so that gtest prints a failing value as readable text.
std::string show(const QString& text) {
    return text.toStdString();
}

// ---------------------------------------------------------------------------------------
// Sanitising

struct SanitizeCase {
    // Passed to SCOPED_TRACE, so a failure inside a table of cases names the case that failed.
    const char* name;
    QString html;
    QString expected;
};

// Checks a case twice. For "paragraphs", "<p>a</p><p>b</p>" must give "a<br/>b", and
// sanitize("a<br/>b") must then return "a<br/>b" unchanged.
void expectSanitized(const SanitizeCase& c) {
    SCOPED_TRACE(c.name);
    const QString once = sanitize(c.html);
    EXPECT_EQ(show(once), show(c.expected));
    // The second pass is compared with the first output, not with c.expected, so a wrong result
    // that is stable fails only the first check.
    EXPECT_EQ(show(sanitize(once)), show(once)) << "sanitize is not idempotent";
}

TEST(RichTextSanitize, ReducesAQtDocument) {
    // What QTextDocument::toHtml() writes: the body's default font must not become a span.
    const QString qtHtml = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
        "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta charset=\"utf-8\" />"
        "<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n"
        "li.unchecked::marker { content: \"\\2610\"; }\n</style></head>"
        "<body style=\" font-family:'Noto Sans'; font-size:10pt; font-weight:400; "
        "font-style:normal;\">\n"
        "<p style=\" margin-top:0px; margin-bottom:0px; -qt-block-indent:0; "
        "text-indent:0px;\">水的化学式是H<span style=\" vertical-align:sub;\">2</span>O，"
        "<span style=\" font-weight:700; color:#ff0000;\">重点</span>：E=mc<span "
        "style=\" vertical-align:super;\">2</span></p>\n"
        "<p style=\"-qt-paragraph-type:empty; margin-top:0px; margin-bottom:0px;\"><br /></p>\n"
        "<p style=\" margin-top:0px;\"><span style=\" font-family:'楷体'; font-size:14pt; "
        "font-style:italic; text-decoration: underline;\">A &amp; B</span></p></body></html>");
    // In the expected form, the body font and the paragraph margins are gone. Weight 700 becomes
    // <b> inside the colour span, and the empty paragraph adds a second <br/>. Italic and
    // underline become <i><u> inside a span that keeps only the size and the family.
    expectSanitized({"Qt document", qtHtml,
                     "水的化学式是H<sub>2</sub>O，<span style=\"color:#ff0000\"><b>重点</b></span>"
                     "：E=mc<sup>2</sup><br/><br/><span style=\"font-size:14pt;font-family:楷体\">"
                     "<i><u>A &amp; B</u></i></span>"});
}

// The stored form must come back from Qt's own rich-text engine with the same formats.
TEST(RichTextSanitize, KeepsFormatsOfALiveQtDocument) {
    QTextDocument source;
    QTextCursor cursor(&source);
    QTextCharFormat plain;
    QTextCharFormat boldRed;
    boldRed.setFontWeight(QFont::Bold);
    boldRed.setForeground(QColor(255, 0, 0));
    QTextCharFormat super;
    super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    QTextCharFormat sub;
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    cursor.insertText(QStringLiteral("普通 "), plain);
    cursor.insertText(QStringLiteral("粗红"), boldRed);
    cursor.insertText(QStringLiteral("x"), plain);
    cursor.insertText(QStringLiteral("2"), super);
    // A new block is a new paragraph. The two blocks in a row below leave an empty one, which is
    // the second <br/> before 末 in the expected form.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("H"), plain);
    cursor.insertText(QStringLiteral("2"), sub);
    cursor.insertText(QStringLiteral("O <&>"), plain);
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("末"), plain);

    // The input is whatever this Qt version's toHtml() writes, not a hand-made sample.
    const QString stored = sanitize(source.toHtml());
    EXPECT_EQ(show(stored),
              show(QStringLiteral("普通 <span style=\"color:#ff0000\"><b>粗红</b></span>"
                                  "x<sup>2</sup><br/>H<sub>2</sub>O &lt;&amp;&gt;"
                                  "<br/><br/>末")));
    // Paragraph breaks must come back as the same newlines that QTextDocument::toPlainText
    // reports.
    EXPECT_EQ(show(toPlainText(stored)), show(source.toPlainText()));

    QTextDocument shown;
    shown.setHtml(stored);
    // A found selection reports the format of its last character.
    EXPECT_EQ(show(shown.toPlainText()), show(source.toPlainText()));
    // If the text is not found, the failure is recorded and the null cursor's empty format is
    // returned, so the checks after it fail instead of crashing.
    const auto formatAt = [&](const QString& text) {
        QTextCursor at = shown.find(text);
        EXPECT_FALSE(at.isNull()) << show(text);
        return at.charFormat();
    };
    EXPECT_EQ(formatAt(QStringLiteral("粗红")).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(QStringLiteral("粗红")).foreground().color(), QColor(255, 0, 0));
    // The selection ends on the superscript 2, so this checks that bold did not spread past 粗红.
    EXPECT_EQ(formatAt(QStringLiteral("x2")).fontWeight(), QFont::Normal);
    QTextCursor two = shown.find(QStringLiteral("x2"));
    EXPECT_EQ(two.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QTextCursor sub2 = shown.find(QStringLiteral("H2"));
    EXPECT_EQ(sub2.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
}

TEST(RichTextSanitize, CleansAWebPageFragment) {
    const QString page = QStringLiteral(
        "<div class=\"post\" onclick=\"steal()\"><script>alert(1)</script>"
        "<style>p { color: red }</style><title>标题</title>\n"
        "<p>文本<img src=x onerror=\"alert(2)\">后</p>\n"
        "<a href=\"javascript:alert(3)\">链接文字</a>\n"
        "<span style=\"color:red;position:absolute;background:url(x)\">红</span>"
        "<iframe src=\"http://evil\">框</iframe></div>");
    // The newline after </a> collapses to the single space before the span, and the end of the <p>
    // block becomes the <br/>.
    const QString clean = sanitize(page);
    EXPECT_EQ(show(clean),
              show(QStringLiteral("文本后<br/>链接文字 <span style=\"color:red\">红</span>")));
    // The search is by plain substring. "标题" and "框" show that the contents of title and iframe
    // are dropped along with their tags, while the text of <a> is kept.
    for (const char* bad : {"script", "alert", "onerror", "onclick", "href", "position", "url",
                            "标题", "框", "class"}) {
        EXPECT_FALSE(clean.contains(QLatin1String(bad))) << bad;
    }
}

TEST(RichTextSanitize, RefusesAttributeInjection) {
    // A declaration whose value fails validation is dropped on its own, and a span left with no
    // declarations disappears but keeps its text. In "only the three properties", font-size
    // survives while the other two are removed.
    const SanitizeCase cases[] = {
        {"escaped quote in a style", "<span style=\"color:red\\\" onclick=alert(1)\">x</span>",
         "x"},
        {"entity quote closes nothing",
         "<span style=\"color:red;&quot; onmouseover=&quot;alert(1)\">x</span>",
         "<span style=\"color:red\">x</span>"},
        {"quote inside a font family",
         "<span style=\"font-family:Arial&quot; onclick=&quot;x\">x</span>", "x"},
        {"angle bracket inside a font family", "<span style=\"font-family:a&gt;b\">x</span>", "x"},
        {"expression as colour", "<span style=\"color:expression(alert(1))\">x</span>", "x"},
        {"url as colour", "<span style=\"color:url(javascript:x)\">x</span>", "x"},
        {"unknown colour name", "<span style=\"color:windowtext\">x</span>", "x"},
        {"only the three properties",
         "<span style=\"font-size:12pt;behavior:url(x);x:expression(1)\">x</span>",
         "<span style=\"font-size:12pt\">x</span>"},
        {"event handlers on kept tags", "<b onclick=\"alert(1)\" style=\"font-weight:bold\">x</b>",
         "<b>x</b>"},
        {"markup in an attribute value", "<span title=\"<script>\">x</span>", "x"},
        {"script in upper case", "<SCRIPT>alert(1)</SCRIPT >y", "y"},
    };
    for (const auto& c : cases) {
        expectSanitized(c);
    }
}

TEST(RichTextSanitize, NormalisesStyleValues) {
    // Colours come out as lower-case hex or lower-case names, with alpha dropped. Font size 5 maps
    // to 18pt and +1 to 14pt, and 10.50pt is trimmed to 10.5pt. Declarations are written in the
    // order color, font-size, font-family. A weight of 600 counts as bold and 500 does not, and an
    // inner colour splits the outer span instead of nesting inside it.
    const SanitizeCase cases[] = {
        {"font tag", "<font color=\"#F00\" size=\"5\" face=\"'楷体_GB2312', serif\">x</font>",
         "<span style=\"color:#ff0000;font-size:18pt;font-family:楷体_GB2312,serif\">x</span>"},
        {"relative font size", "<font size=\"+1\">x</font>",
         "<span style=\"font-size:14pt\">x</span>"},
        {"rgb function, important, upper case",
         "<span style='COLOR: RGB(0, 128, 255) !important; Font-Size: 16PX'>x</span>",
         "<span style=\"color:#0080ff;font-size:16px\">x</span>"},
        {"colour with alpha", "<span style=\"color:rgba(255,0,0,0.5)\">x</span>",
         "<span style=\"color:#ff0000\">x</span>"},
        {"named colour", "<span style=\"color:DarkRed\">x</span>",
         "<span style=\"color:darkred\">x</span>"},
        {"fractional size", "<span style=\"font-size:10.50pt\">x</span>",
         "<span style=\"font-size:10.5pt\">x</span>"},
        {"bad sizes",
         "<span style=\"font-size:-3pt\">a</span><span style=\"font-size:1.5em\">b"
         "</span><span style=\"font-size:large\">c</span>",
         "abc"},
        {"bad colour", "<span style=\"color:#12345\">x</span>", "x"},
        {"nested spans merge",
         "<span style=\"color:red\"><span style=\"font-size:12pt\">x</span></span>",
         "<span style=\"color:red;font-size:12pt\">x</span>"},
        {"inner colour wins",
         "<span style=\"color:red\">a<span style=\"color:blue\">b</span></span>",
         "<span style=\"color:red\">a</span><span style=\"color:blue\">b</span>"},
        {"weights",
         "<span style=\"font-weight:600\">a</span><span style=\"font-weight:500\">b</span>",
         "<b>a</b>b"},
        {"weight turned off inside bold",
         "<span style=\"font-weight:700\"><span style=\"font-weight:400\">n</span>b</span>",
         "n<b>b</b>"},
        {"synonyms", "<strong>s</strong><em>e</em><ins>u</ins><h3>h</h3>",
         "<b>s</b><i>e</i><u>u</u><br/><b>h</b>"},
        {"css italic, underline and vertical align",
         "<span style=\"font-style:oblique;text-decoration:underline overline;"
         "vertical-align:sub\">x</span>",
         "<i><u><sub>x</sub></u></i>"},
    };
    for (const auto& c : cases) {
        expectSanitized(c);
    }
}

TEST(RichTextSanitize, TurnsStructureIntoLineBreaks) {
    // Block boundaries become single <br/>, and table cells in a row are joined by a space. A <br>
    // inside a paragraph adds a line on top of that: <p><br></p> between a and b gives two breaks,
    // and <p><br><br></p> gives three. Empty blocks add nothing, source whitespace collapses, and
    // <pre> keeps its spaces.
    const SanitizeCase cases[] = {
        {"paragraphs", "<p>a</p><p>b</p>", "a<br/>b"},
        {"empty paragraph between", "<p>a</p><p><br></p><p>b</p>", "a<br/><br/>b"},
        {"empty paragraph at the end", "<p>a</p><p><br></p>", "a<br/>"},
        {"empty paragraph at the start", "<p><br></p><p>a</p>", "<br/>a"},
        {"two breaks in a paragraph", "<p>a</p><p><br><br></p><p>b</p>", "a<br/><br/><br/>b"},
        {"break then text in a paragraph", "<p>a</p><p><br>b</p>", "a<br/><br/>b"},
        {"empty blocks add nothing", "<div><p></p></div><p>a</p><div></div>", "a"},
        {"source layout collapses", "<div>\n  <p>\n    a\n    b\n  </p>\n</div>\n", "a b"},
        {"list", "<ul>\n<li>一</li>\n<li>二</li>\n</ul>", "一<br/>二"},
        {"table", "<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "1 2<br/>3"},
        {"break inside a paragraph", "<p>a<br>b</p>", "a<br/>b"},
        {"trailing break of a plain text", "a<br/>", "a<br/>"},
        {"preformatted", "<pre>a\n  b</pre>", "a<br/>  b"},
        {"head without end", "<html><head><title>t</title><meta x=1>正文", "正文"},
        {"upper-case tags", "<B>x</B><BR>y", "<b>x</b><br/>y"},
        {"hr", "a<hr>b", "a<br/>b"},
        {"comments and doctype", "<!DOCTYPE html><!--[if mso]><b>x</b><![endif]-->a<?xml?>b", "ab"},
    };
    for (const auto& c : cases) {
        expectSanitized(c);
    }
}

TEST(RichTextSanitize, NestsTagsProperly) {
    // Formats nest as span, b, i, u, then sup or sub. A tag stays open across a <br/> when the
    // same format carries on after it, and unclosed tags are closed at the end. Empty elements are
    // dropped, but one that holds only a space is kept.
    const SanitizeCase cases[] = {
        {"kept open across a break", "<b>a</b><br/><b>b</b>", "<b>a<br/>b</b>"},
        {"break outside a closed tag", "<b>a</b><br/>c", "<b>a</b><br/>c"},
        {"inner tag", "<i>a<b>b</b></i>", "<i>a<b>b</b></i>"},
        {"misnested", "<b><i>x</b>y</i>", "<b><i>x</i></b>y"},
        {"empty tags vanish", "<b></b><i> </i>x<u></u>", "<i> </i>x"},
        {"unclosed", "<span style=\"color:red\"><b>x", "<span style=\"color:red\"><b>x</b></span>"},
        {"sup replaces sub", "<sub>a<sup>b</sup></sub>", "<sub>a</sub><sup>b</sup>"},
        {"stray markup characters", "<<b>>x", "&lt;<b>&gt;x</b>"},
        {"link keeps its text", "<a href=\"x\"><b>链</b>接</a>", "<b>链</b>接"},
        {"entities come out as characters", "&nbsp;&#20013;&quot;&apos;", "\u00a0中\"'"},
    };
    for (const auto& c : cases) {
        expectSanitized(c);
    }
}

// Random soup of markup fragments: whatever comes in, the output is well-formed, uses only
// the subset, is a fixed point of sanitize and reads as the same plain text.
TEST(RichTextSanitize, AnyInputGivesACanonicalWellFormedSubset) {
    // Includes unmatched pieces such as "<!--", a lone "<" and "<x:y>", so that random
    // concatenations reach the parser's edge cases.
    const QStringList fragments = {"a",
                                   "中文",
                                   " ",
                                   "  ",
                                   "\n",
                                   "\t",
                                   "&",
                                   "&amp;",
                                   "&lt;",
                                   "&nbsp;",
                                   "&#x20000;",
                                   "<",
                                   ">",
                                   "\"",
                                   "<b>",
                                   "</b>",
                                   "<i>",
                                   "</i>",
                                   "<u>",
                                   "</U>",
                                   "<sup>",
                                   "</sup>",
                                   "<sub>",
                                   "</sub>",
                                   "<br>",
                                   "<br/>",
                                   "<p>",
                                   "</p>",
                                   "<div>",
                                   "</div>",
                                   "<li>",
                                   "<td>",
                                   "<pre>",
                                   "</pre>",
                                   "<span style=\"color:red\">",
                                   "<span style='font-size:12pt;color:#00f'>",
                                   "</span>",
                                   "<font face=\"宋体\" color=blue>",
                                   "</font>",
                                   "<!--",
                                   "-->",
                                   "<script>",
                                   "</script>",
                                   "<img src=x>",
                                   "<a href=y>",
                                   "</a>",
                                   "<strong>",
                                   "</strong>",
                                   "<x:y>",
                                   "<span style=\"font-weight:400\">",
                                   "<p><br></p>"};
    // "r" is the wrapper element added below, not something sanitize may emit.
    const QStringList allowed = {"r", "b", "i", "u", "sup", "sub", "span", "br"};
    // A fixed seed makes each round's input the same on every run, and SCOPED_TRACE prints that
    // input.
    std::mt19937 random(20261203);
    std::uniform_int_distribution<qsizetype> pick(0, fragments.size() - 1);
    // Lengths run from 0 to 24 inclusive, so the empty input is covered too.
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 3000; ++round) {
        QString html;
        for (int n = length(random); n > 0; --n) {
            html += fragments.at(pick(random));
        }
        SCOPED_TRACE(show(html));
        const QString once = sanitize(html);
        ASSERT_EQ(show(sanitize(once)), show(once));
        // toPlainText must read the raw HTML and the sanitised form as the same text, so it has to
        // handle arbitrary markup.
        ASSERT_EQ(show(toPlainText(once)), show(toPlainText(html)));
        // A single root element lets QXmlStreamReader accept a fragment that has text at the top
        // level. A parse without errors then proves the tags are balanced and that & and < are
        // escaped.
        QXmlStreamReader xml(QStringLiteral("<r>%1</r>").arg(once));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                ASSERT_TRUE(allowed.contains(xml.name().toString())) << show(once);
                const auto attributes = xml.attributes();
                // Only span may have attributes, and then exactly one: style.
                ASSERT_TRUE(attributes.isEmpty() ||
                            (xml.name() == QLatin1String("span") && attributes.size() == 1 &&
                             attributes.hasAttribute(QStringLiteral("style"))))
                    << show(once);
            }
        }
        // readNext stops at the first error with atEnd() true, so the error has to be checked
        // after the loop.
        ASSERT_FALSE(xml.hasError()) << show(xml.errorString()) << " in " << show(once);
    }
}

// Pieces include CR, CRLF, a surrogate pair, a no-break space and text that looks like markup or
// entities. round % 17 cycles lengths from 0 to 16, so empty and short strings both recur.
TEST(RichTextSanitize, LeavesEveryPlainTextsRichFormAlone) {
    const QStringList pieces = {"a",    "中",    "𠀀",     " ",   "\t",      "&",  "<",
                                ">",    "\"",    "'",      ";",   "#",       "\r", "\n",
                                "\r\n", "&amp;", "\u00a0", "<b>", "&#20013;"};
    std::mt19937 random(7);
    std::uniform_int_distribution<qsizetype> pick(0, pieces.size() - 1);
    for (int round = 0; round < 2000; ++round) {
        QString plain;
        for (int n = round % 17; n > 0; --n) {
            plain += pieces.at(pick(random));
        }
        const QString rich = fromPlainText(plain);
        // The output of fromPlainText must already be canonical.
        ASSERT_EQ(show(sanitize(rich)), show(rich)) << show(plain);
        QString expected = plain;
        // CRLF has to be replaced before a lone CR. In the other order, "\r\n" would become two
        // newlines.
        expected.replace("\r\n", "\n").replace('\r', '\n').replace(QChar(0xA0), ' ');
        ASSERT_EQ(show(toPlainText(rich)), show(expected)) << show(plain);
    }
}

}  // namespace
