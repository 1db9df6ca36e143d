/*
 * Turns a chosen file into understood questions, then into staged records that the question import
 * writes. ReadSmartFile checks the extension, existence and size of the file. It then sends Word
 * and Excel files to the office reader and Moodle XML to its own reader. Every other accepted file
 * goes through the question file reader and on to GIFT or the smart text and table readers. Each
 * failure becomes a SmartFile holding a user message and title, and each success one with ok set.
 * StageSmartQuestion settles a copy of each question and reshapes it for StageQuestion, and
 * ImportSmartQuestions stages the whole list before one write.
 */
#include "transfer/SmartImport.h"

#include "question/QuestionType.h"
#include "records/PictureStore.h"
#include "transfer/OfficeDocument.h"
#include "transfer/QuizFormats.h"

#include <QFile>
#include <QFileInfo>

namespace transfer {

namespace {

using smart::SmartQuestion;
using smart::SmartResult;

// A short option (with its "X." and line end under 15 characters) carries a trailing blank,
// as the question file import stores it.
constexpr int kShortOption = 15;

// A failed read: ok stays false and result stays empty, and the caller shows message under title.
SmartFile refused(const QString& message, const QString& title) {
    SmartFile file;
    file.message = message;
    file.title = title;
    return file;
}

SmartFile understood(SmartResult result) {
    SmartFile file;
    file.ok = true;
    file.result = std::move(result);
    return file;
}

// Chooses the reader by extension and content. CSV splits on commas and TSV on tabs. Any other
// text, DOCX text included, is read as a tab table when LooksLikeTable finds mostly rows of three
// or more tab cells, and as free text otherwise.
SmartResult readText(const QString& text, const QString& extension) {
    if (extension == QStringLiteral("CSV")) {
        return smart::ReadSmartTable(text, u',');
    }
    if (extension == QStringLiteral("TSV") || smart::LooksLikeTable(text)) {
        return smart::ReadSmartTable(text, u'\t');
    }
    return smart::ReadSmartText(text);
}

// The first picture drawn on a question's lines becomes its picture.
void attachPicture(const QList<office::OfficeText::Picture>& pictures, SmartQuestion& q) {
    // Each picture's line is matched against the question's first and last line. The first match
    // decides, taken or refused, and the function returns after it, so later pictures on the same
    // lines are never tried.
    for (const auto& picture : pictures) {
        if (picture.line < q.firstLine || picture.line > q.lastLine) {
            continue;
        }
        QString message = QStringLiteral("图片太大，未读取");
        // An empty picture gets no type. Otherwise the picture store's check gives the stored
        // type, and an empty result puts message into the warning.
        const QString type =
            picture.bytes.isEmpty()
                ? QString()
                : editing::AcceptedPictureType(picture.name, picture.bytes.size(), message);
        if (type.isEmpty()) {
            q.warnings << QStringLiteral("图片未导入：") + message;
        } else {
            q.picture = picture.bytes;
            q.pictureType = type;
        }
        return;
    }
}

SmartFile readOffice(const QString& path, const QString& extension) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused(QStringLiteral("指定的文件无法打开，请检查文件的读取权限！"),
                       QStringLiteral("文件无法读取！"));
    }
    // Only DOCX and XLSX reach this function, so anything other than DOCX is read as a workbook.
    const bool word = extension == QStringLiteral("DOCX");
    const office::OfficeText document = word ? office::ReadDocx(&file) : office::ReadXlsx(&file);
    if (document.status != office::OfficeStatus::Ok) {
        return refused(office::OfficeStatusMessage(document.status), QStringLiteral("格式错误！"));
    }
    // Workbook rows go straight to the table reader, and no pictures are attached to questions
    // read from a workbook.
    if (!word) {
        return understood(smart::ReadSmartRows(document.rows));
    }
    // Pictures are attached only after reading, because they are matched against each question's
    // line range.
    SmartResult result = readText(document.text, extension);
    AttachPictures(document.pictures, result);
    return understood(std::move(result));
}

