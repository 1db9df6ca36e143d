// Times the heavy operations on a synthetic bank against the bare SQL that gives the same
// result in the same process, and prints "name ours bare ratio".
#include "records/ListTables.h"
#include "app/Context.h"
#include "shell/Startup.h"
#include "records/UserState.h"
#include "db/Dialect.h"
#include "records/NewDatabase.h"
#include "records/Papers.h"
#include "records/Users.h"
#include "db/SqliteConnection.h"
#include "records/SyntheticBank.h"
#include "db/PostgresConnection.h"
#include "records/PictureStore.h"
#include "remote/RemoteConnection.h"
#include "app/ServerApi.h"
#include "study/StudySession.h"
#include "practice/PracticeBuild.h"
#include "practice/PracticeSession.h"
#include "records/StudySet.h"
#include "ExamSet.h"
#include "Sharing.h"
#include "Transfer.h"
#include "Progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

// tools/bench/editing.cpp
void benchEditorOpen(app::Context& ctx, db::SqliteConnection& raw, int repeat);

namespace {

class SilentDialogs final : public app::Dialogs {
public:
    void message(const QString&, const QString&) override {}
    bool askYesNo(const QString&, const QString&) override { return true; }
    bool askText(const QString&, QString&, const QString&) override { return false; }
    QString chooseOpenFile(const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&) override { return {}; }
    void beep() override {}
    void busy(bool) override {}
};

// Command-line settings. The defaults apply when a flag is absent: a bank of 100000 questions,
// each side timed five times, and every benchmark run.
struct Options {
    int questions = 100000;
    int repeat = 5;
    QString only;  // run just these benchmarks (names separated by commas)
};

// Best of `repeat` runs, in milliseconds; `prepare` runs untimed before each run.
double timeBest(int repeat, const std::function<void()>& prepare,
                const std::function<void()>& run) {
    // The start value is larger than any real time, so the first run always replaces it. If
    // `repeat` is zero or less the loop never runs and this value comes back as the result.
    double best = 1e300;
    for (int i = 0; i < repeat; ++i) {
        // `prepare` runs before the timer starts, so restoring files or rewinding a session is
        // never counted in the result.
        prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        // The nanosecond count is divided by 1e6 to give milliseconds, and only the fastest run is
        // kept. For runs of 12.3, 10.1 and 11.0 ms the result is 10.1.
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

void report(const char* name, double ours, double bare) {
    // The ratio is ours divided by bare, so values above 1 mean the program is slower than the
    // plain SQL. For ours 20 ms and bare 8 ms it prints 2.50. A bare time of 0 prints 0 instead of
    // dividing by zero.
    std::printf("%-22s %10.2f %10.2f %6.2f\n", name, ours, bare, bare > 0 ? ours / bare : 0.0);
    // Each line is flushed as soon as it is printed, so results show up one by one even when
    // output goes to a pipe.
    std::fflush(stdout);
}

// Holds one started program context over the synthetic bank, plus a second direct SQLite
// connection `raw_` to the same file. Each benchmark times a program operation through `ctx_` and
// then the hand-written SQL through `raw_`, and reports both numbers.
class Bench {
public:
    Bench(const QString& dir, const Options& options)
        : dir_(dir), options_(options), ctx_(app::Settings{}, dialogs_, clock_) {
        ctx_.setAppDir(dir);
        app::SingleInstance instance(dir);
        // Start-up fills `ctx_.state.DatabasePath`. The raw connection opened on the next line
        // depends on that, so it must come after this call.
        app::startProgram(ctx_, dir, instance);
        raw_ = std::make_unique<db::SqliteConnection>(ctx_.state.DatabasePath,
                                                      db::SqliteConnection::OpenMode::ExistingOnly);
    }

    void run() {
        std::printf("%-22s %10s %10s %6s\n", "name", "ours_ms", "bare_ms", "ratio");
        // The names in this table are the ones `--only` matches against. A few benchmarks print
        // under other names, for example paper-share-1000 reports paper-upload-1000 and
        // paper-download-1000.
        const std::pair<const char*, void (Bench::*)()> all[] = {
            {"startup-state", &Bench::startupState},
            {"filter-statistics", &Bench::filterStatistics},
            {"refresh-random-keys", &Bench::refreshRandomKeys},
            {"random-study-start", &Bench::randomStudy},
            {"recount-all-papers", &Bench::recountAllPapers},
            {"adopt-standalone", &Bench::adoptStandaloneRecords},
            {"picture-20MiB", &Bench::picture20MiB},
            {"execute-remote-1000", &Bench::executeRemote},
            {"study-start-random", &Bench::studyStartRandom},
            {"study-next-1000", &Bench::studyNext},
            {"practice-build", &Bench::practiceBuild},
            {"practice-open", &Bench::practiceOpen},
            {"editor-open-9000", &Bench::editorOpen},
            {"import-1500", &Bench::import1500},
            {"export-rtf-1000", &Bench::exportRtf1000},
            {"smart-docx-5000", &Bench::smartDocx5000},
            {"generate-category", &Bench::generateCategory},
            {"paper-share-1000", &Bench::paperShare},
            {"random-study-vs-old", &Bench::randomStudyVsOld},
            {"practice-build-vs-old", &Bench::practiceVsOld},
            {"statistics-open-1M", &Bench::statisticsOpen},
        };
        for (const auto& [name, bench] : all) {
            // An empty `--only` runs everything. Otherwise the list is split on commas and each
            // name must match exactly: `--only startup-state,practice-open` runs just those two,
            // in the order of the table above.
            if (options_.only.isEmpty() ||
                options_.only.split(u',').contains(QLatin1String(name))) {
                (this->*bench)();
            }
        }
    }

private:
    // Runs the SQL as written on the direct connection, with no parameters bound, and returns the
    // rows.
    db::Rows bare(const QString& sql) { return raw_->queryNative(sql, {}); }
    void bareExec(const QString& sql, const db::Params& params = {}) {
        raw_->execNative(sql, params);
    }
    int repeat() const { return options_.repeat; }
    void editorOpen() { benchEditorOpen(ctx_, *raw_, repeat()); }
    // Adapts `timeBest` with this run's repeat count into the callback shape the benchmarks in
    // other files take.
    TransferTimer timer() {
        return [this](const std::function<void()>& prepare, const std::function<void()>& run) {
            return timeBest(repeat(), prepare, run);
        };
    }
    // Here the comparison is today's way: the ratio is how many times faster ours is.
    static void reportSpeedup(const char* name, const TransferTimes& t) {
        // This ratio is the inverse of the one `report` prints. For ours 4 ms and bare 12 ms it
        // prints 3.00x.
        std::printf("%-22s %10.2f %10.2f %6.2fx faster than today's way\n", name, t.ours, t.bare,
                    t.ours > 0 ? t.bare / t.ours : 0.0);
        std::fflush(stdout);
    }
    void randomStudyVsOld() {
        reportSpeedup("random-study-vs-old", benchRandomStudyAgainstRefresh(ctx_, timer()));
    }
    void practiceVsOld() {
        reportSpeedup("practice-build-vs-old", benchPracticeAgainstRefresh(ctx_, timer()));
    }
    void statisticsOpen() {
        // Runs over one million statistics entries, a count fixed here and independent of
        // `--questions`.
        const TransferTimes t = benchStatisticsOpen(ctx_, *raw_, timer(), 1000000);
        report("statistics-open-1M", t.ours, t.bare);
    }

    void startupState() {
        const double ours = timeBest(
            repeat(), [] {},
            [this] {
                // Each timed run resets the program state first, so every run reloads the user,
                // version, lists and papers from nothing rather than reusing the previous run's
                // data.
                app::resetProgramState(ctx_);
                app::LoadUser(ctx_, QStringLiteral("单机用户"));
                app::LoadVersionInfo(ctx_);
                records::LoadListTables(ctx_);
                records::LoadPaperList(ctx_);
            });
        const double plain = timeBest(
            repeat(), [] {},
            [this] {
                bare(QStringLiteral("SELECT * FROM 用户表 WHERE 用户号 = '单机用户'"));
                bare(
                    QStringLiteral("SELECT * FROM 试卷库 WHERE 编号 = (SELECT 试卷号 FROM 用户表 "
                                   "WHERE 用户号 = '单机用户')"));
                bare(QStringLiteral("SELECT * FROM 版本表 WHERE 软件ID = 'QorTiKu100'"));
                // One query per list kind, so the bare side reads the same set of list tables as
                // `LoadListTables`.
                for (const auto kind : app::allListKinds) {
                    bare(QStringLiteral("SELECT * FROM ") + app::listTableName(kind) +
                         QStringLiteral(" WHERE 用否 = 1 ORDER BY 排序"));
                }
                bare(QStringLiteral("SELECT 编号, 名称, 总题数 FROM 试卷库 ORDER BY 排序"));
            });
        report("startup-state", ours, plain);
    }

    void filterStatistics() {
        // The filters are set to '3' and '2' so the program counts the same subset that the bare
        // queries select with LIKE '3%' and LIKE '2%'.
        ctx_.state.CurrentUser.DifficultyFilter = QStringLiteral("3");
        ctx_.state.CurrentUser.StageFilter = QStringLiteral("2");
        const double ours = timeBest(
            repeat(), [] {}, [this] { study::FilterStatistics(ctx_); });
        const double plain = timeBest(
            repeat(), [] {},
            [this] {
                bare(QStringLiteral(
                    "SELECT COUNT(*) FROM 总题库 WHERE 难度 LIKE '3%' AND 阶段 LIKE '2%'"));
                bare(QStringLiteral(
                    "SELECT COUNT(*) FROM 总题库 WHERE 难度 LIKE '3%' AND 阶段 LIKE '2%' "
                    "AND (图片 > ' ' OR 图片2 > ' ')"));
            });
        // The filters are cleared once both sides are timed, so the benchmarks that follow in the
        // same run are not limited by them.
        ctx_.state.CurrentUser.DifficultyFilter.clear();
        ctx_.state.CurrentUser.StageFilter.clear();
        report("filter-statistics", ours, plain);
    }

    // In SQLite, random() returns a signed 64-bit integer. Dividing it by 2^64 gives a value from
    // -0.5 up to 0.5, and adding 0.5 moves that into the range 0 to 1, so every row gets a fresh
    // key in that range.
    QString bareRandomUpdate() const {
        return QStringLiteral(
            "UPDATE 总题库 SET 随机数 = (random() / 18446744073709551616.0 + 0.5)");
    }

    // The bare form of a random study start: new random keys, then the count.
    void bareRandomStart() {
        // The update runs inside one transaction, so the whole table is rewritten with a single
        // commit.
        raw_->begin();
        bareExec(bareRandomUpdate());
        raw_->commit();
        bare(QStringLiteral("SELECT COUNT(*) FROM 总题库"));
    }

    void refreshRandomKeys() {
        const double ours = timeBest(
            repeat(), [] {}, [this] { study::RefreshRandomKeys(ctx_, QString()); });
        const double plain = timeBest(
            repeat(), [] {},
            [this] {
                // The bare side wraps the key update in its own transaction, so the timing covers
                // one commit and not one per row.
                raw_->begin();
                bareExec(bareRandomUpdate());
                raw_->commit();
            });
        report("refresh-random-keys", ours, plain);
    }

    void randomStudy() {
        // With the paper choice cleared, the random study covers the whole bank. That matches the
        // bare side, which rewrites and counts every row of the table.
        ctx_.state.CurrentUser.PaperId.clear();
        const double ours = timeBest(
            repeat(), [] {}, [this] { study::prepareStudy(ctx_, study::StudyMode::Random); });
        const double plain = timeBest(
            repeat(), [] {}, [this] { bareRandomStart(); });
        report("random-study-start", ours, plain);
    }

    void recountAllPapers() {
        const double ours = timeBest(
            repeat(), [] {}, [this] { records::RecountAllPapers(ctx_); });
        const double plain = timeBest(
            repeat(), [] {},
            [this] {
                raw_->begin();
                // A single UPDATE ... FROM sets every paper's counts from one grouped pass over
                // the question rows. Each SUM adds up 0/1 comparison results, so it counts the
                // rows that match. A paper with no rows in the grouped result is not matched, so
                // its counts are left as they were.
                bareExec(QStringLiteral(
                    "UPDATE 试卷库 SET 知识题数 = c.k, 判断题数 = c.t, 单选题数 = c.s, 多选题数 = "
                    "c.m, "
                    "填空题数 = c.b, 解答题数 = c.a, 总题数 = c.n, 未审题数 = c.u, 图片题数 = c.p "
                    "FROM ("
                    "SELECT 试卷号 AS id, SUM(性质 = '0') AS k, SUM(性质 = '1') AS t, "
                    "SUM(性质 IN ('2','3','4','5','6','7')) AS s, "
                    "SUM(性质 IN ('8','9','10','11','12','13')) AS m, SUM(性质 = '14') AS b, "
                    "SUM(性质 = '15') AS a, COUNT(*) AS n, SUM(信誉度 < 5) AS u, "
                    "SUM(图片 > ' ' OR 图片2 > ' ') AS p FROM 总题库 GROUP BY 试卷号) AS c "
                    "WHERE 试卷库.编号 = c.id"));
                raw_->commit();
            });
        report("recount-all-papers", ours, plain);
    }

    // Adoption changes the bank, so each run starts from a copy of the untouched file.
    void adoptStandaloneRecords() {
        // Adoption rewrites the owner columns, so a copy of the untouched bank is taken once and
        // put back before every run of either side.
        const QString path = ctx_.state.DatabasePath;
        const QString pristine = dir_ + QStringLiteral("/pristine.mdb");
        // Every connection is closed before the file is copied, so none of them holds the file or
        // keeps pages that have not been written yet.
        ctx_.closeConnections();
        raw_.reset();
        {
            db::SqliteConnection c(path, db::SqliteConnection::OpenMode::ExistingOnly);
            // The TRUNCATE checkpoint writes the write-ahead log back into the main file and
            // empties it, so copying the main file alone captures all the data.
            c.execScript(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
        }
        QFile::remove(pristine);
        QFile::copy(path, pristine);
        const auto restore = [&] {
            ctx_.closeConnections();
            raw_.reset();
            // The -wal and -shm files are removed together with the bank, so a leftover log from
            // the previous run cannot be replayed onto the restored copy.
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
            QFile::copy(pristine, path);
            // The raw connection and the program's local connection are both reopened on the
            // restored file, so the timed run starts with open connections just as the other
            // benchmarks do.
            raw_ = std::make_unique<db::SqliteConnection>(
                path, db::SqliteConnection::OpenMode::ExistingOnly);
            ctx_.openLocal();  // the password check belongs to start-up, not to the operation
        };
        const double ours = timeBest(repeat(), restore, [this] {
            records::AdoptStandaloneRecords(ctx_, QStringLiteral("li"));
        });
        const double plain = timeBest(repeat(), restore, [this] {
            raw_->begin();
            bareExec(QStringLiteral("UPDATE 试卷库 SET 用户号 = 'li' WHERE 用户号 = '单机用户'"));
            bareExec(
                QStringLiteral("UPDATE 试卷库 SET 编号 = replace(编号, '单机用户', 'li') WHERE "
                               "编号 LIKE '单机用户%'"));
            bareExec(QStringLiteral("UPDATE 总题库 SET 用户号 = 'li' WHERE 用户号 = '单机用户'"));
            bareExec(
                QStringLiteral("UPDATE 总题库 SET 试卷号 = replace(试卷号, '单机用户', 'li') WHERE "
                               "试卷号 LIKE '单机用户%'"));
            bareExec(
                QStringLiteral("UPDATE 总题库 SET 发表号 = replace(发表号, '单机用户', 'li') WHERE "
                               "发表号 LIKE '单机用户%'"));
            bareExec(
                QStringLiteral("UPDATE 用户表 SET 试卷号 = replace(试卷号, '单机用户', 'li') WHERE "
                               "试卷号 LIKE '单机用户%'"));
            raw_->commit();
        });
        // One last restore after timing leaves the bank as it was before this benchmark, so the
        // benchmarks after it see unadopted data.
        restore();
        QFile::remove(pristine);
        report("adopt-standalone", ours, plain);
    }

    void picture20MiB() {
        const QString source = dir_ + QStringLiteral("/big.jpg");
        const QString target = dir_ + QStringLiteral("/big-out.jpg");
        {
            // The picture is written once, outside timing: 20 × 1024 × 1024 bytes of 'x', which is
            // 20 MiB.
            QFile f(source);
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(20 * 1024 * 1024, 'x'));
        }
        // Both sides use the key of the first row the query returns and overwrite that one row's
        // picture on every run.
        const QString id =
            bare(QStringLiteral("SELECT 发表号 FROM 总题库 LIMIT 1")).value(0, 0).toString();
        const double ours = timeBest(
            repeat(), [] {},
            [&] {
                // Both sides store the picture and then read it back out to `target`, so each side
                // moves the 20 MiB twice per run.
                editing::StorePictureFile(ctx_, id, source, 1);
                editing::LoadPictureFile(ctx_, id, target, 1);
            });
        const double plain = timeBest(
            repeat(), [] {},
            [&] {
                QFile in(source);
                in.open(QIODevice::ReadOnly);
                // The whole file is read into memory and bound as one parameter, and then the
                // column is read back into a single byte array.
                bareExec(QStringLiteral("UPDATE 总题库 SET 位图 = ? WHERE 发表号 = ?"),
                         {in.readAll(), id});
                const QByteArray bytes =
                    bare(QStringLiteral("SELECT 位图 FROM 总题库 WHERE 发表号 = '") + id + u'\'')
                        .value(0, 0)
                        .toByteArray();
                QFile out(target);
                out.open(QIODevice::WriteOnly);
                out.write(bytes);
            });
        report("picture-20MiB", ours, plain);
    }

    // Random study as the user starts it: fresh keys, the count, the view's key list and the
    // first question. The bare SQL does the same reads without the program around them.
    void studyStartRandom() {
        ctx_.state.CurrentUser.PaperId.clear();
        // Resident memory is measured before the timing and again once `held` is open. The
        // difference printed below is what the open study view keeps in memory.
        const qint64 rssBefore = residentKiB();
        const double ours = timeBest(
            repeat(), [] {},
            [this] {
                study::prepareStudy(ctx_, study::StudyMode::Random);
                // The session is built and then dropped on every run, so the timing covers opening
                // the view but not keeping it open.
                study::StudySession session(ctx_);
            });
        study::StudySession held(ctx_);
        const qint64 rssOpen = residentKiB();
        const double plain = timeBest(
            repeat(), [] {},
            [this] {
                bareRandomStart();
                const db::Rows keys =
                    bare(QStringLiteral("SELECT 发表号 FROM 总题库 ORDER BY 随机数 Asc"));
                raw_->queryNative(QStringLiteral("SELECT") + study::StudyColumns() +
                                      QStringLiteral("FROM 总题库 WHERE 发表号 = ?"),
                                  {keys.value(0, 0)});
            });
        report("study-start-random", ours, plain);
        // KiB divided by 1024 gives MB. The count is taken from `held`, the session that is still
        // open when the second memory reading is taken.
        std::printf("%-22s %10.1f MB resident while a study view of %ld questions is open\n",
                    "study-view-memory", static_cast<double>(rssOpen - rssBefore) / 1024.0,
                    held.count());
    }

    // Moving on costs one row fetch, whatever the size of the set.
    void studyNext() {
        ctx_.state.CurrentUser.PaperId.clear();
        study::prepareStudy(ctx_, study::StudyMode::Sequential);
        // One session is opened outside timing and reused for every run. Only the moves are timed.
        study::StudySession session(ctx_);
        const double ours = timeBest(
            repeat(), [&] { session.first(); },
            [&] {
                for (int i = 0; i < 1000; ++i) {
                    session.next(session.position() + 1);
                }
            });
        const db::Rows keys = bare(
            QStringLiteral("SELECT 发表号 FROM 总题库 ORDER BY 试卷号, 排序, 发表号 LIMIT 1001"));
        const QString rowSql = QStringLiteral("SELECT") + study::StudyColumns() +
                               QStringLiteral("FROM 总题库 WHERE 发表号 = ?");
        const double plain = timeBest(
            repeat(), [] {},
            [&] {
                for (int i = 1; i <= 1000; ++i) {
                    raw_->queryNative(rowSql, {keys.value(i, 0)});
                }
            });
        report("study-next-1000", ours, plain);
    }

    // Reads the resident size from /proc/self/statm. Its second field is a page count, which is
    // multiplied by 4, taking each page as 4 KiB. If the file cannot be opened or has fewer than
    // two fields, this returns 0, and the memory line then shows a difference built from zeros.
    static qint64 residentKiB() {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly)) {
            return 0;
        }
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields.at(1).toLongLong() * 4 : 0;
    }

    // Needs the throw-away server with its owner (scripts/pg-local.sh env).
    void paperShare() {
        const QString server = qEnvironmentVariable("LANVIK_TEST_SERVER");
        const QString owner = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        // Without both variables, the benchmark prints a skipped line and reports no timings.
        if (server.isEmpty() || owner.isEmpty()) {
            std::printf("%-22s skipped: LANVIK_TEST_SERVER(_OWNER) not set\n", "paper-share-1000");
            return;
        }
        const SharingTimes t = benchPaperSharing(
            ctx_, *ctx_.openLocal(), server, owner,
            [this](const std::function<void()>& prepare, const std::function<void()>& run) {
                return timeBest(repeat(), prepare, run);
            });
        report("paper-upload-1000", t.uploadOurs, t.uploadBare);
        report("paper-download-1000", t.downloadOurs, t.downloadBare);
    }

    // Needs a server: LANVIK_TEST_SERVER names one (scripts/pg-local.sh env).
    void executeRemote() {
        const QString server = qEnvironmentVariable("LANVIK_TEST_SERVER");
        if (server.isEmpty()) {
            std::printf("%-22s skipped: LANVIK_TEST_SERVER not set\n", "execute-remote-1000");
            return;
        }
        // The program's remote calls go to the server named in the environment variable.
        ctx_.state.RemoteConnectionString = server;
        const QString sql = QStringLiteral("Select lanvik_logout('no such session')");
        const double ours = timeBest(
            repeat(), [] {},
            [&] {
                for (int i = 0; i < 1000; ++i) {
                    // The program side makes 1000 separate remote calls, each going through
                    // `ExecuteRemote` with its caller check and argument handling.
                    remote::ExecuteRemote(ctx_, remote::Caller::Anyone,
                                          QStringLiteral("lanvik_logout"),
                                          {QStringLiteral("no such session")});
                }
            });
        // The bare connection is opened before timing and kept for all runs, so connection set-up
        // is not part of the bare time.
        db::PostgresConnection held(server);
        // The SQL is translated to the Postgres dialect once, outside the loop, so the bare side
        // times only the 1000 executions.
        const QString native = db::translate(sql, db::Backend::Postgres);
        const double plain = timeBest(
            repeat(), [] {},
            [&] {
                for (int i = 0; i < 1000; ++i) {
                    held.execNative(native, {});
                }
            });
        report("execute-remote-1000", ours, plain);
    }

    // A new practice test over the whole bank: fresh random keys, the old test cleared, four
    // groups drawn, their points set.
    void practiceBuild() {
        ctx_.state.CurrentUser.PaperId.clear();
        practice::PracticePlan plan;
        // Four group sizes, 120 items in all. The bare side below uses the same counts with the
        // points in `points`.
        plan.counts = {80, 20, 10, 10};
        plan.source = practice::PointsSource::Standard;
        const double ours = timeBest(
            repeat(), [] {}, [&] { practice::BuildPracticeTest(ctx_, plan); });
        const QString user = QStringLiteral("'单机用户'");
        // The four groups, matched by item kind. The group at index g gets `counts[g]` rows and
        // `points[g]` points each. For example, g = 0 draws 80 rows whose kind is '1' to '7', at 1
        // point each.
        const QString groups[] = {
            QStringLiteral("('1','2','3','4','5','6','7')"),
            QStringLiteral("('8','9','10','11','12','13')"),
            QStringLiteral("('14')"),
            QStringLiteral("('15')"),
        };
        const int counts[] = {80, 20, 10, 10};
        const double points[] = {1, 2, 2, 5};
        const double plain = timeBest(
            repeat(), [] {},
            [&] {
                // Every step of the bare build runs in one transaction, so the bare side pays for
                // a single commit.
                raw_->begin();
                bareExec(bareRandomUpdate());
                // The current user's previous test is deleted first, so the new draw does not add
                // to an old one.
                bareExec(QStringLiteral("DELETE FROM 考题库 WHERE 考试人 = ") + user);
                bareExec(
                    QStringLiteral("UPDATE 用户表 SET 已用分钟 = 0, 考题号 = '' WHERE 用户号 = ") +
                    user);
                for (int g = 0; g < 4; ++g) {
                    // Each group takes its lowest random keys, which were rewritten just above, so
                    // every run draws a different set.
                    bareExec(
                        QStringLiteral("INSERT INTO 考题库 (发表号, 考类, 考试人, 性质, "
                                       "正确答案, 考试回答, "
                                       "答题秒数, 得分数, 考试得分, 考试时间, 标记人, "
                                       "附加) SELECT 发表号, "
                                       "'无', ") +
                        user +
                        QStringLiteral(", 性质, 答案, '', 答题秒数, 得分数, 0, "
                                       "'2026-12-13 10:00:00', '', '' FROM 总题库 WHERE 性质 IN ") +
                        groups[g] + QStringLiteral(" ORDER BY 随机数 LIMIT ") +
                        QString::number(counts[g]));
                }
                bareExec(
                    QStringLiteral(
                        "UPDATE 用户表 SET 已用分钟 = 0, 考题号 = '模拟考试' WHERE 用户号 = ") +
                    user);
                bare(QStringLiteral("SELECT COUNT(*) FROM 考题库 WHERE 考试人 = ") + user);
                // Points are set per group after the draw, matched by the same kind lists used for
                // the inserts.
                for (int g = 0; g < 4; ++g) {
                    bareExec(QStringLiteral("UPDATE 考题库 SET 得分数 = ? WHERE 考试人 = ") + user +
                                 QStringLiteral(" AND 性质 IN ") + groups[g],
                             {points[g]});
                }
                raw_->commit();
            });
        report("practice-build", ours, plain);
    }

    // Opening a test of 120 items: the items with their questions, read once.
    void practiceOpen() {
        ctx_.state.CurrentUser.PaperId.clear();
        practice::PracticePlan plan;
        plan.counts = {60, 30, 20, 10};
        // The test is built once, outside timing. Both sides then only read it.
        practice::BuildPracticeTest(ctx_, plan);
        long items = 0;
        const double ours = timeBest(
            repeat(), [] {}, [&] { items = practice::PracticeSession(ctx_).count(); });
        // The program's own item query is translated to SQLite, and every '?' in it is replaced
        // with the quoted user, so the bare side runs the same SQL with no parameters.
        const QString sql = db::translate(practice::PracticeSession::ItemSql(), db::Backend::Sqlite)
                                .replace(QStringLiteral("?"), QStringLiteral("'单机用户'"));
        const double plain = timeBest(
            repeat(), [] {}, [&] { bare(sql); });
        // A warning is printed if the test does not have the 60 + 30 + 20 + 10 = 120 items it was
        // built with. The timings are still reported either way.
        if (items != 120) {
            std::printf("practice-open: %ld items instead of 120\n", items);
        }
        report("practice-open", ours, plain);
    }

    TransferTimer transferTimer() {
        return [this](const std::function<void()>& prepare, const std::function<void()>& run) {
            return timeBest(repeat(), prepare, run);
        };
    }
    void import1500() {
        const TransferTimes t = benchImport1500(ctx_, *raw_, transferTimer());
        report("import-1500", t.ours, t.bare);
    }
    void smartDocx5000() {
        const TransferTimes t = benchSmartDocx5000(transferTimer());
        report("smart-docx-5000", t.ours, t.bare);
    }
    void exportRtf1000() {
        const TransferTimes t = benchExportRtf1000(ctx_, *raw_, transferTimer());
        report("export-rtf-1000", t.ours, t.bare);
    }

    // Needs a server with Qor (scripts/pg-local.sh env); slow, so run once per side.
    void generateCategory() {
        const auto t = benchGenerateCategory(
            ctx_, [](const std::function<void()>& prepare, const std::function<void()>& run) {
                // A repeat of 1 is fixed here, regardless of `--repeat`.
                return timeBest(1, prepare, run);
            });
        // A result comes back only when the benchmark could run. Otherwise nothing is printed
        // here.
        if (t) {
            report("generate-category", t->ours, t->bare);
        }
    }

    // Declaration order is also construction order: `dialogs_` and `clock_` must stay above
    // `ctx_`, because `ctx_` is built from references to them.
    QString dir_;
    Options options_;
    SilentDialogs dialogs_;
    app::SystemClock clock_;
    app::Context ctx_;
    std::unique_ptr<db::SqliteConnection> raw_;
};

}  // namespace

