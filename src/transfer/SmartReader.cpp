/*
 * Reads free text into questions with one Assembler that walks the lines once. Each line is folded
 * twice. The hard form is searched for numbers, headings, labels and options, and the positions
 * found there cut the soft form, whose text is what is kept. The open question is a Draft in cur_.
 * Lines that might be the stem of an unnumbered question wait in pending_ until options or labels
 * claim them; otherwise they are skipped. A heading sets kind_ for every question started after
 * it, and FinishDraft settles each draft when the next question starts, at a heading, or at the
 * end.
 */
#include "transfer/SmartReader.h"

#include "transfer/SmartDraft.h"

#include <QRegularExpression>

#include <optional>

namespace transfer::smart {

QString TitleReason() {
    return QStringLiteral("标题或说明，未导入");
}

QString NotReadReason() {
    return QStringLiteral("无法识别");
}

QString DecorationReason() {
    return QStringLiteral("标题、分隔线或分值");
}

namespace {

using Part = Draft::Part;

// soft is the text kept; hard is the form that numbers, labels and options are matched on.
struct Line {
    QString soft;
    QString hard;
};

// Gathers the lines of a text into questions, one line at a time; a question ends at the
// next number or heading, or (after its options or answer) at a blank line followed by a new
// text.
class Assembler {
public:
    explicit Assembler(const QStringList& raw) {
        lines_.reserve(raw.size());
        for (const QString& line : raw) {
            lines_.append({FoldLine(line, Fold::Soft), FoldLine(line, Fold::Hard)});
        }
    }

    // Reads every line, then settles the last open question and skips any lines still waiting.
    // Without those two steps the last question or its trailing lines would be lost.
    SmartResult run() {
        for (int i = 0; i < lines_.size(); ++i) {
            read(i);
        }
        finish();
        flushPending();
        return std::move(result_);
    }

private:
    void read(int i) {
        const Line& line = lines_.at(i);
        const int n = i + 1;
        if (line.hard.trimmed().isEmpty()) {
            blank();
            return;
        }
        // Rulers and score lines are skipped, and they also act as a blank line.
        if (IsRuler(line.hard) || IsScoreLine(line.hard)) {
            skip(n, line.soft, DecorationReason());
            blank();
            return;
        }
        const auto number = ReadNumber(line.hard);
        // A numbered line starts a new question unless continuesPart takes it as a point. In that
        // case it falls through and is read as text of the answer or explanation.
        if (number && !continuesPart(number->value)) {
            startNumbered(n, *number, line);
            return;
        }
        if (!number) {
            // Headings count only on unnumbered lines. A heading settles the open question, skips
            // the waiting lines and sets the kind for the questions that follow.
            if (const auto heading = ReadHeading(line.hard)) {
                finish();
                flushPending();
                kind_ = heading->kind;
                skip(n, line.soft, DecorationReason());
                return;
            }
        }
        const QList<LabelSpan> labels = ReadLabels(line.hard);
        const QList<OptionSpan> options = ReadOptions(line.hard, cur_ ? cur_->optionCount : 0);
        // Options are taken only when they come before any label, and they are clipped at the
        // first label. For "A. 1 B. 2 答案：A" the options end where 答案 begins, and the label then
        // gives the answer.
        if (!options.isEmpty() && (labels.isEmpty() || labels.first().begin > 0)) {
            // Options with no question to join, such as options before the first question, are
            // skipped with a title or not-read reason.
            if (!openForParts(n)) {
                skip(n, line.soft, reasonHere());
                return;
            }
            addOptions(n, line, options,
                       labels.isEmpty() ? line.soft.size() : labels.first().begin);
            applyLabels(n, line, labels);
            return;
        }
        const QString leading =
            line.soft.left(labels.isEmpty() ? line.soft.size() : labels.first().begin);
        // A line made only of labels, with emphasis around them allowed, such as "答案：B".
        if (!labels.isEmpty() && StripEmphasis(leading).trimmed().isEmpty()) {
            if (!openForParts(n)) {
                skip(n, line.soft, reasonHere());
                return;
            }
            applyLabels(n, line, labels);
            return;
        }
        // Otherwise the text before the first label goes to the current part or waits, and any
        // trailing labels apply only if a question can take them.
        text(i, leading);
        if (!labels.isEmpty() && openForParts(n)) {
            applyLabels(n, line, labels);
        }
    }

