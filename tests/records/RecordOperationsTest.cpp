/*
 * Tests the record operations on the local database, covering several areas. These include user
 * password and paper, paper owner and review date, list tables, answer statistics, paper recounts
 * and the paper list. They also cover adoption of standalone records, renumbering and mottos. The
 * Records fixture builds rows through small insert helpers with defaults, and dump() serialises
 * every row of 试卷库, 总题库, 用户表 and 考题库 so a test can show that an operation changed nothing. Ids
 * with quotes, percent signs and case differences recur to show values are matched literally, and
 * case-insensitively where the asserts say so. Functions taking a file path and password open that
 * file themselves and fail quietly on a wrong password or a missing file.
 */
#include "records/LocalSchema.h"
#include "records/ListTables.h"
#include "records/Papers.h"
#include "records/AnswerStats.h"
#include "records/Mottos.h"
#include "records/Users.h"

#include "db/LocalDatabase.h"
#include "db/Sql.h"
#include "db/SqliteConnection.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

using app::ListKind;

namespace {

class Records : public ::testing::Test {
protected:
    TestEnv env{TestEnv::Data::SchemaOnly};
    app::Context& ctx = env.ctx;

    // The owner defaults to 单机用户 and the name to 卷; a null QVariant name stores NULL.
    void addPaper(const QString& id, const QString& owner = QStringLiteral("单机用户"),
                  long order = 0, const QVariant& name = QStringLiteral("卷")) {
        env.exec(
            QStringLiteral("INSERT INTO 试卷库 (编号, 用户号, 排序, 名称) VALUES (?, ?, ?, ?)"),
            {id, owner, static_cast<qlonglong>(order), name});
    }
    // Defaults give a type "2" question of credibility 7 owned by 单机用户, with no pictures and 排序 0.
    struct Question {
        QString id{};
        QString paper{};
        QString type = QStringLiteral("2");
        int credibility = 7;
        QString picture{};
        QString picture2{};
        long order = 0;
        QString owner = QStringLiteral("单机用户");
    };
    void addQuestion(const Question& q) {
        // Every question is seeded with 答题数 3 and 答对数 2, so resets and increments show against
        // known values.
        env.exec(
            QStringLiteral("INSERT INTO 总题库 (发表号, 试卷号, 性质, 信誉度, 图片, 图片2, 排序, "
                           "用户号, 答题数, 答对数) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 3, 2)"),
            {q.id, q.paper, q.type, q.credibility, q.picture, q.picture2,
             static_cast<qlonglong>(q.order), q.owner});
    }
    void addUser(const QString& id, const QString& paper = QString()) {
        // Every user starts with the password secret, so a cleared password stands out.
        env.exec(
            QStringLiteral("INSERT INTO 用户表 (用户号, 密码, 试卷号) VALUES (?, 'secret', ?)"),
            {id, paper});
    }
    QString value(const QString& sql, const QString& key) {
        return env.scalar(sql, {key}).toString();
    }
    // Reads one number of one question; the column name is spliced into the SQL, while the key is
    // bound.
    long stat(const QString& column, const QString& question) {
        return static_cast<long>(env.scalar(QStringLiteral("SELECT ") + column +
                                                QStringLiteral(" FROM 总题库 WHERE 发表号 = ?"),
                                            {question})
                                     .toLongLong());
    }
    // Every row of the tables an operation may touch, to show that nothing changed.
    QString dump() {
        QString out;
        for (const char* table : {"试卷库", "总题库", "用户表", "考题库"}) {
            const db::Rows rows =
                env.db()->query(QStringLiteral("SELECT * FROM ") + QString::fromUtf8(table) +
                                QStringLiteral(" ORDER BY 1"));
            for (int r = 0; r < rows.size(); ++r) {
                for (const QVariant& v : rows.row(r)) {
                    out += v.toString() + u'|';
                }
                out += u'\n';
            }
        }
        return out;
    }
    QString otherDatabase(const QString& password) {
        const QString path = env.path(QStringLiteral("other.mdb"));
        // The second file sits in the test folder and opens only with the password given here,
        // which the tests below rely on.
        db::local::createDatabase(path, password);
        return path;
    }
};

}  // namespace

