/*
 * Writes the questions of one paper to a question file that can be imported again or to a quiz for
 * course sites. ExportPaper checks the paper, picks the format from the extension, splits the
 * requested count into two groups by the share, and after the user confirms copies the chosen rows
 * into the table 导出库 to read back their keys in export order. Each key is loaded from 总题库,
 * formatted for the kind and appended to one body, which exportContent wraps with the header
 * before WriteExportFile encodes and saves it. For RTF, one RtfTables is seeded from the stored
 * format string and passed to every question, so fonts and colours keep a single numbering across
 * the document.
 */
#include "transfer/QuestionExport.h"

#include "app/Log.h"

#include "app/Text.h"
#include "records/UserState.h"
#include "db/Error.h"
#include "records/Papers.h"
#include "db/Sql.h"
#include "question/QuestionType.h"
#include "records/StudySet.h"
#include "question/RichTextModel.h"
#include "question/RtfReader.h"
#include "transfer/QuestionReader.h"
#include "transfer/QuizFormats.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>

#include <algorithm>
#include <cmath>
#include <exception>

namespace transfer {

namespace {

using app::Context;

// The count used when the count text reads below 1, and the ceiling for every count.
constexpr long kAllQuestions = 999999;
const QString kCrLf = QStringLiteral("\r\n");

// Serves as both the Insert column list and the Select list of FillExportTable, so the columns
// match by position; the spaces at both ends let it sit directly after ") Select Top N" and before
// "From".
QString exportColumns() {
    return QStringLiteral(
        " 用户号,位置,阶段,类别,性质,难度,试卷号,排序,发表号,得分数,虚拟金,随机数 ");
}

QString questionColumns() {
    return QStringLiteral(
        " 用户号,表情号,信誉度,发表日期,修改日期,位置,阶段,类别,性质,难度,试卷号,排序,"
        "发表号,近关联,问题,问TXT,图片,选A,选B,选C,选D,选E,答案,图片2,解答,"
        "答题秒数,修改数,答题数,答对数,得分数,上传数,下载数,虚拟金,随机数 ");
}

// The plain texts of the TXT and quiz files keep what raised and lowered text means:
// "10^6", "H_2O", "x^{n+1}" (a flattened 10<sup>6</sup> would read as 106).
QString scriptedPlainOf(const QString& rich) {
    return CleanExportText(richtext::toScriptedPlainText(rich));
}

// True when anything other than spaces, CR, LF, tabs and ideographic spaces (U+3000) is left.
bool hasText(const QString& text) {
    QString bare = text;
    bare.remove(u' ').remove(u'\r').remove(u'\n').remove(u'\t').remove(QChar(0x3000));
    return !bare.isEmpty();
}

const char16_t* const kOptionPrefixes[5] = {u"A、 ", u"B、 ", u"C、 ", u"D、 ", u"E、 "};

QString formatTxt(int index, const ExportQuestion& q, const ExportOptions& options) {
    // Each question opens with a line holding one space; with numbers on, question 7 then starts
    // "007、 ".
    QString out = QStringLiteral(" ") + kCrLf;
    if (options.numbers) {
        out += text::zeroPadded(index, 3) + QStringLiteral("、 ");
    }
    out += scriptedPlainOf(q.question) + typeTag(q.type) + kCrLf;
    if (question::IsChoice(q.type)) {
        for (int k = 0; k < 5; ++k) {
            const QString option = scriptedPlainOf(q.options[k]);
            // Options A and B are written even when empty; C to E only when their cleaned text is
            // not empty.
            if (k < 2 || !option.isEmpty()) {
                out += QString::fromUtf16(kOptionPrefixes[k]) + option + kCrLf;
            }
        }
    }
    // The answer line is written even for an empty answer; the explanation only when its plain
    // text holds more than blanks.
    if (options.answers) {
        out += QStringLiteral("答案： ") + CleanExportText(q.answer) + kCrLf;
    }
    if (options.explanations && hasText(richtext::toPlainText(q.explanation))) {
        out += QStringLiteral("解答： ") + scriptedPlainOf(q.explanation) + kCrLf;
    }
    return out;
}

// A question in plain texts for the quiz formats; without answers or explanations when the
// options leave them out.
quiz::QuizQuestion quizQuestion(const ExportQuestion& q, const ExportOptions& options) {
    quiz::QuizQuestion out;
    out.type = q.type;
    out.question = scriptedPlainOf(q.question);
    for (int k = 0; k < 5; ++k) {
        // All five options go through, empty ones included.
        out.options[k] = scriptedPlainOf(q.options[k]);
    }
    out.answer = options.answers ? CleanExportText(q.answer) : QString();
    out.explanation = options.explanations ? scriptedPlainOf(q.explanation) : QString();
    return out;
}

QString formatRtf(int index, const ExportQuestion& q, const ExportOptions& options,
                  richtext::RtfTables& tables) {
    const QString par = QStringLiteral("\\par\n");
    // Unnumbered questions start like TXT ones with a space and a line break, numbered ones with a
    // line break and the number. The lead-in and type tag are plain text escaped by rtfLiteral,
    // while the rich texts go through toRtf, which numbers their fonts and colours in `tables`.
    QString leadIn = options.numbers ? kCrLf + text::zeroPadded(index, 3) + QStringLiteral("、 ")
                                     : QStringLiteral(" ") + kCrLf;
    QString out =
        richtext::rtfLiteral(leadIn + typeTag(q.type)) + richtext::toRtf(q.question, tables) + par;
    if (question::IsChoice(q.type)) {
        for (int k = 0; k < 5; ++k) {
            // Unlike TXT, options C to E are tested on their plain text rather than their cleaned
            // text.
            if (k < 2 || hasText(richtext::toPlainText(q.options[k]))) {
                out += richtext::rtfLiteral(QString::fromUtf16(kOptionPrefixes[k])) +
                       richtext::toRtf(q.options[k], tables) + par;
            }
        }
    }
    if (options.answers) {
        out += richtext::rtfLiteral(QStringLiteral("答案： ") + CleanExportText(q.answer)) + par;
    }
    if (options.explanations && hasText(richtext::toPlainText(q.explanation))) {
        out += richtext::rtfLiteral(QStringLiteral("解答： ")) +
               richtext::toRtf(q.explanation, tables) + par;
    }
    return out;
}

// Removes the group that opens with `opening` ("{\\fonttbl"); returns where it stood, or -1.
qsizetype removeGroup(QString& rtf, const QString& opening) {
    const qsizetype start = rtf.indexOf(opening);
    if (start < 0) {
        return -1;
    }
    // Depth counting: for "{\\fonttbl{\\f0 Arial;}}" the depth goes 1, 2, 1, 0 and the loop stops
    // on the last brace, which is removed with the rest. An unclosed group runs to the end of the
    // string, and the min keeps the removal within it.
    int depth = 0;
    qsizetype end = start;
    for (; end < rtf.size(); ++end) {
        const QChar c = rtf.at(end);
        if (c == u'\\') {
            ++end;  // "\{", "\}" and "\\" are text, not group marks
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}' && --depth == 0) {
            break;
        }
    }
    rtf.remove(start, std::min(end + 1, rtf.size()) - start);
    return start;
}

// The tables for an RTF export: those of the format string, so that its own text keeps its
// colours and fonts, with the texts' colours and fonts numbered after them.
richtext::RtfTables exportTables(const Context& ctx) {
    const QString format = ctx.state.VersionInfo.FormatString;
    // The format string is wrapped as a document so readRtfTables can parse its tables; without
    // one the tables are default-constructed.
    return text::isSet(format) ? richtext::readRtfTables(QStringLiteral("{\\rtf1 ") + format + u'}')
                               : richtext::RtfTables();
}

// The document start: the stored format string when there is one, else our own header. The
// format string's tables give way to ours, which hold its entries under the same numbers.
QString rtfStart(const Context& ctx, const richtext::RtfTables& tables) {
    QString format = ctx.state.VersionInfo.FormatString;
    if (!text::isSet(format)) {
        return QStringLiteral("{\\rtf1") + tables.documentHeader();
    }
    // The second search runs on the string the first removal already shortened. Our tables go
    // where the earlier removed group began, where the only removed group began, or at the end
    // when neither was found; the document's closing brace comes from exportContent.
    const qsizetype fonts = removeGroup(format, QStringLiteral("{\\fonttbl"));
    const qsizetype colors = removeGroup(format, QStringLiteral("{\\colortbl"));
    qsizetype at = fonts >= 0 && colors >= 0 ? std::min(fonts, colors) : std::max(fonts, colors);
    if (at < 0) {
        at = format.size();
    }
    return QStringLiteral("{\\rtf1 ") + format.left(at) + tables.fontTable() + u'\n' +
           tables.colorTable() + u'\n' + format.mid(at);
}

// Share of the first group (true/false and single choice) of the requested count.
std::pair<long, long> groupCounts(const ExportRequest& request) {
    // Example: a count of 100 at a share of 60 gives 60 questions of the first group and 40
    // others; 45 at 50 gives 22.5, which rounds to 22. A share above 100 is clamped, leaving the
    // second group 0.
    long total = text::leadingNumber(request.countText);
    if (total < 1) {
        total = kAllQuestions;
    }
    total = std::min(total, kAllQuestions);
    const long share = text::leadingNumber(request.shareText);
    // Halves round to even, as the count box always did.
    const long first = std::clamp(
        static_cast<long>(std::nearbyint(static_cast<double>(total) * share / 100.0)), 0L, total);
    const long others = std::clamp(total - first, 0L, total);
    return {first, others};
}

bool paperReady(Context& ctx, const QString& paperId) {
    // Recounting first makes the TotalCount shown in the confirmation current; LoadCurrentPaper
    // also fills ctx.state.CurrentPaper, whose name goes into the header.
    records::RecountPaper(ctx, paperId);
    if (!text::isSet(paperId, QStringLiteral("   ")) || !app::LoadCurrentPaper(ctx, paperId)) {
        ctx.dialogs.message(QStringLiteral("当前试卷不存在，用户参数设置异常！"),
                            QStringLiteral("当前试卷错误！"));
        return false;
    }
    return true;
}

// Stages the chosen questions and returns their keys in export order. Throws db::Error.
QStringList stageQuestions(db::Connection& connection, const QString& paperId, bool random,
                           long first, long others) {
    // The paper id is quoted into the SQL text, since FillExportTable takes finished clauses
    // rather than bound values.
    const QString paper = db::sql::quote(paperId);
    const QString order = random ? QStringLiteral(" Order By 随机数 Asc, Abs(性质) Asc ")
                                 : QStringLiteral(" Order By 排序 Asc, Abs(性质) Asc ");
    {
        db::Transaction transaction(connection);
        // Random runs call RefreshRandomKeysOn for the paper's rows inside the same transaction as
        // the fills that order by 随机数.
        if (random) {
            study::RefreshRandomKeysOn(
                connection, QStringLiteral(" Where ( 试卷号 = ") + paper + QStringLiteral(") "));
        }
        // Earlier staged rows are deleted so only this run's questions are read back below.
        ClearExportTable(connection);
        // Absolute 性质 1 to 7 makes the first group, up to `first` rows, and above 7 the second, up
        // to `others`; each group takes its own Top in the chosen order.
        FillExportTable(connection,
                        QStringLiteral("Where ( 试卷号 = ") + paper +
                            QStringLiteral(" and Abs(性质) > 0  and Abs(性质) < 8 ) ") + order,
                        first);
        FillExportTable(connection,
                        QStringLiteral("Where ( 试卷号 = ") + paper +
                            QStringLiteral(" and Abs(性质) > 7 ) ") + order,
                        others);
        transaction.commit();
    }
    // Read back, a random export is grouped by type and shuffled within each type, a sequential
    // one keeps 排序; only rows with a key are read, at most first + others.
    const QString finalOrder = random ? QStringLiteral(" Order By Abs(性质) Asc, 随机数 Asc ")
                                      : QStringLiteral(" Order By 排序 Asc, Abs(性质) Asc ");
    const db::Rows rows = connection.query(
        QStringLiteral("Select Top %1 用户号,试卷号,发表号 From 导出库 Where ( 发表号 > '' ) ")
            .arg(first + others) +
        finalOrder);
    QStringList keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        keys << rows.text(i, QStringLiteral("发表号"));
    }
    return keys;
}

