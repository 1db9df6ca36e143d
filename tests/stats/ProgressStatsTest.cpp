/*
 * Checks the progress statistics built from a user's answer history. The fixture records six timed
 * answers over two days and two test results for the standalone user. `LoadProgressStats` totals,
 * per-day, per-paper, per-type, per-group, most-wrong and test lists are then compared with
 * numbers worked out by hand from that history. Further tests rebuild the kept answer sums from
 * the history and compare them table by table, check `Readiness` weighting on its own, and drive
 * the `FrmTongJi` window through its tabs, most-wrong table, study callback, PNG and PDF export,
 * screenshots and laptop screen fit.
 */
#include "stats/FrmTongJi.h"
#include "stats/ProgressStats.h"

#include "records/AnswerHistory.h"
#include "records/ListTables.h"
#include "records/SyntheticHistory.h"
#include "records/UserState.h"
#include "shell/Startup.h"
#include "support/TestEnv.h"
#include "support/WindowFit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

QString q(int number) {
    // Builds a sample question id by appending the number padded to four digits, so q(4) is the
    // sample paper id followed by 0004.
    return samplePaperId() + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

// A small history of the standalone user over three days. Sample questions: 4..11 true/false,
// 12..26 single choice, 27.. multiple choice.
class Stats : public ::testing::Test {
protected:
    void SetUp() override {
        // Program state is reset and the list tables and user are loaded before any answer or test
        // result is written for that user.
        app::resetProgramState(env.ctx);
        records::LoadListTables(env.ctx);
        app::LoadUser(env.ctx, user());
        const QDate d1(2026, 12, 1), d2(2026, 12, 2);
        // day 1: q4 right 10 s, q12 wrong 20 s, q12 wrong 30 s, q27 right 40 s
        answer(d1, q(4), true, 10);
        answer(d1, q(12), false, 20);
        answer(d1, q(12), false, 30);
        answer(d1, q(27), true, 40);
        // day 2: q12 right 5 s, q27 wrong 15 s
        answer(d2, q(12), true, 5);
        answer(d2, q(27), false, 15);
        result(QDateTime(d1, QTime(20, 0)), 45, 90);  // 50 %
        result(QDateTime(d2, QTime(20, 0)), 70, 100);
    }
    static QString user() { return u8("单机用户"); }
    // Every answer is stamped at 08:00 of its day in sequential mode, so only the day separates
    // the per-day buckets.
    void answer(const QDate& day, const QString& id, bool right, int seconds) {
        ASSERT_TRUE(
            records::RecordAnswer(env.ctx, {id, user(), QDateTime(day, QTime(8, 0)), right, seconds,
                                            60, records::answer_mode::sequential()})
                .ok());
    }
    // The fifth field, 60, is the pass mark that the loaded test list reports back as `passMark`.
    void result(const QDateTime& at, double score, double total) {
        ASSERT_TRUE(records::RecordTestResult(env.ctx, {user(), at, score, total, 60, 10}).ok());
    }

    TestEnv env;
};

TEST_F(Stats, NumbersFromAFixtureHistory) {
    const stats::ProgressStats s = stats::LoadProgressStats(env.ctx, user());
    // Six answers, three right (q4 and q27 on day 1, q12 on day 2), and 10+20+30+40+5+15 = 120
    // seconds.
    EXPECT_EQ(s.total.answers, 6);
    EXPECT_EQ(s.total.right, 3);
    EXPECT_EQ(s.total.seconds, 120);
    ASSERT_EQ(s.days.size(), 2);
    EXPECT_EQ(s.days[0].day, QDate(2026, 12, 1));
    // Day 1 has 2 right of 4 answers for 50 %, and 100 seconds over 4 answers gives 25 s each.
    EXPECT_DOUBLE_EQ(s.days[0].tally.accuracy(), 50.0);
    EXPECT_DOUBLE_EQ(s.days[0].tally.secondsPerAnswer(), 25.0);
    // Day 2 has 1 right of 2 for 50 %, and 20 seconds over 2 answers gives 10 s each.
    EXPECT_DOUBLE_EQ(s.days[1].tally.accuracy(), 50.0);
    EXPECT_DOUBLE_EQ(s.days[1].tally.secondsPerAnswer(), 10.0);

    // Every recorded answer is on the sample paper, so there is a single paper entry holding all
    // six.
    ASSERT_EQ(s.byPaper.size(), 1);
    EXPECT_EQ(s.byPaper[0].tally.answers, 6);
    EXPECT_FALSE(s.byPaper[0].name.isEmpty());

    // Types: 1 (q4) 1/1, 2 (q12) 1/3, 8 (q27) 1/2.
    ASSERT_EQ(s.byType.size(), 3);
    // Types come out in ascending type code order (1, 2, 8), so index 1 is type 2, where q12 was
    // answered three times.
    EXPECT_EQ(s.byType[0].name, u8("判断题（1）"));
    EXPECT_EQ(s.byType[0].tally.right, 1);
    EXPECT_EQ(s.byType[1].tally.answers, 3);
    EXPECT_EQ(s.byType[2].name, u8("多选题（8）"));
    EXPECT_DOUBLE_EQ(s.byType[2].tally.accuracy(), 50.0);

    // Test groups: A (true/false + single) 2 of 4, B (multiple) 1 of 2.
    EXPECT_EQ(s.byTestGroup[0].answers, 4);
    EXPECT_EQ(s.byTestGroup[0].right, 2);
    EXPECT_EQ(s.byTestGroup[1].answers, 2);

    // q4 was never answered wrong and does not appear; q12 (two wrong) ranks ahead of q27 (one
    // wrong).
    ASSERT_EQ(s.mostWrong.size(), 2);
    EXPECT_EQ(s.mostWrong[0].id, q(12));
    EXPECT_EQ(s.mostWrong[0].answers - s.mostWrong[0].right, 2);
    EXPECT_EQ(s.mostWrong[1].id, q(27));

    // Tests are listed in time order; 45 of 90 gives 50 % and 70 of 100 gives 70 %.
    ASSERT_EQ(s.tests.size(), 2);
    EXPECT_DOUBLE_EQ(s.tests[0].percent, 50.0);
    EXPECT_DOUBLE_EQ(s.tests[1].percent, 70.0);
    EXPECT_DOUBLE_EQ(s.tests[1].passMark, 60.0);

    // The new user's plan is 80 single (1 point) and 20 multiple (2 points): 80*0.5 + 40*0.5
    // of 120 points.
    EXPECT_NEAR(s.readiness, 50.0, 1e-9);
}

// The sums kept answer by answer equal the sums computed again from the history.
TEST_F(Stats, SumsRebuiltFromTheHistoryMatchTheKeptOnes) {
    // Dumps a table as one pipe-joined string per row, sorted on the first three columns, so two
    // dumps compare equal only when every row and value matches.
    const auto dump = [this](const char* table) {
        const db::Rows rows =
            env.db()->query(u8("Select * From ") + u8(table) + u8(" Order By 1, 2, 3"));
        QStringList out;
        for (int r = 0; r < rows.size(); ++r) {
            QStringList values;
            for (const QVariant& v : rows.row(r)) {
                values << v.toString();
            }
            out << values.join(u'|');
        }
        return out;
    };
    const char* tables[] = {"答题汇总", "答题日计", "答题分类"};
    QList<QStringList> kept;
    for (const char* t : tables) {
        kept << dump(t);
        // A non-empty dump is required so that the comparison after the rebuild cannot pass by
        // matching two empty tables.
        EXPECT_FALSE(kept.last().isEmpty()) << t;
    }
    // Recomputes the three sum tables from the stored answer history, replacing what was kept
    // answer by answer.
    records::RebuildAnswerSumsOn(*env.db());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dump(tables[i]), kept[i]) << tables[i];
    }
}