TEST_F(Records, SetUserPasswordStoresNoPasswordLocally) {
    addUser(QStringLiteral("o'li"));
    addUser(QStringLiteral("wang"));
    ctx.state.CurrentUser.UserId = QStringLiteral("O'LI");

    // The stored password becomes empty rather than the new one, and the other user keeps secret.
    // CurrentUser.Password, whose id differs only in case, takes the new value.
    EXPECT_TRUE(records::SetUserPassword(ctx, QStringLiteral("o'li"), QStringLiteral("neu12345")));
    EXPECT_EQ(value(QStringLiteral("SELECT 密码 FROM 用户表 WHERE 用户号 = ?"), "o'li"), "");
    EXPECT_EQ(value(QStringLiteral("SELECT 密码 FROM 用户表 WHERE 用户号 = ?"), "wang"), "secret");
    EXPECT_EQ(ctx.state.CurrentUser.Password, QStringLiteral("neu12345"));

    // An unknown user returns false and the in-memory password stays.
    EXPECT_FALSE(records::SetUserPassword(ctx, QStringLiteral("nobody"), QStringLiteral("x1234")));
    EXPECT_EQ(ctx.state.CurrentUser.Password, QStringLiteral("neu12345"));
}

TEST_F(Records, PaperOwnerAndReviewDate) {
    addPaper(QStringLiteral("p'1"), QStringLiteral("li"));
    addPaper(QStringLiteral("p2"));
    env.exec(
        QStringLiteral("UPDATE 试卷库 SET 审核日期 = '2025-03-04 10:20:30' WHERE 编号 = 'p2'"));
    // PaperReviewDate returns this value both for a paper with no date and for a missing paper.
    const QDateTime none(QDate(2000, 1, 1), QTime(0, 0));

    // The quote in p'1 is matched literally; a missing paper has an empty owner.
    EXPECT_EQ(records::PaperOwner(ctx, QStringLiteral("p'1")), QStringLiteral("li"));
    EXPECT_EQ(records::PaperOwner(ctx, QStringLiteral("nothing")), QString());
    EXPECT_EQ(records::PaperReviewDate(ctx, QStringLiteral("p'1")), none);
    EXPECT_EQ(records::PaperReviewDate(ctx, QStringLiteral("nothing")), none);
    EXPECT_EQ(records::PaperReviewDate(ctx, QStringLiteral("p2")),
              QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30)));
}