QByteArray encodeContent(const Context& ctx, const QString& content, const QString& path) {
    // RTF is made ASCII by rtfAscii before toLatin1 and the quiz formats are UTF-8; everything
    // else is GB18030 when the setting names it in any case and Qt has that codec, else UTF-8 with
    // a byte order mark.
    const QString extension = FileExtension(path);
    if (extension == QStringLiteral("RTF")) {
        return richtext::rtfAscii(content).toLatin1();
    }
    if (extension == QStringLiteral("XML") || extension == QStringLiteral("GIFT")) {
        return content.toUtf8();  // both formats are UTF-8 by definition
    }
    if (ctx.settings.exportEncoding.compare(QStringLiteral("GB18030"), Qt::CaseInsensitive) == 0) {
        QStringEncoder gb("GB18030");
        if (gb.isValid()) {
            return gb(content);
        }
    }
    return QByteArray("\xEF\xBB\xBF") + content.toUtf8();
}

}  // namespace

QStringList exportCountChoices(int credibility) {
    QStringList choices{QStringLiteral(" 20题"), QStringLiteral(" 40题"), QStringLiteral(" 60题"),
                        QStringLiteral(" 80题"), QStringLiteral("100题"), QStringLiteral("120题"),
                        QStringLiteral("150题")};
    // Example: credibility 5 adds 200题 to 500题 after the seven fixed choices; 8 or more adds up to
    // 800题 and then 全 部; below 2 adds nothing.
    constexpr int firstLevel = 2;
    constexpr int lastLevel = 8;
    for (int level = firstLevel; level <= std::min(credibility, lastLevel); ++level) {
        choices << QStringLiteral("%1题").arg(level * 100);
    }
    if (credibility >= lastLevel) {
        choices << QStringLiteral("全 部");
    }
    return choices;
}

