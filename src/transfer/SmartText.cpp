/*
 * Recognises the pieces of question text one line at a time: numbers, headings, options, labels,
 * type tags and answers. Most readers take a hard-folded line, so callers run FoldLine first;
 * since folding keeps the length, every position they return also indexes the original line.
 * KindOfWord is shared by ReadHeading and FindTag. ReadTrueFalse and the letter-list helpers feed
 * both ReadAnswer and FindBracketAnswer. One emphasis pattern serves EmphasisedPieces,
 * BlankOutEmphasis and WhollyEmphasised.
 */
#include "transfer/SmartText.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace transfer::smart {

namespace {

using Re = QRegularExpression;

// Kangxi radicals, CJK radicals and compatibility ideographs look like ordinary characters;
// their compatibility form is the ordinary one, taken only when it is one unit long.
bool isLookAlikeIdeograph(char16_t u) {
    // The first range covers the radical blocks and the second the CJK compatibility ideographs.
    return (u >= 0x2E80 && u <= 0x2FDF) || (u >= 0xF900 && u <= 0xFAFF);
}

QChar foldedIdeograph(QChar c) {
    // NFKC gives the ordinary form. When that takes more than one unit, the character stays as it
    // is so positions do not shift.
    const QString folded = QString(c).normalized(QString::NormalizationForm_KC);
    return folded.size() == 1 ? folded.at(0) : c;
}

// Full-width digits, upper-case letters and lower-case letters.
bool isFullWidthAlnum(char16_t u) {
    return (u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) ||
           (u >= 0xFF41 && u <= 0xFF5A);
}

QString firstPart(const QString& text, qsizetype n) {
    return text.size() > n ? text.left(n) : text;
}

}  // namespace

// Characters below U+00A0 are never touched, so plain ASCII comes back unchanged. Each replacement
// is one unit, so the length never changes. Full-width letters and digits fold in both modes: 'Ａ'
// U+FF21 minus 0xFEE0 is 'A'. Hard mode also shifts the whole full-width ASCII block ('（' becomes
// '('), turns the ideographic space into a space, and maps colon-like and dot-like marks to ':'
// and '.'.
QString FoldLine(const QString& line, Fold fold) {
    QString out = line;
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0xA0) {
            continue;
        }
        if (u == 0xA0) {
            c = u' ';
        } else if (isLookAlikeIdeograph(u)) {
            c = foldedIdeograph(c);
        } else if (isFullWidthAlnum(u)) {
            c = QChar(static_cast<char16_t>(u - 0xFEE0));
        } else if (fold == Fold::Hard) {
            if (u >= 0xFF01 && u <= 0xFF5E) {
                c = QChar(static_cast<char16_t>(u - 0xFEE0));
            } else if (u == 0x3000) {
                c = u' ';
            } else if (u == 0x2236 || u == 0xFE30 || u == 0xFE55) {
                c = u':';
            } else if (u == 0xFE52 || u == 0x00B7) {
                c = u'.';
            } else if (u == 0xFE51) {
                c = u'、';
            }
        }
    }
    return out;
}

