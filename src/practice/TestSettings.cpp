/*
 * Reads, normalises and writes the current user's practice-test settings in 用户表, and builds the
 * drop-down entries with their texts. LoadTestSettings reads the user's row through readRow, which
 * replaces NULL columns with defaults, clamps the total and makes the four group counts add up to
 * it. A missing row or a database error yields a default TestSettings. BalanceCounts keeps the
 * counts consistent while one field is edited, and SaveTestSettings writes everything back in one
 * update and shows a message when nothing was written.
 */
#include "practice/TestSettings.h"

#include "app/Log.h"

#include "app/Text.h"
#include "db/Error.h"
#include "db/Rows.h"

#include <cmath>
#include <exception>

namespace practice {

namespace {

// Totals below this read as kDefaultTotal.
constexpr long kMinTotal = 5;
constexpr long kDefaultTotal = 100;
constexpr long kDefaultMinutes = 90;
constexpr int kDefaultPassMark = 60;
constexpr float kDefaultPartial = 0.5f;
const std::array<long, kGroupCount> kDefaultCounts{80, 20, 0, 0};
// Column names per group index: counts[g] and points[g] come from kCountColumns[g] and
// kPointColumns[g].
const char* const kCountColumns[kGroupCount] = {"单选题数", "多选题数", "填空题数", "解答题数"};
const char* const kPointColumns[kGroupCount] = {"单选得分", "多选得分", "填空得分", "解答得分"};

long numberOr(const db::Rows& rows, const char* column, long fallback) {
    // A NULL column gives the fallback; any other value is read as an integer.
    const QVariant v = rows.value(0, QString::fromUtf8(column));
    return v.isNull() ? fallback : static_cast<long>(rows.integer(0, QString::fromUtf8(column)));
}

float realOr(const db::Rows& rows, const char* column, float fallback) {
    const QVariant v = rows.value(0, QString::fromUtf8(column));
    return v.isNull() ? fallback : static_cast<float>(rows.real(0, QString::fromUtf8(column)));
}

QString shortest(float value) {
    // The float goes through ShortestDecimal and is printed with up to 15 significant digits.
    return QString::number(ShortestDecimal(value), 'g', 15);
}

TestSettings readRow(const db::Rows& r) {
    TestSettings s;
    s.total = ClampTotal(numberOr(r, "考题数", kDefaultTotal));
    for (int g = 0; g < kGroupCount; ++g) {
        const auto k = static_cast<size_t>(g);
        s.counts[k] = numberOr(r, kCountColumns[g], kDefaultCounts[k]);
        s.points[k] = realOr(r, kPointColumns[g], kStandardPoints[k]);
    }
    DistributeCounts(s.total, s.counts);
    s.minutes = numberOr(r, "考试分钟", kDefaultMinutes);
    // Stored minutes below 5 fall back to 90.
    if (s.minutes < 5) {
        s.minutes = kDefaultMinutes;
    }
    // A NULL source reads as 1. 1 maps to Boxes, 2 to Standard, and any other value to Questions.
    const long source = numberOr(r, "得分来源", 1);
    s.source = source == 1   ? PointsSource::Boxes
               : source == 2 ? PointsSource::Standard
                             : PointsSource::Questions;
    // The partial points per option never exceed the multiple-choice points of group index 1.
    s.partial = qMin(realOr(r, "得分选项", kDefaultPartial), s.points[1]);
    s.difficulty = r.text(0, QStringLiteral("难度"));
    s.stage = r.text(0, QStringLiteral("阶段"));
    s.category = r.text(0, QStringLiteral("类别"));
    s.passMark = CheckedPassMark(r.real(0, QStringLiteral("及格分"), kDefaultPassMark));
    s.chineseAnswerCheck = r.integer(0, QStringLiteral("中文判题"), 0) != 0;
    return s;
}

// A negative decimals argument uses QString::number's default form; otherwise the value gets that
// many fixed decimals.
QStringList withUnit(const QList<double>& values, const QString& unit, int decimals = -1) {
    QStringList entries;
    for (double v : values) {
        entries << (decimals < 0 ? QString::number(v) : text::formatFixed(v, decimals)) + unit;
    }
    return entries;
}

}  // namespace

int CheckedPassMark(double stored) {
    // Rounded to the nearest integer: 60.4 gives 60, 0.4 gives 0 and 100.5 gives 101, and the last
    // two fall back to 60.
    const long mark = std::lround(stored);
    return mark >= 1 && mark <= 100 ? static_cast<int>(mark) : kDefaultPassMark;
}

TestSettings LoadTestSettings(Context& ctx) {
    try {
        const db::Rows rows =
            ctx.openLocal()->query(QStringLiteral("Select * From 用户表 Where ( 用户号 = ? )"),
                                   {ctx.state.CurrentUser.UserId});
        // No row for the user: falls through to the defaults.
        if (!rows.isEmpty()) {
            return readRow(rows);
        }
    } catch (const db::Error& error) {
        app::log::caught(app::log::practice(), "LoadTestSettings", error);
        // The defaults below.
    }
    return TestSettings{};
}

// Example: 3 gives 100, 50 stays 50, and anything above kMaxTestItems gives kMaxTestItems.
long ClampTotal(long total) {
    if (total < kMinTotal) {
        return kDefaultTotal;
    }
    return total > kMaxTestItems ? kMaxTestItems : total;
}

// Negative counts become 0. If group 0 alone reaches the total, it takes all of it; otherwise
// groups 1..3 are cut in order so the running sum stays within total, and group 0 gets the rest.
// Example: total 50 and {10,20,5,0} leave 20, 5, 0 and set group 0 to 25. Total 100 and
// {80,30,10,0} cut group 1 to 20 and group 2 to 0.
void DistributeCounts(long total, std::array<long, kGroupCount>& counts) {
    for (long& c : counts) {
        c = qMax(c, 0L);
    }
    if (counts[0] >= total) {
        counts = {total, 0, 0, 0};
        return;
    }
    long used = counts[0];
    for (size_t g = 1; g < counts.size(); ++g) {
        counts[g] = qMin(counts[g], total - used);
        used += counts[g];
    }
    counts[0] = total - (counts[1] + counts[2] + counts[3]);
}

// A field outside 1..4 keeps no group first, and group 0 takes the remainder. Example: total 100,
// {80,10,0,0}, field 2: the kept 10 leaves 90, group 0 stays 80, groups 2 and 3 are 0, and taker
// group 2 gets 100-90=10, giving {80,10,10,0}.
void BalanceCounts(long& total, std::array<long, kGroupCount>& counts, int field) {
    total = ClampTotal(total);
    for (long& c : counts) {
        c = qMax(c, 0L);
    }
    const int chosen = field >= 1 && field <= kGroupCount ? field - 1 : -1;
    long used = 0;
    if (chosen >= 0) {
        auto& kept = counts[static_cast<size_t>(chosen)];
        kept = qMin(kept, total);
        used = kept;
    }
    for (int g = 0; g < kGroupCount; ++g) {
        if (g == chosen) {
            continue;
        }
        auto& c = counts[static_cast<size_t>(g)];
        c = qMin(c, total - used);
        used += c;
    }
    // The group after the chosen one (after the last: the first) takes the remainder.
    const int taker = chosen < 0 ? 0 : (chosen + 1) % kGroupCount;
    long others = 0;
    for (int g = 0; g < kGroupCount; ++g) {
        if (g != taker) {
            others += counts[static_cast<size_t>(g)];
        }
    }
    counts[static_cast<size_t>(taker)] = total - others;
}

bool SaveTestSettings(Context& ctx, const TestSettings& s) {
    qint64 written = 0;
    try {
        // Parameters must follow the placeholders in order: the three trimmed filters, total,
        // minutes and paper id, then the four counts and the four points. After them come the
        // source as an int, the partial points, the checked pass mark, the check flag as 0/1 and
        // finally the user id for the Where clause.
        db::Params params{text::trimSpaces(s.difficulty),    text::trimSpaces(s.stage),
                          text::trimSpaces(s.category),      static_cast<qlonglong>(s.total),
                          static_cast<qlonglong>(s.minutes), ctx.state.CurrentUser.PaperId};
        for (long c : s.counts) {
            params << static_cast<qlonglong>(c);
        }
        for (float p : s.points) {
            params << ShortestDecimal(p);
        }
        params << static_cast<int>(s.source) << ShortestDecimal(s.partial)
               << CheckedPassMark(s.passMark) << (s.chineseAnswerCheck ? 1 : 0)
               << ctx.state.CurrentUser.UserId;
        // The unused true/false columns are always written as count 0 and points 1.
        written = ctx.openLocal()->exec(
            QStringLiteral("Update 用户表 Set 难度 = ?, 阶段 = ?, 类别 = ?, 考题数 = ?, "
                           "考试分钟 = ?, 试卷号 = ?, 判断题数 = 0, 判断得分 = 1, 单选题数 = ?, "
                           "多选题数 = ?, 填空题数 = ?, 解答题数 = ?, 单选得分 = ?, 多选得分 = ?, "
                           "填空得分 = ?, 解答得分 = ?, 得分来源 = ?, 得分选项 = ?, 及格分 = ?, "
                           "中文判题 = ? Where ( 用户号 = ? )"),
            params);
    } catch (const std::exception& error) {
        app::log::caught(app::log::practice(), "SaveTestSettings", error);
        written = 0;
    }
    // A thrown error and an update that matched no row are treated alike: the message is shown and
    // false returned.
    if (written < 1) {
        ctx.dialogs.message(QStringLiteral("存储用户的基本信息时，出现异常！"),
                            QStringLiteral("出错了："));
        return false;
    }
    return true;
}

bool HasPracticeItems(Context& ctx) {
    try {
        // Counts the current user's rows in 考题库; a database error reads as no items.
        return ctx.openLocal()->count(
                   QStringLiteral("Select 发表号,考试人 From 考题库 Where ( 考试人 = ? )"),
                   {ctx.state.CurrentUser.UserId}) > 0;
    } catch (const db::Error& error) {
        app::log::caught(app::log::practice(), "HasPracticeItems", error);
        return false;
    }
}

QStringList TotalCountEntries() {
    QStringList entries;
    // 5, 10, ... up to kMaxTestItems in steps of 5.
    for (long n = 5; n <= kMaxTestItems; n += 5) {
        entries << CountText(n);
    }
    return entries;
}

QStringList GroupCountEntries() {
    QStringList entries;
    // 0..10 one by one, then 12, then from 15 in steps of 5.
    for (long n = 0; n <= 10; ++n) {
        entries << CountText(n);
    }
    entries << CountText(12);
    for (long n = 15; n <= kMaxTestItems; n += 5) {
        entries << CountText(n);
    }
    return entries;
}

QStringList MinuteEntries() {
    QStringList entries;
    // 5..150 in steps of 5, then 180, 210 and 240.
    for (long n = 5; n <= 150; n += 5) {
        entries << MinutesText(n);
    }
    for (long n : {180L, 210L, 240L}) {
        entries << MinutesText(n);
    }
    return entries;
}

QStringList PointEntries() {
    QList<double> values{0.5, 1, 1.5, 2, 2.5, 3, 4};
    for (int n = 5; n <= 25; ++n) {
        values << n;
    }
    values << 30;
    return withUnit(values, QStringLiteral(" 分"));
}

QStringList PartialEntries() {
    QList<double> values;
    // 0.0 to 1.0 in tenths, then larger values, all shown with one decimal.
    for (int tenth = 0; tenth <= 10; ++tenth) {
        values << tenth / 10.0;
    }
    values << 1.5 << 2.0 << 2.5 << 3.0 << 4.0 << 5.0 << 6.0;
    return withUnit(values, QStringLiteral(" 分"), 1);
}

QString CountText(long count) {
    return QString::number(count) + QStringLiteral(" 道");
}

QString MinutesText(long minutes) {
    return QString::number(minutes) + QStringLiteral(" 分钟");
}

QString PointsText(float points) {
    // Points use the shortest decimal form, while PartialText always shows one decimal.
    return shortest(points) + QStringLiteral(" 分");
}

QString PartialText(float points) {
    return text::formatFixed(static_cast<double>(points), 1) + QStringLiteral(" 分");
}

}  // namespace practice