TEST_F(Records, ListNameOfARowWithoutNameIsOneSpace) {
    env.exec(
        QStringLiteral("INSERT INTO 列类别 (编号, 名称) VALUES ('1', '法规'), ('2', ''), "
                       "('3', NULL), ('4''x', '引号')"));
    const struct {
        const char* code;
        const char* name;
    } cases[] = {{"1", "法规"}, {"2", " "}, {"3", " "}, {"4'x", "引号"}, {"9", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(records::ListName(ctx, ListKind::Category, QString::fromUtf8(c.code)),
                  QString::fromUtf8(c.name))
            << "code " << c.code;
    }
    // The Stage list has no rows here, so the lookup gives an empty string.
    EXPECT_EQ(records::ListName(ctx, ListKind::Stage, QStringLiteral("1")), QString());
}

TEST_F(Records, ClearAnswerStatsOverTheSelection) {
    // With no rows at all, an unconditional clear returns false.
    EXPECT_FALSE(records::ClearAnswerStats(ctx, QStringLiteral("总题库"), QString()));

    addQuestion({.id = QStringLiteral("a1"), .paper = QStringLiteral("o'p")});
    addQuestion({.id = QStringLiteral("b1"), .paper = QStringLiteral("other")});
    const QString before = dump();
    // An empty selection, a table name that is no table of ours: nothing changes, and the
    // outcome says which.
    EXPECT_EQ(records::ClearAnswerStats(ctx, QStringLiteral("总题库"),
                                        QStringLiteral("Where ( 试卷号 = 'none' )"))
                  .kind(),
              app::Outcome::Kind::NotFound);
    // Extra SQL after the table name yields DatabaseError, and lanvik_meta yields false as well;
    // the empty selection above is NotFound.
    EXPECT_EQ(records::ClearAnswerStats(ctx, QStringLiteral("总题库 set 答题数 = 9; --"), QString())
                  .kind(),
              app::Outcome::Kind::DatabaseError);
    EXPECT_FALSE(records::ClearAnswerStats(ctx, QStringLiteral("lanvik_meta"), QString()));
    EXPECT_EQ(dump(), before);

    // The caller passes a ready Where clause, so the value is quoted with db::sql::quote; only a1
    // on o'p is reset to zero while b1 keeps 3.
    EXPECT_TRUE(records::ClearAnswerStats(
        ctx, QStringLiteral("总题库"),
        QStringLiteral("Where ( 试卷号 = ") + db::sql::quote(QStringLiteral("o'p")) + " )"));
    EXPECT_EQ(stat(QStringLiteral("答题数"), QStringLiteral("a1")), 0);
    EXPECT_EQ(stat(QStringLiteral("答对数"), QStringLiteral("a1")), 0);
    EXPECT_EQ(stat(QStringLiteral("答题数"), QStringLiteral("b1")), 3);

    // A selection of one space clears every row.
    EXPECT_TRUE(records::ClearAnswerStats(ctx, QStringLiteral("总题库"), QStringLiteral(" ")));
    EXPECT_EQ(stat(QStringLiteral("答对数"), QStringLiteral("b1")), 0);
}

TEST_F(Records, ListRowsInUseInDisplayOrder) {
    env.exec(
        QStringLiteral("INSERT INTO 列阶段 (编号, 名称, 父关联, 子计数, 排序, 用否) VALUES "
                       "('b', '二', 'a', NULL, 2, 1), ('a', NULL, NULL, 4, 1, 1), "
                       "('x', '停用', '', 0, 0, 0)"));
    // The fixture's own file and password are passed explicitly, since these functions open the
    // file themselves.
    const QString path = ctx.state.DatabasePath;
    const QString password = ctx.state.DatabasePassword;
    // x, with 用否 0, is left out of the count; the Location list has no rows.
    EXPECT_EQ(records::CountListRows(ctx, path, ListKind::Stage, password), 2);
    EXPECT_EQ(records::CountListRows(ctx, path, ListKind::Location, password), 0);

    app::ListTable table;
    table.resize(2);
    // Entries follow 排序, so a comes before b; a NULL name or parent reads as empty and a NULL
    // child count as 0.
    EXPECT_TRUE(records::LoadListTable(ctx, path, ListKind::Stage, password, table));
    EXPECT_EQ(table.Codes, (QList<QString>{"a", "b"}));
    EXPECT_EQ(table.Names, (QList<QString>{"", "二"}));
    EXPECT_EQ(table.Parents, (QList<QString>{"", "a"}));
    EXPECT_EQ(table.ChildCounts, (QList<long>{4, 0}));

    // More entries than rows: what was read stays, the rest stays empty.
    table.resize(3);
    // Asking for more entries than there are rows returns false.
    EXPECT_FALSE(records::LoadListTable(ctx, path, ListKind::Stage, password, table));
    EXPECT_EQ(table.Codes, (QList<QString>{"a", "b", ""}));
    EXPECT_EQ(table.Names, (QList<QString>{"", "二", ""}));
}

TEST_F(Records, DirectFileAccessChecksThePassword) {
    env.exec(QStringLiteral("INSERT INTO 列阶段 (编号) VALUES ('a')"));
    addUser(QStringLiteral("li"));
    addQuestion({.id = QStringLiteral("q1"), .paper = QStringLiteral("p")});
    const QString path = ctx.state.DatabasePath;
    const QString wrong = QStringLiteral("wrong");
    app::ListTable table;

    EXPECT_EQ(records::CountListRows(ctx, path, ListKind::Stage, wrong), 0);
    EXPECT_FALSE(records::LoadListTable(ctx, path, ListKind::Stage, wrong, table));
    EXPECT_FALSE(records::UpdateAnswerStats(ctx, path, wrong, QStringLiteral("总题库"),
                                            QStringLiteral("q1"), true));
    EXPECT_FALSE(
        records::SetUserPaper(ctx, path, wrong, QStringLiteral("li"), QStringLiteral("p")));
    EXPECT_EQ(stat(QStringLiteral("答题数"), QStringLiteral("q1")), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT 试卷号 FROM 用户表 WHERE 用户号 = ?"), "li"), "");

    const QString missing = env.path(QStringLiteral("missing.mdb"));
    // A missing file counts as zero rows.
    EXPECT_EQ(records::CountListRows(ctx, missing, ListKind::Stage, ctx.state.DatabasePassword), 0);

    // Another database file opens with its own password.
    const QString other = otherDatabase(QStringLiteral("其它密码"));
    {
        // The block limits the direct connection to the insert, before the records call opens the
        // same file.
        db::SqliteConnection connection(other, db::SqliteConnection::OpenMode::ExistingOnly);
        connection.exec(QStringLiteral("INSERT INTO 列阶段 (编号) VALUES ('a'), ('b'), ('c')"));
    }
    EXPECT_EQ(records::CountListRows(ctx, other, ListKind::Stage, QStringLiteral("其它密码")), 3);
    // The current database's password does not open the other file.
    EXPECT_EQ(records::CountListRows(ctx, other, ListKind::Stage, ctx.state.DatabasePassword), 0);
}

TEST_F(Records, RecordExistsOnlyForSchemaNames) {
    addPaper(QStringLiteral("it's 100%"));
    const QString table = QStringLiteral("试卷库");
    const QString column = QStringLiteral("编号");
    // Values match case-insensitively with quote and percent taken literally, so % alone finds
    // nothing.
    EXPECT_TRUE(records::RecordExists(ctx, table, column, QStringLiteral("it's 100%")));
    EXPECT_TRUE(records::RecordExists(ctx, table, column, QStringLiteral("IT'S 100%")));
    EXPECT_FALSE(records::RecordExists(ctx, table, column, QStringLiteral("it's 1000")));
    EXPECT_FALSE(records::RecordExists(ctx, table, column, QStringLiteral("%")));
    // Table or column text that is not a schema name is refused, even 发表号, a real column of
    // another table.
    EXPECT_FALSE(records::RecordExists(ctx, QStringLiteral("试卷库 where 1=1 or"), column,
                                       QStringLiteral("x")));
    EXPECT_FALSE(records::RecordExists(ctx, table, QStringLiteral("编号 or 1=1 or 编号"),
                                       QStringLiteral("x")));
    EXPECT_FALSE(records::RecordExists(ctx, table, QStringLiteral("发表号"), QStringLiteral("x")));
}

TEST_F(Records, SchemaNamesAreExactlyTheLocalTablesAndColumns) {
    // Every table but SQLite's own and lanvik_meta, with each of its columns, must be known to
    // IsLocalTable and IsLocalColumn, so a schema change that leaves those lists behind shows up
    // here.
    const db::Rows tables = env.db()->query(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                       "'sqlite%' AND name <> 'lanvik_meta'"));
    // More than ten tables keeps the loop from passing with no tables at all.
    ASSERT_GT(tables.size(), 10);
    for (int t = 0; t < tables.size(); ++t) {
        const QString table = tables.text(t, QStringLiteral("name"));
        EXPECT_TRUE(records::IsLocalTable(table)) << table.toStdString();
        const db::Rows columns =
            env.db()->query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
        for (int c = 0; c < columns.size(); ++c) {
            const QString column = columns.text(c, QStringLiteral("name"));
            EXPECT_TRUE(records::IsLocalColumn(table, column))
                << table.toStdString() << '.' << column.toStdString();
        }
    }
    // lanvik_meta and SQLite's tables stay outside the allowed names, and a column of 总题库 is not
    // one of 格言表.
    EXPECT_FALSE(records::IsLocalTable(QStringLiteral("lanvik_meta")));
    EXPECT_FALSE(records::IsLocalTable(QStringLiteral("sqlite_master")));
    EXPECT_FALSE(records::IsLocalColumn(QStringLiteral("格言表"), QStringLiteral("发表号")));
}

TEST_F(Records, UpdateAnswerStatsCountsAnswers) {
    addQuestion({.id = QStringLiteral("q'1"), .paper = QStringLiteral("p")});
    addQuestion({.id = QStringLiteral("q2"), .paper = QStringLiteral("p")});
    const QString path = ctx.state.DatabasePath;
    const QString password = ctx.state.DatabasePassword;
    const QString table = QStringLiteral("总题库");

    // From the seeded 3 and 2, one right and one wrong answer give 5 answers and 3 right; q2 is
    // untouched.
    EXPECT_TRUE(records::UpdateAnswerStats(ctx, path, password, table, "q'1", true));
    EXPECT_TRUE(records::UpdateAnswerStats(ctx, path, password, table, "q'1", false));
    EXPECT_EQ(stat(QStringLiteral("答题数"), QStringLiteral("q'1")), 5);
    EXPECT_EQ(stat(QStringLiteral("答对数"), QStringLiteral("q'1")), 3);
    EXPECT_EQ(stat(QStringLiteral("答题数"), QStringLiteral("q2")), 3);

    // A missing question, a table without these columns and a table argument with extra SQL all
    // fail, leaving q2 at 2 right.
    EXPECT_FALSE(records::UpdateAnswerStats(ctx, path, password, table, "none", true));
    EXPECT_FALSE(records::UpdateAnswerStats(ctx, path, password, "用户表", "q2", true));
    EXPECT_FALSE(
        records::UpdateAnswerStats(ctx, path, password, "总题库 set 答对数 = 0 --", "q2", true));
    EXPECT_EQ(stat(QStringLiteral("答对数"), QStringLiteral("q2")), 2);
}

TEST_F(Records, SetUserPaperAndSaveUsedMinutes) {
    addUser(QStringLiteral("o'li"));
    addUser(QStringLiteral("wang"));
    const QString path = ctx.state.DatabasePath;
    const QString password = ctx.state.DatabasePassword;

    // The quotes in user and paper are taken literally, and only o'li's row changes.
    EXPECT_TRUE(records::SetUserPaper(ctx, path, password, "o'li", "p'1"));
    EXPECT_EQ(value(QStringLiteral("SELECT 试卷号 FROM 用户表 WHERE 用户号 = ?"), "o'li"), "p'1");
    EXPECT_EQ(value(QStringLiteral("SELECT 试卷号 FROM 用户表 WHERE 用户号 = ?"), "wang"), "");
    EXPECT_FALSE(records::SetUserPaper(ctx, path, password, "nobody", "p'1"));

    ctx.state.CurrentUser.UserId = QStringLiteral("o'li");
    // SaveUsedMinutes writes only to the row of CurrentUser.UserId.
    EXPECT_TRUE(records::SaveUsedMinutes(ctx, 37));
    EXPECT_EQ(value(QStringLiteral("SELECT 已用分钟 FROM 用户表 WHERE 用户号 = ?"), "o'li"), "37");
    EXPECT_EQ(value(QStringLiteral("SELECT 已用分钟 FROM 用户表 WHERE 用户号 = ?"), "wang"), "0");
}

TEST_F(Records, LoadPaperListKeepsThePlaceholderFirst) {
    const QString placeholder = QStringLiteral("　 　 　 　 　 　 ");
    // The stale Count lets the check prove that LoadPaperList resets it.
    ctx.state.PaperList.Count = 5;  // stale
    records::LoadPaperList(ctx);
    EXPECT_EQ(ctx.state.PaperList.Count, 0);
    // With no papers, only the placeholder entry remains at index 0, with an empty id, the blank
    // name and total 0.
    EXPECT_EQ(ctx.state.PaperList.Ids, QList<QString>{QString()});
    EXPECT_EQ(ctx.state.PaperList.Names, QList<QString>{placeholder});
    EXPECT_EQ(ctx.state.PaperList.Totals, QList<long>{0});

    addPaper(QStringLiteral("second"), QStringLiteral("li"), 2, QStringLiteral("二"));
    addPaper(QStringLiteral(" "), QStringLiteral("li"), 3, QVariant());
    addPaper(QStringLiteral("first"), QStringLiteral("li"), 1, QStringLiteral(" "));
    env.exec(QStringLiteral("UPDATE 试卷库 SET 总题数 = 12 WHERE 编号 = 'second'"));
    env.exec(QStringLiteral("UPDATE 试卷库 SET 总题数 = NULL WHERE 编号 = ' '"));
    // Entries follow 排序 behind the placeholder, which Count leaves out. A blank id, a NULL name
    // and a blank name each show as ------, and a NULL 总题数 shows as 0.
    records::LoadPaperList(ctx);
    const app::PaperListRecord& list = ctx.state.PaperList;
    EXPECT_EQ(list.Count, 3);
    EXPECT_EQ(list.Ids, (QList<QString>{"", "first", "second", "------"}));
    EXPECT_EQ(list.Names, (QList<QString>{placeholder, "------", "二", "------"}));
    EXPECT_EQ(list.Totals, (QList<long>{0, 0, 12, 0}));
}

TEST_F(Records, RecountPaperCountsEachTypeGroup) {
    const QString paper = QStringLiteral("p'1");
    const struct {
        const char* type;
        int credibility;
        const char* picture;
        const char* picture2;
    } questions[] = {
        {"0", 7, "", ""},  {"1", 4, "jpg", ""}, {"2", 7, "", "png"}, {"7", 0, " ", " "},
        {"8", 9, "", ""},  {"13", 5, "", ""},   {"14", 7, "", ""},   {"15", 7, "gif", "swf"},
        {"16", 7, "", ""}, {"07", 7, "", ""},
    };
    int n = 0;
    for (const auto& q : questions) {
        addQuestion({.id = QStringLiteral("q%1").arg(++n),
                     .paper = paper,
                     .type = QString::fromUtf8(q.type),
                     .credibility = q.credibility,
                     .picture = QString::fromUtf8(q.picture),
                     .picture2 = QString::fromUtf8(q.picture2)});
    }
    // The question on p1 must not count toward p'1, since the quote is matched literally.
    addQuestion({.id = QStringLiteral("x1"), .paper = QStringLiteral("p1"), .type = "0"});
    addPaper(paper);
    addPaper(QStringLiteral("empty"));
    // Every counter starts at 9, so a zero after recounting shows it was written.
    env.exec(
        QStringLiteral("UPDATE 试卷库 SET 知识题数 = 9, 判断题数 = 9, 单选题数 = 9, 多选题数 = 9, "
                       "填空题数 = 9, 解答题数 = 9, 总题数 = 9, 未审题数 = 9, 图片题数 = 9"));

    const QString counters = QStringLiteral(
        "SELECT 知识题数 || ',' || 判断题数 || ',' || 单选题数 || ',' || 多选题数 || ',' || "
        "填空题数 "
        "|| ',' || 解答题数 || ',' || 总题数 || ',' || 未审题数 || ',' || 图片题数 FROM 试卷库 "
        "WHERE 编号 = ?");
    EXPECT_TRUE(records::RecountPaper(ctx, paper));
    // 总题数 is all ten questions of p'1, and 图片题数 is the three with a picture in either column; the
    // one whose pictures are single spaces does not count.
    EXPECT_EQ(value(counters, paper), "1,1,2,2,1,1,10,2,3");
    // A paper without questions gets all zeros.
    EXPECT_TRUE(records::RecountPaper(ctx, QStringLiteral("empty")));
    EXPECT_EQ(value(counters, "empty"), "0,0,0,0,0,0,0,0,0");
    // A missing paper still returns true.
    EXPECT_TRUE(records::RecountPaper(ctx, QStringLiteral("no such paper")));
}

TEST_F(Records, RecountAllPapersMatchesRecountingEachPaper) {
    const char* types[] = {"0", "1", "3", "9", "14", "15", "5", "12"};
    // Questions cycle over three papers, eight types, nine credibility values and a picture on
    // every fifth; p9 gets none.
    for (int i = 0; i < 40; ++i) {
        addQuestion({.id = QStringLiteral("q%1").arg(i),
                     .paper = QStringLiteral("p%1").arg(i % 3),
                     .type = QString::fromUtf8(types[i % 8]),
                     .credibility = i % 9,
                     .picture = i % 5 == 0 ? QStringLiteral("jpg") : QString()});
    }
    for (const char* id : {"p0", "p1", "p2", "p9"}) {
        addPaper(QString::fromUtf8(id));
    }
    env.exec(QStringLiteral("UPDATE 试卷库 SET 总题数 = 99, 图片题数 = 99"));
    EXPECT_TRUE(records::RecountAllPapers(ctx));
    const QString all = dump();
    for (const char* id : {"p0", "p1", "p2", "p9"}) {
        // Recounting each paper afterwards must leave the dump unchanged, so the bulk recount gave
        // the same counters as the single one.
        records::RecountPaper(ctx, QString::fromUtf8(id));
    }
    EXPECT_EQ(dump(), all);
    // p9 drops from the seeded 99 to 0.
    EXPECT_EQ(value(QStringLiteral("SELECT 总题数 FROM 试卷库 WHERE 编号 = ?"), "p9"), "0");
    // i % 3 == 0 holds for 14 of i = 0 to 39, so p0 has 14 questions.
    EXPECT_EQ(value(QStringLiteral("SELECT 总题数 FROM 试卷库 WHERE 编号 = ?"), "p0"), "14");
}

TEST_F(Records, CountUserPapersAndQuestions) {
    addPaper(QStringLiteral("a"), QStringLiteral("o'li"));
    addPaper(QStringLiteral("b"), QStringLiteral("O'LI"));
    addPaper(QStringLiteral("c"), QStringLiteral("o%"));
    addQuestion({.id = QStringLiteral("q1"), .paper = QStringLiteral("a"), .owner = "o'li"});
    // Owners match case-insensitively, so o'li counts a and b, while o% counts only c, the percent
    // not acting as a wildcard.
    EXPECT_EQ(records::CountUserPapers(ctx, QStringLiteral("o'li")), 2);
    EXPECT_EQ(records::CountUserPapers(ctx, QStringLiteral("o%")), 1);
    EXPECT_EQ(records::CountUserQuestions(ctx, QStringLiteral("o'li")), 1);
    EXPECT_EQ(records::CountUserQuestions(ctx, QStringLiteral("nobody")), 0);
}

TEST_F(Records, AdoptStandaloneRecordsRewritesOwnersAndKeys) {
    const QString paper = QStringLiteral("单机用户K26C3N01");
    addPaper(paper);
    addPaper(QStringLiteral("wangK26C3N01"), QStringLiteral("wang"));
    addQuestion({.id = paper + "0001", .paper = paper});
    addQuestion({.id = paper + "0002", .paper = paper});
    addQuestion({.id = QStringLiteral("wangK26C3N010001"),
                 .paper = QStringLiteral("wangK26C3N01"),
                 .owner = QStringLiteral("wang")});
    addUser(QStringLiteral("单机用户"), paper);
    addUser(QStringLiteral("wang"), QStringLiteral("wangK26C3N01"));
    env.exec(QStringLiteral("UPDATE 用户表 SET 总题号 = ? WHERE 用户号 = '单机用户'"),
             {paper + "0002"});
    env.exec(QStringLiteral("INSERT INTO 考题库 (考试人, 发表号) VALUES ('单机用户', ?)"),
             {paper + "0001"});
    ctx.state.CurrentUser.UserId = QStringLiteral("单机用户");
    ctx.state.CurrentUser.PaperId = paper;

    // Adopting rewrites the 单机用户 prefix to li in paper keys, question keys and their 试卷号, owners,
    // the 用户表 试卷号 and 总题号, 考题库 and CurrentUser.PaperId. The 单机用户 user row keeps its own 用户号, and
    // wang's records keep theirs.
    EXPECT_TRUE(records::AdoptStandaloneRecords(ctx, QStringLiteral("li")));

    const db::Rows papers =
        env.db()->query(QStringLiteral("SELECT 编号, 用户号 FROM 试卷库 ORDER BY 编号"));
    ASSERT_EQ(papers.size(), 2);
    EXPECT_EQ(papers.text(0, "编号"), QStringLiteral("liK26C3N01"));
    EXPECT_EQ(papers.text(0, "用户号"), QStringLiteral("li"));
    EXPECT_EQ(papers.text(1, "用户号"), QStringLiteral("wang"));
    const db::Rows questions = env.db()->query(
        QStringLiteral("SELECT 发表号, 试卷号, 用户号 FROM 总题库 ORDER BY 发表号"));
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions.text(0, "发表号"), QStringLiteral("liK26C3N010001"));
    EXPECT_EQ(questions.text(1, "发表号"), QStringLiteral("liK26C3N010002"));
    EXPECT_EQ(questions.text(1, "试卷号"), QStringLiteral("liK26C3N01"));
    EXPECT_EQ(questions.text(1, "用户号"), QStringLiteral("li"));
    EXPECT_EQ(questions.text(2, "发表号"), QStringLiteral("wangK26C3N010001"));

    EXPECT_EQ(value(QStringLiteral("SELECT 试卷号 FROM 用户表 WHERE 用户号 = ?"), "单机用户"),
              "liK26C3N01");
    EXPECT_EQ(value(QStringLiteral("SELECT 总题号 FROM 用户表 WHERE 用户号 = ?"), "单机用户"),
              "liK26C3N010002");
    EXPECT_EQ(value(QStringLiteral("SELECT 试卷号 FROM 用户表 WHERE 用户号 = ?"), "wang"),
              "wangK26C3N01");
    EXPECT_EQ(env.scalar(QStringLiteral("SELECT 发表号 FROM 考题库")).toString(), "liK26C3N010001");
    EXPECT_EQ(ctx.state.CurrentUser.PaperId, QStringLiteral("liK26C3N01"));
}

