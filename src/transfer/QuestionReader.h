#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The question file format: a header block, then questions separated by one empty line.
// Each question is its text, optionally an option block ("A." .. "E."), an answer line
// ("答案:") and an explanation ("解答:"). Everything here is pure text work; the import run
// lives in QuestionImport.
namespace transfer {

// Files larger than this are not question files; they are refused before being read whole.
constexpr qint64 kMaxQuestionFileBytes = 32LL * 1024 * 1024;
// A question list holds at most this many questions (the header not counted).
constexpr int kMaxListedQuestions = 99999;

enum class FileStatus { Ok, Missing, Unreadable, TooLarge, NotText };

struct QuestionFileText {
    FileStatus status = FileStatus::Missing;
    QString text;
};

// Decodes the bytes of a text file: a BOM (UTF-8, UTF-16 LE/BE) decides, else valid UTF-8,
// else GB18030 (which covers GBK and GB2312). Every line ends with CR LF afterwards, whether
// the file ended its lines with CR LF, LF or CR. `ok` turns false for bytes that are no text
// (NUL bytes or many control characters outside UTF-16).
QString DecodeQuestionFile(const QByteArray& bytes, bool* ok = nullptr);

// The whole text of a question file; an empty text with Missing when the file does not
// exist, and the other statuses for what cannot be read as a question file.
QuestionFileText ReadQuestionFile(const QString& path);

// The text after the last "." in upper case; "" without a dot or with a dot at the end.
QString FileExtension(const QString& path);

// Tabs, DEL and ideographic spaces become spaces, runs of spaces one space; trimmed.
QString CleanImportText(const QString& text);

// Full-width and look-alike punctuation, digits and letters, the answer and explanation
// marker variants and the option separators brought to one form ("A.", "答案:", "解答:").
QString NormaliseImportText(const QString& text);

// Index 0 is the header, 1..count the question blocks.
struct QuestionList {
    QStringList blocks;
    int count = 0;
};

// False (and an empty list) when the text holds no question block at all.
bool SplitQuestions(const QString& text, QuestionList& list);

struct ParsedQuestion {
    int type = 0;
    QString question;
    QString options[5];
    QString answer;
    QString explanation;
};

// The option text of a knowledge item: choosing it moves on.
QString knowledgeOptionText();

// Fills `parsed` from one block; false only for a block shorter than two characters.
bool ParseQuestion(const QString& block, bool preferFour, ParsedQuestion& parsed);

// "12、题目" -> "题目", "3. 题目" -> "题目"; "1.5 米" stays (a digit follows the dot).
QString StripQuestionNumber(const QString& text);

// "P123" (also "ｐ", "Ｐ", "p") in the first 15 characters, else "第45页"; 0 when none.
long QuestionPageReference(const QString& explanation);

}  // namespace transfer
