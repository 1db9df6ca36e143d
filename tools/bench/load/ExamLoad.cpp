// The exam under load: N simulated examinees, each with its own connection (made from the
// program's connection string, as the program makes it), log in, fetch their items and answer
// them, all at once. One thread drives every connection with libpq's asynchronous calls, so
// the client adds little of its own to the latencies. Prints the answer latencies (p50, p99,
// max), the throughput and, given the server's and the pool's pid files, their CPU time per
// answer. Whether every answer arrived once is checked afterwards on the server
// (tools/bench/exam-load.sh).
//
//   lanvik-loadbench CONNECTION --category C --examinees N [--prefix P] [--think-ms T]
//                    [--deadline S] [--server-pid FILE] [--pool-pid FILE]
//
// Examinee i (1..N) is P<i> with the password "pw<i>"; the answer to item k is the letter
// "ABCD"[k % 4], which the check expects.
#include "db/ServerAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// Defaults apply when a flag is absent. parse requires a connection and a category, and examinees
// and deadline above 0.
struct Options {
    QString connection;
    QString category;
    QString prefix = QStringLiteral("b");
    int examinees = 500;
    int thinkMs = 0;  // mean pause between two answers of one examinee (uniform 0..2×mean)
    int deadlineSeconds = 300;
    QString serverPidFile;
    QString poolPidFile;
};

// Lets unique_ptr close a libpq connection with PQfinish.
struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};

// Per-examinee states: Login, then Items, then Waiting until run() releases everyone, then Answer
// repeated once per item, then Done. Failed ends the run for that examinee from any state.
enum class Step { Login, Items, Answer, Waiting, Done, Failed };

// Held through unique_ptr and never copied, so the pointers collected for poll stay valid. The
// destructor frees a result left by an unfinished call.
struct Examinee {
    std::unique_ptr<PGconn, ConnDeleter> conn;
    QByteArray name;
    QByteArray password;
    QByteArray token;
    // Item keys in the order they were returned and answered in that order; `next` indexes the
    // next one to send.
    std::vector<int> items;
    size_t next = 0;
    Step step = Step::Login;
    qint64 sentAt = 0;    // ns of the clock when the call went out
    qint64 resumeAt = 0;  // ns: the think time ends
    QString error;
    PGresult* result = nullptr;  // of the call under way, until its end arrives

    Examinee() = default;
    Examinee(const Examinee&) = delete;
    Examinee& operator=(const Examinee&) = delete;
    ~Examinee() { PQclear(result); }
};

// Used to turn /proc CPU ticks into seconds.
qint64 ticksPerSecond() {
    return sysconf(_SC_CLK_TCK);
}

// CPU time (user + system, in clock ticks) of a process and all its children that are
// running now: the server's backends, or the pool.
std::map<int, qint64> cpuTicks(int root) {
    std::map<int, qint64> ticks;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : pids) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok) {
            continue;
        }
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray text = stat.readAll();
        // Fields after the command name in parentheses: state ppid … utime(14) stime(15).
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        // The split starts at the state field, so ppid is index 1 and utime and stime are indices
        // 11 and 12. Shorter lines are skipped. Only root itself and processes whose parent is
        // root are added.
        if (fields.size() < 13) {
            continue;
        }
        if (pid == root || fields.at(1).toInt() == root) {
            ticks[pid] = fields.at(11).toLongLong() + fields.at(12).toLongLong();
        }
    }
    return ticks;
}

// Sums each process's ticks since the first sample. A process that started in between counts in
// full; one that has ended drops out. Example: before {10:5}, after {10:9, 11:3} gives 4 + 3 = 7.
qint64 cpuSince(const std::map<int, qint64>& before, const std::map<int, qint64>& after) {
    qint64 sum = 0;
    for (const auto& [pid, value] : after) {
        const auto it = before.find(pid);
        sum += value - (it == before.end() ? 0 : it->second);
    }
    return sum;
}

