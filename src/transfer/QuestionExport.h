#pragma once

#include "app/Context.h"
#include "db/Connection.h"
#include "question/RtfWriter.h"

// Writing the questions of a paper to a TXT or RTF question file that can be imported again,
// or to a Moodle XML or GIFT quiz for course sites.
namespace transfer {

enum class ExportKind { Txt, Rtf, MoodleXml, Gift };

// The kind a file's extension (upper case) asks for; false for any other extension.
bool ExportKindOf(const QString& extension, ExportKind& kind);

// The four check boxes of the export window.
struct ExportOptions {
    bool randomOrder = true;   // CheckKongHang "随机导出试题"
    bool numbers = true;       // CheckBianHao "附带试题编号"
    bool explanations = true;  // CheckJieDa "附带解答"
    bool answers = true;       // CheckGeShi "输出答案项"
};

// One question as stored: rich texts, the answer as text.
struct ExportQuestion {
    int type = 0;
    QString question;
    QString options[5];
    QString answer;
    QString explanation;
};

// The two export lists, in the forms the window shows them.
QStringList exportCountChoices(int credibility);
QStringList exportShareChoices();
// Both lists start at this entry.
constexpr int kFirstExportChoice = 4;

// "Delete From 导出库 Where ( 发表号 > '' )". Throws db::Error.
void ClearExportTable(db::Connection& connection);
// Copies up to `count` questions of 总题库 (`whereAndOrder` is "Where ( … ) Order By …") into
// 导出库. Throws db::Error.
void FillExportTable(db::Connection& connection, const QString& whereAndOrder, long count);
// False when the question is not there or cannot be read.
bool LoadExportQuestion(db::Connection& connection, const QString& number,
                        ExportQuestion& question);

// A text tidied for one TXT line block: blanks and empty lines collapsed, trimmed.
QString CleanExportText(const QString& plain);
// The heading of a type code, " [单选题]" and so on; "" for a code without one.
QString typeTag(int type);

// The text of question `index` (1-based) in the file kind; RTF pieces number their colours
// and fonts in `tables`.
QString FormatExportQuestion(int index, ExportKind kind, const ExportQuestion& question,
                             const ExportOptions& options, richtext::RtfTables& tables);

// Writes the content atomically (a temporary file renamed over the target), asking first
// when the file exists. TXT is written in the export encoding setting, RTF in ASCII. False
// when nothing was written (blank path, overwrite declined, or the write failed, which is
// reported).
bool WriteExportFile(app::Context& ctx, const QString& content, const QString& path);

struct ExportRequest {
    QString path;
    QString countText = QStringLiteral("100题");  // "100题", "全 部", ...
    QString shareText = QStringLiteral(" 60%");
    ExportOptions options;
};

struct ExportReport {
    bool written = false;
    int count = 0;
};

// The export run of the paper with every question and message through ctx.dialogs.
ExportReport ExportPaper(app::Context& ctx, const QString& paperId, const ExportRequest& request);

}  // namespace transfer