// Only the first 24 characters are searched, and the word found earliest wins. On a tie at the
// same position the earlier list entry keeps it, since only a strictly smaller position replaces
// it. In "多项选择题", "多项选择" at 0 beats "选择题" at 2, giving Multiple. English words match in any case.
Kind KindOfWord(const QString& text) {
    static const std::array<std::pair<QString, Kind>, 22> words = {{
        {QStringLiteral("不定项"), Kind::Multiple},
        {QStringLiteral("多选"), Kind::Multiple},
        {QStringLiteral("多项选择"), Kind::Multiple},
        {QStringLiteral("单选"), Kind::Single},
        {QStringLiteral("单项选择"), Kind::Single},
        {QStringLiteral("判断"), Kind::TrueFalse},
        {QStringLiteral("是非题"), Kind::TrueFalse},
        {QStringLiteral("填空"), Kind::FillIn},
        {QStringLiteral("简答"), Kind::Worked},
        {QStringLiteral("问答"), Kind::Worked},
        {QStringLiteral("论述"), Kind::Worked},
        {QStringLiteral("解答题"), Kind::Worked},
        {QStringLiteral("计算题"), Kind::Worked},
        {QStringLiteral("名词解释"), Kind::Worked},
        {QStringLiteral("案例分析"), Kind::Worked},
        {QStringLiteral("综合题"), Kind::Worked},
        {QStringLiteral("选择题"), Kind::Choice},
        {QStringLiteral("知识题"), Kind::Knowledge},
        {QStringLiteral("multiple choice"), Kind::Choice},
        {QStringLiteral("true/false"), Kind::TrueFalse},
        {QStringLiteral("short answer"), Kind::FillIn},
        {QStringLiteral("essay"), Kind::Worked},
    }};
    const QString head = firstPart(text, 24);
    qsizetype best = -1;
    Kind kind = Kind::None;
    for (const auto& [word, k] : words) {
        const qsizetype at = head.indexOf(word, 0, Qt::CaseInsensitive);
        if (at >= 0 && (best < 0 || at < best)) {
            best = at;
            kind = k;
        }
    }
    return kind;
}

// Decoration is stripped (leading blanks, '#' and '*', trailing blanks and '*'), and empty or
// over-60 lines are refused. The type is read from the first 12 characters after any numeral or
// chapter prefix. Lines looking like questions ('?', "()", "__") are refused unless they name a
// type. Chapter and markdown lines are headings even without a type. Numeral-prefixed lines need a
// type or at most 16 characters. Otherwise the type word must open the line within 3 characters (4
// when bracketed), in at most 30.
std::optional<Heading> ReadHeading(const QString& hard) {
    static const Re decoration(QStringLiteral(R"(^[\s#*]*|[\s*]*$)"));
    QString line = hard;
    line.remove(decoration);
    if (line.isEmpty() || line.size() > 60) {
        return std::nullopt;
    }
    static const Re numeral(QStringLiteral(R"(^[一二三四五六七八九十]{1,3}\s*[、.:]\s*)"));
    static const Re chapter(QStringLiteral(
        R"(^第\s*[0-9一二三四五六七八九十百]{1,4}\s*(部分|章|节|讲|单元|篇|课|大题|套)\s*[.、:]?\s*)"));
    static const Re bracket(QStringLiteral(R"(^[\[【]\s*)"));
    static const Re questionLike(QStringLiteral(R"([?？]|\(\s*\)|_{2,})"));
    // The markdown test uses the unstripped line, because the decoration pattern has already
    // removed the '#'.
    const bool markdown = hard.trimmed().startsWith(u'#');
    const auto numeralMatch = numeral.match(line);
    const auto chapterMatch = chapter.match(line);
    const bool bracketed = bracket.match(line).hasMatch();
    const QString body = numeralMatch.hasMatch()   ? line.mid(numeralMatch.capturedEnd())
                         : chapterMatch.hasMatch() ? line.mid(chapterMatch.capturedEnd())
                                                   : line;
    const Kind kind = KindOfWord(firstPart(body, 12));
    if (questionLike.match(line).hasMatch() && kind == Kind::None) {
        return std::nullopt;
    }
    if (chapterMatch.hasMatch() || markdown) {
        return Heading{kind};
    }
    if (numeralMatch.hasMatch()) {
        // "一、下列说法正确的是" is a question numbered in words, not a heading.
        if (kind != Kind::None || line.size() <= 16) {
            return Heading{kind};
        }
        return std::nullopt;
    }
    // A bare type word: "判断题", "单选题（每题1分）", "[多选题]".
    const bool typeFirst =
        kind != Kind::None && KindOfWord(firstPart(line, bracketed ? 4 : 3)) == kind;
    if (typeFirst && line.size() <= 30) {
        return Heading{kind};
    }
    return std::nullopt;
}

