/*
 * Reads one user's study statistics from the local database into a widget-free ProgressStats.
 * LoadProgressStats opens one connection and runs four loaders in a fixed order: daily sums (which
 * also make the grand total), sums by paper, type and category (which also make the four
 * test-group sums), the most-wrong questions, and the practice tests. Readiness then combines the
 * user's test plan from LoadTestPlan with the group sums and the total. Both public loaders run
 * inside app::attemptValue with an empty default value.
 */
#include "stats/ProgressStats.h"

#include "app/Attempt.h"
#include "app/Log.h"
#include "db/Rows.h"
#include "question/QuestionType.h"
#include "records/ListTables.h"

#include <QHash>
#include <QMap>

#include <functional>

#include <algorithm>

namespace stats {

namespace {

// The question text is whitespace-simplified and then cut to this many characters for the
// most-wrong list.
constexpr int kQuestionTextLength = 40;

// Reads the three sum columns that the day and group tables share, in the order answers, right,
// seconds.
Tally tallyOf(const db::Rows& rows, int r) {
    return {static_cast<long>(rows.integer(r, QStringLiteral("答题数"))),
            static_cast<long>(rows.integer(r, QStringLiteral("答对数"))),
            static_cast<long>(rows.integer(r, QStringLiteral("总秒数")))};
}

void add(Tally& into, const Tally& t) {
    into.answers += t.answers;
    into.right += t.right;
    into.seconds += t.seconds;
}

// The practice-test group of a type code: 0 true/false and single choice, 1 multiple choice,
// 2 fill in, 3 worked answer; -1 for knowledge items, which no test holds.
int testGroupOf(int type) {
    using question::TypeGroup;
    switch (question::GroupOf(type)) {
        case TypeGroup::TrueFalse:
        case TypeGroup::Single:
            return 0;
        case TypeGroup::Multiple:
            return 1;
        case TypeGroup::FillIn:
            return 2;
        case TypeGroup::Worked:
            return 3;
        default:
            return -1;
    }
}

// A QMap is iterated in key order, so the rows come out sorted by code; groupChart's stable sort
// keeps that order among ties.
QList<GroupRow> rowsOf(const QMap<QString, Tally>& map,
                       const std::function<QString(const QString&)>& nameOf) {
    QList<GroupRow> out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        out.append({it.key(), nameOf(it.key()), it.value()});
    }
    return out;
}

// The query is ordered by date, so days end up oldest first. s.total is summed only here, from the
// daily rows, and not from the group rows.
void loadDays(db::Connection& c, const QString& user, ProgressStats& s) {
    const db::Rows rows =
        c.query(QStringLiteral("Select 日期, 答题数, 答对数, 总秒数 From 答题日计 "
                               "Where ( 用户号 = ? ) Order By 日期"),
                {user});
    for (int r = 0; r < rows.size(); ++r) {
        const DayPoint p{QDate::fromString(rows.text(r, QStringLiteral("日期")), Qt::ISODate),
                         tallyOf(rows, r)};
        s.days.append(p);
        add(s.total, p.tally);
    }
}

// The user's sums by paper, type and category.
void loadGroups(app::Context& ctx, db::Connection& c, const QString& user, ProgressStats& s) {
    // Each row carries one dimension name and a code. The three dimension values checked below
    // each fill their own map, and rows of any other dimension are ignored.
    const db::Rows rows = c.query(QStringLiteral("Select 维度, 编号, 答题数, 答对数, 总秒数 From "
                                                 "答题分类 Where ( 用户号 = ? )"),
                                  {user});
    QMap<QString, Tally> papers, types, categories;
    for (int r = 0; r < rows.size(); ++r) {
        const Tally t = tallyOf(rows, r);
        const QString dimension = rows.text(r, QStringLiteral("维度"));
        const QString code = rows.text(r, QStringLiteral("编号"));
        if (dimension == QStringLiteral("试卷号")) {
            add(papers[code], t);
        } else if (dimension == QStringLiteral("类别")) {
            add(categories[code], t);
        } else if (dimension == QStringLiteral("性质")) {
            // A type code is stored under its number padded to two digits, so different spellings
            // of one code merge and keys sort numerically up to 99. For example, a code that
            // TypeCode reads as 3 becomes "03". The same sums also go to the code's test group,
            // unless it has none (-1).
            const int type = question::TypeCode(code);
            add(types[QString::number(type).rightJustified(2, u'0')], t);
            const int group = testGroupOf(type);
            if (group >= 0) {
                add(s.byTestGroup[static_cast<size_t>(group)], t);
            }
        }
    }
    // Paper names are keyed in lower case, so a code matches regardless of case; an unknown paper
    // shows its code.
    QHash<QString, QString> paperNames;
    const db::Rows names = c.query(QStringLiteral("Select 编号, 名称 From 试卷库"));
    for (int r = 0; r < names.size(); ++r) {
        paperNames.insert(names.text(r, QStringLiteral("编号")).toLower(),
                          names.text(r, QStringLiteral("名称")));
    }
    s.byPaper =
        rowsOf(papers, [&](const QString& id) { return paperNames.value(id.toLower(), id); });
    // The group name of the type, followed by its numeric code in full-width parentheses.
    s.byType = rowsOf(types, [](const QString& code) {
        return question::GroupName(code.toInt()) + QStringLiteral("（") +
               QString::number(code.toInt()) + QStringLiteral("）");
    });
    // An empty category code gets a fixed label, an unknown non-empty code shows itself, and a
    // known one shows its trimmed list name.
    s.byCategory = rowsOf(categories, [&ctx](const QString& code) {
        const int i = records::ListIndexOfCode(ctx.state, app::ListKind::Category, code);
        return i < 0 ? (code.isEmpty() ? QStringLiteral("（未分类）") : code)
                     : ctx.state.list(app::ListKind::Category).Names.at(i).trimmed();
    });
}

// The few most-wrong keys come from the sums alone; only they are joined with their text.
void loadMostWrong(db::Connection& c, const QString& user, ProgressStats& s) {
    // The inner query picks at most kMostWrongCount questions with more answers than right ones,
    // before the join. The outer Order By repeats that ranking because the join does not keep row
    // order. A question missing from 总题库 is dropped by the inner join, so the list can be shorter.
    const db::Rows rows =
        c.query(QStringLiteral(
                    "Select w.发表号 As 发表号, w.答题数 As 答题数, w.答对数 As 答对数, "
                    "总题库.问TXT As 问TXT From (Select 发表号, 答题数, 答对数 From 答题汇总 "
                    "Where ( 用户号 = ? And 答题数 > 答对数 ) Order By (答题数 - 答对数) "
                    "Desc, 答题数 Desc, 发表号 Limit %1) As w Inner Join 总题库 On 总题库.发表号 = "
                    "w.发表号 Order By w.答题数 - w.答对数 Desc, w.答题数 Desc, w.发表号")
                    .arg(kMostWrongCount),
                {user});
    for (int r = 0; r < rows.size(); ++r) {
        s.mostWrong.append(
            {rows.text(r, QStringLiteral("发表号")),
             rows.text(r, QStringLiteral("问TXT")).simplified().left(kQuestionTextLength),
             static_cast<long>(rows.integer(r, QStringLiteral("答题数"))),
             static_cast<long>(rows.integer(r, QStringLiteral("答对数")))});
    }
}

void loadTests(db::Connection& c, const QString& user, ProgressStats& s) {
    // Tests are ordered by submission time, with the key breaking ties, so they end up oldest
    // first.
    const db::Rows rows =
        c.query(QStringLiteral("Select 交卷时间, 考试得分, 总分, 及格分 From 考试记录 "
                               "Where ( 用户号 = ? ) Order By 交卷时间, 主键"),
                {user});
    for (int r = 0; r < rows.size(); ++r) {
        double total = rows.real(r, QStringLiteral("总分"));
        // A total of zero or less is read as 100, so the score counts as a percentage as it
        // stands; for example, 72 of 150 becomes 48.
        if (total <= 0) {
            total = 100;  // as the result message counts it
        }
        // An unreadable time gives an invalid QDateTime, and a missing pass mark gives 60.
        s.tests.append({db::toDateTime(rows.value(r, QStringLiteral("交卷时间")), QDateTime()),
                        rows.real(r, QStringLiteral("考试得分")) / total * 100,
                        rows.real(r, QStringLiteral("及格分"), 60)});
    }
}

}  // namespace

