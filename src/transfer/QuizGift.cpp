// GIFT: questions read into the smart reader's records and written back. A question is
// "::title:: text {answers}" and ends at a blank line; "//" lines are comments.
#include "transfer/QuizFormats.h"

#include "question/QuestionType.h"

#include <QRegularExpression>

namespace transfer::quiz {

namespace {

using smart::SmartQuestion;

// GIFT keeps a worked answer's model answer in the general feedback after this label.
const QString kAnswerLabel = QStringLiteral("参考答案：");

// The characters that giftEscaped puts a backslash before on export; reading takes any backslashed
// character literally, so these round-trip through unescaped.
const QString kSpecial = QStringLiteral("~=#{}:\\");

// A backslash makes the next character literal, and "\n" becomes a line end, so "a\{b\nc" gives
// "a{b", a line end, then "c"; a backslash at the very end is kept as it is.
QString unescaped(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\\' && i + 1 < text.size()) {
            const QChar next = text.at(++i);
            out += next == u'n' ? QChar(u'\n') : next;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

// The markup prefix is only recognised at the start of the trimmed text. "[html]" is checked
// before the prefix is removed, because afterwards it can no longer be told apart from "[plain]"
// and the others. Only HTML bodies go through PlainOfHtml.
QString clean(const QString& text) {
    static const QRegularExpression markup(QStringLiteral("^\\[(html|moodle|plain|markdown)\\]"));
    QString body = text.trimmed();
    const bool html = body.startsWith(QStringLiteral("[html]"));
    body.remove(markup);
    body = unescaped(body).trimmed();
    return html ? PlainOfHtml(body) : body;
}

// Splits at characters of `marks` that are not escaped, keeping the mark at each piece's start.
QStringList splitAt(const QString& text, const QString& marks) {
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            piece += c;
            piece += text.at(++i);
            continue;
        }
        // A mark closes the piece collected so far, so text before the first mark becomes a
        // leading piece, possibly empty; readAnswers drops empty pieces. Escaped pairs stay
        // escaped here so that clean unescapes them later.
        if (marks.contains(c)) {
            pieces << piece;
            piece.clear();
        }
        piece += c;
    }
    pieces << piece;
    return pieces;
}

// Returns -1 when the mark is absent; a backslash always skips the following character, so "\}"
// never counts as a closing brace.
qsizetype unescapedIndex(const QString& text, QChar mark, qsizetype from = 0) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text.at(i) == u'\\') {
            ++i;
        } else if (text.at(i) == mark) {
            return i;
        }
    }
    return -1;
}

// right is true for a "=" piece; weight is the percentage from a "%n%" prefix, or 100/0 by
// default.
struct Choice {
    bool right = false;
    double weight = 0;
    QString text;
};

// The first character of the piece is its "=" or "~" mark. "~%50%Paris#ok" gives weight 50 and
// text "Paris"; the per-answer feedback after an unescaped "#" is dropped.
Choice choiceOf(const QString& piece) {
    Choice choice;
    choice.right = piece.startsWith(u'=');
    QString body = piece.mid(1);
    static const QRegularExpression weight(QStringLiteral("^\\s*%(-?[0-9.]+)%"));
    const QRegularExpressionMatch m = weight.match(body);
    if (m.hasMatch()) {
        choice.weight = m.captured(1).toDouble();
        body = body.mid(m.capturedLength());
    } else {
        choice.weight = choice.right ? 100 : 0;
    }
    const qsizetype feedback = unescapedIndex(body, u'#');
    choice.text = clean(feedback < 0 ? body : body.left(feedback));
    return choice;
}

