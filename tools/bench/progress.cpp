#include "Progress.h"

#include "practice/PracticeBuild.h"
#include "records/StudySet.h"
#include "records/SyntheticHistory.h"
#include "stats/FrmTongJi.h"
#include "stats/ProgressStats.h"
#include "study/StudySession.h"

#include <cstdio>

namespace {

// The way random study started before: every selected question gets a fresh 随机数, then the
// view reads the keys in that order.
void refreshedRandomStart(app::Context& ctx) {
    const QString where = study::WhereClause(ctx);
    study::RefreshRandomKeys(ctx, where);
    ctx.state.StudySql = QStringLiteral("Select ") + study::StudyColumns() +
                         QStringLiteral(" From 总题库 ") + where +
                         study::OrderClause(QStringLiteral("随机"));
    ctx.state.StudyModeName.clear();
    study::CountRecords(ctx, ctx.state.StudySql);
    study::StudySession session(ctx);
}

}  // namespace

TransferTimes benchRandomStudyAgainstRefresh(app::Context& ctx, const TransferTimer& time) {
    ctx.state.CurrentUser.PaperId.clear();
    TransferTimes t;
    t.ours = time([] {},
                  [&] {
                      study::prepareStudy(ctx, study::StudyMode::Random);
                      study::StudySession session(ctx);
                  });
    t.bare = time([] {}, [&] { refreshedRandomStart(ctx); });
    return t;
}

TransferTimes benchPracticeAgainstRefresh(app::Context& ctx, const TransferTimer& time) {
    ctx.state.CurrentUser.PaperId.clear();
    practice::PracticePlan plan;
    plan.counts = {80, 20, 10, 10};
    plan.source = practice::PointsSource::Standard;
    TransferTimes t;
    t.ours = time([] {}, [&] { practice::BuildPracticeTest(ctx, plan); });
    // Today's way: the same build after the whole selection got fresh keys, as it did first.
    t.bare = time([] {},
                  [&] {
                      study::RefreshRandomKeys(ctx, study::WhereClause(ctx));
                      practice::BuildPracticeTest(ctx, plan);
                  });
    return t;
}

TransferTimes benchStatisticsOpen(app::Context& ctx, db::SqliteConnection& raw,
                                  const TransferTimer& time, long answers) {
    const QString user = QStringLiteral("单机用户");
    if (raw.scalar(QStringLiteral("Select Count(*) From 答题记录")).toLongLong() < answers) {
        records::SyntheticHistoryOptions options;
        options.answers = answers;
        options.days = 365;
        records::addSyntheticHistory(raw, options);
        std::printf("history: %ld answers\n", answers);
    }
    TransferTimes t;
    // Opening the window: the numbers read and every chart built.
    t.ours =
        time([] {}, [&] { stats::FrmTongJi window(ctx, stats::LoadProgressStats(ctx, user)); });
    // The same numbers straight from the raw history, without the sums.
    t.bare = time(
        [] {},
        [&] {
            raw.queryNative(
                QStringLiteral("SELECT substr(答题时间, 1, 10), COUNT(*), SUM(答对), "
                               "SUM(用时秒数) FROM 答题记录 WHERE 用户号 = ?1 GROUP BY 1"),
                {user});
            raw.queryNative(QStringLiteral("SELECT q.试卷号, q.性质, q.类别, COUNT(*), SUM(h.答对) "
                                           "FROM 答题记录 h JOIN 总题库 q ON q.发表号 = h.发表号 "
                                           "WHERE h.用户号 = ?1 GROUP BY 1, 2, 3"),
                            {user});
        });
    return t;
}