// Gives 0 when no file name is given, the file cannot be read or its first line is not a number;
// run() treats 0 as "do not report this CPU time".
int pidFrom(const QString& file) {
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return f.readLine().trimmed().toInt();
}

qint64 now(const QElapsedTimer& clock) {
    return clock.nsecsElapsed();
}

// Builds the null-terminated key and value arrays libpq expects. The pointers point into
// `parameters`, which lives until PQconnectdbParams returns.
PGconn* connect(const db::ServerAddress& address) {
    const QList<db::LibpqParameter> parameters = db::libpqParameters(address);
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const db::LibpqParameter& p : parameters) {
        keys.push_back(p.first.constData());
        values.push_back(p.second.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    return PQconnectdbParams(keys.data(), values.data(), 0);
}

// Queues one asynchronous call with text parameters and returns false when libpq cannot queue it.
// The result arrives later through drain.
bool send(Examinee& e, const char* sql, std::initializer_list<QByteArray> params) {
    std::vector<const char*> values;
    for (const QByteArray& p : params) {
        values.push_back(p.constData());
    }
    // Unnamed statements, as the program sends them through a pool.
    return PQsendQueryParams(e.conn.get(), sql, static_cast<int>(values.size()), nullptr,
                             values.data(), nullptr, nullptr, 0) == 1;
}

class Load {
public:
    explicit Load(const Options& options) : options_(options) {}

    // Connects one examinee at a time, blocking, before any timing starts, and stops at the first
    // failure. Each connection is then made non-blocking so later sends queue instead of waiting.
    // Examinee i is named prefix+i with password pw+i.
    bool connectAll() {
        const db::ServerAddress address = db::ServerAddress::parse(options_.connection);
        std::printf("connecting %d examinees through %s:%d (%s)\n", options_.examinees,
                    qPrintable(address.host), address.port,
                    address.pooled ? "a transaction-mode pool" : "the server");
        std::fflush(stdout);
        for (int i = 1; i <= options_.examinees; ++i) {
            auto e = std::make_unique<Examinee>();
            e->conn.reset(connect(address));
            if (PQstatus(e->conn.get()) != CONNECTION_OK) {
                std::fprintf(stderr, "examinee %d cannot connect: %s\n", i,
                             PQerrorMessage(e->conn.get()));
                return false;
            }
            PQsetnonblocking(e->conn.get(), 1);
            e->name = (options_.prefix + QString::number(i)).toUtf8();
            e->password = "pw" + QByteArray::number(i);
            examinees_.push_back(std::move(e));
        }
        return true;
    }

    // Logs everybody in and fetches the items, then answers; false when the deadline passed.
    bool run() {
        // The clock starts here, so the login+items time excludes connecting.
        clock_.start();
        const qint64 deadline = static_cast<qint64>(options_.deadlineSeconds) * 1000000000LL;
        for (auto& e : examinees_) {
            start(*e);
        }
        // Phase one ends when every examinee is Waiting or Failed.
        if (!loop(deadline, Step::Waiting)) {
            return false;
        }
        loggedInAt_ = now(clock_);
        // The CPU samples cover only the answer phase.
        const int serverPid = pidFrom(options_.serverPidFile);
        const int poolPid = pidFrom(options_.poolPidFile);
        const auto serverBefore = cpuTicks(serverPid);
        const auto poolBefore = cpuTicks(poolPid);
        for (auto& e : examinees_) {
            if (e->step == Step::Waiting) {
                e->step = Step::Answer;
                // Each examinee begins after its own random think time, which spreads out the
                // first answers.
                e->resumeAt = now(clock_) + think();
            }
        }
        const bool inTime = loop(deadline, Step::Done);
        answeredAt_ = now(clock_);
        // -1 means no pid was given, so that CPU time is not printed.
        serverTicks_ = serverPid != 0 ? cpuSince(serverBefore, cpuTicks(serverPid)) : -1;
        poolTicks_ = poolPid != 0 ? cpuSince(poolBefore, cpuTicks(poolPid)) : -1;
        return inTime;
    }

    // Prints at most five failures. The returned count of failed examinees decides main's exit
    // code.
    int report() const {
        int failed = 0;
        for (const auto& e : examinees_) {
            if (e->step == Step::Failed) {
                if (failed++ < 5) {
                    std::fprintf(stderr, "examinee %s failed: %s\n", e->name.constData(),
                                 qPrintable(e->error));
                }
            }
        }
        std::vector<qint64> sorted = latencies_;
        std::sort(sorted.begin(), sorted.end());
        // The percentile is the element at index q × n, clamped to the last one. Example: with 200
        // latencies, q 0.99 picks index 198 of the sorted list.
        const auto at = [&](double q) {
            return sorted.empty()
                       ? 0.0
                       : static_cast<double>(sorted[std::min(
                             sorted.size() - 1,
                             static_cast<size_t>(q * static_cast<double>(sorted.size())))]) /
                             1e6;
        };
        // Throughput covers only the answer phase, from loggedInAt_ to answeredAt_.
        const double seconds = static_cast<double>(answeredAt_ - loggedInAt_) / 1e9;
        const double answers = static_cast<double>(sorted.size());
        std::printf("examinees           %d (%d failed)\n", options_.examinees, failed);
        std::printf("login+items         %.2f s\n", static_cast<double>(loggedInAt_) / 1e9);
        std::printf("answers             %zu in %.2f s (%.0f per second), think time %d ms mean\n",
                    sorted.size(), seconds, seconds > 0 ? answers / seconds : 0.0,
                    options_.thinkMs);
        std::printf("answer latency      p50 %.2f ms  p99 %.2f ms  max %.2f ms\n", at(0.50),
                    at(0.99), sorted.empty() ? 0.0 : static_cast<double>(sorted.back()) / 1e6);
        // Ticks × 1000 / ticks per second, divided by the number of answers. Example: 250 ticks at
        // 100 per second over 5000 answers gives 0.5 ms.
        const auto perAnswer = [&](qint64 ticks) {
            return answers > 0 ? static_cast<double>(ticks) * 1e3 /
                                     static_cast<double>(ticksPerSecond()) / answers
                               : 0.0;
        };
        if (serverTicks_ >= 0) {
            std::printf("server CPU          %.3f ms per answer (%.2f s in all)\n",
                        perAnswer(serverTicks_),
                        static_cast<double>(serverTicks_) / static_cast<double>(ticksPerSecond()));
        }
        if (poolTicks_ >= 0) {
            std::printf("pool CPU            %.3f ms per answer\n", perAnswer(poolTicks_));
        }
        return failed;
    }

private:
    // A uniform pause of whole milliseconds from 0 to 2 × mean − 1, returned in ns, or 0 when
    // think time is off. Example: mean 50 gives 0 to 99 ms.
    qint64 think() {
        return options_.thinkMs <= 0 ? 0
                                     : static_cast<qint64>(QRandomGenerator::global()->bounded(
                                           2 * options_.thinkMs)) *
                                           1000000LL;
    }

    void start(Examinee& e) {
        if (!send(e, "SELECT * FROM lanvik_examinee_login($1, $2, $3)",
                  {options_.category.toUtf8(), e.name, e.password})) {
            fail(e, QString::fromUtf8(PQerrorMessage(e.conn.get())));
        }
    }

    void fail(Examinee& e, const QString& why) {
        e.step = Step::Failed;
        e.error = why;
    }

    // Sends the examinee's next answer when his think time is over.
    void answerNext(Examinee& e) {
        // After the last item the examinee becomes Done and sends nothing more.
        if (e.next >= e.items.size()) {
            e.step = Step::Done;
            return;
        }
        const int key = e.items[e.next];
        e.sentAt = now(clock_);
        // The letter comes from the item key, key mod 4 picking A to D, as the later server-side
        // check expects.
        if (!send(e, "SELECT lanvik_exam_answer($1, $2, $3)",
                  {e.token, QByteArray::number(key), QByteArray(1, "ABCD"[key % 4])})) {
            fail(e, QString::fromUtf8(PQerrorMessage(e.conn.get())));
            return;
        }
        // resumeAt 0 marks a call under way; busy() uses it to decide that this socket is polled.
        e.resumeAt = 0;
    }

    void received(Examinee& e, PGresult* result) {
        // Any status other than returned rows, errors included, fails the examinee, who then sends
        // nothing more.
        if (PQresultStatus(result) != PGRES_TUPLES_OK) {
            fail(e, QString::fromUtf8(PQresultErrorMessage(result)).trimmed());
            return;
        }
        switch (e.step) {
            case Step::Login:
                // Login must return exactly one row whose first column is "2". Its second column
                // is the token every later call sends.
                if (PQntuples(result) != 1 || QByteArray(PQgetvalue(result, 0, 0)) != "2") {
                    fail(e, QStringLiteral("login refused"));
                    return;
                }
                e.token = PQgetvalue(result, 0, 1);
                e.step = Step::Items;
                if (!send(e, "SELECT 主键 FROM lanvik_exam_items($1)", {e.token})) {
                    fail(e, QString::fromUtf8(PQerrorMessage(e.conn.get())));
                }
                return;
            case Step::Items:
                for (int i = 0; i < PQntuples(result); ++i) {
                    e.items.push_back(QByteArray(PQgetvalue(result, i, 0)).toInt());
                }
                // Waiting holds the examinee until run() moves everyone to Answer at the same
                // time.
                e.step = Step::Waiting;
                return;
            case Step::Answer:
                // Latency runs from the send to the end of the call and is recorded before the
                // reply is checked, so refused answers are counted too.
                latencies_.push_back(now(clock_) - e.sentAt);
                if (QByteArray(PQgetvalue(result, 0, 0)) != "1") {
                    fail(e, QStringLiteral("answer refused: ") +
                                QString::fromUtf8(PQgetvalue(result, 0, 0)));
                    return;
                }
                ++e.next;
                // With no think time the next answer goes out from here at once, without waiting
                // for the next pass of the loop.
                e.resumeAt = now(clock_) + think();
                if (e.resumeAt <= now(clock_)) {
                    answerNext(e);
                }
                return;
            default:
                return;
        }
    }

    // A call is under way in Login and Items, and in Answer while resumeAt is 0; only those
    // sockets are polled.
    bool busy(const Examinee& e) const {
        return (e.step == Step::Login || e.step == Step::Items ||
                (e.step == Step::Answer && e.resumeAt == 0));
    }

    // Until every examinee has reached `goal` (or failed); false at the deadline.
    bool loop(qint64 deadline, Step goal) {
        // Each pass sends the answers that are due, notes the earliest future resume time, flushes
        // queued output, polls the busy sockets and drains the ones that are ready.
        std::vector<pollfd> fds;
        std::vector<Examinee*> owners;
        while (true) {
            fds.clear();
            owners.clear();
            qint64 wake = -1;
            bool open = false;
            for (auto& e : examinees_) {
                if (e->step == Step::Answer && e->resumeAt != 0) {
                    if (e->resumeAt <= now(clock_)) {
                        answerNext(*e);
                    } else {
                        wake = wake < 0 ? e->resumeAt : std::min(wake, e->resumeAt);
                    }
                }
                // `open` stays false only when every examinee is at `goal` or Failed.
                if (e->step != goal && e->step != Step::Failed) {
                    open = true;
                }
                if (busy(*e)) {
                    // PQflush pushes out any output that a non-blocking send left queued.
                    PQflush(e->conn.get());
                    fds.push_back({PQsocket(e->conn.get()), POLLIN, 0});
                    owners.push_back(e.get());
                }
            }
            if (!open) {
                return true;
            }
            // The deadline is checked after the completion test, so a pass that finds everyone
            // finished still returns true.
            if (now(clock_) > deadline) {
                return false;
            }
            // poll waits at most 100 ms, and less when a think time ends sooner. Example: a resume
            // 30.5 ms away gives a 30 ms timeout.
            int timeout = 100;
            if (wake >= 0) {
                timeout =
                    static_cast<int>(std::clamp<qint64>((wake - now(clock_)) / 1000000, 0, 100));
            }
            poll(fds.data(), fds.size(), timeout);
            for (size_t i = 0; i < fds.size(); ++i) {
                // Errors and hang-ups are drained as well, so PQconsumeInput reports them and the
                // examinee fails.
                if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
                    drain(*owners[i]);
                }
            }
        }
    }

    // Reads what arrived; a call is complete when libpq hands out the null after its result,
    // and only then may the next one go out.
    void drain(Examinee& e) {
        PGconn* c = e.conn.get();
        if (PQconsumeInput(c) == 0) {
            fail(e, QString::fromUtf8(PQerrorMessage(c)));
            return;
        }
        // Only the first result of a call is kept and any later ones are cleared. When the null
        // arrives, the kept result moves into a local unique_ptr, so it is freed after received()
        // returns, whatever received() does.
        while (PQisBusy(c) == 0) {
            PGresult* result = PQgetResult(c);
            if (result == nullptr) {
                std::unique_ptr<PGresult, decltype(&PQclear)> done(e.result, PQclear);
                e.result = nullptr;
                if (done) {
                    received(e, done.get());
                }
                return;
            }
            if (e.result == nullptr) {
                e.result = result;
            } else {
                PQclear(result);
            }
        }
    }

    Options options_;
    std::vector<std::unique_ptr<Examinee>> examinees_;
    std::vector<qint64> latencies_;
    QElapsedTimer clock_;
    qint64 loggedInAt_ = 0;
    qint64 answeredAt_ = 0;
    qint64 serverTicks_ = -1;
    qint64 poolTicks_ = -1;
};

