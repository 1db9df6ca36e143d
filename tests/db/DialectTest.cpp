/*
 * Checks db::translate and db::withoutOrderBy against tables of statements, then runs statements
 * on a real SQLite database. Each kCases row gives an input with its expected SQLite and Postgres
 * forms, and each kOrderCases row gives the input without its ORDER BY; nullptr means the text
 * must stay as it is. Every row runs as its own test, named by its name field. DialectOnSqlite
 * fills an in-memory database in SetUp and passes statements in their input form to the
 * connection, checking the rows that come back.
 */
#include "db/Dialect.h"

#include "db/SqliteConnection.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// ---- translation table --------------------------------------------------------------------

struct DialectCase {
    const char* name;
    const char* input;
    const char* sqlite;    // nullptr: the statement stays as it is
    const char* postgres;  // nullptr: the statement stays as it is
};

// The rows show: Top n, lower case and Top (n) too, becomes LIMIT n at the end of its own select,
// inside a subquery, before a trailing comment and before trailing blanks; Top n Percent stays;
// Rnd(...) and Newid() become random(); one-digit parts of dates in literals gain a zero; on
// Postgres, bracket names become double-quoted lower-case names and bare ? become $1, $2 in order;
// literals, quoted names, comments and words that only begin like keywords stay unchanged.
const DialectCase kCases[] = {
    {"VersionCounterTop1", "Select Top 1 本机计数 From 版本表 Where ( 软件ID = 'QorTiKu100')",
     "Select 本机计数 From 版本表 Where ( 软件ID = 'QorTiKu100') LIMIT 1",
     "Select 本机计数 From 版本表 Where ( 软件ID = 'QorTiKu100') LIMIT 1"},
    {"LowerCaseTopAndExtraBlanks", "select   top   1 名称 from 列位置 where ( 编号 = '1')",
     "select   名称 from 列位置 where ( 编号 = '1') LIMIT 1",
     "select   名称 from 列位置 where ( 编号 = '1') LIMIT 1"},
    {"PictureReadWithQuoteInKey",
     "Select Top 1  发表号,图片,位图  From 总题库 Where( 发表号 = 'O''Neil%' )",
     "Select 发表号,图片,位图  From 总题库 Where( 发表号 = 'O''Neil%' ) LIMIT 1",
     "Select 发表号,图片,位图  From 总题库 Where( 发表号 = 'O''Neil%' ) LIMIT 1"},
    {"StudySetRandomOrder",
     "Select  用户号,表情号,信誉度,位置,阶段,类别,性质,难度,排序,发表号,试卷号,问题,选A,选B,选C,"
     "选D,选E,图片,答案,解答,图片2,虚拟金,答对数,答题数,得分数,下载数  From 总题库  Where (  "
     "试卷号 = 'P1' )   Order by Rnd(排序) ",
     "Select  用户号,表情号,信誉度,位置,阶段,类别,性质,难度,排序,发表号,试卷号,问题,选A,选B,选C,"
     "选D,选E,图片,答案,解答,图片2,虚拟金,答对数,答题数,得分数,下载数  From 总题库  Where (  "
     "试卷号 = 'P1' )   Order by random() ",
     "Select  用户号,表情号,信誉度,位置,阶段,类别,性质,难度,排序,发表号,试卷号,问题,选A,选B,选C,"
     "选D,选E,图片,答案,解答,图片2,虚拟金,答对数,答题数,得分数,下载数  From 总题库  Where (  "
     "试卷号 = 'P1' )   Order by random() "},
    {"ListRowsInUse", "select * from 列位置 where (用否 = true)", nullptr, nullptr},
    {"ListTableInOrder", "select * from 列性质 where ( 用否 = true ) order by 排序 ", nullptr,
     nullptr},
    {"ExamGroupCountWithBracketNames",
     "Select 发表号 From 总题库  Where ((难度 like '1%') And ([性质]='2' or [性质]='3' or "
     "[性质]='4' or [性质]='5')) ",
     nullptr,
     "Select 发表号 From 总题库  Where ((难度 like '1%') And (\"性质\"='2' or \"性质\"='3' or "
     "\"性质\"='4' or \"性质\"='5')) "},
    {"ExamRandomItemsTopNewid",
     "INSERT INTO 考题库 ( 考类,考试人,发表号,性质,正确答案,答题秒数,得分数 )  Select Top 5 "
     "'期末考','k''01',[发表号],[性质],[答案],[答题秒数],[得分数]  From [总题库]  Where ((难度 "
     "like '1%') And ([性质]='0'))  Order By Newid()",
     "INSERT INTO 考题库 ( 考类,考试人,发表号,性质,正确答案,答题秒数,得分数 )  Select "
     "'期末考','k''01',[发表号],[性质],[答案],[答题秒数],[得分数]  From [总题库]  Where ((难度 "
     "like '1%') And ([性质]='0'))  Order By random() LIMIT 5",
     "INSERT INTO 考题库 ( 考类,考试人,发表号,性质,正确答案,答题秒数,得分数 )  Select "
     "'期末考','k''01',\"发表号\",\"性质\",\"答案\",\"答题秒数\",\"得分数\"  From \"总题库\"  "
     "Where ((难度 like '1%') And (\"性质\"='0'))  Order By random() LIMIT 5"},
    {"ExamSetOrderByAbs",
     "Select 顺序号,考类,考试人,发表号,性质,考试回答,标记人,附加,考试时间,答题秒数,得分数,考试得分 "
     "From [考题库]  Where ( 考试人 = 'k01' and 考类 = '期末考' ) Order By Abs(性质), 发表号 Asc",
     nullptr,
     "Select 顺序号,考类,考试人,发表号,性质,考试回答,标记人,附加,考试时间,答题秒数,得分数,考试得分 "
     "From \"考题库\"  Where ( 考试人 = 'k01' and 考类 = '期末考' ) Order By Abs(性质), 发表号 "
     "Asc"},
    {"BracketNamesFoldLikeUnquotedOnes", "Select [选A],[软件ID] From [版本表]", nullptr,
     "Select \"选a\",\"软件id\" From \"版本表\""},
    {"PracticeItemsInsertSelectTop",
     "Insert Into 考题库 ( 发表号,考类,考试人,性质,正确答案,考试回答,答题秒数,得分数,考试得分,"
     "考试时间,标记人,附加 ) Select Top 80 发表号,'无' as 考类,'单机用户' as 考试人,性质,答案 as "
     "正确答案,'' as 考试回答,答题秒数,得分数,0 as 考试得分,'2026-3-5 8:05:00' as 考试时间,'' as "
     "标记人,'' as 附加 From 总题库  Where ( 试卷号 = 'P1' and Abs(性质) > 0  and Abs(性质) < 8 )  "
     "Order By 随机数",
     "Insert Into 考题库 ( 发表号,考类,考试人,性质,正确答案,考试回答,答题秒数,得分数,考试得分,"
     "考试时间,标记人,附加 ) Select 发表号,'无' as 考类,'单机用户' as 考试人,性质,答案 as "
     "正确答案,'' as 考试回答,答题秒数,得分数,0 as 考试得分,'2026-03-05 08:05:00' as 考试时间,'' "
     "as 标记人,'' as 附加 From 总题库  Where ( 试卷号 = 'P1' and Abs(性质) > 0  and Abs(性质) < 8 "
     ")  Order By 随机数 LIMIT 80",
     "Insert Into 考题库 ( 发表号,考类,考试人,性质,正确答案,考试回答,答题秒数,得分数,考试得分,"
     "考试时间,标记人,附加 ) Select 发表号,'无' as 考类,'单机用户' as 考试人,性质,答案 as "
     "正确答案,'' as 考试回答,答题秒数,得分数,0 as 考试得分,'2026-03-05 08:05:00' as 考试时间,'' "
     "as 标记人,'' as 附加 From 总题库  Where ( 试卷号 = 'P1' and Abs(性质) > 0  and Abs(性质) < 8 "
     ")  Order By 随机数 LIMIT 80"},
    {"ExportFillKeepsTrailingBlank",
     "Insert Into 导出库 ( 用户号,位置,阶段,类别,性质,难度,试卷号,排序,发表号,得分数,虚拟金,随机数 "
     ") "
     "Select Top 12 用户号,位置,阶段,类别,性质,难度,试卷号,排序,发表号,得分数,虚拟金,随机数 From "
     "总题库 Where ( 试卷号 = 'P1' and Abs(性质) > 7 )  Order By 随机数 Asc, Abs(性质) Asc ",
     "Insert Into 导出库 ( 用户号,位置,阶段,类别,性质,难度,试卷号,排序,发表号,得分数,虚拟金,随机数 "
     ") "
     "Select 用户号,位置,阶段,类别,性质,难度,试卷号,排序,发表号,得分数,虚拟金,随机数 From "
     "总题库 Where ( 试卷号 = 'P1' and Abs(性质) > 7 )  Order By 随机数 Asc, Abs(性质) Asc LIMIT "
     "12 ",
     "Insert Into 导出库 ( 用户号,位置,阶段,类别,性质,难度,试卷号,排序,发表号,得分数,虚拟金,随机数 "
     ") "
     "Select 用户号,位置,阶段,类别,性质,难度,试卷号,排序,发表号,得分数,虚拟金,随机数 From "
     "总题库 Where ( 试卷号 = 'P1' and Abs(性质) > 7 )  Order By 随机数 Asc, Abs(性质) Asc LIMIT "
     "12 "},
    {"ExamineeResetDates",
     "Update 考生表 Set 设置日='2010-1-1',考试日='2010-1-1',有效日='2026-12-3 23:5:7',考毕否=0  "
     "Where ( 考类 = '期末考' )",
     "Update 考生表 Set 设置日='2010-01-01',考试日='2010-01-01',有效日='2026-12-03 23:05:07',"
     "考毕否=0  Where ( 考类 = '期末考' )",
     "Update 考生表 Set 设置日='2010-01-01',考试日='2010-01-01',有效日='2026-12-03 23:05:07',"
     "考毕否=0  Where ( 考类 = '期末考' )"},
    {"TextsThatOnlyLookLikeDates",
     "Select 1 Where '2010-1-1x' <> '12010-1-1' and '2010-1' <> '2010-01-01' and '2010/1/1' > ''",
     nullptr, nullptr},
    {"Placeholders", "Update 用户表 Set 考题号 = ?  Where ( 用户号 = ? and 备注 <> '?' )", nullptr,
     "Update 用户表 Set 考题号 = $1  Where ( 用户号 = $2 and 备注 <> '?' )"},
    {"NothingInsideLiteralsOrQuotedNames",
     "Select \"Top 5 ?\" From 试卷库 Where ( 名称 = 'Select Top 5 x' and 备注 = 'it''s [性质] "
     "Rnd(1) ?' )",
     nullptr, nullptr},
    {"TopInsideSubquery",
     "Select 编号 From 试卷库 Where 编号 In (Select Top 3 试卷号 From 总题库 Order By 排序) Order "
     "By 编号",
     "Select 编号 From 试卷库 Where 编号 In (Select 试卷号 From 总题库 Order By 排序 LIMIT 3) "
     "Order "
     "By 编号",
     "Select 编号 From 试卷库 Where 编号 In (Select 试卷号 From 总题库 Order By 排序 LIMIT 3) "
     "Order "
     "By 编号"},
    {"TopOutsideAndInside",
     "Select Top 2 a From (Select Distinct Top (10) a From t Order By Abs(b)) x Order By a",
     "Select a From (Select Distinct a From t Order By Abs(b) LIMIT 10) x Order By a LIMIT 2",
     "Select a From (Select Distinct a From t Order By Abs(b) LIMIT 10) x Order By a LIMIT 2"},
    {"CommentsHideQuotesAndKeywords",
     "Select a From t /* it's Top 5 ? Rnd(1) */ Where b = ? -- [x] 'y\n And c = '2010-1-1'",
     "Select a From t /* it's Top 5 ? Rnd(1) */ Where b = ? -- [x] 'y\n And c = '2010-01-01'",
     "Select a From t /* it's Top 5 ? Rnd(1) */ Where b = $1 -- [x] 'y\n And c = '2010-01-01'"},
    {"LimitGoesBeforeAComment", "Select Top 1 a From t -- ? first\n",
     "Select a From t LIMIT 1 -- ? first\n", "Select a From t LIMIT 1 -- ? first\n"},
    {"TopPercentStays", "Select Top 10 Percent 发表号 From 总题库 Order By 随机数", nullptr,
     nullptr},
    {"WordsThatOnlyStartLikeKeywords", "Select Topic, Top10, Rndx(1), MyRnd(2) From Newidea",
     nullptr, nullptr},
};