double Tally::accuracy() const {
    // For example, 45 right of 60 answers gives 75; zero answers give 0 and no division.
    return answers > 0 ? 100.0 * static_cast<double>(right) / static_cast<double>(answers) : 0;
}

double Tally::secondsPerAnswer() const {
    return answers > 0 ? static_cast<double>(seconds) / static_cast<double>(answers) : 0;
}

// Each group weighs count times points, with a negative count taken as 0. With the default plan
// (80, 20, 0, 0 questions at 1, 2, 2, 5 points), the weights are 80 and 40 out of 120. With 90% on
// group 0 and group 1 never answered at 80% overall, expected is 72 + 32 = 104, which gives 86.7.
// A plan worth nothing gives 0.
double Readiness(const TestPlan& plan, const std::array<Tally, 4>& groups, const Tally& total) {
    double possible = 0;
    double expected = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        const double weight = static_cast<double>(std::max(0L, plan.counts[g])) * plan.points[g];
        const Tally& t = groups[g].answers > 0 ? groups[g] : total;
        possible += weight;
        expected += weight * t.accuracy() / 100.0;
    }
    return possible > 0 ? 100.0 * expected / possible : 0;
}

// Starts from the TestPlan defaults; a user without a row in 用户表 keeps all of them.
TestPlan LoadTestPlan(app::Context& ctx, const QString& userId) {
    return app::attemptValue(app::log::records(), "LoadTestPlan", TestPlan{}, [&] {
        TestPlan plan;
        const db::Rows rows = ctx.openLocal()->query(
            QStringLiteral("Select 单选题数, 多选题数, 填空题数, 解答题数, 单选得分, 多选得分, "
                           "填空得分, 解答得分, 得分来源 From 用户表 Where ( 用户号 = ? )"),
            {userId});
        if (rows.isEmpty()) {
            return plan;
        }
        const char* counts[] = {"单选题数", "多选题数", "填空题数", "解答题数"};
        const char* points[] = {"单选得分", "多选得分", "填空得分", "解答得分"};
        // The stored points replace the defaults only when 得分来源 is 1 (also the value when it is
        // missing), and then only when positive. The counts are read in either case, with the
        // defaults as the fallback.
        const bool boxes = rows.integer(0, QStringLiteral("得分来源"), 1) == 1;
        for (size_t g = 0; g < 4; ++g) {
            plan.counts[g] =
                static_cast<long>(rows.integer(0, QString::fromUtf8(counts[g]), plan.counts[g]));
            const double p = rows.real(0, QString::fromUtf8(points[g]), plan.points[g]);
            if (boxes && p > 0) {
                plan.points[g] = p;
            }
        }
        return plan;
    });
}

// The order matters: loadDays fills total and loadGroups fills byTestGroup, and Readiness needs
// both. LoadTestPlan opens a connection of its own.
ProgressStats LoadProgressStats(app::Context& ctx, const QString& userId) {
    return app::attemptValue(app::log::records(), "LoadProgressStats", ProgressStats{}, [&] {
        ProgressStats s;
        const db::ConnectionPtr c = ctx.openLocal();
        loadDays(*c, userId, s);
        loadGroups(ctx, *c, userId, s);
        loadMostWrong(*c, userId, s);
        loadTests(*c, userId, s);
        s.readiness = Readiness(LoadTestPlan(ctx, userId), s.byTestGroup, s.total);
        return s;
    });
}

}  // namespace stats
