#pragma once

#include "transfer/SmartText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The smart reader: question files as people keep them (numbered or not, with headings,
// options on one or several lines, answers on labelled lines or in the question's brackets,
// Markdown notes, tables) turned into the question records the import writes. Pure
// functions; nothing here reads a file or the database.
namespace transfer::smart {

// The most options the reader keeps (A..F); the question table stores A..E.
constexpr int kReadOptions = 6;

// One question as understood, with where it came from and what was doubtful.
struct SmartQuestion {
    int number = 0;     // as written in the file; 0 when unnumbered
    int firstLine = 0;  // 1-based lines of the source
    int lastLine = 0;
    int type = 0;  // a type code of the question table (see question/QuestionType.h)
    QString stem;
    std::array<QString, kReadOptions> options;  // texts without "A." and without padding
    QString answer;                             // letters A..E, or the typed answer
    QString explanation;
    QStringList warnings;
    double confidence = 1.0;  // 0..1: how sure the reader is of type and answer
    QByteArray picture;       // the question's first picture, as found in the document
    QString pictureType;      // its stored type ("png", "jpg" …); "" without a picture
};

// A line that became no part of any question, with the reason.
struct SkippedLine {
    int line = 0;  // 1-based
    QString text;
    QString reason;
};

struct SmartResult {
    QList<SmartQuestion> questions;
    QList<SkippedLine> skipped;
};

// Reasons of skipped lines.
QString TitleReason();       // before the first question: title, totals, time
QString NotReadReason();     // among questions: not understood
QString DecorationReason();  // rulers, scores, knowledge points, headings

// The lines of a text, split at CR LF, LF or CR.
QStringList SplitLines(const QString& text);

// Reads a whole text.
SmartResult ReadSmartText(const QString& text);

// One row of a table: its cells and the line (or sheet row) it starts on.
struct TableRow {
    int line = 0;
    QStringList cells;
};

// Reads the rows of a table: with a header row naming the columns (题干/题目,
// A..F or 选项A.., 答案, 解析, 题型), or without one (stem, options, answer last).
SmartResult ReadSmartRows(const QList<TableRow>& rows);
// The same for tab- or comma-separated text (cells may be quoted with "…").
SmartResult ReadSmartTable(const QString& text, QChar separator);
QList<TableRow> SplitTable(const QString& text, QChar separator);
// Whether most lines of a text are rows of three or more tab-separated cells.
bool LooksLikeTable(const QString& text);

// Brings a question to a consistent state after its type was chosen (by the reader or the
// user): a true/false question gets "正确"/"错误" when it has no options, its answer becomes
// A or B; choice answers keep only the letters of options that exist; a knowledge item gets
// its one option. Warnings are not touched.
void SettleQuestion(SmartQuestion& question);

// The type names offered for a question, with the codes they set (the five-option codes;
// the import turns them into four-option codes when it is asked to).
struct TypeChoice {
    QString name;
    int type;
};
const QList<TypeChoice>& TypeChoices();

// How many questions of each group name ("单选题" …), in the order of the group names.
QList<std::pair<QString, int>> CountByGroup(const QList<SmartQuestion>& questions);

}  // namespace transfer::smart