int main(int argc, char** argv) {
    // The statistics benchmark builds a window; no screen is needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    Options options;
    const QStringList args = QCoreApplication::arguments();
    // Arguments are read in flag/value pairs. An unknown flag is skipped along with its value, and
    // a flag with no value after it is ignored. A value that is not a number reads as 0, and
    // `--repeat 0` makes `timeBest` report its start value for every time.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QStringLiteral("--questions")) {
            options.questions = args.at(i + 1).toInt();
        } else if (args.at(i) == QStringLiteral("--repeat")) {
            options.repeat = args.at(i + 1).toInt();
        } else if (args.at(i) == QStringLiteral("--only")) {
            options.only = args.at(i + 1);
        }
    }
    // The temporary directory is removed when `main` returns. The temporary Bench below is
    // destroyed at the end of its statement, before that, so its connections are closed before the
    // files are deleted.
    QTemporaryDir dir;
    const app::Settings settings;
    db::local::initDatabaseFolder(dir.path(), settings.databasePassword);
    {
        // This connection only fills the bank. It is closed at the end of the block, before Bench
        // starts the program on the same file.
        db::SqliteConnection c(dir.filePath(QStringLiteral("Marnel.mdb")),
                               db::SqliteConnection::OpenMode::ExistingOnly);
        db::local::SyntheticBankOptions bank;
        bank.questions = options.questions;
        db::local::addSyntheticBank(c, bank);
    }
    std::printf("bank: %d questions\n", options.questions);
    Bench(dir.path(), options).run();
    return 0;
}
