// Deciding what a gathered question is: its type from the tag, the heading or the answer's
// form, its answer from the labelled lines, the question's brackets or emphasis, and how sure
// the reader is.
#include "question/QuestionType.h"
#include "transfer/QuestionReader.h"
#include "transfer/SmartDraft.h"

namespace transfer::smart {

namespace {

// A typed answer this short, on one line, makes a fill-in question; a longer one a worked
// answer.
constexpr int kFillInAnswerUpTo = 40;

QChar letterAt(int k) {
    return QChar(u'A' + k);
}

// The answer line to trust: the highest priority, the first of equals.
std::optional<AnswerCandidate> bestCandidate(Draft& draft) {
    // best changes only on a strictly higher priority, so the first of equals wins; blank answers
    // never count.
    std::optional<AnswerCandidate> best;
    for (const AnswerCandidate& c : draft.answers) {
        if (!c.value.trimmed().isEmpty() && (!best || c.priority > best->priority)) {
            best = c;
        }
    }
    // Lines of "my answer" alone are still used, but with a warning.
    if (best && best->priority == 0) {
        draft.warnings << QStringLiteral("只找到“我的答案”，未见正确答案");
    }
    return best;
}

// The stem, kind and answer as worked out; findAnswer may cut the answer out of the stem.
struct Shape {
    QString stem;
    Kind kind = Kind::None;
    AnswerValue answer;
};

// The answer from the answer lines, else the question's brackets, else the emphasis.
void findAnswer(Draft& draft, Shape& shape) {
    // Letters are read as choice letters only when there are three or more options.
    const bool choice = draft.optionCount > 2;
    if (const auto best = bestCandidate(draft)) {
        shape.answer = ReadAnswer(best->value, choice, draft.numberAnswers);
        return;
    }
    const bool withOptions = draft.optionCount >= 2;
    auto bracket = FindBracketAnswer(shape.stem, withOptions);
    // A two-option question that found nothing tries the brackets again as if it had no options.
    if (!bracket && draft.optionCount == 2) {
        bracket = FindBracketAnswer(shape.stem, false);
    }
    if (bracket) {
        shape.answer = bracket->value;
        // The found span is replaced by two spaces, so the answer does not stay in the stem.
        shape.stem.replace(bracket->begin, bracket->end - bracket->begin, QStringLiteral("  "));
        return;
    }
    QString marked;
    for (int k = 0; k < draft.optionCount; ++k) {
        if (draft.marked.at(static_cast<size_t>(k))) {
            marked += letterAt(k);
        }
    }
    // Emphasis counts only when some but not all options are marked. With four options and B and D
    // emphasised the answer is "BD"; if every option is emphasised, nothing is taken.
    if (!marked.isEmpty() && marked.size() < draft.optionCount) {
        shape.answer.form = AnswerValue::Letters;
        shape.answer.letters = marked;
        return;
    }
    // A question without options whose stem is not wholly emphasised takes its emphasised pieces,
    // joined with no separator, as the fill-in answer, and those pieces are blanked out of the
    // stem.
    if (draft.optionCount == 0 && !WhollyEmphasised(shape.stem)) {
        const QStringList pieces = EmphasisedPieces(shape.stem);
        if (!pieces.isEmpty()) {
            if (pieces.size() > 1) {
                draft.warnings << QStringLiteral("有 %1 个空，答案已连写").arg(pieces.size());
            }
            shape.answer.form = AnswerValue::Text;
            shape.answer.text = pieces.join(QString());
            shape.stem = BlankOutEmphasis(shape.stem);
        }
    }
}

// A true/false answer to options such as "A. 正确 B. 错误": the option that says it.
QString letterSaying(const Draft& draft, bool truth) {
    for (int k = 0; k < draft.optionCount; ++k) {
        const auto says = ReadTrueFalse(draft.options.at(static_cast<size_t>(k)));
        if (says && *says == truth) {
            return QString(letterAt(k));
        }
    }
    return {};
}

void shapeTrueFalse(Draft& draft, const Shape& shape, SmartQuestion& q) {
    q.type = question::kTrueFalseType;
    if (shape.answer.form == AnswerValue::True || shape.answer.form == AnswerValue::False) {
        const bool truth = shape.answer.form == AnswerValue::True;
        const QString said = letterSaying(draft, truth);
        // The option that states true or false gives the letter. Failing that, true is A and false
        // is B, and a question without options gets 正确 and 错误 as A and B.
        q.answer = !said.isEmpty() ? said : QString(truth ? u'A' : u'B');
        if (draft.optionCount == 0) {
            q.options[0] = QStringLiteral("正确");
            q.options[1] = QStringLiteral("错误");
        }
    } else if (shape.answer.form == AnswerValue::Letters) {
        q.answer = shape.answer.letters;
    } else {
        draft.warnings << QStringLiteral("未找到判断题的答案");
    }
}

void shapeChoice(Draft& draft, const Shape& shape, SmartQuestion& q) {
    QString letters;
    if (shape.answer.form == AnswerValue::Letters) {
        letters = shape.answer.letters;
    } else if (shape.answer.form == AnswerValue::True || shape.answer.form == AnswerValue::False) {
        letters = letterSaying(draft, shape.answer.form == AnswerValue::True);
    }
    if (letters.isEmpty()) {
        draft.warnings << (shape.answer.form == AnswerValue::Empty
                               ? QStringLiteral("未找到答案")
                               : QStringLiteral("答案“%1”不是选项字母").arg(shape.answer.text));
    }
    for (const QChar c : letters) {
        // A letter beyond the read options, or one naming an empty option, is warned about but
        // kept here; SettleQuestion drops it later.
        if (c.unicode() - u'A' >= draft.optionCount ||
            draft.options.at(static_cast<size_t>(c.unicode() - u'A')).isEmpty()) {
            draft.warnings << QStringLiteral("答案 %1 不在选项中").arg(c);
        }
    }
    // More than one letter, or a multiple-choice tag or heading, makes the question multiple
    // choice.
    const bool multiple = letters.size() > 1 || shape.kind == Kind::Multiple;
    if (shape.kind == Kind::Single && letters.size() > 1) {
        draft.warnings << QStringLiteral("标为单选题，答案却有 %1 个").arg(letters.size());
    }
    if (shape.kind == Kind::TrueFalse) {
        draft.warnings << QStringLiteral("标为判断题，却有 %1 个选项").arg(draft.optionCount);
    }
    if (draft.optionCount > question::kMaxOptions) {
        draft.warnings << QStringLiteral("选项 F 超出 A～E，导入时舍去");
    }
    // Two options with a single answer become a true/false question. "A. 对 B. 错" with answer B is
    // stored as true/false with answer B.
    const bool twoOptions = draft.optionCount <= 2;
    q.type =
        twoOptions && !multiple ? question::kTrueFalseType : question::ChoiceType(multiple, false);
    q.answer = letters;
}

void shapeTyped(Draft& draft, const Shape& shape, SmartQuestion& q) {
    const QString text =
        shape.answer.form == AnswerValue::Letters ? shape.answer.letters : shape.answer.text;
    if (shape.answer.form == AnswerValue::Letters) {
        draft.warnings << QStringLiteral("答案是选项字母，却没有找到选项");
    }
    // No answer, with no fill-in or worked tag, makes a knowledge item.
    if (shape.answer.form == AnswerValue::Empty && shape.kind != Kind::FillIn &&
        shape.kind != Kind::Worked) {
        q.type = question::kKnowledgeType;
        draft.warnings << QStringLiteral("未找到选项和答案，作为知识题导入");
        return;
    }
    if (shape.answer.form == AnswerValue::Empty) {
        draft.warnings << QStringLiteral("未找到答案");
    }
    // One line of up to kFillInAnswerUpTo characters is a fill-in answer. 40 characters is
    // fill-in, while 41, or a second line, makes it worked, unless a tag or heading names the
    // type.
    const bool shortAnswer = text.size() <= kFillInAnswerUpTo && !text.contains(u'\n');
    q.type = shape.kind == Kind::Worked || (shape.kind != Kind::FillIn && !shortAnswer)
                 ? question::kWorkedType
                 : question::kFillInType;
    q.answer = text;
}

double confidenceOf(const SmartQuestion& q) {
    // Each warning costs 0.25, so two warnings give 0.5. A missing answer outside knowledge items
    // caps the score at 0.3 and an empty stem at 0.2. It never falls below 0.1, which is the
    // result with four warnings.
    double c = 1.0 - 0.25 * static_cast<double>(q.warnings.size());
    if (q.answer.isEmpty() && !question::IsKnowledge(q.type)) {
        c = std::min(c, 0.3);
    }
    if (q.stem.trimmed().isEmpty()) {
        c = std::min(c, 0.2);
    }
    return std::max(0.1, c);
}

}  // namespace

SmartQuestion FinishDraft(const Draft& gathered) {
    // Works on a copy, since the shaping steps add warnings to the draft.
    Draft draft = gathered;
    SmartQuestion q;
    q.number = draft.number;
    q.firstLine = draft.firstLine;
    q.lastLine = draft.lastLine;
    Shape shape;
    shape.stem = draft.stem.join(QStringLiteral("\n")).trimmed();
    shape.kind = draft.kind;
    // The tag is found in the hard fold of the stem, and its positions cut the kept stem. It is
    // removed before findAnswer, so the bracket and emphasis search see the stem without it.
    if (const auto tag = FindTag(FoldLine(shape.stem, Fold::Hard))) {
        shape.kind = tag->kind;
        shape.stem.remove(tag->begin, tag->end - tag->begin);
    }
    findAnswer(draft, shape);
    for (int k = 0; k < kReadOptions; ++k) {
        q.options.at(static_cast<size_t>(k)) =
            StripEmphasis(draft.options.at(static_cast<size_t>(k))).trimmed();
    }
    // Gaps below the highest option get a warning; the last read option is not checked.
    for (int k = 0; k + 1 < draft.optionCount; ++k) {
        if (q.options.at(static_cast<size_t>(k)).isEmpty()) {
            draft.warnings << QStringLiteral("缺少选项 %1").arg(letterAt(k));
        }
    }
    const bool trueFalseAnswer =
        shape.answer.form == AnswerValue::True || shape.answer.form == AnswerValue::False;
    // True/false when a tag, a heading or a true/false answer says so and there are at most two
    // options. Otherwise two or more options make a choice question, and fewer make a typed one.
    if ((shape.kind == Kind::TrueFalse && draft.optionCount <= 2) ||
        (trueFalseAnswer && draft.optionCount <= 2)) {
        shapeTrueFalse(draft, shape, q);
    } else if (draft.optionCount >= 2) {
        shapeChoice(draft, shape, q);
    } else {
        if (draft.optionCount == 1) {
            draft.warnings << QStringLiteral("只有一个选项");
        }
        shapeTyped(draft, shape, q);
    }
    // Emphasis is stripped only at this point, after findAnswer has read it.
    q.stem = StripEmphasis(shape.stem).trimmed();
    q.explanation = StripEmphasis(draft.explanation.join(QStringLiteral("\n"))).trimmed();
    if (q.stem.isEmpty()) {
        draft.warnings << QStringLiteral("题干为空");
    }
    q.warnings = draft.warnings;
    // Settled before confidence is scored, so letters that SettleQuestion drops count as a missing
    // answer.
    SettleQuestion(q);
    q.confidence = confidenceOf(q);
    return q;
}

void SettleQuestion(SmartQuestion& q) {
    using question::TypeGroup;
    const TypeGroup group = question::GroupOf(q.type);
    const bool typed = group == TypeGroup::FillIn || group == TypeGroup::Worked;
    // Typed and knowledge questions keep no options.
    if (typed || group == TypeGroup::Knowledge) {
        q.options.fill(QString());
    }
    if (group == TypeGroup::Knowledge) {
        // A knowledge item holds its text in option E, with answer E.
        q.options[4] = knowledgeOptionText();
        q.answer = QStringLiteral("E");
        return;
    }
    if (typed) {
        q.answer = q.answer.trimmed();
        return;
    }
    if (group == TypeGroup::TrueFalse) {
        // A true/false question without its two options gets 正确 and 错误, and options C onward are
        // cleared.
        if (q.options[0].isEmpty() && q.options[1].isEmpty()) {
            q.options[0] = QStringLiteral("正确");
            q.options[1] = QStringLiteral("错误");
        }
        for (size_t k = 2; k < q.options.size(); ++k) {
            q.options.at(k).clear();
        }
        // A true/false word becomes A or B before the letter check.
        if (const auto truth = ReadTrueFalse(q.answer)) {
            q.answer = QString(*truth ? u'A' : u'B');
        }
    }
    const AnswerValue value = ReadAnswer(q.answer, true);
    QString letters;
    // Only letters whose option is filled are kept: options A, B and D with answer "ABC" leave
    // "AB". A true/false question keeps only the first letter.
    for (const QChar c : value.letters) {
        if (!q.options.at(static_cast<size_t>(c.unicode() - u'A')).isEmpty()) {
            letters += c;
        }
    }
    q.answer = group == TypeGroup::TrueFalse ? letters.left(1) : letters;
}

const QList<TypeChoice>& TypeChoices() {
    // Choice entries use the five-option codes; staging may later turn them into four-option
    // codes.
    static const QList<TypeChoice> choices = {
        {QStringLiteral("知识题"), question::kKnowledgeType},
        {QStringLiteral("判断题"), question::kTrueFalseType},
        {QStringLiteral("单选题"), question::ChoiceType(false, false)},
        {QStringLiteral("多选题"), question::ChoiceType(true, false)},
        {QStringLiteral("填空题"), question::kFillInType},
        {QStringLiteral("解答题"), question::kWorkedType},
    };
    return choices;
}

QList<std::pair<QString, int>> CountByGroup(const QList<SmartQuestion>& questions) {
    QList<std::pair<QString, int>> counts;
    // Every group name gets an entry, zero counts included, in the order GroupNames gives.
    for (const QString& name : question::GroupNames()) {
        counts.append({name, 0});
    }
    for (const SmartQuestion& q : questions) {
        const QString name = question::GroupName(q.type);
        // A question whose group name is not in the list is not counted.
        for (auto& [group, count] : counts) {
            if (group == name) {
                ++count;
            }
        }
    }
    return counts;
}

}  // namespace transfer::smart
