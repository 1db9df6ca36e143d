// Question file benchmarks: importing a 1 500-question file against bare inserts of the same
// rows, and exporting 1 000 questions to RTF against reading the same texts.
#include "Transfer.h"

#include "records/UserState.h"
#include "db/Rows.h"
#include "db/SqliteConnection.h"
#include "transfer/QuestionExport.h"
#include "transfer/QuestionImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Serves as both the paper number whose questions are deleted and the current paper the import
// writes into.
const QString kPaper = QStringLiteral("单机用户K26C3N77");
constexpr int kImportQuestions = 1500;

QString columns() {
    // Lists 34 columns; the bare insert below builds one ? plus 33 more to match.
    return QStringLiteral(
        "用户号,表情号,信誉度,发表日期,修改日期,位置,阶段,类别,性质,难度,试卷号,排序,发表号,"
        "近关联,问题,问TXT,图片,选A,选B,选C,选D,选E,答案,图片2,解答,答题秒数,修改数,答题数,"
        "答对数,得分数,上传数,下载数,虚拟金,随机数");
}

// A file of questions as people write them: numbered, options, answer, explanation.
QString writeQuestionFile(const QString& dir) {
    // Uses CRLF line ends: a header line, then each question after a blank line. The page number
    // is i % 300 + 1, so it runs 1 to 300, and i = 300 gives page 1.
    QString text = QStringLiteral("试卷名：基准试卷\r\n");
    for (int i = 1; i <= kImportQuestions; ++i) {
        text +=
            QStringLiteral(
                "\r\n%1、第%1题：在额定电压为 380V 的低压配电线路上，下列做法正确的是（　）。\r\n"
                "A、停电后立即作业\r\nB、验电并装设接地线后作业\r\nC、带电作业\r\n"
                "D、只断开开关\r\n答案：%2\r\n解析：参见教材第%3页，保证安全的技术措施。\r\n")
                .arg(i)
                .arg(i % 2 == 0 ? QStringLiteral("B") : QStringLiteral("BD"))
                .arg(i % 300 + 1);
    }
    const QString path = QDir(dir).filePath(QStringLiteral("bench.txt"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(text.toUtf8());
    }
    return path;
}

// Empties kPaper's questions and keeps its paper row, adding it only if missing through OR IGNORE.
// It then makes kPaper the current paper and loads it, so each run starts from an empty current
// paper.
void preparePaper(app::Context& ctx, db::SqliteConnection& raw) {
    raw.execNative(QStringLiteral("DELETE FROM 总题库 WHERE 试卷号 = ?"), {kPaper});
    raw.execNative(QStringLiteral("INSERT OR IGNORE INTO 试卷库 (编号, 名称, 用户号) "
                                  "VALUES (?, '基准试卷', '单机用户')"),
                   {kPaper});
    ctx.state.CurrentUser.PaperId = kPaper;
    app::LoadCurrentPaper(ctx, kPaper);
}

}  // namespace

TransferTimes benchImport1500(app::Context& ctx, db::SqliteConnection& raw,
                              const TransferTimer& time) {
    QTemporaryDir dir;
    const QString path = writeQuestionFile(dir.path());
    TransferTimes t;
    // Setup clears the paper before every run, so each import adds 1500 questions to an empty
    // paper instead of piling onto the previous run.
    t.ours = time([&] { preparePaper(ctx, raw); },
                  [&] { transfer::ImportQuestions(ctx, path, transfer::ImportOptions{}); });
    // The same rows, inserted bare in one transaction.
    const db::Rows rows = raw.queryNative(
        QStringLiteral("SELECT ") + columns() + QStringLiteral(" FROM 总题库 WHERE 试卷号 = ?"),
        {kPaper});
    if (rows.size() != kImportQuestions) {
        std::printf("import-1500: %d rows instead of %d\n", rows.size(), kImportQuestions);
    }
    const QString insert = QStringLiteral("INSERT INTO 总题库 (") + columns() +
                           QStringLiteral(") VALUES (?") + QStringLiteral(",?").repeated(33) + u')';
    // preparePaper removes the imported rows first, so each bare run inserts the same rows into an
    // empty paper.
    t.bare = time([&] { preparePaper(ctx, raw); },
                  [&] {
                      // BEGIN and COMMIT wrap all the inserts in one SQLite transaction.
                      raw.execNative(QStringLiteral("BEGIN"), {});
                      for (int i = 0; i < rows.size(); ++i) {
                          raw.execNative(insert, rows.row(i));
                      }
                      raw.execNative(QStringLiteral("COMMIT"), {});
                  });
    return t;
}

TransferTimes benchExportRtf1000(app::Context& ctx, db::SqliteConnection& raw,
                                 const TransferTimer& time) {
    QTemporaryDir dir;
    // One untimed import fills kPaper with 1500 questions; the export is then timed over that
    // paper.
    preparePaper(ctx, raw);
    transfer::ImportQuestions(ctx, writeQuestionFile(dir.path()), transfer::ImportOptions{});
    transfer::ExportRequest request;
    request.path = dir.filePath(QStringLiteral("bench.rtf"));
    request.countText = QStringLiteral("1000题");
    request.shareText = QStringLiteral(" 50%");
    // Keeps stored order, the same order the bare query reads by 排序.
    request.options.randomOrder = false;
    TransferTimes t;
    t.ours = time([] {}, [&] { transfer::ExportPaper(ctx, kPaper, request); });
    // Reading the same texts and writing them out.
    t.bare = time([] {},
                  [&] {
                      // Reads only the eight text columns of the first 1000 questions by 排序, joins
                      // every value into one string and writes it out as UTF-8.
                      const db::Rows rows = raw.queryNative(
                          QStringLiteral("SELECT 问题,选A,选B,选C,选D,选E,答案,解答 FROM 总题库 "
                                         "WHERE 试卷号 = ? ORDER BY 排序 LIMIT 1000"),
                          {kPaper});
                      QString all;
                      for (int i = 0; i < rows.size(); ++i) {
                          for (const QVariant& v : rows.row(i)) {
                              all += v.toString();
                          }
                      }
                      QFile file(dir.filePath(QStringLiteral("bare.txt")));
                      if (file.open(QIODevice::WriteOnly)) {
                          file.write(all.toUtf8());
                      }
                  });
    return t;
}