QStringList exportShareChoices() {
    // Padded to one width, from 100% down to 60% in steps of 10 and then in steps of 5 down to 0%.
    return {QStringLiteral("100%"), QStringLiteral(" 90%"), QStringLiteral(" 80%"),
            QStringLiteral(" 70%"), QStringLiteral(" 60%"), QStringLiteral(" 55%"),
            QStringLiteral(" 50%"), QStringLiteral(" 45%"), QStringLiteral(" 40%"),
            QStringLiteral(" 35%"), QStringLiteral(" 30%"), QStringLiteral(" 25%"),
            QStringLiteral(" 20%"), QStringLiteral(" 15%"), QStringLiteral(" 10%"),
            QStringLiteral("  5%"), QStringLiteral("  0%")};
}

void ClearExportTable(db::Connection& connection) {
    connection.exec(QStringLiteral("Delete From 导出库 Where ( 发表号 > '' )"));
}

void FillExportTable(db::Connection& connection, const QString& whereAndOrder, long count) {
    // Top limits the copy to `count` rows, taken in the order of the given clause.
    connection.exec(QStringLiteral("Insert Into 导出库 (") + exportColumns() +
                    QStringLiteral(") Select Top %1").arg(count) + exportColumns() +
                    QStringLiteral("From 总题库 ") + whereAndOrder);
}