// Accepts optional markdown '#'s and bold marks, then "第N题", "(N)" or "[N]", or N followed by '、',
// ')' or a '.' not followed by a digit, so "3.14" is not a number. N has at most five digits.
// `rest` includes trailing blanks and the closing bold: "**12.** 题" gives 12 with rest 8.
std::optional<Number> ReadNumber(const QString& hard) {
    static const Re number(QStringLiteral(
        R"(^\s*(?:#{1,6}\s*)?(?:\*\*)?\s*(?:第\s*(\d{1,5})\s*题\s*[.、:]?|[(\[]\s*(\d{1,5})\s*[)\]]|(\d{1,5})\s*(?:[、)]|\.(?!\d)))\s*(?:\*\*)?\s*)"));
    const auto m = number.match(hard);
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    // Exactly one of the three groups is set in a match; this picks it.
    for (int group = 1; group <= 3; ++group) {
        if (m.capturedLength(group) > 0) {
            return Number{m.captured(group).toInt(), m.capturedEnd()};
        }
    }
    return std::nullopt;
}

// The first option must open the line: an optional bullet and bold, then "(X)"/"[X]" in either
// case, "X." style in upper case (with . 、 : or )), lower-case a–f (no colon), or "true"/"false"
// (0 and 1). A letter other than A or `expected` refuses the line, e.g. "D." when C is expected.
// Each later option must follow a blank and be the next upper-case letter; others are skipped.
// "A.北京 B.上海 D.广州" gives A and B, with B running to the end.
QList<OptionSpan> ReadOptions(const QString& hard, int expected) {
    static const Re first(QStringLiteral(
        R"(^\s*(?:[-*+]\s+)?(\*\*)?\s*(?:[(\[]\s*([A-Fa-f])\s*[)\]]|([A-F])\s*[.、:)]|([a-f])\s*[.、)]|((?i)true|false)\s*[.、:])\s*)"));
    static const Re later(
        QStringLiteral(R"(\s(\*\*)?\s*(?:[(\[]\s*([A-F])\s*[)\]]|([A-F])\s*[.、:)])\s*)"));
    const auto m = first.match(hard);
    if (!m.hasMatch()) {
        return {};
    }
    QList<OptionSpan> spans;
    int index = 0;
    if (m.capturedLength(5) > 0) {
        index = m.captured(5).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ? 0 : 1;
    } else {
        const QString letter = m.captured(2) + m.captured(3) + m.captured(4);
        index = letter.toUpper().at(0).unicode() - u'A';
    }
    if (index != expected && index != 0 && m.capturedLength(5) == 0) {
        return {};
    }
    spans.append({index, m.capturedEnd(), hard.size(), m.capturedLength(1) > 0});
    auto it = later.globalMatch(hard, m.capturedEnd());
    // Only lettered options look for followers; a true/false line always gives one span.
    while (it.hasNext() && m.capturedLength(5) == 0) {
        const auto next = it.next();
        const QString letter = next.captured(2) + next.captured(3);
        if (letter.at(0).unicode() - u'A' != spans.last().index + 1) {
            continue;
        }
        // The previous option ends at the blank before the next letter.
        spans.last().end = next.capturedStart();
        spans.append(
            {spans.last().index + 1, next.capturedEnd(), hard.size(), next.capturedLength(1) > 0});
    }
    return spans;
}