SmartFile readMoodle(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused(QStringLiteral("指定的文件无法打开，请检查文件的读取权限！"),
                       QStringLiteral("文件无法读取！"));
    }
    SmartResult result;
    // ReadMoodleXml fills result and returns false when it refuses the file. The message names
    // malformed XML and doctype or entity declarations as the reasons.
    if (!quiz::ReadMoodleXml(file.readAll(), result)) {
        return refused(QStringLiteral("该文件不是有效的 Moodle XML 试题文件（XML 格式错误，"
                                      "或含有文档类型声明、实体），无法读取试卷！"),
                       QStringLiteral("格式错误！"));
    }
    return understood(std::move(result));
}

// Adds one blank to a short option, where the option plus three characters for its letter, dot and
// line end stays under kShortOption. An 11-character option (14) gets the blank, a 12-character
// one (15) does not, and empty options stay empty.
QString padded(const QString& option) {
    if (option.isEmpty()) {
        return option;
    }
    return option.size() + 3 < kShortOption ? option + u' ' : option;
}

QString typeName(int type) {
    return question::GroupName(type);
}

}  // namespace

void AttachPictures(const QList<office::OfficeText::Picture>& pictures,
                    smart::SmartResult& result) {
    if (pictures.isEmpty()) {
        return;
    }
    for (SmartQuestion& q : result.questions) {
        attachPicture(pictures, q);
    }
}

const QStringList& SmartExtensions() {
    static const QStringList extensions = {QStringLiteral("TXT"),  QStringLiteral("MD"),
                                           QStringLiteral("CSV"),  QStringLiteral("TSV"),
                                           QStringLiteral("DOCX"), QStringLiteral("XLSX"),
                                           QStringLiteral("XML"),  QStringLiteral("GIFT")};
    return extensions;
}

QString SmartFileFilter() {
    return QStringLiteral("试题文件 (*.txt *.md *.csv *.tsv *.docx *.xlsx *.xml *.gift)");
}

SmartFile ReadSmartFile(const QString& path) {
    const QString extension = FileExtension(path);
    // Old binary formats are refused before the extension check, so the user gets the advice to
    // save as .docx or .xlsx instead of the general list.
    if (extension == QStringLiteral("DOC") || extension == QStringLiteral("XLS")) {
        return refused(
            QStringLiteral("不能直接读取旧版 .doc/.xls 文件。\n\n"
                           "请在 Word 或 Excel 中将它另存为 .docx 或 .xlsx 文件，再导入。"),
            QStringLiteral("文件格式错误！"));
    }
    if (!SmartExtensions().contains(extension)) {
        return refused(
            QStringLiteral(
                "智能导入可读取 .txt、.md、.csv、.tsv、.docx、.xlsx、.xml 和 .gift 文件，"
                "请重新指定文件。"),
            QStringLiteral("文件格式错误！"));
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        return refused(QStringLiteral("指定的文件不存在，无法读取试卷文件！"),
                       QStringLiteral("文件不存在！"));
    }
    // The message gives the limit in whole megabytes, by integer division.
    if (info.size() > kMaxQuestionFileBytes) {
        return refused(
            QStringLiteral("文件太大（超过 %1 MB），不是软件支持的试题文件，无法读取试卷！")
                .arg(kMaxQuestionFileBytes / (1024 * 1024)),
            QStringLiteral("文件太大！"));
    }
    if (extension == QStringLiteral("DOCX") || extension == QStringLiteral("XLSX")) {
        return readOffice(path, extension);
    }
    if (extension == QStringLiteral("XML")) {
        return readMoodle(path);
    }
    // TXT, MD, CSV, TSV and GIFT are read through the question file reader. Each failing status
    // maps to the same message and title as the checks above.
    const QuestionFileText file = ReadQuestionFile(path);
    switch (file.status) {
        case FileStatus::Ok:
            break;
        case FileStatus::Missing:
            return refused(QStringLiteral("指定的文件不存在，无法读取试卷文件！"),
                           QStringLiteral("文件不存在！"));
        case FileStatus::Unreadable:
            return refused(QStringLiteral("指定的文件无法打开，请检查文件的读取权限！"),
                           QStringLiteral("文件无法读取！"));
        case FileStatus::TooLarge:
            return refused(
                QStringLiteral("文件太大（超过 %1 MB），不是软件支持的试题文件，无法读取试卷！")
                    .arg(kMaxQuestionFileBytes / (1024 * 1024)),
                QStringLiteral("文件太大！"));
        case FileStatus::NotText:
            return refused(QStringLiteral("该文件不是文本文件，无法读取试卷！"),
                           QStringLiteral("格式错误！"));
    }
    return understood(extension == QStringLiteral("GIFT") ? quiz::ReadGift(file.text)
                                                          : readText(file.text, extension));
}