// When every choice is "=", the question is a short answer and the first text is its answer;
// "{=Paris =paris}" gives "Paris". An empty list also lands here, with an empty answer. A "~"
// choice with a positive weight makes the question multiple: "~%50%A ~%50%B ~%-100%C" gives answer
// "AB".
void readChoices(const QList<Choice>& choices, SmartQuestion& q) {
    bool allRight = true;
    int weighted = 0;
    for (const Choice& c : choices) {
        allRight = allRight && c.right;
        weighted += c.weight > 0 && !c.right ? 1 : 0;
    }
    if (allRight) {  // every answer accepted: a short answer
        q.type = question::kFillInType;
        q.answer = choices.isEmpty() ? QString() : choices.first().text;
        return;
    }
    q.type = question::ChoiceType(weighted > 0, false);
    for (int k = 0; k < choices.size(); ++k) {
        if (k >= smart::kReadOptions) {
            q.warnings << QStringLiteral("选项超过 %1 个，多余的未导入").arg(smart::kReadOptions);
            break;
        }
        q.options[static_cast<size_t>(k)] = choices.at(k).text;
        if (choices.at(k).right || choices.at(k).weight > 0) {
            q.answer += QChar(u'A' + k);
        }
    }
}

void readAnswers(const QString& block, SmartQuestion& q) {
    QString body = block;
    // General feedback after "####" is cut off first, so that its "#" characters are not taken for
    // an answer's feedback mark.
    const qsizetype general = body.indexOf(QStringLiteral("####"));
    if (general >= 0) {
        q.explanation = clean(body.mid(general + 4));
        body = body.left(general);
    }
    const qsizetype mark = unescapedIndex(body, u'#');
    // An empty word, as in "{}" or "{####...}", means an essay. A leading T/TRUE/F/FALSE means
    // true/false.
    const QString word = (mark < 0 ? body : body.left(mark)).trimmed().toUpper();
    if (word == u"T" || word == u"TRUE" || word == u"F" || word == u"FALSE") {
        q.type = question::kTrueFalseType;
        q.answer = word.startsWith(u'T') ? QStringLiteral("A") : QStringLiteral("B");
        return;
    }
    if (word.isEmpty()) {
        q.type = question::kWorkedType;
        // The model answer is the explanation's first line after the label: "参考答案：42\nwhy" gives
        // answer "42" and explanation "why".
        if (q.explanation.startsWith(kAnswerLabel)) {
            const qsizetype end = q.explanation.indexOf(u'\n');
            q.answer =
                q.explanation.mid(kAnswerLabel.size(), end < 0 ? -1 : end - kAnswerLabel.size());
            q.explanation = end < 0 ? QString() : q.explanation.mid(end + 1);
        }
        return;
    }
    QList<Choice> choices;
    for (const QString& piece : splitAt(body.trimmed(), QStringLiteral("=~"))) {
        if (!piece.trimmed().isEmpty()) {
            choices << choiceOf(piece);
        }
    }
    readChoices(choices, q);
}

// One question's text (comments gone); false when it has no text at all.
bool readQuestion(const QString& text, SmartQuestion& q, QString& reason) {
    QString body = text.trimmed();
    // On a false return, reason keeps the value the caller put there unless a case below replaces
    // it.
    if (body.startsWith(QStringLiteral("$CATEGORY:"))) {
        reason = QStringLiteral("分类行，未导入");
        return false;
    }
    // A "::" title without a closing "::" is left in the text.
    if (body.startsWith(QStringLiteral("::"))) {
        const qsizetype end = body.indexOf(QStringLiteral("::"), 2);
        body = end < 0 ? body : body.mid(end + 2);
    }
    const qsizetype open = unescapedIndex(body, u'{');
    const qsizetype close = open < 0 ? -1 : unescapedIndex(body, u'}', open);
    if (open >= 0 && close < 0) {
        reason = smart::NotReadReason();
        return false;
    }
    if (open < 0) {
        q.type = question::kKnowledgeType;
        q.stem = clean(body);
    } else {
        // Text after the closing brace turns the brace into a blank: "Capital {=Paris} of France"
        // gives the stem "Capital ____ of France".
        const QString after = clean(body.mid(close + 1));
        q.stem = clean(body.left(open));
        if (!after.isEmpty()) {
            q.stem += QStringLiteral(" ____ ") + after;
        }
        readAnswers(body.mid(open + 1, close - open - 1), q);
    }
    if (question::IsChoice(q.type) && q.answer.isEmpty()) {
        q.warnings << QStringLiteral("没有找到答案");
        q.confidence = 0.5;
    }
    smart::SettleQuestion(q);
    return !q.stem.isEmpty();
}