// Each flag takes the following argument as its value and skips over it; a flag at the end of the
// line gets an empty value. The first non-flag becomes the connection, and any other argument
// rejects the line. Numbers that do not parse become 0, which the final check rejects for
// examinees and deadline.
bool parse(const QStringList& args, Options& o) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QStringLiteral("--category")) {
            o.category = value;
        } else if (a == QStringLiteral("--prefix")) {
            o.prefix = value;
        } else if (a == QStringLiteral("--examinees")) {
            o.examinees = value.toInt();
        } else if (a == QStringLiteral("--think-ms")) {
            o.thinkMs = value.toInt();
        } else if (a == QStringLiteral("--deadline")) {
            o.deadlineSeconds = value.toInt();
        } else if (a == QStringLiteral("--server-pid")) {
            o.serverPidFile = value;
        } else if (a == QStringLiteral("--pool-pid")) {
            o.poolPidFile = value;
        } else if (o.connection.isEmpty() && !a.startsWith(QStringLiteral("--"))) {
            o.connection = a;
            continue;
        } else {
            return false;
        }
        ++i;
    }
    return !o.connection.isEmpty() && !o.category.isEmpty() && o.examinees > 0 &&
           o.deadlineSeconds > 0;
}

}  // namespace

// The report is printed even when the deadline passed, so partial results are still shown. The
// exit code is 1 when the deadline passed or any examinee failed.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Options options;
    if (!parse(QCoreApplication::arguments().mid(1), options)) {
        std::fprintf(stderr,
                     "usage: lanvik-loadbench CONNECTION --category C [--examinees N] "
                     "[--prefix P] [--think-ms T] [--deadline S] [--server-pid FILE] "
                     "[--pool-pid FILE]\n");
        return 2;
    }
    Load load(options);
    if (!load.connectAll()) {
        return 1;
    }
    const bool inTime = load.run();
    const int failed = load.report();
    if (!inTime) {
        std::printf("deadline of %d s passed before every examinee finished\n",
                    options.deadlineSeconds);
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
