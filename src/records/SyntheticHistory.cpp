/*
 * Generates a practice history for one user and rebuilds the answer sums from it.
 * addSyntheticHistory takes the keys of the bank's questions, then works inside one transaction.
 * It appends answers spread in order over the days ending at lastDay, appends practice test
 * results, and recomputes 答题汇总, 答题日计 and 答题分类 from 答题记录. Answers and tests use separate generators
 * derived from the one seed.
 */
#include "records/SyntheticHistory.h"

#include "db/Rows.h"

#include <QList>

#include <algorithm>
#include <random>

namespace records {

namespace {

QList<QString> questionKeys(db::Connection& c) {
    // Questions whose 性质 is '0' are left out. Ordering by key fixes which key each random index
    // picks, so one seed always gives one history.
    const db::Rows rows =
        c.query(QStringLiteral("Select 发表号 From 总题库 Where ( 性质 <> '0' ) Order By 发表号"));
    QList<QString> keys;
    keys.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        keys.append(rows.text(i, QStringLiteral("发表号")));
    }
    return keys;
}

void addAnswers(db::Connection& c, const SyntheticHistoryOptions& o, const QList<QString>& keys) {
    std::mt19937_64 random(o.seed);
    // Some questions are hard for this user: they are answered wrong far more often.
    std::uniform_real_distribution<double> unit(0, 1);
    const QString modes[] = {QStringLiteral("顺序学习"), QStringLiteral("随机学习"),
                             QStringLiteral("难点学习"), QStringLiteral("模拟测试")};
    const QDate first = o.lastDay.addDays(-(o.days - 1));
    for (long i = 0; i < o.answers; ++i) {
        const double progress = static_cast<double>(i) / static_cast<double>(o.answers);
        // Answers move through the days in order: with 1000000 answers over 60 days, answer 500000
        // falls on day 30 and the last answer on day 59, which is lastDay.
        const int day = static_cast<int>(progress * o.days);
        const auto index = static_cast<qsizetype>(unit(random) * static_cast<double>(keys.size()));
        // The clamp keeps a product that rounds up to keys.size() from indexing one past the end.
        const QString& key = keys.at(std::min(index, keys.size() - 1));
        const double hard = (key.back().unicode() % 7 == 0) ? 0.35 : 0.0;
        // The chance of a right answer rises from 0.55 to nearly 0.85 over the history. A hard
        // question, one whose key ends in a character code divisible by 7, loses 0.35, which gives
        // 0.20 rising to 0.50.
        const bool right = unit(random) < 0.55 + 0.3 * progress - hard;
        // Answer times span 8 to 58 seconds at the start and 8 to 38 seconds at the end.
        const int seconds = 8 + static_cast<int>(unit(random) * (50 - 20 * progress));
        const QDateTime at(first.addDays(day), QTime(8 + static_cast<int>(unit(random) * 13),
                                                     static_cast<int>(i % 60)));
        c.exec(QStringLiteral("INSERT INTO 答题记录 (发表号, 用户号, 答题时间, 答对, 用时秒数, "
                              "方式) VALUES (?, ?, ?, ?, ?, ?)"),
               {key, o.userId, db::dateTimeText(at), right ? 1 : 0, seconds,
                modes[static_cast<size_t>(i % 4)]});
    }
}

void addTests(db::Connection& c, const SyntheticHistoryOptions& o) {
    std::mt19937_64 random(o.seed + 1);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int t = 0; t < o.tests; ++t) {
        // Tests are spread evenly from the first day to lastDay. A single test gets progress 1,
        // which puts it on lastDay and also avoids dividing by zero.
        const double progress = o.tests > 1 ? static_cast<double>(t) / (o.tests - 1) : 1;
        const QDate day =
            o.lastDay.addDays(-(o.days - 1) + static_cast<int>(progress * (o.days - 1)));
        // Scores climb from about 45 to about 80, within 6 points either way, and are capped at
        // 100.
        const double score = std::min(100.0, 45 + 35 * progress + unit(random) * 12 - 6);
        c.exec(
            QStringLiteral("INSERT INTO 考试记录 (用户号, 交卷时间, 考试得分, 总分, 及格分, 题数) "
                           "VALUES (?, ?, ?, 100, 60, 100)"),
            {o.userId, db::dateTimeText(QDateTime(day, QTime(20, 30))), score});
    }
}

}  // namespace

void RebuildAnswerSumsOn(db::Connection& c) {
    // All three sums are emptied and refilled for every user, not only the one whose answers were
    // added.
    c.exec(QStringLiteral("Delete From 答题汇总"));
    c.exec(QStringLiteral("Delete From 答题日计"));
    c.exec(QStringLiteral("Delete From 答题分类"));
    c.exec(
        QStringLiteral("INSERT INTO 答题汇总 (用户号, 发表号, 答题数, 答对数, 总秒数) "
                       "Select 用户号, 发表号, Count(*), Sum(答对), Sum(用时秒数) From 答题记录 "
                       "Group By 用户号, 发表号"));
    c.exec(
        QStringLiteral("INSERT INTO 答题日计 (用户号, 日期, 答题数, 答对数, 总秒数) "
                       "Select 用户号, substr(答题时间, 1, 10), Count(*), Sum(答对), "
                       "Sum(用时秒数) From 答题记录 Group By 用户号, substr(答题时间, 1, 10)"));
    // 答题分类 is built from the freshly filled 答题汇总, so it must run after that insert. The inner join
    // leaves out answers on questions no longer in 总题库, and a null column value groups as ''. The
    // column name also becomes the 维度 value.
    for (const char* column : {"试卷号", "性质", "类别"}) {
        c.exec(QStringLiteral("INSERT INTO 答题分类 (用户号, 维度, 编号, 答题数, 答对数, 总秒数) "
                              "Select h.用户号, '%1', coalesce(q.%1, ''), Sum(h.答题数), "
                              "Sum(h.答对数), Sum(h.总秒数) From 答题汇总 h Inner Join 总题库 q On "
                              "q.发表号 = h.发表号 Group By 1, 3")
                   .arg(QString::fromUtf8(column)));
    }
}

void addSyntheticHistory(db::Connection& connection, const SyntheticHistoryOptions& options) {
    const QList<QString> keys = questionKeys(connection);
    // Without questions there is nothing to answer, and keys.at would have no element to return.
    if (keys.isEmpty()) {
        return;
    }
    db::Transaction transaction(connection);
    addAnswers(connection, options, keys);
    addTests(connection, options);
    RebuildAnswerSumsOn(connection);
    transaction.commit();
}

}  // namespace records