TEST_F(Records, AdoptStandaloneRecordsIsAllOrNothing) {
    const QString paper = QStringLiteral("单机用户K26C3N01");
    addPaper(paper);
    addPaper(QStringLiteral("单机用户K26C3N02"));
    addQuestion({.id = paper + "0001", .paper = paper});
    // The rewritten question key collides with this one; papers and owners were already
    // rewritten by then.
    addQuestion({.id = QStringLiteral("liK26C3N010001"), .paper = "x", .owner = "li"});
    addUser(QStringLiteral("单机用户"), paper);
    ctx.state.CurrentUser.PaperId = paper;
    const QString before = dump();

    // The whole rewrite is undone on the collision: the dump matches and the in-memory paper id
    // keeps the old key.
    EXPECT_FALSE(records::AdoptStandaloneRecords(ctx, QStringLiteral("li")));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(ctx.state.CurrentUser.PaperId, paper);
    // A blank new id is Refused and leaves every row as it was.
    EXPECT_EQ(records::AdoptStandaloneRecords(ctx, QStringLiteral(" ")).kind(),
              app::Outcome::Kind::Refused);
    EXPECT_EQ(dump(), before);
}

TEST_F(Records, AdoptStandaloneRecordsTakesTheNewUserIdLiterally) {
    addPaper(QStringLiteral("单机用户K26C3N01"));
    addPaper(QStringLiteral("单机用户xK26C3N01"), QStringLiteral("单机用户x"));
    // The quote and percent of the new id land verbatim in keys and owner.
    EXPECT_TRUE(records::AdoptStandaloneRecords(ctx, QStringLiteral("o'%")));
    const db::Rows papers =
        env.db()->query(QStringLiteral("SELECT 编号, 用户号 FROM 试卷库 ORDER BY 编号"));
    ASSERT_EQ(papers.size(), 2);
    EXPECT_EQ(papers.text(0, "编号"), QStringLiteral("o'%K26C3N01"));
    EXPECT_EQ(papers.text(0, "用户号"), QStringLiteral("o'%"));
    // A key that starts with the standalone name is rewritten, whoever owns it.
    EXPECT_EQ(papers.text(1, "编号"), QStringLiteral("o'%xK26C3N01"));
    // Only the key changes; the owner 单机用户x is not the standalone name and stays.
    EXPECT_EQ(papers.text(1, "用户号"), QStringLiteral("单机用户x"));
}