bool LoadExportQuestion(db::Connection& connection, const QString& number,
                        ExportQuestion& question) {
    // The number is bound as a parameter; only db::Error is caught, logged and turned into false.
    try {
        const db::Rows rows =
            connection.query(QStringLiteral("Select Top 1 ") + questionColumns() +
                                 QStringLiteral(" From 总题库 Where ( 发表号 = ?) "),
                             {number});
        if (rows.isEmpty()) {
            return false;
        }
        // 性质 is read as text and turned into a code by TypeCode.
        question.type = question::TypeCode(rows.text(0, QStringLiteral("性质")));
        question.question = rows.text(0, QStringLiteral("问题"));
        const QString optionColumns[5] = {QStringLiteral("选A"), QStringLiteral("选B"),
                                          QStringLiteral("选C"), QStringLiteral("选D"),
                                          QStringLiteral("选E")};
        for (int k = 0; k < 5; ++k) {
            question.options[k] = rows.text(0, optionColumns[k]);
        }
        question.answer = rows.text(0, QStringLiteral("答案"));
        question.explanation = rows.text(0, QStringLiteral("解答"));
        return true;
    } catch (const db::Error& error) {
        app::log::caught(app::log::transfer(), "LoadExportQuestion", error);
        return false;
    }
}

QString CleanExportText(const QString& plain) {
    // Example: "a\t\tb \r\n\n c" becomes "a  b \n\n c" after the replacements; the loop then keeps
    // one space, drops the space before the line break and the second break, giving "a b\n c".
    QString s = text::trimSpaces(plain);
    s.replace(u'\t', u' ').remove(u'\r').replace(QChar(0x3000), u' ');
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c == u' ' && out.endsWith(u' ')) {
            continue;
        }
        if (c == u'\n') {
            if (out.endsWith(u' ')) {
                out.chop(1);
            }
            if (out.endsWith(u'\n')) {
                continue;
            }
        }
        out += c;
    }
    // After the final trim, a single line break left at either end is removed; runs of breaks were
    // already cut to one.
    out = text::trimSpaces(out);
    if (out.startsWith(u'\n')) {
        out.remove(0, 1);
    }
    if (out.endsWith(u'\n')) {
        out.chop(1);
    }
    return out;
}