TEST(Readiness, WeightsEachGroupAndFallsBackToTheOverallAccuracy) {
    const stats::Tally total{10, 6, 0};
    // Worked cases: 3 of 4 right in the only planned group gives 75; weights 10×1 and 10×3 with
    // 100 % and 0 % give (10×100 + 30×0)/40 = 25; a planned group with no answers falls back to
    // the overall 6 of 10 = 60; an empty plan gives 0.
    const struct {
        const char* name;
        std::array<long, 4> counts;
        std::array<double, 4> points;
        std::array<stats::Tally, 4> groups;
        double expected;
    } cases[] = {
        {"one group", {10, 0, 0, 0}, {1, 2, 2, 5}, {{{4, 3, 0}, {}, {}, {}}}, 75.0},
        {"points weigh", {10, 10, 0, 0}, {1, 3, 2, 5}, {{{4, 4, 0}, {4, 0, 0}, {}, {}}}, 25.0},
        {"unanswered group counts overall", {0, 0, 5, 0}, {1, 2, 2, 5}, {}, 60.0},
        {"no items", {0, 0, 0, 0}, {1, 2, 2, 5}, {}, 0.0},
    };
    for (const auto& c : cases) {
        stats::TestPlan plan{c.counts, c.points};
        // The group array is indexed like the plan's counts and points, and `total` (10 answers, 6
        // right) is the fallback accuracy.
        EXPECT_NEAR(stats::Readiness(plan, c.groups, total), c.expected, 1e-9) << c.name;
    }
}