    void blank() {
        // Waiting lines not claimed before a blank are skipped. The question closes only once it
        // has options, an answer or an explanation, so a stem may run across blank lines.
        flushPending();
        if (cur_ &&
            (cur_->optionCount > 0 || !cur_->answers.isEmpty() || !cur_->explanation.isEmpty())) {
            cur_->closed = true;
        }
    }

    // Inside a worked answer or an explanation a numbered line is one of its points: points
    // count from 1 on, and a number that is neither the next point nor the next question's
    // number goes on the answer too.
    bool continuesPart(int number) {
        // For question 3 inside a worked answer: "1." is a point (points becomes 1) and "2." is
        // the next point. "4." starts question 4. "7." is neither, so it stays in the answer and
        // points stays 2.
        if (!cur_ || cur_->closed || !inTypedPart()) {
            return false;
        }
        const bool point = cur_->points > 0 ? number == cur_->points + 1 : number == 1;
        if (point || number != cur_->number + 1) {
            cur_->points = point ? number : cur_->points;
            return true;
        }
        return false;
    }

    bool inTypedPart() const {
        if (cur_->part == Part::Explanation) {
            return true;
        }
        // An answer part counts only when there are no options and the last answer reads as text
        // or empty, not as letters or true/false.
        if (cur_->part != Part::Answer || cur_->optionCount > 0 || cur_->answers.isEmpty()) {
            return false;
        }
        const auto form = ReadAnswer(cur_->answers.last().value, false).form;
        return form == AnswerValue::Text || form == AnswerValue::Empty;
    }

    void startNumbered(int n, const Number& number, const Line& line) {
        finish();
        flushPending();
        start(n);
        cur_->number = number.value;
        // The rest after the number is split at its first label, so "3. 题干（ ） 答案：B" gives the stem
        // "题干（ ）" and the answer B.
        const Line rest{line.soft.mid(number.rest), line.hard.mid(number.rest)};
        const QList<LabelSpan> labels = ReadLabels(rest.hard);
        cur_->stem << rest.soft.left(labels.isEmpty() ? rest.soft.size() : labels.first().begin);
        applyLabels(n, rest, labels);
    }

    void start(int n) {
        cur_.emplace();
        cur_->firstLine = n;
        cur_->lastLine = n;
        cur_->kind = kind_;
    }

    // Options and labels belong to the open question, or start one whose text is the lines
    // read since the last blank line. False when there is nothing they could belong to.
    bool openForParts(int n) {
        // Waiting lines are claimed only when no question is open. After the closed one is
        // settled, they become the stem of a new question that starts at the first waiting line.
        if (!pending_.isEmpty() && (!cur_ || cur_->closed)) {
            finish();
            start(pending_.first().first);
            for (const auto& [line, text] : pending_) {
                cur_->stem << text;
            }
            pending_.clear();
        }
        if (!cur_) {
            return false;
        }
        // Reopens a question closed by a blank line, so options or labels that come after a blank
        // still join it.
        cur_->closed = false;
        cur_->lastLine = n;
        return true;
    }

    void addOptions(int n, const Line& line, const QList<OptionSpan>& spans, qsizetype clip) {
        for (const OptionSpan& span : spans) {
            // Each option's text ends at its span end or at clip, whichever comes first, and a
            // negative length becomes zero.
            const qsizetype end = std::min(span.end, clip);
            const QString raw = line.soft.mid(span.begin, std::max<qsizetype>(0, end - span.begin));
            const int k = span.index;
            // A letter read twice keeps its first text and leaves a warning.
            if (!cur_->options.at(static_cast<size_t>(k)).isEmpty()) {
                cur_->warnings
                    << QStringLiteral("第 %1 行：选项 %2 重复出现").arg(n).arg(QChar(u'A' + k));
                continue;
            }
            cur_->options.at(static_cast<size_t>(k)) = raw.trimmed();
            cur_->marked.at(static_cast<size_t>(k)) = span.emphasised || WhollyEmphasised(raw);
            // optionCount follows the highest letter, not the number of options read. A and C give
            // 3, and FinishDraft then warns that B is missing.
            cur_->optionCount = std::max(cur_->optionCount, k + 1);
            cur_->lastOption = k;
            cur_->part = Part::Option;
        }
    }