// gtest names the failing row instead of dumping its bytes.
void PrintTo(const DialectCase& c, std::ostream* os) {
    *os << c.name;
}

// Each row of kCases runs through the same test body.
class DialectTable : public ::testing::TestWithParam<DialectCase> {};

TEST_P(DialectTable, TranslatesForBothEngines) {
    const DialectCase& c = GetParam();
    const QString input = u8(c.input);
    // A nullptr column means the translation must return the input unchanged.
    const QString sqlite = c.sqlite != nullptr ? u8(c.sqlite) : input;
    const QString postgres = c.postgres != nullptr ? u8(c.postgres) : input;
    // The texts are compared as std::string so gtest can print both sides of a mismatch.
    EXPECT_EQ(db::translate(input, db::Backend::Sqlite).toStdString(), sqlite.toStdString());
    EXPECT_EQ(db::translate(input, db::Backend::Postgres).toStdString(), postgres.toStdString());
    // A second call is answered from the cache and must give the same text.
    EXPECT_EQ(db::translate(input, db::Backend::Postgres).toStdString(), postgres.toStdString());
}

// The row name becomes the test name, so names hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Dialect, DialectTable, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- counting without ORDER BY -----------------------------------------------------------------

struct OrderCase {
    const char* name;
    const char* input;
    const char* expected;  // nullptr: the statement stays as it is
};