// One alternation finds labels left to right: explanation, ignored metadata, the user's own
// answer, best answers (priority 2) and plain answers (priority 1). Colons are ASCII because the
// line is hard-folded. Some bare forms count only at line start, either with a colon or as "参考答案
// B" followed by text. "我的答案:B正确答案:C" gives MyAnswer with value at 5 and a priority-2 Answer
// beginning at 6 with value at 11.
QList<LabelSpan> ReadLabels(const QString& hard) {
    static const Re labels(QStringLiteral(
        R"((?<expl>【\s*(?:答案解析|试题解析|解析|分析|详解|解答|点评)\s*】\s*:?|(?:答案解析|试题解析|解析)\s*:|^\s*(?:附加解答|解答|分析|详解)\s*:))"
        R"(|(?<ign>【\s*(?:知识点|考点|难度|分值)\s*】\s*:?|(?:本题得分|得分|分值|知识点|考点|难度)\s*:))"
        R"(|(?<my>(?:我的答案|你的答案|学生答案|考生答案)\s*:))"
        R"(|(?<best>【\s*(?:正确答案|参考答案|标准答案)\s*】\s*:?|(?:正确答案|参考答案|标准答案)\s*:|^\s*(?:正确答案|参考答案|标准答案)\s+(?=\S)))"
        R"(|(?<ans>【\s*答案\s*】\s*:?|\[\s*答案\s*\]\s*:?|答案\s*:|(?i:answer)\s*:|^\s*答\s*:|^\s*答案\s+(?=\S)))"));
    QList<LabelSpan> spans;
    auto it = labels.globalMatch(hard);
    while (it.hasNext()) {
        const auto m = it.next();
        LabelSpan span;
        span.begin = m.capturedStart();
        span.value = m.capturedEnd();
        if (m.capturedLength(QStringLiteral("expl")) > 0) {
            span.label = Label::Explanation;
        } else if (m.capturedLength(QStringLiteral("ign")) > 0) {
            span.label = Label::Ignored;
        } else if (m.capturedLength(QStringLiteral("my")) > 0) {
            span.label = Label::MyAnswer;
        } else {
            span.label = Label::Answer;
            span.priority = m.capturedLength(QStringLiteral("best")) > 0 ? 2 : 1;
        }
        // The label starts where its word starts, not at the blanks the pattern took.
        while (span.begin < span.value && hard.at(span.begin).isSpace()) {
            ++span.begin;
        }
        spans.append(span);
    }
    return spans;
}

// A whole line of three or more dash-, equals-, underscore-, star- or tilde-like marks.
bool IsRuler(const QString& hard) {
    static const Re ruler(QStringLiteral(R"(^\s*[-=_*~—－]{3,}\s*$)"));
    return ruler.match(hard).hasMatch();
}

// A whole line that is only a score: "2分", "(4.0 分)".
bool IsScoreLine(const QString& hard) {
    static const Re score(QStringLiteral(R"(^\s*\(?\s*\d+(?:\.\d+)?\s*分\s*\)?\s*$)"));
    return score.match(hard).hasMatch();
}

// The first bracket holding 2–10 characters that end in 题, optionally followed by a score, whose
// words name a kind. Brackets naming no kind are passed over. The span includes the brackets
// themselves.
std::optional<Tag> FindTag(const QString& hard) {
    static const Re tag(QStringLiteral(
        R"([(\[【]\s*([^()\[\]【】,;]{2,10}题)\s*(?:[,;]\s*\d+(?:\.\d+)?\s*分)?\s*[)\]】])"));
    auto it = tag.globalMatch(hard);
    while (it.hasNext()) {
        const auto m = it.next();
        const Kind kind = KindOfWord(m.captured(1));
        if (kind != Kind::None) {
            return Tag{kind, m.capturedStart(), m.capturedEnd()};
        }
    }
    return std::nullopt;
}