TEST_F(Records, RenumberPaperInStepsOfTen) {
    const QString paper = QStringLiteral("p'1");
    addQuestion({.id = QStringLiteral("q3"), .paper = paper, .order = 7});
    addQuestion({.id = QStringLiteral("q2"), .paper = paper, .order = 5});
    addQuestion({.id = QStringLiteral("q1"), .paper = paper, .order = 5});
    addQuestion({.id = QStringLiteral("x"), .paper = QStringLiteral("other"), .order = 1});

    // The return value is the number of questions renumbered.
    EXPECT_EQ(records::RenumberPaper(ctx, paper), 3);
    // The tie at 排序 5 resolves with q1 ahead of q2, though q2 went in first, and the values become
    // 10, 20 and 30.
    EXPECT_EQ(stat(QStringLiteral("排序"), QStringLiteral("q1")), 10);
    EXPECT_EQ(stat(QStringLiteral("排序"), QStringLiteral("q2")), 20);
    EXPECT_EQ(stat(QStringLiteral("排序"), QStringLiteral("q3")), 30);
    // Questions of other papers keep their order; a paper with no questions gives 0.
    EXPECT_EQ(stat(QStringLiteral("排序"), QStringLiteral("x")), 1);
    EXPECT_EQ(records::RenumberPaper(ctx, QStringLiteral("none")), 0);
}