QString typeTag(int type) {
    const QString group = question::GroupName(type);
    return group.isEmpty() ? QString() : QStringLiteral(" [") + group + u']';
}

namespace {

QString exportContent(const Context& ctx, ExportKind kind, const QString& header,
                      const QString& body, const richtext::RtfTables& tables) {
    switch (kind) {
        case ExportKind::Txt:
            return header + body;
        case ExportKind::Rtf:
            // The header is escaped as plain text, and the final brace closes the group rtfStart
            // opened.
            return rtfStart(ctx, tables) + richtext::rtfLiteral(header) + body + u'}';
        case ExportKind::MoodleXml:
            // Moodle XML carries no header.
            return quiz::MoodleXmlStart() + body + quiz::MoodleXmlEnd();
        case ExportKind::Gift:
            // The header as one comment line: a GIFT question ends at a blank line.
            return QStringLiteral("// ") + QString(header).replace(kCrLf, QStringLiteral(" ")) +
                   QStringLiteral("\n\n") + body;
    }
    return {};
}

}  // namespace

bool ExportKindOf(const QString& extension, ExportKind& kind) {
    static const QList<std::pair<QString, ExportKind>> kinds = {
        {QStringLiteral("TXT"), ExportKind::Txt},
        {QStringLiteral("RTF"), ExportKind::Rtf},
        {QStringLiteral("XML"), ExportKind::MoodleXml},
        {QStringLiteral("GIFT"), ExportKind::Gift}};
    for (const auto& [name, value] : kinds) {
        if (name == extension) {
            kind = value;
            return true;
        }
    }
    return false;
}

QString FormatExportQuestion(int index, ExportKind kind, const ExportQuestion& question,
                             const ExportOptions& options, richtext::RtfTables& tables) {
    // `tables` is only used for RTF.
    switch (kind) {
        case ExportKind::Txt:
            return formatTxt(index, question, options);
        case ExportKind::Rtf:
            return formatRtf(index, question, options, tables);
        case ExportKind::MoodleXml:
            return quiz::MoodleXmlQuestion(index, quizQuestion(question, options));
        case ExportKind::Gift:
            return quiz::GiftQuestion(index, quizQuestion(question, options));
    }
    return {};
}

