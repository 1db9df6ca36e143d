/*
 * Tests the richtext conversions: fromPlainText escapes plain text and turns line breaks into
 * <br/>, toPlainText drops tags and decodes entities, sanitize must leave the escaped form
 * unchanged, and isRichText separates the supported tag and entity subset from plain text.
 */
#include "question/RichTextModel.h"
#include "question/RichTextSanitiser.h"

#include <gtest/gtest.h>

namespace {

using namespace richtext;

// Converts to std::string so gtest prints readable text when a check fails.
std::string show(const QString& text) {
    return text.toStdString();
}

// ---------------------------------------------------------------------------------------
// Plain text <-> rich text

struct PlainCase {
    const char* name;
    QString plain;
    QString rich;
    // The plain text read back, which differs from plain only where CR or CR LF breaks became LF.
    QString plainAgain;
};

TEST(RichTextPlain, RoundTripsThroughTheRichForm) {
    const PlainCase cases[] = {
        {"markup characters", "a & b < c > d \"q\" 's'", "a &amp; b &lt; c &gt; d \"q\" 's'",
         "a & b < c > d \"q\" 's'"},
        {"an entity typed as text", "&amp; &#20013;", "&amp;amp; &amp;#20013;", "&amp; &#20013;"},
        {"all three line breaks", "一\r\n二\r三\n四", "一<br/>二<br/>三<br/>四", "一\n二\n三\n四"},
        {"empty lines around", "\n\n题\n\n", "<br/><br/>题<br/><br/>", "\n\n题\n\n"},
        {"CR LF pairs are one break", "a\r\n\r\nb", "a<br/><br/>b", "a\n\nb"},
        {"Chinese punctuation", "下列说法正确的是（　）。", "下列说法正确的是（　）。",
         "下列说法正确的是（　）。"},
        {"surrogate pair", "古字𠀀在此", "古字𠀀在此", "古字𠀀在此"},
        {"spaces and tabs stay", "  a\t b  ", "  a\t b  ", "  a\t b  "},
        {"empty", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only &, < and > are escaped, quotes stay; each CR LF, lone CR or LF becomes one <br/>,
        // so "a\r\n\r\nb" gives two breaks and reads back as "a\n\nb".
        const QString rich = fromPlainText(c.plain);
        EXPECT_EQ(show(rich), show(c.rich));
        EXPECT_EQ(show(toPlainText(rich)), show(c.plainAgain));
        EXPECT_EQ(show(sanitize(rich)), show(rich)) << "the rich form of a plain text is canonical";
    }
}

struct ToPlainCase {
    const char* name;
    QString rich;
    QString plain;
};

TEST(RichTextPlain, DropsTagsAndDecodesEntities) {
    const ToPlainCase cases[] = {
        {"entities", "&amp;&lt;&gt;&quot;&apos;&#20013;&#x4E2D;&#X56FD;&#x20000;",
         "&<>\"'中中国𠀀"},
        {"no-break space reads as a space", "a&nbsp;b\u00a0c", "a b c"},
        {"unknown or unterminated entities stay", "&foo; &amp &#; &#xZZ; AT&T",
         "&foo; &amp &#; "
         "&#xZZ; AT&T"},
        {"invalid code points", "&#0;&#1114112;&#xD800;", "\ufffd\ufffd\ufffd"},
        {"every spelling of br", "1<br>2<br/>3<br />4<BR>5</br>6", "1\n2\n3\n4\n5\n6"},
        {"formatting tags dropped", "<b>粗</b><i>斜</i><u>下</u>x<sup>2</sup>H<sub>2</sub>O",
         "粗斜下x2H2O"},
        {"span", "<span style=\"color:#ff0000\">红</span>", "红"},
        {"paragraphs", "<p>一</p>\n<p>二</p>", "一\n二"},
        {"script and style are not text", "<script>alert(1)</script><style>b{}</style>文", "文"},
        {"stray less-than", "a < b, c<d", "a < b, c<d"},
        {"unclosed tag at the end", "x<b", "x<b"},
        {"unclosed element", "<b>粗体", "粗体"},
        {"stray end tag", "</i>文</span>字", "文字"},
        {"unterminated comment", "a<!-- b", "a"},
        {"unterminated attribute: the rest is text", "<b title=\"x>y<i>z</i>",
         "<b title=\"x>y<i>z</i>"},
    };
    // Entities decode in decimal and either hex case, no-break spaces read as blanks, code 0 and
    // values past the Unicode range or in the surrogate block become U+FFFD, and broken markup
    // stays as text: an unclosed tag or attribute survives literally, while an unterminated
    // comment drops the rest.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(show(toPlainText(c.rich)), show(c.plain));
    }
}

TEST(RichTextPlain, TellsRichFromPlain) {
    const struct {
        QString text;
        bool rich;
    } cases[] = {
        {"普通文字", false},
        {"a < b > c & d", false},
        {"若 a<b，则 b>c", false},
        {"<p>not the subset</p>", false},
        {"a<br/>b", true},
        {"a<BR>b", true},
        {"<b>x</b>", true},
        {"x</sub>", true},
        {"<span style=\"color:red\">x</span>", true},
        {"a &amp; b", true},
        {"&#20013;", true},
        {"", false},
    };
    for (const auto& c : cases) {
        // Only the supported tags or an entity make text rich; a lone < or >, or an unsupported
        // tag like <p>, leaves it plain.
        EXPECT_EQ(isRichText(c.text), c.rich) << show(c.text);
    }
}

}  // namespace
