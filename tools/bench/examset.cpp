/*
 * Times two ways of building exam sets on the PostgreSQL server: the server's category generation,
 * called through a user session as the program calls it, and a per-examinee loop of plain SQL that
 * draws the same group sizes. setUp writes the bank, the category row and the examinees as the
 * owner. removeBench clears every benchmark row and runs both before setup and after the run, so
 * rows left by an aborted run do not change the counts. The group table feeds both the category's
 * counts and the bare inserts.
 */
#include "ExamSet.h"

#include "db/PostgresConnection.h"
#include "app/ServerApi.h"

#include <cstdio>

namespace {

const QString category = QStringLiteral("基准考类");
const QString paper = QStringLiteral("lanvik-bench-exam");
const int bankSize = 100000;
const int examinees = 1000;

// Group of types and how many of them each examinee gets (the category's counts).
struct Group {
    const char* types;
    int count;
};
// Each entry pairs a SQL IN list of 性质 values with a count. The counts add up to 60 items per
// examinee, the number the expected total below is based on.
const Group groups[] = {
    {"('0')", 10}, {"('1')", 10}, {"('2','3','4','5')", 20}, {"('8','9','10','11')", 10},
    {"('14')", 5}, {"('15')", 5}};

// Rows are removed in this order: items, examinees, the category, then the bank paper.
void removeBench(db::PostgresConnection& owner) {
    owner.execNative(QStringLiteral("DELETE FROM 考题库 WHERE 考类 = $1"), {category});
    owner.execNative(QStringLiteral("DELETE FROM 考生表 WHERE 考类 = $1"), {category});
    owner.execNative(QStringLiteral("DELETE FROM 考类表 WHERE 考类 = $1"), {category});
    owner.execNative(QStringLiteral("DELETE FROM 总题库 WHERE 试卷号 = $1"), {paper});
}

// The bank, the category and its examinees, set-based as the owner.
void setUp(db::PostgresConnection& owner) {
    removeBench(owner);
    // Row g gets a six-digit key suffix, 性质 g mod 16, 难度 g mod 5 and an answer letter from g mod
    // 4. Example: g = 17 gives suffix 000017, 性质 1, 难度 2 and answer B.
    owner.execNative(
        QStringLiteral(
            "INSERT INTO 总题库 (发表号, 试卷号, 排序, 用户号, 性质, 难度, 问题, 答案, 答题秒数, "
            "得分数) SELECT $1 || lpad(g::text, 6, '0'), $1, g, 'Zur', (g % 16)::text, "
            "(g % 5)::text, '问题 ' || g, chr(65 + g % 4), 60, 1 "
            "FROM generate_series(1, $2::integer) AS g"),
        {paper, bankSize});
    // ANALYZE refreshes the planner statistics after the bulk insert, before either generator
    // runs.
    owner.execNative(QStringLiteral("ANALYZE 总题库"), {});
    // The condition keeps rows of the benchmark paper whose 难度 is not 4; the bare inserts repeat
    // the same filter.
    owner.execNative(
        QStringLiteral("INSERT INTO 考类表 (考类, 条件串, 知识题数, 判断题数, 单选题数, 多选题数, "
                       "填空题数, 解答题数, 有效日) VALUES ($1, $2, $3::integer, $4::integer, "
                       "$5::integer, $6::integer, $7::integer, $8::integer, "
                       "localtimestamp + interval '20 days')"),
        {category, QStringLiteral("试卷号 = '") + paper + QStringLiteral("' And 难度 <> '4'"),
         groups[0].count, groups[1].count, groups[2].count, groups[3].count, groups[4].count,
         groups[5].count});
    // Examinees are k0001 to k1000 with empty passwords, the same names bareGenerate rebuilds.
    owner.execNative(
        QStringLiteral("INSERT INTO 考生表 (考类, 考试人, 密码, 有效日) SELECT $1, 'k' || "
                       "lpad(g::text, 4, '0'), '', localtimestamp + interval '20 days' "
                       "FROM generate_series(1, $2::integer) AS g"),
        {category, examinees});
}

// Per examinee, in one transaction: the old set out, each group drawn with ORDER BY random(),
// the items numbered and scored.
void bareGenerate(db::PostgresConnection& owner) {
    // The paper and 难度 filter are written into the SQL text; only the category and examinee are
    // parameters.
    const QString where = QStringLiteral(" WHERE 试卷号 = '") + paper +
                          QStringLiteral("' AND 难度 <> '4' AND 性质 IN ");
    QStringList inserts;
    for (const Group& g : groups) {
        inserts
            << QStringLiteral(
                   "INSERT INTO 考题库 (考类, 考试人, 发表号, 性质, 正确答案, 答题秒数, 得分数) "
                   "SELECT $1, $2, 发表号, 性质, 答案, 答题秒数, 得分数 FROM 总题库") +
                   where + QString::fromLatin1(g.types) +
                   QStringLiteral(" ORDER BY random() LIMIT ") + QString::number(g.count);
    }
    // Numbers each examinee's items by abs(性质) and then 发表号 using row_number, and sets every 得分数
    // to 1.
    const QString number = QStringLiteral(
        "UPDATE 考题库 AS i SET 顺序号 = o.n, 得分数 = 1 FROM (SELECT 主键, row_number() OVER "
        "(ORDER BY abs(性质), 发表号) AS n FROM 考题库 WHERE 考类 = $1 AND 考试人 = $2) AS o "
        "WHERE i.主键 = o.主键");
    for (int e = 1; e <= examinees; ++e) {
        // Names are rebuilt with the same four-digit padding, so 7 gives k0007.
        const db::Params who{category, QStringLiteral("k%1").arg(e, 4, 10, QLatin1Char('0'))};
        // Explicit BEGIN and COMMIT make each examinee's delete, group inserts and numbering
        // commit together.
        owner.execNative(QStringLiteral("BEGIN"), {});
        owner.execNative(QStringLiteral("DELETE FROM 考题库 WHERE 考类 = $1 AND 考试人 = $2"), who);
        for (const QString& insert : inserts) {
            owner.execNative(insert, who);
        }
        owner.execNative(number, who);
        owner.execNative(QStringLiteral("COMMIT"), {});
    }
}

}  // namespace

