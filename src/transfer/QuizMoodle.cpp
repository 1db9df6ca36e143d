// Moodle XML: questions read into the smart reader's records and written back.
#include "transfer/QuizFormats.h"

#include "question/QuestionType.h"
#include "records/PictureStore.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace transfer::quiz {

namespace {

using smart::SmartQuestion;
using Xml = QXmlStreamReader;

// fraction is the answer's fraction attribute, 0 when it is absent; text is its raw HTML.
struct Answer {
    double fraction = 0;
    QString text;
};

// One <question> while its elements are read.
struct Item {
    // The question's type attribute; line is where the <question> start tag was read.
    QString type;
    int line = 0;
    QString stem;
    QString general;
    QString grader;
    // "true" unless a <single> element is read, since startElement clears the value and target
    // sends its characters here.
    QString single = QStringLiteral("true");
    QList<Answer> answers;
    int files = 0;        // <file> elements of the question text
    QString pictureName;  // the first one's name
    QString picture;      // and its base64 text
};

QString letter(int index) {
    return QString(QChar(u'A' + index));
}

// Starts at 0, so when all fractions are negative the result is 0.
double bestFraction(const Item& item) {
    double best = 0;
    for (const Answer& a : item.answers) {
        best = std::max(best, a.fraction);
    }
    return best;
}

// The question is single unless <single> reads "false" or "0". In single mode only the answers
// holding the highest positive fraction count: fractions 100, 50, 0 give "A". In multiple mode
// every positive fraction counts. When no fraction is positive the answer stays empty, and finish
// adds a warning for that.
void takeChoices(const Item& item, SmartQuestion& q) {
    const bool single = item.single.trimmed() != QStringLiteral("false") &&
                        item.single.trimmed() != QStringLiteral("0");
    q.type = question::ChoiceType(!single, false);
    const double best = bestFraction(item);
    for (int k = 0; k < item.answers.size(); ++k) {
        const Answer& a = item.answers.at(k);
        if (k >= smart::kReadOptions) {
            q.warnings << QStringLiteral("选项超过 %1 个，多余的未导入").arg(smart::kReadOptions);
            break;
        }
        q.options[static_cast<size_t>(k)] = PlainOfHtml(a.text);
        const bool right = single ? (best > 0 && a.fraction == best) : a.fraction > 0;
        if (right) {
            q.answer += letter(k);
        }
    }
}

// The last answer with a positive fraction decides: its plain text "true" (any case) gives A,
// anything else B. With no positive answer the answer stays empty.
void takeTrueFalse(const Item& item, SmartQuestion& q) {
    q.type = question::kTrueFalseType;
    for (const Answer& a : item.answers) {
        if (a.fraction > 0) {
            q.answer = PlainOfHtml(a.text).toLower() == QStringLiteral("true")
                           ? QStringLiteral("A")
                           : QStringLiteral("B");
        }
    }
}

// The first answer holding the best fraction becomes the answer, even when that fraction is 0.
// Other positive answers are only named in a warning: fractions 100, 100, 50 keep the first and
// list the second and third.
void takeShortAnswer(const Item& item, SmartQuestion& q) {
    q.type = question::kFillInType;
    const double best = bestFraction(item);
    QStringList others;
    for (const Answer& a : item.answers) {
        if (a.fraction == best && q.answer.isEmpty()) {
            q.answer = PlainOfHtml(a.text);
        } else if (a.fraction > 0) {
            others << PlainOfHtml(a.text);
        }
    }
    if (!others.isEmpty()) {
        q.warnings << QStringLiteral("其它可接受的答案未导入：") +
                          others.join(QStringLiteral("；"));
    }
}

// The first picture of the question text becomes the question's picture when the picture
// store would take it.
void takePicture(const Item& item, SmartQuestion& q) {
    if (item.files == 0) {
        return;
    }
    // When the base64 is broken, decoding fails and the default message stays. Otherwise
    // AcceptedPictureType judges the name and size; it may change the message, and it returns an
    // empty type to refuse.
    const auto decoded = QByteArray::fromBase64Encoding(item.picture.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QString message = QStringLiteral("图片数据有误");
    const QString type =
        decoded ? editing::AcceptedPictureType(item.pictureName, decoded.decoded.size(), message)
                : QString();
    if (type.isEmpty()) {
        q.warnings << QStringLiteral("图片未导入：") + message;
        return;
    }
    q.picture = decoded.decoded;
    q.pictureType = type;
    if (item.files > 1) {
        q.warnings << QStringLiteral("只导入了第一张图片");
    }
}

// False for a type this program has no counterpart of.
bool finish(const Item& item, int lastLine, SmartQuestion& q) {
    // The record spans from the line of the <question> start tag to the line of its end tag.
    q.firstLine = item.line;
    q.lastLine = lastLine;
    q.stem = PlainOfHtml(item.stem);
    q.explanation = PlainOfHtml(item.general);
    if (item.type == QStringLiteral("multichoice")) {
        takeChoices(item, q);
    } else if (item.type == QStringLiteral("truefalse")) {
        takeTrueFalse(item, q);
    } else if (item.type == QStringLiteral("shortanswer")) {
        takeShortAnswer(item, q);
    } else if (item.type == QStringLiteral("essay")) {
        q.type = question::kWorkedType;
        q.answer = PlainOfHtml(item.grader);
    } else if (item.type == QStringLiteral("description")) {
        q.type = question::kKnowledgeType;
    } else {
        return false;
    }
    if (q.answer.isEmpty() && question::IsChoice(q.type)) {
        q.warnings << QStringLiteral("没有找到答案");
        q.confidence = 0.5;
    }
    takePicture(item, q);
    smart::SettleQuestion(q);
    return true;
}

// Where the characters of a <text> (or <single>) go, by the elements around it.
QString* target(const QStringList& path, Item& item) {
    const qsizetype n = path.size();
    if (n >= 1 && path.at(n - 1) == QStringLiteral("single")) {
        return &item.single;
    }
    if (n >= 4 && path.at(n - 1) == QStringLiteral("file")) {
        const bool first = item.files == 1 && path.at(n - 2) == QStringLiteral("questiontext") &&
                           path.at(n - 3) == QStringLiteral("question");
        return first ? &item.picture : nullptr;
    }
    if (n < 3 || path.at(n - 1) != QStringLiteral("text")) {
        return nullptr;
    }
    const QString& parent = path.at(n - 2);
    const bool top = path.at(n - 3) == QStringLiteral("question");
    if (parent == QStringLiteral("questiontext") && top) {
        return &item.stem;
    }
    if (parent == QStringLiteral("generalfeedback") && top) {
        return &item.general;
    }
    if (parent == QStringLiteral("graderinfo") && top) {
        return &item.grader;
    }
    if (parent == QStringLiteral("answer") && top && !item.answers.isEmpty()) {
        return &item.answers.last().text;
    }
    return nullptr;
}

void startElement(const Xml& xml, QStringList& path, Item& item) {
    // The name is pushed first, so the depth checks below include this element; path.at(2) ==
    // "questiontext" means the file sits directly in the question text.
    path << xml.name().toString();
    if (xml.name() == QStringLiteral("question")) {
        // Each <question> starts from a fresh Item, which also restores single to "true".
        item = Item();
        item.type = xml.attributes().value(QStringLiteral("type")).toString();
        item.line = static_cast<int>(xml.lineNumber());
    } else if (xml.name() == QStringLiteral("file") && path.size() == 4 &&
               path.at(2) == QStringLiteral("questiontext")) {
        if (++item.files == 1) {
            item.pictureName = xml.attributes().value(QStringLiteral("name")).toString();
        }
    } else if (xml.name() == QStringLiteral("single")) {
        item.single.clear();
    } else if (xml.name() == QStringLiteral("answer") && path.size() >= 2 &&
               path.at(path.size() - 2) == QStringLiteral("question")) {
        Answer answer;
        // Each direct <answer> opens a record that target fills with the following <text>.
        answer.fraction = xml.attributes().value(QStringLiteral("fraction")).toDouble();
        item.answers << answer;
    }
}

void endQuestion(const Xml& xml, const Item& item, smart::SmartResult& result) {
    // Category pseudo-questions are dropped without a skipped record.
    if (item.type == QStringLiteral("category")) {
        return;
    }
    SmartQuestion q;
    q.number = static_cast<int>(result.questions.size()) + 1;
    // A type with no counterpart goes to skipped with the type name as its text.
    if (finish(item, static_cast<int>(xml.lineNumber()), q)) {
        result.questions << q;
    } else {
        result.skipped << smart::SkippedLine{item.line, item.type,
                                             QStringLiteral("该题型无法导入")};
    }
}

// Plain text as the HTML inside an element: escaped for HTML, then for XML.
QString escaped(const QString& text) {
    // Escaping twice lets the reader undo both: "a<b" becomes "a&lt;b" and then "a&amp;lt;b". The
    // XML reader turns that back into "a&lt;b", and PlainOfHtml into "a<b".
    return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")).toHtmlEscaped();
}

QString textElement(const QString& name, const QString& text, const QString& attributes = {}) {
    // attributes is inserted right after the element name, so it must begin with a space.
    return QStringLiteral("    <%1%2><text>%3</text></%1>\n").arg(name, attributes, escaped(text));
}

// Up to 7 significant digits, so a third is written as 33.33333.
QString answerElement(double fraction, const QString& text) {
    return QStringLiteral(
               "    <answer fraction=\"%1\" format=\"html\"><text>%2</text>"
               "</answer>\n")
        .arg(QString::number(fraction, 'g', 7), escaped(text));
}

// This uses the same option rule as GIFT: A and B always, C to E when filled. Single: right 100,
// wrong 0. Multiple: each right option 100 divided by the number of answer letters, so "ABC" gives
// 33.33333 each, and each wrong option gets -100. The division is only reached for a correct
// option, so an empty answer never divides by zero.
QString choiceAnswers(const QuizQuestion& q, bool multiple) {
    QString out;
    const int right = static_cast<int>(q.answer.size());
    for (int k = 0; k < question::kMaxOptions; ++k) {
        if (q.options[k].isEmpty() && k >= 2) {
            continue;
        }
        const bool correct = q.answer.contains(letter(k));
        const double fraction =
            !correct ? (multiple ? -100.0 : 0.0) : 100.0 / (multiple ? right : 1);
        out += answerElement(fraction, q.options[k]);
    }
    return out;
}

// Anything not matched, knowledge items included, is written as "description", which finish reads
// back as a knowledge item.
QString typeName(int type) {
    if (question::IsTrueFalse(type)) {
        return QStringLiteral("truefalse");
    }
    if (question::IsChoice(type)) {
        return QStringLiteral("multichoice");
    }
    if (type == question::kFillInType) {
        return QStringLiteral("shortanswer");
    }
    if (type == question::kWorkedType) {
        return QStringLiteral("essay");
    }
    return QStringLiteral("description");
}

QString questionBody(const QuizQuestion& q) {
    if (question::IsTrueFalse(q.type)) {
        // Two answers, "true" and "false", with the right one at 100, which is what takeTrueFalse
        // reads back.
        const bool yes = q.answer == QStringLiteral("A");
        return answerElement(yes ? 100 : 0, QStringLiteral("true")) +
               answerElement(yes ? 0 : 100, QStringLiteral("false"));
    }
    if (question::IsChoice(q.type)) {
        const bool multiple = question::IsMultiple(q.type);
        // Shuffling is turned off so that the options keep the letter order the answer refers to.
        return QStringLiteral("    <single>%1</single>\n    <shuffleanswers>0</shuffleanswers>\n")
                   .arg(multiple ? QStringLiteral("false") : QStringLiteral("true")) +
               choiceAnswers(q, multiple);
    }
    if (q.type == question::kFillInType) {
        return answerElement(100, q.answer);
    }
    // The model answer goes into graderinfo, where finish's essay branch reads it back.
    if (q.type == question::kWorkedType) {
        return textElement(QStringLiteral("graderinfo"), q.answer,
                           QStringLiteral(" format=\"html\""));
    }
    return {};
}

}  // namespace

QString PlainOfHtml(const QString& html) {
    // Breaks become line ends before the tags are removed, so that they are not lost with them.
    // "&amp;" is decoded last, so "&amp;lt;" ends as "&lt;" rather than "<". Only these named
    // references are decoded.
    static const QRegularExpression breaks(QStringLiteral("<\\s*(br\\s*/?|/p|/div|/li)\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = html;
    text.replace(breaks, QStringLiteral("\n")).remove(tags);
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.trimmed();
}

bool ReadMoodleXml(const QByteArray& xml, smart::SmartResult& result) {
    Xml reader(xml);
    QStringList path;
    Item item;
    while (!reader.atEnd()) {
        const Xml::TokenType token = reader.readNext();
        // A DTD or entity reference ends the read at once. Questions finished before that stay in
        // result.
        if (token == Xml::DTD || token == Xml::EntityReference || reader.hasError()) {
            return false;
        }
        if (token == Xml::StartElement) {
            startElement(reader, path, item);
        } else if (token == Xml::Characters) {
            if (QString* text = target(path, item)) {
                *text += reader.text();
            }
        } else if (token == Xml::EndElement) {
            // The end tag is still on the path here, so a size of 2 means quiz/question, and
            // nested elements named "question" are ignored.
            if (reader.name() == QStringLiteral("question") && path.size() == 2) {
                endQuestion(reader, item, result);
            }
            // Each end tag pops the element its start tag pushed.
            path.removeLast();
        }
    }
    return true;
}

QString MoodleXmlStart() {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n");
}

// The name is the index. The question text and the general feedback are written even when empty.
QString MoodleXmlQuestion(int index, const QuizQuestion& q) {
    QString out = QStringLiteral("  <question type=\"%1\">\n").arg(typeName(q.type));
    out += QStringLiteral("    <name><text>%1</text></name>\n").arg(index);
    out +=
        textElement(QStringLiteral("questiontext"), q.question, QStringLiteral(" format=\"html\""));
    out += textElement(QStringLiteral("generalfeedback"), q.explanation,
                       QStringLiteral(" format=\"html\""));
    out += questionBody(q);
    return out + QStringLiteral("  </question>\n");
}

QString MoodleXmlEnd() {
    return QStringLiteral("</quiz>\n");
}

}  // namespace transfer::quiz
