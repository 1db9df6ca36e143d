#include "transfer/QuestionReader.h"

#include "app/Text.h"
#include "question/Answer.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <utility>

namespace transfer {

namespace {

constexpr char16_t kLf = u'\n';
constexpr char16_t kCr = u'\r';

// Builds a text that is at most as long as `capacity` characters by writing straight into
// its buffer: the passes below run over whole files, where appending one QChar at a time
// costs more than the work itself.
class TextWriter {
public:
    explicit TextWriter(qsizetype capacity) : text_(capacity, Qt::Uninitialized) {
        at_ = text_.data();
    }
    void put(QChar c) { *at_++ = c; }
    QString take() {
        text_.truncate(at_ - text_.constData());
        return std::move(text_);
    }

private:
    QString text_;
    QChar* at_;
};

// Share of control bytes above which a file without a BOM is taken for binary data.
constexpr int kMaxControlPercent = 5;

bool looksBinary(const QByteArray& bytes) {
    qsizetype controls = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0) {
            return true;
        }
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != '\v' &&
            b != 0x1A) {
            ++controls;
        }
    }
    return controls * 100 > bytes.size() * kMaxControlPercent;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes, bool* valid) {
    QStringDecoder decoder(encoding);
    QString text = decoder(bytes);
    if (valid) {
        *valid = !decoder.hasError();
    }
    return text;
}

// Each line of the text followed by CR LF; a line ends at CR LF, CR or LF.
QString withCrLfLines(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != kCr && c != kLf) {
            continue;
        }
        out += QStringView(text).mid(start, i - start);
        out += QLatin1String("\r\n");
        if (c == kCr && i + 1 < n && text.at(i + 1) == kLf) {
            ++i;
        }
        start = i + 1;
    }
    if (start < n) {
        out += QStringView(text).mid(start);
        out += QLatin1String("\r\n");
    }
    return out;
}

QString chopLf(QString text) {
    if (text.endsWith(kLf)) {
        text.chop(1);
    }
    return text;
}

QString trimmedPart(const QString& text) {
    return chopLf(text::trimSpaces(text));
}