std::optional<TransferTimes> benchGenerateCategory(app::Context& ctx, const TransferTimer& time) {
    const QString client = qEnvironmentVariable("LANVIK_TEST_SERVER");
    const QString ownerString = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
    if (client.isEmpty() || ownerString.isEmpty()) {
        std::printf("%-22s skipped: LANVIK_TEST_SERVER(_OWNER) not set\n", "generate-category");
        return std::nullopt;
    }
    db::PostgresConnection owner(ownerString);
    owner.setTimeoutSeconds(0);
    setUp(owner);
    // The client connection string goes into the context so that the user session below connects
    // as the program would.
    ctx.state.RemoteConnectionString = client;
    const QString admin = qEnvironmentVariable("LANVIK_PG_ADMIN_PASSWORD", "QorTest9");
    if (remote::OpenUserSession(ctx, QStringLiteral("Qor"), admin).kind !=
        remote::LoginResult::Kind::Accepted) {
        std::printf("%-22s skipped: Qor cannot log in\n", "generate-category");
        removeBench(owner);
        return std::nullopt;
    }
    // Expected items: 1000 examinees × 60 = 60000, compared with the second column of the first
    // returned row.
    const qint64 expected = static_cast<qint64>(examinees) * 60;
    TransferTimes t;
    t.ours = time(
        [] {},
        [&] {
            const db::Rows r = remote::CallServer(
                ctx, remote::Caller::User, QStringLiteral("lanvik_generate_category"), {category});
            if (r.isEmpty() || r.value(0, 1).toLongLong() != expected) {
                std::printf(
                    "generate-category: %s items instead of %lld\n",
                    qPrintable(r.isEmpty() ? QStringLiteral("no") : r.value(0, 1).toString()),
                    expected);
            }
        });
    // Neither side has a prepare step. The bare loop runs on the same bank after the server call
    // and deletes each examinee's items before drawing new ones.
    t.bare = time([] {}, [&] { bareGenerate(owner); });
    remote::CloseUserSession(ctx);
    removeBench(owner);
    return t;
}
