/*
 * Reads the rows of a joined exam record set into ExamItem values and answers simple questions
 * about one item. RowReader resolves each known column name to its position once per record set.
 * readItem then fills one ExamItem per row through it, converting text, floating and integer
 * columns and deriving the numeric type from the type-code text. The ExamItem predicates build on
 * one another: isRight needs answered, and selfGraded lets an item count as right without
 * comparing answers.
 */
#include "question/ExamItem.h"

#include "app/Text.h"
#include "question/QuestionType.h"

namespace practice {

namespace {

// This order must match kColumnNames entry for entry, and OptionA..OptionE must stay consecutive
// because readItem reaches them by offset. ColumnCount sizes both arrays.
enum Column {
    Key,
    ExamCategory,
    Examinee,
    GivenAnswer,
    ScoreGot,
    TestTime,
    Marker,
    Extra,
    Points,
    QuestionId,
    Owner,
    Expression,
    Credibility,
    Location,
    Stage,
    Category,
    TypeCode,
    Difficulty,
    PaperId,
    Question,
    OptionA,
    OptionB,
    OptionC,
    OptionD,
    OptionE,
    Picture,
    Picture2,
    Answer,
    Explanation,
    Gold,
    Right,
    Attempts,
    ColumnCount
};

const char* const kColumnNames[ColumnCount] = {
    "主键",   "考类",   "考试人", "考试回答", "考试得分", "考试时间", "标记人", "附加",
    "得分数", "发表号", "用户号", "表情号",   "信誉度",   "位置",     "阶段",   "类别",
    "性质",   "难度",   "试卷号", "问题",     "选A",      "选B",      "选C",    "选D",
    "选E",    "图片",   "图片2",  "答案",     "解答",     "虚拟金",   "答对数", "答题数",
};

// Column positions are looked up once per record set, not once per value.
class RowReader {
public:
    explicit RowReader(const db::Rows& rows) : rows_(rows) {
        for (int c = 0; c < ColumnCount; ++c) {
            // A negative index marks a column the record set lacks. value then returns a null
            // QVariant, which reads as an empty string, 0 or 0.0.
            index_[c] = rows.columnIndex(QString::fromUtf8(kColumnNames[c]));
        }
    }
    QVariant value(int row, Column c) const {
        return index_[c] < 0 ? QVariant() : rows_.value(row, index_[c]);
    }
    QString text(int row, Column c) const {
        const QVariant v = value(row, c);
        return v.isNull() ? QString() : v.toString();
    }
    double real(int row, Column c) const { return value(row, c).toDouble(); }
    qint64 integer(int row, Column c) const {
        // Reads through double so that a value stored as a floating number still reads; the
        // fraction is truncated toward zero, so 3.9 becomes 3.
        return static_cast<qint64>(value(row, c).toDouble());
    }

private:
    const db::Rows& rows_;
    int index_[ColumnCount] = {};
};

ExamItem readItem(const RowReader& r, int row) {
    ExamItem item;
    item.key = r.integer(row, Key);
    item.examCategory = r.text(row, ExamCategory);
    item.examinee = r.text(row, Examinee);
    item.givenAnswer = r.text(row, GivenAnswer);
    item.scoreGot = static_cast<float>(r.real(row, ScoreGot));
    item.testTime = r.text(row, TestTime);
    item.marker = r.text(row, Marker);
    item.extra = r.text(row, Extra);
    item.points = static_cast<float>(r.real(row, Points));
    item.questionId = r.text(row, QuestionId);
    item.owner = r.text(row, Owner);
    item.expression = static_cast<long>(r.integer(row, Expression));
    item.credibility = static_cast<int>(r.integer(row, Credibility));
    item.location = r.text(row, Location);
    item.stage = r.text(row, Stage);
    item.category = r.text(row, Category);
    item.typeCode = r.text(row, TypeCode);
    item.difficulty = r.text(row, Difficulty);
    item.paperId = r.text(row, PaperId);
    item.question = r.text(row, Question);
    for (int i = 0; i < 5; ++i) {
        // Relies on the option columns being consecutive in Column, so OptionA + 2 is OptionC.
        item.options[static_cast<size_t>(i)] = r.text(row, static_cast<Column>(OptionA + i));
    }
    item.picture = r.text(row, Picture);
    item.picture2 = r.text(row, Picture2);
    item.answer = r.text(row, Answer);
    item.explanation = r.text(row, Explanation);
    item.gold = r.real(row, Gold);
    item.right = static_cast<long>(r.integer(row, Right));
    item.attempts = static_cast<long>(r.integer(row, Attempts));
    item.type = question::TypeCode(item.typeCode);
    return item;
}

}  // namespace

bool ExamItem::answered() const {
    return text::isSet(givenAnswer);
}

bool ExamItem::marked() const {
    return text::isSet(marker);
}

bool ExamItem::selfGraded() const {
    return extra == SelfGradedMark();
}

bool ExamItem::isRight(question::AnswerComparison how) const {
    // An unanswered item is never right. A self-graded one is right without its given answer being
    // compared with the stored one.
    return answered() && (selfGraded() || question::IsRightAnswer(type, givenAnswer, answer, how));
}

QString SelfGradedMark() {
    return QStringLiteral("自评");
}

QList<ExamItem> ReadExamItems(const db::Rows& rows) {
    const RowReader reader(rows);
    QList<ExamItem> items;
    // Rows are read in record-set order, one item per row, so item positions match row numbers.
    items.reserve(rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        items.append(readItem(reader, row));
    }
    return items;
}

}  // namespace practice