    void applyLabels(int n, const Line& line, const QList<LabelSpan>& labels) {
        for (int k = 0; k < labels.size(); ++k) {
            const LabelSpan& label = labels.at(k);
            // A label's value runs to the start of the next label, or to the line end.
            const qsizetype end = k + 1 < labels.size() ? labels.at(k + 1).begin : line.soft.size();
            const QString value = line.soft.mid(label.value, end - label.value).trimmed();
            switch (label.label) {
                case Label::Answer:
                case Label::MyAnswer:
                    cur_->answers.append(
                        {value, label.label == Label::MyAnswer ? 0 : label.priority});
                    cur_->part = Part::Answer;
                    break;
                case Label::Explanation:
                    // An empty explanation label adds nothing but still switches to the
                    // explanation part, so the lines after it fill that part.
                    if (!value.isEmpty()) {
                        cur_->explanation << value;
                    }
                    cur_->part = Part::Explanation;
                    break;
                case Label::Ignored:
                    // Lines after an ignored label are skipped as decoration until another part
                    // starts.
                    cur_->part = Part::Ignored;
                    break;
            }
        }
        cur_->lastLine = n;
    }

    // A line of plain text: the open question's current part goes on, or it waits as the
    // possible text of a question without a number.
    void text(int i, const QString& soft) {
        const int n = i + 1;
        if (StripEmphasis(soft).trimmed().isEmpty()) {
            return;
        }
        // Text waits instead of joining when no question is open, when the open one is closed, or
        // when endsHere decides it begins the next question.
        if (!cur_ || cur_->closed || endsHere(i)) {
            pending_.append({n, soft});
            return;
        }
        cur_->lastLine = n;
        switch (cur_->part) {
            case Part::Stem:
                cur_->stem << soft;
                break;
            case Part::Option: {
                QString& option = cur_->options.at(static_cast<size_t>(cur_->lastOption));
                option += QStringLiteral("\n") + soft.trimmed();
                break;
            }
            case Part::Answer:
                cur_->answers.last().value += QStringLiteral("\n") + soft.trimmed();
                break;
            case Part::Explanation:
                cur_->explanation << soft.trimmed();
                break;
            case Part::Ignored:
                skip(n, soft, DecorationReason());
                break;
        }
    }

    // Whether a text line after the open question's options or its one-letter answer starts
    // the next question: after an answer always, after options when option A follows.
    bool endsHere(int i) {
        if (cur_->part == Part::Answer) {
            // After an answer read as letters or true/false, any text starts a new question; a
            // text answer goes on.
            const AnswerValue value = ReadAnswer(cur_->answers.last().value, cur_->optionCount > 2);
            if (value.form != AnswerValue::Text && value.form != AnswerValue::Empty) {
                cur_->closed = true;
                return true;
            }
            return false;
        }
        if (cur_->part != Part::Option) {
            return false;
        }
        // After options, the next non-blank line decides: option A there means this line is the
        // next question's stem. For "A. x", "B. y", "下一题", "A. z" the third line waits and the
        // fourth claims it.
        for (int j = i + 1; j < lines_.size(); ++j) {
            const QString& hard = lines_.at(j).hard;
            if (hard.trimmed().isEmpty()) {
                continue;
            }
            const QList<OptionSpan> next = ReadOptions(hard, 0);
            if (!next.isEmpty() && next.first().index == 0) {
                cur_->closed = true;
                return true;
            }
            return false;
        }
        return false;
    }

    void finish() {
        if (cur_) {
            result_.questions.append(FinishDraft(*cur_));
            cur_.reset();
        }
    }

    QString reasonHere() const {
        // Before the first question, unread lines count as titles or notes; after it, as not
        // understood.
        return result_.questions.isEmpty() && !cur_ ? TitleReason() : NotReadReason();
    }

    void flushPending() {
        for (const auto& [line, text] : pending_) {
            skip(line, text, reasonHere());
        }
        pending_.clear();
    }

    void skip(int n, const QString& text, const QString& reason) {
        result_.skipped.append({n, text.trimmed(), reason});
    }

    QList<Line> lines_;
    SmartResult result_;
    std::optional<Draft> cur_;
    QList<std::pair<int, QString>> pending_;
    Kind kind_ = Kind::None;
};

}  // namespace

QStringList SplitLines(const QString& text) {
    // \r\n is tried first, so a CR LF pair makes one break and not an extra empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}

SmartResult ReadSmartText(const QString& text) {
    QString body = text;
    // A leading byte order mark is dropped so that it does not join the first line's text.
    if (body.startsWith(QChar(0xFEFF))) {
        body.remove(0, 1);
    }
    return Assembler(SplitLines(body)).run();
}

}  // namespace transfer::smart