// The whole text must equal one mark after emphasis is removed, it is hard-folded and lower-cased,
// and trailing '.', '。' and ';' are dropped. So "对。" is true and "T" is true, while "对的" gives
// nullopt.
std::optional<bool> ReadTrueFalse(const QString& text) {
    static const QStringList yes = {
        QStringLiteral("✓"),    QStringLiteral("✔"),     QStringLiteral("√"),
        QStringLiteral("对"),   QStringLiteral("正确"),  QStringLiteral("t"),
        QStringLiteral("true"), QStringLiteral("是"),    QStringLiteral("y"),
        QStringLiteral("yes"),  QStringLiteral("right"), QStringLiteral("○")};
    static const QStringList no = {
        QStringLiteral("✗"),    QStringLiteral("❌"),  QStringLiteral("×"),     QStringLiteral("错"),
        QStringLiteral("错误"), QStringLiteral("f"),  QStringLiteral("false"), QStringLiteral("否"),
        QStringLiteral("n"),    QStringLiteral("no"), QStringLiteral("wrong"), QStringLiteral("x"),
        QStringLiteral("✘"),    QStringLiteral("Χ"),  QStringLiteral("╳")};
    QString t = FoldLine(StripEmphasis(text), Fold::Hard).trimmed().toLower();
    while (t.endsWith(u'.') || t.endsWith(u'。') || t.endsWith(u';')) {
        t.chop(1);
    }
    t = t.trimmed();
    if (yes.contains(t)) {
        return true;
    }
    if (no.contains(t)) {
        return false;
    }
    return std::nullopt;
}

namespace {

// "ABD", "A,B,D", "A, B, D", "A B D", "A、B、D", "a b": the letters, or "" for anything else.
QString letterList(const QString& text, bool lowerToo) {
    // Separators are removed, then at most six characters remain, each of which must be A–F (lower
    // case too when `lowerToo`). Duplicates collapse and the result comes out in order. "D, b, a"
    // with lowerToo gives "ABD"; without it, "b" makes the whole answer "".
    static const Re separators(QStringLiteral(R"([\s,，、;；/]+)"));
    QString joined = text;
    joined.remove(separators);
    if (joined.isEmpty() || joined.size() > 6) {
        return {};
    }
    bool seen[6] = {};
    for (const QChar c : joined) {
        const QChar upper = lowerToo ? c.toUpper() : c;
        if (upper < u'A' || upper > u'F') {
            return {};
        }
        seen[upper.unicode() - u'A'] = true;
    }
    QString letters;
    for (int k = 0; k < 6; ++k) {
        if (seen[k]) {
            letters += QChar(u'A' + k);
        }
    }
    return letters;
}

// The whole text must be digits 1–6 with a separator between each pair. "2, 4" gives "BD", while
// "24" or "12" gives "".
QString numberLetters(const QString& text) {
    static const Re numbers(QStringLiteral(R"(^[1-6](?:\s*[,，、;\s]\s*[1-6])*$)"));
    if (!numbers.match(text).hasMatch()) {
        return {};
    }
    QString letters;
    for (const QChar c : text) {
        if (c >= u'1' && c <= u'6') {
            letters += QChar(u'A' + (c.unicode() - u'1'));
        }
    }
    return letterList(letters, false);
}

}  // namespace

// Reads a normalised copy (no emphasis, hard-folded, trailing punctuation chopped) but keeps
// `text` as written. For non-choice questions true/false is tried first, so "F" gives False. For
// choice questions "F" is a letter, while "T" fails every letter test and reaches the later
// true/false check, giving True. Then come lower-case letters (choice only), "B. 北京" style and
// digits. Anything left is Text.
AnswerValue ReadAnswer(const QString& value, bool choice, bool numbers) {
    AnswerValue answer;
    QString v = FoldLine(StripEmphasis(value), Fold::Hard).trimmed();
    while (v.endsWith(u'.') || v.endsWith(u'。') || v.endsWith(u';') || v.endsWith(u'；')) {
        v.chop(1);
        v = v.trimmed();
    }
    answer.text = StripEmphasis(value).trimmed();
    if (v.isEmpty()) {
        answer.form = AnswerValue::Empty;
        return answer;
    }
    if (!choice) {
        if (const auto tf = ReadTrueFalse(v)) {
            answer.form = *tf ? AnswerValue::True : AnswerValue::False;
            return answer;
        }
    }
    // Lower-case letters count only for choice questions: with choice false, "b" ends up as Text.
    QString letters = letterList(v, choice);
    static const Re letterThenText(QStringLiteral(R"(^([A-F])\s*[.、:)]\s*\S)"));
    if (letters.isEmpty() && choice) {
        const auto m = letterThenText.match(v);
        if (m.hasMatch()) {
            letters = m.captured(1);
        }
    }
    if (letters.isEmpty() && numbers) {
        letters = numberLetters(v);
    }
    if (!letters.isEmpty()) {
        answer.form = AnswerValue::Letters;
        answer.letters = letters;
        return answer;
    }
    if (const auto tf = ReadTrueFalse(v)) {
        answer.form = *tf ? AnswerValue::True : AnswerValue::False;
        return answer;
    }
    answer.form = AnswerValue::Text;
    return answer;
}