bool WriteExportFile(Context& ctx, const QString& content, const QString& path) {
    // A blank path gives false with no message.
    if (text::trimSpaces(path).isEmpty()) {
        return false;
    }
    if (QFileInfo::exists(path) &&
        !ctx.dialogs.askYesNo(QStringLiteral("要存储的文件已经存在！是否覆盖此文件？"),
                              QStringLiteral("是否覆盖？"))) {
        return false;
    }
    // QSaveFile replaces the target only on commit, so a failed open, write or commit leaves an
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeContent(ctx, content, path)) < 0 ||
        !file.commit()) {
        ctx.dialogs.message(
            QStringLiteral("无法存储文件：%1\n\n请检查文件夹是否存在、是否允许写入。").arg(path),
            QStringLiteral("存储失败！"));
        return false;
    }
    return true;
}

ExportReport ExportPaper(Context& ctx, const QString& paperId, const ExportRequest& request) {
    ExportReport report;
    // Every early return leaves the report at its defaults: nothing written, count 0.
    if (!paperReady(ctx, paperId)) {
        return report;
    }
    const QString path = text::trimSpaces(request.path);
    const QString extension = FileExtension(path);
    ExportKind kind = ExportKind::Txt;
    if (!ExportKindOf(extension, kind)) {
        ctx.dialogs.message(QStringLiteral("请重新指定 .rtf 或 .txt 格式文件。"),
                            QStringLiteral("文件格式错误！"));
        return report;
    }
    const auto [first, others] = groupCounts(request);
    if (!ctx.dialogs.askYesNo(QStringLiteral("按你的设置，将导出 %1 道单选题；%2 道其它题。\n\n"
                                             "有 %3 道试题可供选择。请确认：是否继续导出？ ")
                                  .arg(first)
                                  .arg(others)
                                  .arg(ctx.state.CurrentPaper.TotalCount),
                              QStringLiteral("是否继续导出试卷？"))) {
        return report;
    }
    const bool random = request.options.randomOrder;
    const QString summary =
        kCrLf + QStringLiteral("---  ( %1 %2 道试题 )")
                    .arg(random ? QStringLiteral("随机导出") : QStringLiteral("顺序导出"))
                    .arg(first + others);
    const QString header =
        QStringLiteral("试卷名：") + ctx.state.CurrentPaper.Name + summary + kCrLf;
    ctx.dialogs.busy(true);
    // The tables are built before any question, so the format string's entries keep the low
    // numbers and each question's entries come after them.
    richtext::RtfTables tables = exportTables(ctx);
    QString body;
    int count = 0;
    try {
        const db::ConnectionPtr connection = ctx.openLocal();
        const QStringList keys = stageQuestions(*connection, paperId, random, first, others);
        for (const QString& key : keys) {
            ExportQuestion question;
            // One question that fails to load ends the whole export with nothing written and count
            // still 0 in the report.
            if (!LoadExportQuestion(*connection, key, question)) {
                ctx.dialogs.busy(false);
                ctx.dialogs.message(
                    QStringLiteral("第 %1 道试题，发表号 = %2， Error !").arg(count + 1).arg(key));
                return report;
            }
            ++count;
            // count is both the 1-based index in the file and the number reported.
            body += FormatExportQuestion(count, kind, question, request.options, tables);
        }
    } catch (const std::exception& error) {
        app::log::caught(app::log::transfer(), "ExportPaper", error);
        ctx.dialogs.busy(false);
        ctx.dialogs.message(QStringLiteral("读取本地数据库中的试题时，出现错误!"));
        return report;
    }
    ctx.dialogs.busy(false);
    // The file can hold fewer than first + others questions when the paper has fewer in a group.
    const QString content = exportContent(ctx, kind, header, body, tables);
    report.count = count;
    report.written = WriteExportFile(ctx, content, path);
    if (report.written) {
        ctx.dialogs.message(QStringLiteral("成功导出了 %1 道试题。 OK ！").arg(count));
    }
    return report;
}

}  // namespace transfer
