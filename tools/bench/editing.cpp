// The question editor opened on a paper of 9 000 questions and moved to the last one: the
// record set reads the keys and one row, against the bare SQL that counts the paper and
// reads its last row.
#include "db/SqliteConnection.h"
#include "editing/QuestionEdit.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Number of questions copied into the temporary paper.
constexpr int kPaperQuestions = 9000;

// Runs `run` repeat times and keeps the fastest wall time in milliseconds; with repeat 0 it
// returns 1e300.
double bestMs(int repeat, const std::function<void()>& run) {
    double best = 1e300;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

}  // namespace

void benchEditorOpen(app::Context& ctx, db::SqliteConnection& raw, int repeat) {
    const QString paper = QStringLiteral("BenchEdit9000");
    // Copies up to 9000 existing rows into the temporary paper. Each key is the paper name plus
    // the zero-padded rowid, and the sort value is rowid × 10: rowid 7 becomes BenchEdit900000007
    // with 排序 70. A smaller table yields fewer rows.
    raw.execNative(
        QStringLiteral("INSERT INTO 总题库 (发表号, 试卷号, 排序, 用户号, 性质, 问题, 选A, "
                       "选B, 答案) SELECT ?1 || printf('%05d', rowid), ?1, rowid * 10, "
                       "用户号, 性质, 问题, 选A, 选B, 答案 FROM 总题库 LIMIT ?2"),
        {paper, kPaperQuestions});
    QString lastKey;
    const double ours = bestMs(repeat, [&] {
        const auto set = editing::OpenPaperQuestions(ctx, paper);
        set->moveLast();
        lastKey = set->current().value(QStringLiteral("发表号"));
    });
    const QString columns = editing::QuestionColumns().join(u',');
    QString bareKey;
    // The bare side runs the count and then reads one row, ordering by 排序 and then 发表号, both
    // descending.
    const double bare = bestMs(repeat, [&] {
        raw.queryNative(QStringLiteral("SELECT count(*) FROM 总题库 WHERE 试卷号 = ?"), {paper});
        bareKey = raw.queryNative(QStringLiteral("SELECT ") + columns +
                                      QStringLiteral(" FROM 总题库 WHERE 试卷号 = ? ORDER BY 排序 "
                                                     "DESC, 发表号 DESC LIMIT 1"),
                                  {paper})
                      .text(0, QStringLiteral("发表号"));
    });
    // The temporary paper is deleted before anything is printed. A different last key is reported
    // but the timing line still follows.
    raw.execNative(QStringLiteral("DELETE FROM 总题库 WHERE 试卷号 = ?"), {paper});
    if (lastKey != bareKey) {
        std::printf("editor-open-9000: different last question %s / %s\n", qPrintable(lastKey),
                    qPrintable(bareKey));
    }
    // Columns are name, ours in ms, bare in ms and the ratio ours/bare, which is 0 when bare is 0.
    std::printf("%-22s %10.2f %10.2f %6.2f\n", "editor-open-9000", ours, bare,
                bare > 0 ? ours / bare : 0.0);
    std::fflush(stdout);
}