// Scans ASCII parentheses on the hard-folded stem, so full-width brackets match too; each holds
// 1–16 characters with no nested brackets or newline. Choice questions need upper-case letters
// inside ("（ AC ）" gives "AC"); others need a true/false mark. Each qualifying bracket overwrites
// the previous one, so the last one wins. Offsets apply to the original stem because folding keeps
// the length.
std::optional<BracketAnswer> FindBracketAnswer(const QString& stem, bool choice) {
    static const Re brackets(QStringLiteral(R"(\(\s*([^()\n]{1,16}?)\s*\))"));
    const QString hard = FoldLine(stem, Fold::Hard);
    std::optional<BracketAnswer> found;
    auto it = brackets.globalMatch(hard);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString inside = m.captured(1);
        AnswerValue value;
        if (choice) {
            const QString letters = letterList(inside, false);
            if (letters.isEmpty()) {
                continue;
            }
            value.form = AnswerValue::Letters;
            value.letters = letters;
        } else {
            const auto tf = ReadTrueFalse(inside);
            if (!tf) {
                continue;
            }
            value.form = *tf ? AnswerValue::True : AnswerValue::False;
        }
        value.text = inside;
        // Everything between the brackets goes, the blanks around the answer too.
        found = BracketAnswer{value, m.capturedStart() + 1, m.capturedEnd() - 1};
    }
    return found;
}

namespace {

// Shared lazy pattern for "**x**" and "`x`", so two bold spans on one line stay separate.
const Re& emphasis() {
    static const Re pattern(QStringLiteral(R"(\*\*(.+?)\*\*|`([^`]+)`)"));
    return pattern;
}

}  // namespace

// Every "**" pair of stars and every backtick goes, paired or not; single stars stay.
QString StripEmphasis(const QString& text) {
    if (!text.contains(u'*') && !text.contains(u'`')) {
        return text;
    }
    QString out = text;
    out.remove(QStringLiteral("**"));
    out.remove(u'`');
    return out;
}

QStringList EmphasisedPieces(const QString& text) {
    QStringList pieces;
    auto it = emphasis().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Only one of the two groups is set in any match, so joining them gives the piece.
        const QString piece = (m.captured(1) + m.captured(2)).trimmed();
        if (!piece.isEmpty()) {
            pieces << piece;
        }
    }
    return pieces;
}

QString BlankOutEmphasis(const QString& text) {
    QString out = text;
    // Each whole span, marks included, becomes four underscores: "首都是**北京**" gives "首都是____".
    out.replace(emphasis(), QStringLiteral("____"));
    return out;
}

bool WhollyEmphasised(const QString& text) {
    const QStringList pieces = EmphasisedPieces(text);
    // "**北京**" counts, "**北**京" does not, and "**A** **B**" does not since it has two pieces.
    return pieces.size() == 1 && pieces.first() == StripEmphasis(text).trimmed();
}

}  // namespace transfer::smart