// 1 to 9 ASCII digits once spaces are taken out.
bool isNumber(const QString& text) {
    QString digits = text;
    digits.remove(u' ');
    return !digits.isEmpty() && digits.size() <= 9 &&
           std::all_of(digits.cbegin(), digits.cend(),
                       [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

const std::array<QString, 6>& typeHeadings() {
    static const std::array<QString, 6> headings = [] {
        std::array<QString, 6> h;
        for (size_t i = 0; i < h.size(); ++i) {
            h[i] = u'[' + question::GroupNames()[i] + u']';
        }
        return h;
    }();
    return headings;
}

// CR LF and LF CR become LF; a lone CR or LF is dropped.
QString joinLineBreaks(const QString& s) {
    TextWriter out(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c != kCr && c != kLf) {
            out.put(c);
            continue;
        }
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        if ((c == kCr && next == kLf) || (c == kLf && next == kCr)) {
            out.put(kLf);
            ++i;
        }
    }
    return out.take();
}

// Runs of three or more LF become two.
QString collapseEmptyLines(const QString& s) {
    TextWriter out(s.size());
    int run = 0;
    for (const QChar c : s) {
        run = c == kLf ? run + 1 : 0;
        if (run <= 2) {
            out.put(c);
        }
    }
    return out.take();
}

// One part of a block: from `from` up to the next marker after it, or the end.
QString partAt(const QString& s, qsizetype from, std::initializer_list<qsizetype> markers) {
    qsizetype end = s.size();
    for (const qsizetype m : markers) {
        if (m > from && m < end) {
            end = m;
        }
    }
    return trimmedPart(s.mid(from, end - from));
}

// The text after a 3-character marker ("答案:", "解答:"), or "" when the part lacks it.
QString afterMarker(const QString& part, const QString& marker) {
    if (part.size() >= 3 && part.startsWith(marker)) {
        return text::trimSpaces(part.mid(3));
    }
    return {};
}

// Options A..E of an option block; option A starts at the first character when the block
// lacks "A.".
void readOptions(const QString& block, QString (&options)[5], bool& hasC, bool& hasE) {
    std::array<qsizetype, 5> at{};
    at.fill(-1);
    at[0] = std::max<qsizetype>(block.indexOf(QStringLiteral("A.")), 0);
    int found = 1;
    for (int k = 1; k < 5; ++k) {
        const QString letter = QString(QChar(u'A' + k)) + u'.';
        at[k] = block.indexOf(letter, at[k - 1]);
        if (at[k] < 0) {
            break;
        }
        ++found;
    }
    for (int k = 0; k < found; ++k) {
        const qsizetype end = k + 1 < found ? at[k + 1] : block.size();
        // Measured as cut, with its prefix and the line end before the next letter.
        const QString withPrefix = block.mid(at[k], end - at[k]);
        if (withPrefix.size() < 3) {
            options[k].clear();
            continue;
        }
        options[k] = trimmedPart(withPrefix.mid(2));
        // Short options carry a trailing blank, as the editor stores them.
        constexpr int shortOption = 15;
        if (withPrefix.size() < shortOption) {
            options[k] += u' ';
        }
    }
    hasC = found >= 3;
    hasE = found >= 5;
}

// U+FE51 -> "、"; "．", U+FE52, "·" -> "."; U+FE55, U+FE30, U+2236 -> "："; full-width
// digits and A..E / a..e -> ASCII; "⒈".."⒛" -> "1.".."20.".
bool isEnclosedNumber(char16_t u) {
    return u >= 0x2488 && u <= 0x249B;
}

// The one-for-one part of the mapping; c itself when it is not mapped.
QChar mappedCharacter(char16_t u) {
    if (u < 0xB7) {
        return u;
    }
    if (u == 0xFE51) {
        return u'、';
    }
    if (u == 0xFF0E || u == 0xFE52 || u == 0xB7) {
        return u'.';
    }
    if (u == 0xFE55 || u == 0xFE30 || u == 0x2236) {
        return u'：';
    }
    if (u >= 0xFF10 && u <= 0xFF19) {
        return QChar(u'0' + (u - 0xFF10));
    }
    if (u >= 0xFF21 && u <= 0xFF25) {
        return QChar(u'A' + (u - 0xFF21));
    }
    if (u >= 0xFF41 && u <= 0xFF45) {
        return QChar(u'a' + (u - 0xFF41));
    }
    return u;
}

QString mapSingleCharacters(const QString& s) {
    // "⒈".."⒛" grow into two or three characters: at most two more per character.
    qsizetype enclosed = 0;
    for (const QChar c : s) {
        enclosed += isEnclosedNumber(c.unicode()) ? 1 : 0;
    }
    TextWriter out(s.size() + 2 * enclosed);
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (!isEnclosedNumber(u)) {
            out.put(mappedCharacter(u));
            continue;
        }
        for (const QChar d : QString::number(u - 0x2487)) {
            out.put(d);
        }
        out.put(u'.');
    }
    return out.take();
}

// "A、".."E、", "a.".."e." and "a、".."e、" -> "A.".."E.". Each replacement ends in the
// separator it started from, so one pass gives what the replacements one after another give.
QString normaliseOptionLetters(const QString& s) {
    TextWriter out(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        const QChar next = i + 1 < n ? s.at(i + 1) : QChar();
        const bool upper = c >= u'A' && c <= u'E';
        const bool lower = c >= u'a' && c <= u'e';
        if ((upper && next == u'、') || (lower && (next == u'.' || next == u'、'))) {
            out.put(upper ? c : QChar(c.unicode() - (u'a' - u'A')));
            out.put(u'.');
            ++i;
        } else {
            out.put(c);
        }
    }
    return out.take();
}

void makeKnowledgeItem(ParsedQuestion& parsed) {
    parsed.type = question::kKnowledgeType;
    parsed.options[4] = knowledgeOptionText();
    parsed.answer = QStringLiteral("E");
}

}  // namespace