StagedQuestion StageSmartQuestion(const SmartQuestion& q, const ImportOptions& options) {
    // Works on a settled copy, so the caller's question keeps its type, options and answer as the
    // user left them.
    SmartQuestion settled = q;
    smart::SettleQuestion(settled);
    ParsedQuestion parsed;
    parsed.type = settled.type;
    // A number is put back only when the options ask for it and the file gave one, since
    // unnumbered questions have number 0. With number 12 the stem becomes "12、" followed by the
    // text.
    const bool numbered = options.keepNumbers && settled.number > 0;
    parsed.question =
        numbered ? QStringLiteral("%1、").arg(settled.number) + settled.stem : settled.stem;
    // Knowledge items keep their option text unpadded; every other type pads each option,
    // true/false included.
    const bool knowledge = question::IsKnowledge(settled.type);
    for (int k = 0; k < question::kMaxOptions; ++k) {
        const QString& option = settled.options.at(static_cast<size_t>(k));
        parsed.options[k] = knowledge ? option : padded(option);
    }
    // Choice answers lose the letter F, since the table stores only options A to E; typed answers
    // are kept whole.
    parsed.answer =
        question::IsChoice(settled.type) ? QString(settled.answer).remove(u'F') : settled.answer;
    parsed.explanation = settled.explanation;
    const bool choice = question::IsSingle(settled.type) || question::IsMultiple(settled.type);
    // With preferFour, an even single- or multiple-choice code whose option E is empty moves to
    // the next code.
    if (options.preferFour && choice && settled.type % 2 == 0 && settled.options[4].isEmpty()) {
        parsed.type = settled.type + 1;
    }
    ImportOptions staging = options;
    staging.keepNumbers = true;  // the reader took the number off already
    StagedQuestion staged = StageQuestion(parsed, staging);
    staged.picture = settled.picture;
    staged.pictureType = settled.pictureType;
    return staged;
}

ImportReport ImportSmartQuestions(app::Context& ctx, const QList<SmartQuestion>& questions,
                                  const ImportOptions& options, const ImportProgress& progress) {
    // Every question is staged before anything is written, so ImportStagedQuestions receives the
    // whole list at once.
    std::vector<StagedQuestion> staged;
    staged.reserve(static_cast<size_t>(questions.size()));
    for (const SmartQuestion& q : questions) {
        staged.push_back(StageSmartQuestion(q, options));
    }
    return ImportStagedQuestions(ctx, staged, progress);
}

QString SmartReportText(const SmartResult& result) {
    QString out;
    // The header gives the total, then each group with at least one question, in group order.
    out += QStringLiteral("识别出 %1 道试题：").arg(result.questions.size());
    for (const auto& [name, count] : smart::CountByGroup(result.questions)) {
        if (count > 0) {
            out += QStringLiteral(" %1 %2 道").arg(name).arg(count);
        }
    }
    out += u'\n';
    int index = 0;
    for (const SmartQuestion& q : result.questions) {
        // One tab-separated line per question. Line breaks in an answer become spaces, and
        // warnings are joined with "；", or shown as "-" when there are none.
        out += QStringLiteral("%1\t第 %2-%3 行\t%4\t答案：%5\t%6\n")
                   .arg(++index)
                   .arg(q.firstLine)
                   .arg(q.lastLine)
                   .arg(typeName(q.type), QString(q.answer).replace(u'\n', u' '),
                        q.warnings.isEmpty() ? QStringLiteral("-")
                                             : q.warnings.join(QStringLiteral("；")));
    }
    // Then every skipped line, with its source line number, reason and trimmed text.
    out += QStringLiteral("\n未导入的行 %1 行：\n").arg(result.skipped.size());
    for (const smart::SkippedLine& line : result.skipped) {
        out += QStringLiteral("第 %1 行\t%2\t%3\n").arg(line.line).arg(line.reason, line.text);
    }
    return out;
}

}  // namespace transfer
