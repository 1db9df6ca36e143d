// Tables of questions, one question per row: CSV/TSV text and the rows of a spreadsheet.
#include "transfer/SmartDraft.h"
#include "transfer/SmartReader.h"

#include <QRegularExpression>

namespace transfer::smart {

namespace {

// What a column of a question table holds. Option is one lettered option per column, Options is a
// whole list of options in one cell, and Ignore covers every header that is not recognised.
enum class Role { Ignore, Number, Stem, Option, Options, Answer, Explanation, Type };

// A column's role plus, for a single-option column only, which option it holds (0 = A).
struct Column {
    Role role = Role::Ignore;
    int option = 0;  // of Role::Option
};

// The header is hard-folded, trimmed, lower-cased and stripped of spaces, then tried as an option
// letter a–f before the exact word lists. "Option B" becomes "optionb" and gives Option 1. A bare
// "选项" has no letter, so it misses the pattern and gets Options. Anything unmatched gives Ignore.
Column columnNamed(const QString& header) {
    QString h = FoldLine(header, Fold::Hard).trimmed().toLower();
    h.remove(u' ');
    static const QRegularExpression option(
        QStringLiteral(R"(^(?:选项|option)?([a-f])(?:选项|项)?$)"));
    if (const auto m = option.match(h); m.hasMatch()) {
        // The option index counts from 'a': "c" gives 2.
        return {Role::Option, m.captured(1).at(0).unicode() - u'a'};
    }
    const std::pair<QStringList, Role> names[] = {
        {{QStringLiteral("题干"), QStringLiteral("题目"), QStringLiteral("试题"),
          QStringLiteral("问题"), QStringLiteral("题目内容"), QStringLiteral("试题内容"),
          QStringLiteral("内容"), QStringLiteral("question"), QStringLiteral("stem")},
         Role::Stem},
        {{QStringLiteral("答案"), QStringLiteral("正确答案"), QStringLiteral("参考答案"),
          QStringLiteral("标准答案"), QStringLiteral("answer")},
         Role::Answer},
        {{QStringLiteral("解析"), QStringLiteral("答案解析"), QStringLiteral("解答"),
          QStringLiteral("试题解析"), QStringLiteral("explanation"), QStringLiteral("分析")},
         Role::Explanation},
        {{QStringLiteral("题型"), QStringLiteral("类型"), QStringLiteral("试题类型"),
          QStringLiteral("type")},
         Role::Type},
        {{QStringLiteral("序号"), QStringLiteral("编号"), QStringLiteral("题号"),
          QStringLiteral("no"), QStringLiteral("no."), QStringLiteral("number"),
          QStringLiteral("id")},
         Role::Number},
        {{QStringLiteral("选项"), QStringLiteral("options")}, Role::Options},
    };
    // Matching is exact on the compacted header, so "题目内容(必填)" is not a stem column and is
    // ignored.
    for (const auto& [words, role] : names) {
        if (words.contains(h)) {
            return {role, 0};
        }
    }
    return {};
}

// The columns a header row names; empty when the row does not name a question and answer.
QList<Column> headerColumns(const QStringList& cells) {
    QList<Column> columns;
    bool stem = false;
    bool answer = false;
    // Each cell yields exactly one column, so column k always describes cell k of every later row.
    for (const QString& cell : cells) {
        columns.append(columnNamed(cell));
        stem = stem || columns.last().role == Role::Stem;
        answer = answer || columns.last().role == Role::Answer;
    }
    // A row with a stem column but no answer column is not a header; it is read as data, and every
    // row then gets guessed columns.
    return stem && answer ? columns : QList<Column>{};
}

// The cell is read as a choice answer with digits allowed. "ABD", "b" and "2" count as Letters and
// "对" counts as True; free text and empty cells do not count.
bool answerLike(const QString& cell) {
    const AnswerValue v = ReadAnswer(cell, true, true);
    return v.form == AnswerValue::Letters || v.form == AnswerValue::True ||
           v.form == AnswerValue::False;
}

// Without a header: [number,] stem, options…, answer[, explanation].
QList<Column> guessedColumns(const QStringList& cells) {
    // One Ignore column per cell, then the last non-blank cell is taken as the answer. The caller
    // passes only rows with some non-blank cell. Trace ["3","地球是?","圆","方","A","因为…"]: cell 5 is
    // not answer-like but cell 4 "A" is, so 5 is Explanation and 4 is Answer. "3" gives Number, 1
    // gives Stem, and 2 and 3 give options A and B.
    QList<Column> columns(cells.size());
    qsizetype last = cells.size() - 1;
    while (last > 0 && cells.at(last).trimmed().isEmpty()) {
        --last;
    }
    qsizetype answer = last;
    if (!answerLike(cells.at(answer)) && answer > 1 && answerLike(cells.at(answer - 1))) {
        columns[answer].role = Role::Explanation;
        --answer;
    }
    static const QRegularExpression number(QStringLiteral(R"(^\s*\d{1,5}\s*$)"));
    qsizetype first = 0;
    // A number column needs at least three cells, so a two-cell row whose stem is only digits
    // keeps it as the stem.
    if (cells.size() > 2 && number.match(cells.at(0)).hasMatch()) {
        columns[0].role = Role::Number;
        first = 1;
    }
    columns[first].role = Role::Stem;
    // When only one cell is filled, the answer would land on the stem, so the row gets a stem and
    // no answer.
    if (answer > first) {
        columns[answer].role = Role::Answer;
    }
    int option = 0;
    // Middle columns beyond kReadOptions options stay Ignore.
    for (qsizetype k = first + 1; k < answer && option < kReadOptions; ++k) {
        columns[k] = {Role::Option, option++};
    }
    return columns;
}

// The letter is matched on a hard-folded copy and the original is cut at the same offset; this
// holds because FoldLine keeps one unit for one. "（B）北京" folds to "(B)北京" and gives "北京". Any
// leading A–F letter is dropped, whichever column the cell sits in.
QString withoutOptionLetter(const QString& text) {
    static const QRegularExpression letter(QStringLiteral(R"(^\s*[(]?[A-Fa-f]\s*[.、:)]\s*)"));
    QString hard = FoldLine(text, Fold::Hard);
    const auto m = letter.match(hard);
    return m.hasMatch() ? text.mid(m.capturedEnd()).trimmed() : text.trimmed();
}

// First the cell is read as lettered options ("A.红 B.绿"), placing each by its letter; spans from
// the folded copy cut the original text. Failing that, the cell is split on '|', full-width '｜' or
// newlines. The non-blank parts are appended after any options already present, until kReadOptions
// is reached.
void addOptionsCell(Draft& draft, const QString& cell) {
    const QString hard = FoldLine(cell, Fold::Hard);
    const QList<OptionSpan> spans = ReadOptions(hard, 0);
    if (!spans.isEmpty()) {
        for (const OptionSpan& span : spans) {
            draft.options.at(static_cast<size_t>(span.index)) =
                cell.mid(span.begin, span.end - span.begin).trimmed();
            draft.optionCount = std::max(draft.optionCount, span.index + 1);
        }
        return;
    }
    const QStringList parts = cell.split(QRegularExpression(QStringLiteral("[|｜\n]")));
    for (const QString& part : parts) {
        if (!part.trimmed().isEmpty() && draft.optionCount < kReadOptions) {
            draft.options.at(static_cast<size_t>(draft.optionCount++)) = part.trimmed();
        }
    }
}

// One table row always makes one draft, so the first and last line are both the row's line.
Draft rowDraft(const TableRow& row, const QList<Column>& columns) {
    Draft draft;
    draft.firstLine = row.line;
    draft.lastLine = row.line;
    draft.numberAnswers = true;
    // Cells without a column and columns without a cell are both skipped.
    for (qsizetype k = 0; k < row.cells.size() && k < columns.size(); ++k) {
        const QString cell = row.cells.at(k).trimmed();
        const Column& column = columns.at(k);
        switch (column.role) {
            case Role::Ignore:
                break;
            case Role::Number:
                // A non-numeric number cell gives 0.
                draft.number = cell.toInt();
                break;
            case Role::Stem:
                // Every Stem column adds a line, even an empty one; the caller rejects drafts
                // whose stem is blank overall.
                draft.stem << cell;
                break;
            case Role::Option:
                if (!cell.isEmpty()) {
                    draft.options.at(static_cast<size_t>(column.option)) =
                        withoutOptionLetter(cell);
                    draft.optionCount = std::max(draft.optionCount, column.option + 1);
                }
                break;
            case Role::Options:
                addOptionsCell(draft, cell);
                break;
            case Role::Answer:
                // Every Answer cell is appended, empty ones included.
                draft.answers.append({cell, 1});
                break;
            case Role::Explanation:
                if (!cell.isEmpty()) {
                    draft.explanation << cell;
                }
                break;
            case Role::Type:
                // When several Type columns exist, the last one decides the kind.
                draft.kind = KindOfWord(cell);
                break;
        }
    }
    return draft;
}

}  // namespace

// Leading blank rows are skipped and the first non-blank row is tested as a header. If it names a
// stem and an answer, it is listed as skipped with TitleReason and its columns serve every later
// row. Otherwise each row guesses its own columns, so rows of different shapes can mix. Drafts
// with a blank stem, and single-cell rows, are skipped with NotReadReason; the rest go through
// FinishDraft.
SmartResult ReadSmartRows(const QList<TableRow>& rows) {
    SmartResult result;
    QList<Column> columns;
    qsizetype first = 0;
    while (first < rows.size() && rows.at(first).cells.join(QString()).trimmed().isEmpty()) {
        ++first;
    }
    if (first < rows.size()) {
        columns = headerColumns(rows.at(first).cells);
        if (!columns.isEmpty()) {
            result.skipped.append(
                {rows.at(first).line, rows.at(first).cells.join(u'\t'), TitleReason()});
            ++first;
        }
    }
    for (qsizetype r = first; r < rows.size(); ++r) {
        const TableRow& row = rows.at(r);
        if (row.cells.join(QString()).trimmed().isEmpty()) {
            continue;
        }
        const QList<Column> used = columns.isEmpty() ? guessedColumns(row.cells) : columns;
        const Draft draft = rowDraft(row, used);
        // A single-cell row, such as a stray line of prose, never becomes a question even if its
        // one cell is taken as the stem.
        if (draft.stem.join(QString()).trimmed().isEmpty() || row.cells.size() < 2) {
            result.skipped.append({row.line, row.cells.join(u'\t'), NotReadReason()});
            continue;
        }
        result.questions.append(FinishDraft(draft));
    }
    return result;
}

// Splits CSV-style text: a quote opens a quoted field only at the very start of a cell. Inside a
// quoted field, "" is a literal quote, and separators and line breaks are kept as text. After the
// closing quote, later characters still append to the cell. Each row records the line its first
// character is on. `a,"x⏎y"⏎b` gives row 1 [a, x⏎y] and row 3 [b].
QList<TableRow> SplitTable(const QString& text, QChar separator) {
    QList<TableRow> rows;
    TableRow row{1, {}};
    QString cell;
    bool quoted = false;
    bool cellStart = true;
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Only '\n' advances the line count inside quotes; a quoted '\r' is kept as text
                // without counting.
                line += c == u'\n' ? 1 : 0;
                cell += c;
            }
            continue;
        }
        if (c == u'"' && cellStart) {
            quoted = true;
            cellStart = false;
        } else if (c == separator) {
            row.cells << cell;
            cell.clear();
            cellStart = true;
        } else if (c == u'\n' || c == u'\r') {
            // CRLF is consumed as one break; a lone CR also ends a row.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
            row.cells << cell;
            rows << row;
            cell.clear();
            row = {++line, {}};
            cellStart = true;
        } else {
            cell += c;
            cellStart = false;
        }
    }
    // The final row is kept when it has no trailing newline. Text ending in a newline adds no
    // empty row, and empty text gives no rows.
    if (!cell.isEmpty() || !row.cells.isEmpty()) {
        row.cells << cell;
        rows << row;
    }
    return rows;
}

// A leading U+FEFF byte-order mark is dropped so the first header cell can match its name.
SmartResult ReadSmartTable(const QString& text, QChar separator) {
    QString body = text;
    if (body.startsWith(QChar(0xFEFF))) {
        body.remove(0, 1);
    }
    return ReadSmartRows(SplitTable(body, separator));
}

// True when there are at least two non-blank lines and at least four fifths of them have two or
// more tabs (three or more columns). With 5 lines and 4 tabbed, 20 ≥ 20 gives true; with 3 of 4,
// 15 < 16 gives false. Only tabs count, whatever separator is later used.
bool LooksLikeTable(const QString& text) {
    int lines = 0;
    int rows = 0;
    for (const QString& line : SplitLines(text)) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        ++lines;
        rows += line.count(u'\t') >= 2 ? 1 : 0;
    }
    return lines >= 2 && rows * 5 >= lines * 4;
}

}  // namespace transfer::smart