QString DecodeQuestionFile(const QByteArray& bytes, bool* ok) {
    bool text = true;
    QString decoded;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        decoded = decodeWith(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3), nullptr);
    } else if (bytes.startsWith("\xFF\xFE")) {
        decoded = decodeWith(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2), nullptr);
        text = !decoded.contains(QChar(0));
    } else if (bytes.startsWith("\xFE\xFF")) {
        decoded = decodeWith(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2), nullptr);
        text = !decoded.contains(QChar(0));
    } else if (looksBinary(bytes)) {
        text = false;
    } else {
        bool validUtf8 = false;
        decoded = decodeWith(QStringConverter::Utf8, bytes, &validUtf8);
        if (!validUtf8) {
            QStringDecoder gb("GB18030");
            decoded = gb.isValid() ? gb(bytes) : QString::fromLatin1(bytes);
        }
    }
    if (ok) {
        *ok = text;
    }
    return text ? withCrLfLines(decoded) : QString();
}

QuestionFileText ReadQuestionFile(const QString& path) {
    QuestionFileText result;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        return result;
    }
    if (!info.isFile()) {
        result.status = FileStatus::Unreadable;
        return result;
    }
    if (info.size() > kMaxQuestionFileBytes) {
        result.status = FileStatus::TooLarge;
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = FileStatus::Unreadable;
        return result;
    }
    // Read at most one byte more than allowed, in case the file grew since it was looked at.
    const QByteArray bytes = file.read(kMaxQuestionFileBytes + 1);
    if (bytes.size() > kMaxQuestionFileBytes) {
        result.status = FileStatus::TooLarge;
        return result;
    }
    bool isText = true;
    result.text = DecodeQuestionFile(bytes, &isText);
    result.status = isText ? FileStatus::Ok : FileStatus::NotText;
    return result;
}

QString FileExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0 || dot == path.size() - 1) {
        return {};
    }
    return path.mid(dot + 1).toUpper();
}

QString CleanImportText(const QString& text) {
    TextWriter out(text.size());
    bool lastSpace = false;
    for (QChar c : text) {
        if (c == u'\t' || c == QChar(0x7F) || c == QChar(0x3000)) {
            c = u' ';
        }
        const bool space = c == u' ';
        if (!(space && lastSpace)) {
            out.put(c);
        }
        lastSpace = space;
    }
    return text::trimSpaces(out.take());
}

QString NormaliseImportText(const QString& text) {
    const QString trimmed = text::trimSpaces(text);
    if (trimmed.isEmpty()) {
        return {};
    }
    // The single-character replacements (look-alike punctuation, full-width digits and
    // letters, enclosed numbers) touch nothing the other steps look at, so they go first and
    // in one pass.
    QString s = mapSingleCharacters(trimmed);
    static const std::pair<const char16_t*, const char16_t*> replacements[] = {
        // Blanks before separators.
        {u" .", u"."},
        {u" 、", u"、"},
        {u" :", u":"},
        {u" ：", u"："},
        // Answer and explanation markers.
        {u"答案：", u"答案:"},
        {u"正确答案:", u"答案:"},
        {u" 答案:", u"答案:"},
        {u"解析:", u"解答:"},
        {u"解析：", u"解答:"},
        {u"解答：", u"解答:"},
        {u"附加解答:", u"解答:"},
        {u" 解答:", u"解答:"}};
    for (const auto& [from, to] : replacements) {
        s.replace(QString::fromUtf16(from), QString::fromUtf16(to));
    }
    s = normaliseOptionLetters(s);
    s.replace(QStringLiteral(" A."), QStringLiteral("A."));
    return s;
}

bool SplitQuestions(const QString& text, QuestionList& list) {
    list = {};
    QString s = joinLineBreaks(NormaliseImportText(CleanImportText(text)));
    // Headings go before empty lines are collapsed, so that a heading on a line of its own
    // leaves no empty block behind.
    for (const QString& heading : typeHeadings()) {
        s.remove(heading);
    }
    s.replace(QStringLiteral("\n "), QStringLiteral("\n"));
    s = collapseEmptyLines(s);
    constexpr int shortest = 5;
    if (s.size() < shortest) {
        return false;
    }
    if (!s.endsWith(kLf)) {
        s += kLf;
    }
    if (!s.endsWith(QStringLiteral("\n\n"))) {
        s += kLf;
    }
    QStringList blocks = s.split(QStringLiteral("\n\n"));
    blocks.removeLast();  // after the final LF LF
    const qsizetype closed = blocks.size();
    if (closed < 2) {
        return false;
    }
    const int count = static_cast<int>(std::min<qsizetype>(closed - 1, kMaxListedQuestions));
    blocks.resize(count + 1);
    list.blocks = std::move(blocks);
    list.count = count;
    return true;
}

