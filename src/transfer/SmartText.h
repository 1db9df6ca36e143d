#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The vocabulary of question files as people write them: numbers, headings, options, the
// labels of answers and explanations, and the many spellings of an answer. Pure functions
// over one line; the smart reader (SmartReader) puts the lines together.
namespace transfer::smart {

// Look-alike characters brought to their ordinary form, one UTF-16 unit for one, so that a
// position in the folded line is the same position in the original. `Soft` keeps Chinese
// punctuation (for the texts that are stored); `Hard` also turns full-width punctuation
// into ASCII (for recognising).
enum class Fold { Soft, Hard };
QString FoldLine(const QString& line, Fold fold);

// The group a heading, a tag or the user names; Choice is "选择题" (the answer decides).
enum class Kind { None, Knowledge, TrueFalse, Single, Multiple, Choice, FillIn, Worked };

// The kind a type word names ("单选题", "多项选择", "判断", "简答" …); None when none.
Kind KindOfWord(const QString& text);

// A heading line ("一、单选题", "二. 判断题（共10题，10.0分）", "## 多选题", "第01讲 …").
struct Heading {
    Kind kind = Kind::None;  // None for a chapter heading without a type
};
std::optional<Heading> ReadHeading(const QString& hard);

// A question number at the start of the line: "1." "1、" "（1）" "第1题" "**1.**" "### 2)".
// `rest` is where the question text begins.
struct Number {
    int value = 0;
    qsizetype rest = 0;
};
std::optional<Number> ReadNumber(const QString& hard);

// One option: its index (0 = A) and where its text runs in the line.
struct OptionSpan {
    int index = 0;
    qsizetype begin = 0;
    qsizetype end = 0;
    bool emphasised = false;  // "**A. 北京**": the option marked as the answer
};
// The options of a line that starts with one ("A." "A、" "(A)" "A)" "- B." "true." …), two to
// six of them when later letters follow runs of blanks. Empty when the line starts with none.
// `expected` is the letter the question waits for (0 = A): a later letter only counts when
// it follows on.
QList<OptionSpan> ReadOptions(const QString& hard, int expected);

// The labelled parts of a line: "答案：B", "【解析】…", "我的答案:B正确答案:C".
enum class Label { Answer, MyAnswer, Explanation, Ignored };
struct LabelSpan {
    Label label = Label::Answer;
    int priority = 0;     // of answers: 正确/参考/标准答案 2, 答案 1, 我的答案 0
    qsizetype begin = 0;  // of the label
    qsizetype value = 0;  // where its value starts; it runs to the next label
};
QList<LabelSpan> ReadLabels(const QString& hard);

// Lines that only decorate: rulers of "-" "=" "*", scores ("4.0 分"), empty knowledge points.
bool IsRuler(const QString& hard);
bool IsScoreLine(const QString& hard);

// A tag inside the question text, "(单选题, 1.0 分)" or "【多选题】": its kind and where it is.
struct Tag {
    Kind kind = Kind::None;
    qsizetype begin = 0;
    qsizetype end = 0;
};
std::optional<Tag> FindTag(const QString& hard);

// What an answer says. Letters are A..F, upper case, once each, in order.
struct AnswerValue {
    enum Form { Empty, Letters, True, False, Text } form = Empty;
    QString letters;
    QString text;  // the answer as written (without emphasis marks)
};
// `choice` tells whether the question has options beyond a true/false pair: then "F" and
// "T" are letters, otherwise marks. `numbers` reads "1".."6" as A..F (tables).
AnswerValue ReadAnswer(const QString& value, bool choice, bool numbers = false);

// "✓", "对", "正确", "T", "true" … / "✗", "错", "错误", "F", "false" …; nullopt for neither.
std::optional<bool> ReadTrueFalse(const QString& text);

// An answer inside the question's brackets, "（ B ）" "( ABC )" "（√）": the value and the
// span of everything between the brackets (to be blanked out).
struct BracketAnswer {
    AnswerValue value;
    qsizetype begin = 0;
    qsizetype end = 0;
};
std::optional<BracketAnswer> FindBracketAnswer(const QString& stem, bool choice);

// Markdown emphasis: "**x**" and "`x`" spans. `Strip` removes the marks.
QString StripEmphasis(const QString& text);
// The emphasised pieces of a text ("中国的首都是**北京**" -> {"北京"}).
QStringList EmphasisedPieces(const QString& text);
// The text with each emphasised piece replaced by a blank to fill in.
QString BlankOutEmphasis(const QString& text);
// Whether the whole text (blanks aside) is one emphasised piece.
bool WhollyEmphasised(const QString& text);

}  // namespace transfer::smart