TEST_F(Records, MottoTextAndResetQuestionStats) {
    env.exec(
        QStringLiteral("INSERT INTO 格言表 (编号, 格言, 备注) VALUES (3, '学而时习之', '论语')"));
    // Mottos are found by numeric 编号; a missing one gives an empty string.
    EXPECT_EQ(records::MottoText(ctx, 3), QStringLiteral("学而时习之"));
    EXPECT_EQ(records::MottoText(ctx, 4), QString());

    addQuestion({.id = QStringLiteral("q'1"), .paper = QStringLiteral("p")});
    addQuestion({.id = QStringLiteral("q2"), .paper = QStringLiteral("p")});
    // The quote in the key is matched literally, and only q'1 changes; q2 keeps its seeded 3.
    EXPECT_TRUE(records::ResetQuestionStats(ctx, QStringLiteral("q'1")));
    EXPECT_EQ(stat(QStringLiteral("答对数"), QStringLiteral("q'1")), 0);
    EXPECT_EQ(stat(QStringLiteral("答题数"), QStringLiteral("q'1")), 5);
    EXPECT_EQ(stat(QStringLiteral("答题数"), QStringLiteral("q2")), 3);
}

TEST_F(Records, ListIndexLookupsScanTheEntriesInUse) {
    app::ListTable& table = ctx.state.list(ListKind::Difficulty);
    table.resize(4);
    table.Codes = {"1", "2", "2", "3"};
    table.Names = {"易", " 中 ", "中", "难"};
    table.Count = 3;  // the last entry is not in use
    const app::ProgramState& state = ctx.state;

    // Lookups scan only the first Count entries, so code 3 in the unused fourth entry is not
    // found. Codes compare exactly, so " 2" misses, and the first match wins.
    EXPECT_EQ(records::ListIndexOfCode(state, ListKind::Difficulty, "2"), 1);
    EXPECT_EQ(records::ListIndexOfCode(state, ListKind::Difficulty, " 2"), -1);
    EXPECT_EQ(records::ListIndexOfCode(state, ListKind::Difficulty, "3"), -1);
    // Names compare after trimming, so "中  " finds " 中 " at index 1 before the plain 中; 难 lies
    // beyond Count.
    EXPECT_EQ(records::ListIndexOfName(state, ListKind::Difficulty, "中  "), 1);
    EXPECT_EQ(records::ListIndexOfName(state, ListKind::Difficulty, "难"), -1);
    // 易 is in the Difficulty list, not in Stage, so the lookup gives -1.
    EXPECT_EQ(records::ListIndexOfName(state, ListKind::Stage, "易"), -1);
}