TEST_F(Stats, WindowShowsTheDataSavesPngAndPrintsPdf) {
    stats::FrmTongJi window(env.ctx, stats::LoadProgressStats(env.ctx, user()));
    window.resize(1366, 768);
    window.show();
    // Seven tabs, one per chart, which is also the page count expected in the PDF below.
    EXPECT_EQ(window.tabs()->count(), 7);
    QTableWidget* wrong = window.mostWrongTable();
    ASSERT_EQ(wrong->rowCount(), 2);
    EXPECT_EQ(wrong->item(0, 0)->text(), q(12));
    // Column 2 is the wrong count: q12 had 3 answers and 1 right, which leaves 2.
    EXPECT_EQ(wrong->item(0, 2)->text(), u8("2"));

    QString studied;
    // The window reports a double-clicked row through this callback rather than opening a study
    // view itself.
    window.studyQuestion = [&](const QString& id) { studied = id; };
    Q_EMIT wrong->cellDoubleClicked(1, 0);
    EXPECT_EQ(studied, q(27));

    const QString png = env.path(u8("统计.png"));
    ASSERT_TRUE(window.savePng(png));
    EXPECT_GT(QFileInfo(png).size(), 1000);
    const QString pdf = env.path(u8("统计.pdf"));
    ASSERT_TRUE(window.printToPdf(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts page objects by the character that follows the marker, so the page-tree entry
    // (followed by an `s`) is not counted.
    EXPECT_EQ(
        bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "),
        7)
        << "one page per chart";
    // A path inside a folder that does not exist must make the export report failure.
    EXPECT_FALSE(window.printToPdf(env.path(u8("no/such/folder/x.pdf"))));
}

TEST_F(Stats, Screenshots) {
    // Screenshots are written only when the directory variable is set; otherwise the test is
    // skipped.
    const QString dir = qEnvironmentVariable("LANVIK_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    // A history that looks like a month of real use.
    records::SyntheticHistoryOptions history;
    history.answers = 4000;
    history.days = 30;
    history.tests = 10;
    // Adds a large generated history on top of the fixture's six answers, so every chart has
    // enough points to look realistic.
    records::addSyntheticHistory(*env.db(), history);
    stats::FrmTongJi window(env.ctx, stats::LoadProgressStats(env.ctx, user()));
    window.resize(1366, 768);
    window.show();
    // File names follow the tab order of the window.
    const char* names[] = {"daily", "paper", "type", "category", "time", "tests", "wrong"};
    for (int i = 0; i < window.tabs()->count(); ++i) {
        window.tabs()->setCurrentIndex(i);
        // Lets the newly selected tab lay out and paint before the window is grabbed.
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.grab().save(QDir(dir).filePath(QStringLiteral("statistics-") +
                                                          QString::fromLatin1(names[i]) +
                                                          QStringLiteral(".png"))));
    }
}

// On a laptop screen with a task bar, every page of the window keeps its buttons on the
// screen at any size the window opens at.
TEST_F(Stats, EveryPageFitsLaptopScreens) {
    // Each laptop screen area gets a fresh window, so a size left over from the previous area
    // cannot affect the next check.
    for (const QRect& area : kLaptopAreas) {
        stats::FrmTongJi window(env.ctx, stats::LoadProgressStats(env.ctx, user()));
        EXPECT_TRUE(nothingOff(opensOffItsScreen(window)));
        for (int page = 0; page < window.tabs()->count(); ++page) {
            window.tabs()->setCurrentIndex(page);
            // Each page is checked separately because the pages differ in their controls and
            // minimum sizes.
            EXPECT_TRUE(nothingOff(offAreaAtAnySize(window, area)))
                << area.width() << " " << window.tabs()->tabText(page).toStdString();
        }
    }
}

}  // namespace