// The inverse of unescaped: line ends become "\n", CR is dropped, and the special characters get a
// backslash.
QString giftEscaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (c != u'\r') {
            out += kSpecial.contains(c) ? QString(u'\\') + c : QString(c);
        }
    }
    return out;
}

// Options A and B are always written, even when empty; C to E only when they are filled. In a
// multiple-choice question each right option gets an equal share, so answer "AC" gives "~%50%"
// twice and every wrong option "~%-100%". In a single-choice question the marks are "=" and "~".
QString choiceLines(const QuizQuestion& q) {
    const bool multiple = question::IsMultiple(q.type);
    const auto right = static_cast<double>(q.answer.size());
    QString out;
    for (int k = 0; k < question::kMaxOptions; ++k) {
        if (q.options[k].isEmpty() && k >= 2) {
            continue;
        }
        const bool correct = q.answer.contains(QChar(u'A' + k));
        const QString mark =
            !multiple ? (correct ? QStringLiteral("=") : QStringLiteral("~"))
            : correct ? QStringLiteral("~%") + QString::number(100.0 / right, 'g', 7) + u'%'
                      : QStringLiteral("~%-100%");
        out += QStringLiteral("\t") + mark + giftEscaped(q.options[k]) + u'\n';
    }
    return out;
}

// Essays and other types get an empty block "{}", which readAnswers reads back as a worked
// question.
QString answerBlock(const QuizQuestion& q) {
    if (question::IsTrueFalse(q.type)) {
        return q.answer == QStringLiteral("A") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    if (question::IsChoice(q.type)) {
        return u'\n' + choiceLines(q);
    }
    if (q.type == question::kFillInType) {
        return u'=' + giftEscaped(q.answer);
    }
    return {};
}

}  // namespace

smart::SmartResult ReadGift(const QString& text) {
    smart::SmartResult result;
    const QStringList lines = smart::SplitLines(text);
    QString current;
    int first = 0;
    auto flush = [&](int last) {
        if (current.trimmed().isEmpty()) {
            current.clear();
            return;
        }
        SmartQuestion q;
        QString reason = smart::NotReadReason();
        q.firstLine = first;
        q.lastLine = last;
        // The number is counted from the questions kept so far, so numbers stay consecutive when a
        // block is skipped.
        q.number = static_cast<int>(result.questions.size()) + 1;
        if (readQuestion(current, q, reason)) {
            result.questions << q;
        } else {
            result.skipped << smart::SkippedLine{first, current.trimmed(), reason};
        }
        current.clear();
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QStringLiteral("//"))) {
            continue;
        }
        if (line.isEmpty()) {
            flush(i);
            continue;
        }
        if (current.isEmpty()) {
            first = i + 1;
        }
        current += line + u'\n';
    }
    flush(static_cast<int>(lines.size()));
    return result;
}

// The title is the question's index. A knowledge item has no braces, which ReadGift reads back as
// a knowledge item.
QString GiftQuestion(int index, const QuizQuestion& q) {
    QString out = QStringLiteral("::%1:: ").arg(index) + giftEscaped(q.question);
    if (question::IsKnowledge(q.type)) {
        return out + QStringLiteral("\n\n");
    }
    QString feedback = q.explanation;
    // A worked answer travels in the general feedback after kAnswerLabel, where readAnswers looks
    // for it.
    if (q.type == question::kWorkedType && !q.answer.isEmpty()) {
        feedback = kAnswerLabel + q.answer + (feedback.isEmpty() ? QString() : u'\n' + feedback);
    }
    out += QStringLiteral(" {") + answerBlock(q);
    if (!feedback.isEmpty()) {
        out += QStringLiteral("####") + giftEscaped(feedback);
    }
    return out + QStringLiteral("}\n\n");
}

}  // namespace transfer::quiz