QString knowledgeOptionText() {
    return QStringLiteral("以上知识已经学会了，点击此处学习下一题。");
}

bool ParseQuestion(const QString& block, bool preferFour, ParsedQuestion& parsed) {
    parsed = {};
    QString s = text::trimSpaces(block);
    if (s.size() < 2) {
        parsed.question = s;
        return false;
    }
    if (!s.endsWith(kLf)) {
        s += kLf;
    }
    const auto marker = [&s](const QString& text) {
        const qsizetype at = s.indexOf(u'\n' + text);
        return at < 0 ? qsizetype{-1} : at + 1;
    };
    const qsizetype pA = marker(QStringLiteral("A."));
    const qsizetype pN = marker(QStringLiteral("答案:"));
    const qsizetype pJ = marker(QStringLiteral("解答:"));
    if (pA < 0 && pN < 0 && pJ < 0) {
        parsed.question = chopLf(s);
        makeKnowledgeItem(parsed);
        return true;
    }
    qsizetype first = s.size();
    for (const qsizetype p : {pA, pN, pJ}) {
        if (p >= 0) {
            first = std::min(first, p);
        }
    }
    parsed.question = trimmedPart(s.left(first));
    if (pN >= 0) {
        parsed.answer = afterMarker(partAt(s, pN, {pA, pJ}), QStringLiteral("答案:"));
    }
    if (pJ >= 0) {
        parsed.explanation = afterMarker(partAt(s, pJ, {pA, pN}), QStringLiteral("解答:"));
    }
    if (pA >= 0) {
        bool hasC = false;
        bool hasE = false;
        readOptions(partAt(s, pA, {pN, pJ}), parsed.options, hasC, hasE);
        parsed.answer = question::NormaliseAnswer(parsed.answer, question::kFileChoice);
        if (!hasC) {
            parsed.type = question::kTrueFalseType;
        } else {
            parsed.type = question::ChoiceType(parsed.answer.size() > 1, preferFour && !hasE);
        }
        return true;
    }
    if (text::isSet(parsed.answer, QStringLiteral("  "))) {
        parsed.type = question::kFillInType;
    } else {
        makeKnowledgeItem(parsed);
    }
    return true;
}

QString StripQuestionNumber(const QString& text) {
    constexpr int shortest = 4;
    constexpr qsizetype lastSeparator = 7;  // the 8th character
    if (text.size() < shortest) {
        return text;
    }
    const qsizetype comma = text.indexOf(u'、');
    if (comma >= 1 && comma <= lastSeparator && comma < text.size() - 1 &&
        isNumber(text.left(comma))) {
        return text::trimSpaces(text.mid(comma + 1));
    }
    const qsizetype dot = text.indexOf(u'.');
    if (dot >= 1 && dot <= lastSeparator && dot < text.size() - 1 &&
        !isAsciiDigit(text.at(dot + 1)) && isNumber(text.left(dot))) {
        return text::trimSpaces(text.mid(dot + 1));
    }
    return text;
}

long QuestionPageReference(const QString& explanation) {
    constexpr long maxPage = 99999;
    constexpr int headLength = 15;
    constexpr int pageDigits = 6;
    QString s = text::trimSpaces(explanation);
    if (s.size() < 2) {
        return 0;
    }
    QString head = s.left(headLength);
    head.replace(u'Ｐ', u'P').replace(u'ｐ', u'P').replace(u'p', u'P');
    s = head + s.mid(headLength);
    const qsizetype p = head.indexOf(u'P');
    if (p >= 0) {
        const long page = text::leadingNumber(s.mid(p + 1, pageDigits));
        if (page > 0) {
            return std::min(page, maxPage);
        }
    }
    const qsizetype di = s.indexOf(u'第');
    if (di >= 0) {
        const qsizetype ye = s.indexOf(u'页', di + 1);
        if (ye >= 0 && ye - di >= 2 && ye - di <= 8) {
            const long page = text::leadingNumber(s.mid(di + 1, ye - di - 1));
            if (page >= 1) {
                return std::min(page, maxPage);
            }
        }
    }
    return 0;
}

}  // namespace transfer