// The rows show that only an ORDER BY at top level and at the very end is dropped, together with
// the whitespace before it; one followed by LIMIT or OFFSET stays, as do ones in subqueries,
// comments, literals and quoted names; after a line comment, the newline before the ORDER BY goes
// too.
const OrderCase kOrderCases[] = {
    {"StudySet",
     "Select 发表号 From 总题库  Where (  试卷号 = 'P1' )   Order by 试卷号, 排序, 发表号 ",
     "Select 发表号 From 总题库  Where (  试卷号 = 'P1' )"},
    {"OrderWithFunctions", "Select a From t Order By Abs(性质) Asc, random()", "Select a From t"},
    {"NoOrder", "Select a From t Where ( b = 1 )", nullptr},
    {"OrderOnlyInSubquery", "Select a From t Where a In (Select b From u Order By c)", nullptr},
    {"OuterOrderAfterSubqueryOrder",
     "Select a From (Select b From u Order By c LIMIT 3) x Order By a",
     "Select a From (Select b From u Order By c LIMIT 3) x"},
    {"LimitAfterOrder", "Select a From t Order By b LIMIT 5", nullptr},
    {"OffsetAfterOrder", "Select a From t order by b offset 2", nullptr},
    {"OrderByInComments", "Select a From t /* Order By b */ -- Order By c\n", nullptr},
    {"OrderAfterACommentWithAQuote", "Select a From t -- it's\n Order By b",
     "Select a From t -- it's"},
    {"OrderByInLiteralAndName",
     "Select \"Order By\" From t Where ( n = 'x Order By y' ) and [Order By] = 1", nullptr},
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class WithoutOrderBy : public ::testing::TestWithParam<OrderCase> {};

TEST_P(WithoutOrderBy, DropsOnlyATrailingTopLevelOrder) {
    const OrderCase& c = GetParam();
    const QString input = u8(c.input);
    const QString expected = c.expected != nullptr ? u8(c.expected) : input;
    EXPECT_EQ(db::withoutOrderBy(input).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Dialect, WithoutOrderBy, ::testing::ValuesIn(kOrderCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- translated statements run on SQLite ------------------------------------------------------

class DialectOnSqlite : public ::testing::Test {
protected:
    void SetUp() override {
        // The six P1 items have distinct values in the REAL column 随机数, so ordering by it is
        // fixed: Q2 0.1, Q5 0.2, Q4 0.3, Q6 0.4, Q3 0.5, Q1 0.6.
        db_.execScript(u8(R"(
            CREATE TABLE 版本表 (软件ID TEXT, 本机计数 INTEGER);
            INSERT INTO 版本表 VALUES ('QorTiKu100', 7), ('Other', 1);
            CREATE TABLE 列位置 (编号 TEXT, 名称 TEXT, 排序 INTEGER, 用否 INTEGER);
            INSERT INTO 列位置 VALUES ('1', '甲', 20, 1), ('2', '乙', 10, 1), ('3', '丙', 5, 0);
            CREATE TABLE 总题库 (发表号 TEXT, 试卷号 TEXT, 性质 TEXT, 排序 INTEGER, 随机数 REAL,
                                 答案 TEXT, 答题秒数 INTEGER, 得分数 REAL);
            INSERT INTO 总题库 VALUES
                ('Q1', 'P1', '1', 10, 0.6, 'A', 60, 1), ('Q2', 'P1', '2', 20, 0.1, 'B', 60, 1),
                ('Q3', 'P1', '10', 30, 0.5, 'AB', 90, 2), ('Q4', 'P1', '8', 40, 0.3, 'CD', 90, 2),
                ('Q5', 'P1', '14', 50, 0.2, 'x', 60, 1), ('Q6', 'P1', '0', 60, 0.4, '?', 60, 1);
            CREATE TABLE 考题库 (主键 INTEGER PRIMARY KEY AUTOINCREMENT, 发表号 TEXT, 考类 TEXT,
                                 考试人 TEXT, 性质 TEXT, 正确答案 TEXT, 考试回答 TEXT,
                                 答题秒数 INTEGER, 得分数 REAL, 考试得分 REAL, 考试时间 TEXT,
                                 标记人 TEXT, 附加 TEXT);
            CREATE TABLE 考生表 (考类 TEXT, 考试人 TEXT, 设置日 TEXT, 有效日 TEXT);
            INSERT INTO 考生表 VALUES ('期末考', 'k01', '2026-01-01', '2026-02-01');
        )"));
    }

    // Returns the first column of each row as text, in row order.
    QStringList column(const QString& sql, const db::Params& params = {}) {
        const db::Rows rows = db_.query(sql, params);
        QStringList values;
        for (int i = 0; i < rows.size(); ++i) {
            values << rows.value(i, 0).toString();
        }
        return values;
    }

    db::SqliteConnection db_{QStringLiteral(":memory:"), db::SqliteConnection::OpenMode::Create};
};

TEST_F(DialectOnSqlite, TopKeepsTheFirstRowsOfItsOwnOrder) {
    // Two rows are in the table but only one matches, so Top 1 gives its counter, 7.
    EXPECT_EQ(column(u8("Select Top 1 本机计数 From 版本表 Where ( 软件ID = 'QorTiKu100')")),
              QStringList{u8("7")});
    // Ascending order keeps the two lowest keys, Q2 at 0.1 and Q5 at 0.2.
    EXPECT_EQ(column(u8("Select Top 2 发表号 From 总题库 Where ( 试卷号 = 'P1' ) Order By 随机数")),
              (QStringList{u8("Q2"), u8("Q5")}));
    // The three lowest keys, then sorted by type as a number ('14' after '8').
    EXPECT_EQ(
        column(u8("Select 发表号 From 总题库 Where 发表号 In (Select Top 3 发表号 From 总题库 "
                  "Order By 随机数) Order By Abs(性质)")),
        (QStringList{u8("Q2"), u8("Q4"), u8("Q5")}));
}

TEST_F(DialectOnSqlite, RandomOrderAndTrueRun) {
    const QString study =
        u8("Select  发表号,试卷号,性质,答案  From 总题库  Where (  试卷号 = 'P1' )   Order by "
           "Rnd(排序) ");
    // The random order leaves only the count stable: all six rows, and count agrees.
    EXPECT_EQ(column(study).size(), 6);
    EXPECT_EQ(db_.count(study), 6);
    // true matches the stored 1; of the two rows in use, '2' with order 10 comes before '1' with
    // order 20, and '3' is left out.
    EXPECT_EQ(column(u8("select * from 列位置 where ( 用否 = true ) order by 排序 ")),
              (QStringList{u8("2"), u8("1")}));
}

TEST_F(DialectOnSqlite, PracticeItemsAreTheLowestRandomKeys) {
    const QString insert = u8(
        "Insert Into 考题库 ( 发表号,考类,考试人,性质,正确答案,考试回答,答题秒数,得分数,考试得分,"
        "考试时间,标记人,附加 ) Select Top 3 发表号,'无' as 考类,'O''Neil' as 考试人,性质,答案 as "
        "正确答案,'' as 考试回答,答题秒数,得分数,0 as 考试得分,'2026-3-5 8:05:00' as 考试时间,'' "
        "as "
        "标记人,'' as 附加 From 总题库  Where ( 试卷号 = 'P1' ) Order By 随机数");
    // Top 3 inserts three rows, those with the lowest keys; they are compared as a set because the
    // test does not check their order in 考题库.
    EXPECT_EQ(db_.exec(insert), 3);
    const QStringList ids = column(u8("Select 发表号 From 考题库 Where ( 考试人 = 'O''Neil' )"));
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()), (QSet<QString>{u8("Q2"), u8("Q5"), u8("Q4")}));
    // The unpadded time literal is stored in its padded form.
    EXPECT_EQ(column(u8("Select Distinct 考试时间 From 考题库")),
              QStringList{u8("2026-03-05 08:05:00")});
}

TEST_F(DialectOnSqlite, ExamItemsWithBracketNamesAndNewid) {
    const QString insert =
        u8("INSERT INTO 考题库 ( 考类,考试人,发表号,性质,正确答案,答题秒数,得分数 )  Select Top 5 "
           "'期末考','k01',[发表号],[性质],[答案],[答题秒数],[得分数]  From [总题库]  Where "
           "((试卷号 = "
           "'P1') And ([性质]='8' or [性质]='9' or [性质]='10' or [性质]='11'))  Order By Newid()");
    // Only types '8' and '10' occur among the allowed ones, Q4 and Q3, so Top 5 inserts just 2
    // rows.
    EXPECT_EQ(db_.exec(insert), 2);
    // The count of a Top 1 select is 1 although the table now holds 2 rows.
    EXPECT_EQ(db_.count(u8("Select Top 1 发表号 From 考题库 Order By Newid()")), 1);
}

TEST_F(DialectOnSqlite, UnpaddedDatesMatchStoredDates) {
    // Both unpadded values are stored padded, and the compared literal is padded too, so text
    // order agrees with date order and the single row is found.
    EXPECT_EQ(db_.exec(u8("Update 考生表 Set 设置日='2010-1-1',有效日='2026-2-1' Where ( 考类 = "
                          "'期末考' )")),
              1);
    EXPECT_EQ(column(u8("Select 设置日 From 考生表 Where ( 有效日 > '2026-1-31' )")),
              QStringList{u8("2010-01-01")});
}

TEST_F(DialectOnSqlite, PlaceholdersBindButQuotedQuestionMarksStay) {
    // The quoted '?' stays a literal and only the bare ? takes "P1", so only Q6, whose answer is
    // '?', matches.
    EXPECT_EQ(
        column(u8("Select 发表号 From 总题库 Where ( 答案 = '?' and 试卷号 = ? )"), {u8("P1")}),
        QStringList{u8("Q6")});
}

}  // namespace
