/*
 * Tests db::KeysetCursor, which the checks show splitting a Select into a key statement that reads
 * only the key column in the statement's own order and a row statement that reads one row by a
 * bound key. The fixture seeds an empty schema with five P1 rows whose 排序 runs opposite to their
 * ids, plus one P2 row, so every expected key list proves the cursor follows the Order by rather
 * than the ids. Tests cover moving and the BOF and EOF states, empty sets, rows changed or deleted
 * behind the cursor, inserted keys and requery, random orders, Top, joins and statements carrying
 * SQL comments.
 */
#include "db/KeysetCursor.h"

#include "db/Error.h"
#include "records/StudySet.h"
#include "support/TestEnv.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Turns the UTF-8 source literals into QString, so the Chinese table and column names reach the
// SQL unchanged.
QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// Five questions of P1 whose order in the paper runs against their ids, and one of P2.
class KeysetCursorTest : public ::testing::Test {
protected:
    // Q1 gets 排序 5 and Q5 gets 1, so ascending 排序 yields Q5, Q4, Q3, Q2, Q1. R1 shares 排序 1 with
    // Q5, which is why an order on 排序 then 发表号 puts Q5 before R1.
    void SetUp() override {
        for (int i = 1; i <= 5; ++i) {
            add(u8("Q%1").arg(i), u8("P1"), 6 - i);
        }
        add(u8("R1"), u8("P2"), 1);
    }

    // Each question text is 问 followed by its id, so a test can tell that a row read by key really
    // belongs to that key, e.g. Q5 reads 问Q5.
    void add(const QString& id, const QString& paper, int order) {
        env.exec(u8("Insert Into 总题库 (发表号, 试卷号, 排序, 问题) Values (?, ?, ?, ?)"),
                 {id, paper, order, u8("问") + id});
    }

    // The study SQL of sequential study over paper P1.
    QString paperStudySql() {
        // WhereClause reads the paper from env.ctx, so the paper must be set before the clause is
        // built; the test further down shows it becoming 试卷号 = 'P1'.
        env.ctx.state.CurrentUser.PaperId = u8("P1");
        return u8("Select ") + study::StudyColumns() + u8(" From 总题库") + u8(" ") +
               study::WhereClause(env.ctx) + u8(" ") + study::OrderClause(u8("顺序"));
    }

    // Starts with moveFirst, so the cursor's earlier position does not matter, and stops when
    // moveNext reports the end; an empty set gives an empty list.
    static QStringList walk(db::KeysetCursor& cursor) {
        QStringList ids;
        for (bool on = cursor.moveFirst(); on; on = cursor.moveNext()) {
            ids << cursor.value(u8("发表号")).toString();
        }
        return ids;
    }

    // SchemaOnly gives the tables with no rows, so only the rows added in SetUp exist.
    TestEnv env{TestEnv::Data::SchemaOnly};
};

TEST_F(KeysetCursorTest, StudySqlReadsKeysAloneAndRowsByKey) {
    db::KeysetCursor cursor(env.db(), paperStudySql());

    // The key statement keeps the study statement's From, Where and Order by but selects 发表号
    // alone; the doubled spaces come from the pieces being joined as they stand.
    EXPECT_EQ(cursor.keySql(), u8("Select 发表号 From 总题库  Where (  试卷号 = 'P1' )   Order by "
                                  "试卷号, 排序, 发表号 "));
    // The row statement keeps the full column list and replaces the Where with a match on one
    // bound key.
    EXPECT_EQ(cursor.rowSql(),
              u8("Select ") + study::StudyColumns() + u8(" From 总题库 Where ( 发表号 = ? )"));
    // R1 belongs to P2, so only the five P1 keys are counted.
    EXPECT_EQ(cursor.recordCount(), 5);
    EXPECT_EQ(walk(cursor), (QStringList{u8("Q5"), u8("Q4"), u8("Q3"), u8("Q2"), u8("Q1")}));

    cursor.moveFirst();
    const db::Rows& row = cursor.current();
    ASSERT_EQ(row.size(), 1);
    // One row holding every column of study::StudyColumns, 26 in this schema.
    EXPECT_EQ(row.columns().size(), 26);
    EXPECT_EQ(row.text(0, u8("问题")), u8("问Q5"));
}

TEST_F(KeysetCursorTest, MovesPositionsAndEnds) {
    db::KeysetCursor cursor(env.db(), paperStudySql());
    // Positions count from 1, and building the cursor already places it on the first row.
    EXPECT_EQ(cursor.absolutePosition(), 1) << "a new cursor stands on the first row";
    EXPECT_FALSE(cursor.bof());

    EXPECT_TRUE(cursor.moveLast());
    EXPECT_EQ(cursor.absolutePosition(), 5);
    EXPECT_FALSE(cursor.moveNext());
    EXPECT_TRUE(cursor.eof());
    // Past the end the position reads 0 and the current row is empty.
    EXPECT_EQ(cursor.absolutePosition(), 0);
    EXPECT_TRUE(cursor.current().isEmpty());
    EXPECT_FALSE(cursor.moveNext()) << "EOF stays EOF";
    // From EOF, movePrevious lands on the last key, Q1.
    EXPECT_TRUE(cursor.movePrevious());
    EXPECT_EQ(cursor.currentKey().toString(), u8("Q1"));

    EXPECT_TRUE(cursor.moveFirst());
    EXPECT_FALSE(cursor.movePrevious());
    EXPECT_TRUE(cursor.bof());
    EXPECT_FALSE(cursor.eof());
    // From BOF, moveNext lands on the first key, Q5.
    EXPECT_TRUE(cursor.moveNext());
    EXPECT_EQ(cursor.currentKey().toString(), u8("Q5"));

    // Position 3 in the order Q5, Q4, Q3 is Q3.
    EXPECT_TRUE(cursor.moveTo(3));
    EXPECT_EQ(cursor.value(u8("发表号")).toString(), u8("Q3"));
    EXPECT_FALSE(cursor.moveTo(0));
    // Positions outside 1 to 5 return false without moving.
    EXPECT_FALSE(cursor.moveTo(6));
    EXPECT_EQ(cursor.absolutePosition(), 3) << "a refused move stays put";
    EXPECT_TRUE(cursor.moveToKey(u8("Q2")));
    // Q2 is fourth in Q5, Q4, Q3, Q2, Q1.
    EXPECT_EQ(cursor.absolutePosition(), 4);
    // R1 exists in the table but not in this cursor's keys, so it is refused.
    EXPECT_FALSE(cursor.moveToKey(u8("R1")));
}

// Paper P9 has no rows, so the cursor starts with both BOF and EOF set and every move and removal
// refuses.
TEST_F(KeysetCursorTest, EmptySetIsBofAndEof) {
    db::KeysetCursor cursor(env.db(),
                            u8("Select 发表号, 问题 From 总题库 Where ( 试卷号 = 'P9' )"));
    EXPECT_EQ(cursor.recordCount(), 0);
    EXPECT_TRUE(cursor.bof());
    EXPECT_TRUE(cursor.eof());
    EXPECT_EQ(cursor.absolutePosition(), 0);
    EXPECT_FALSE(cursor.moveFirst());
    EXPECT_FALSE(cursor.moveLast());
    EXPECT_FALSE(cursor.moveNext());
    EXPECT_TRUE(cursor.current().isEmpty());
    EXPECT_FALSE(cursor.currentKey().isValid());
    EXPECT_FALSE(cursor.removeCurrent());
}

// The keys are read once when the cursor is built, so deleting Q3 afterwards leaves its key in
// place and reading it by key finds nothing.
TEST_F(KeysetCursorTest, RowDeletedBehindTheCursorReadsEmptyUntilItsKeyIsDropped) {
    db::KeysetCursor cursor(env.db(), paperStudySql());
    env.exec(u8("Delete From 总题库 Where 发表号 = 'Q3'"));

    ASSERT_TRUE(cursor.moveTo(3));
    EXPECT_TRUE(cursor.current().isEmpty());
    EXPECT_FALSE(cursor.value(u8("发表号")).isValid());
    EXPECT_EQ(cursor.recordCount(), 5);

    // Dropping Q3's key leaves Q5, Q4, Q2, Q1: the count falls to 4 and position 3 now holds Q2.
    EXPECT_TRUE(cursor.removeCurrent());
    EXPECT_EQ(cursor.recordCount(), 4);
    EXPECT_EQ(cursor.absolutePosition(), 3);
    EXPECT_EQ(cursor.value(u8("发表号")).toString(), u8("Q2")) << "the next row takes the place";

    cursor.moveLast();
    // Removing Q1 at position 4 leaves no next row, so the cursor falls back to Q2 at position 3.
    EXPECT_TRUE(cursor.removeCurrent());
    EXPECT_EQ(cursor.currentKey().toString(), u8("Q2")) << "removing the last row steps back";
    EXPECT_EQ(walk(cursor), (QStringList{u8("Q5"), u8("Q4"), u8("Q2")}));
}

// The current row is kept after reading: a change in the table shows only after refreshCurrent, or
// after moving away and back, which reads the row again by key.
TEST_F(KeysetCursorTest, RowIsKeptUntilMovedOrRefreshed) {
    db::KeysetCursor cursor(env.db(), paperStudySql());
    EXPECT_EQ(cursor.value(u8("问题")).toString(), u8("问Q5"));
    env.exec(u8("Update 总题库 Set 问题 = '改过' Where 发表号 = 'Q5'"));
    EXPECT_EQ(cursor.value(u8("问题")).toString(), u8("问Q5"));
    cursor.refreshCurrent();
    EXPECT_EQ(cursor.value(u8("问题")).toString(), u8("改过"));

    env.exec(u8("Update 总题库 Set 问题 = '再改' Where 发表号 = 'Q5'"));
    cursor.moveNext();
    cursor.movePrevious();
    EXPECT_EQ(cursor.value(u8("问题")).toString(), u8("再改"));
}

TEST_F(KeysetCursorTest, InsertedKeysAndRequery) {
    // This constructor takes a function that opens a connection instead of an open one.
    db::KeysetCursor cursor([this] { return env.ctx.openLocal(); }, paperStudySql());
    add(u8("Q9"), u8("P1"), 9);
    // Without a position, insertKey appends the key and moves onto it, giving position 6.
    cursor.insertKey(u8("Q9"));
    EXPECT_EQ(cursor.absolutePosition(), 6);
    EXPECT_EQ(cursor.value(u8("问题")).toString(), u8("问Q9"));
    add(u8("Q0"), u8("P1"), 0);
    // Position 1 puts Q0 in front and moves onto it.
    cursor.insertKey(u8("Q0"), 1);
    EXPECT_EQ(cursor.absolutePosition(), 1);
    EXPECT_EQ(cursor.value(u8("问题")).toString(), u8("问Q0"));

    cursor.moveToKey(u8("Q3"));
    env.exec(u8("Delete From 总题库 Where 发表号 In ('Q1', 'Q9')"));
    // Requery reads the keys again: Q1 and Q9 are gone and Q0 stays, leaving Q0, Q5, Q4, Q3, Q2,
    // five keys.
    cursor.requery();
    EXPECT_EQ(cursor.recordCount(), 5);
    EXPECT_EQ(cursor.currentKey().toString(), u8("Q3")) << "requery stays on the current key";
    env.exec(u8("Delete From 总题库 Where 发表号 = 'Q3'"));
    cursor.requery();
    // With Q3 gone, requery cannot keep the current key and returns to position 1.
    EXPECT_EQ(cursor.absolutePosition(), 1) << "a vanished current key goes to the first row";
}

TEST_F(KeysetCursorTest, RandomOrdersKeepTheSetAndFollowTheKeys) {
    const QSet<QString> paperOne{u8("Q1"), u8("Q2"), u8("Q3"), u8("Q4"), u8("Q5")};
    db::KeysetCursor any(env.db(), u8("Select 发表号, 问题 From 总题库 Where ( 试卷号 = 'P1' ) "
                                      "Order by Rnd(排序) "));
    // A random order can differ between runs, so only the set of keys is compared.
    const QStringList anyOrder = walk(any);
    EXPECT_EQ(QSet<QString>(anyOrder.begin(), anyOrder.end()), paperOne);

    // Q1 to Q5 get 0.9, 0.1, 0.5, 0.3, 0.7; ascending, that is Q2 (0.1), Q4 (0.3), Q3 (0.5), Q5
    // (0.7), Q1 (0.9), which the walk below expects for the 随机 order.
    const double keys[] = {0.9, 0.1, 0.5, 0.3, 0.7};
    for (int i = 0; i < 5; ++i) {
        env.exec(u8("Update 总题库 Set 随机数 = ? Where 发表号 = ?"),
                 {keys[i], u8("Q%1").arg(i + 1)});
    }
    // This test does not use paperStudySql, so it sets the paper itself before WhereClause reads
    // it.
    env.ctx.state.CurrentUser.PaperId = u8("P1");
    db::KeysetCursor stored(env.db(), u8("Select ") + study::StudyColumns() + u8(" From 总题库 ") +
                                          study::WhereClause(env.ctx) + u8(" ") +
                                          study::OrderClause(u8("随机")));
    EXPECT_EQ(walk(stored), (QStringList{u8("Q2"), u8("Q4"), u8("Q3"), u8("Q5"), u8("Q1")}));
}

TEST_F(KeysetCursorTest, TopLimitsTheKeysAndJoinsUseAQualifiedKey) {
    db::KeysetCursor top(env.db(),
                         u8("select top 2 发表号, 问题 from 总题库 order by 排序, 发表号"));
    // Top 2 limits the key statement: by 排序 then 发表号, Q5 and R1 both have 排序 1 and come first.
    EXPECT_EQ(walk(top), (QStringList{u8("Q5"), u8("R1")}));

    for (const char* id : {"Q2", "Q4"}) {
        env.exec(u8("Insert Into 考题库 (考试人, 发表号, 考试回答) Values (?, ?, ?)"),
                 {u8("张'三"), u8(id), u8("A")});
    }
    env.exec(u8("Insert Into 考题库 (考试人, 发表号) Values ('别人', 'Q1')"));
    // With a join the key must be named in qualified form, passed as the third argument, and the
    // Where's placeholder takes the last argument; 别人's row does not match, leaving two items.
    db::KeysetCursor items(
        env.db(),
        u8("Select 考题库.主键, 考题库.发表号, 考试回答, 问题 From 考题库 left join "
           "总题库 on 考题库.发表号=总题库.发表号 Where ( 考试人 = ? ) Order By "
           "考题库.主键"),
        u8("考题库.主键"), {u8("张'三")});
    ASSERT_EQ(items.recordCount(), 2);
    EXPECT_EQ(items.value(u8("问题")).toString(), u8("问Q2"));
    items.moveNext();
    EXPECT_EQ(items.value(u8("问题")).toString(), u8("问Q4"));
}

// ---- statements and the key and row statements made of them ---------------------------------

struct CursorCase {
    // Names the case in gtest's output and in the generated test name.
    const char* name;
    // The statement given to the cursor.
    const char* select;
    // The key statement the cursor must derive from select.
    const char* keySql;
    // The row statement the cursor must derive from select.
    const char* rowSql;
    const char* keys;  // the keys in the cursor's order, joined by ','
};

// A comment is neither a clause nor a quote: a word, a quote or a parenthesis in it counts
// for nothing, and a line comment at the end of the source does not swallow the row's Where.
const CursorCase kCursorCases[] = {
    {"Plain", "Select 发表号, 问题 From 总题库 Where ( 试卷号 = 'P1' ) Order by 排序",
     "Select 发表号 From 总题库 Where ( 试卷号 = 'P1' ) Order by 排序",
     "Select 发表号, 问题 From 总题库 Where ( 发表号 = ? )", "Q5,Q4,Q3,Q2,Q1"},
    {"LowerCaseTop", "select top 2 发表号, 问题 from 总题库 order by 排序, 发表号",
     "Select top 2 发表号 From 总题库 order by 排序, 发表号",
     "Select 发表号, 问题 From 总题库 Where ( 发表号 = ? )", "Q5,R1"},
    {"QuoteInABlockComment",
     "Select 发表号, 问题 From 总题库 /* the paper's questions */ Where ( 试卷号 = 'P1' ) Order by "
     "排序",
     "Select 发表号 From 总题库 /* the paper's questions */ Where ( 试卷号 = 'P1' ) Order by 排序",
     "Select 发表号, 问题 From 总题库 Where ( 发表号 = ? )", "Q5,Q4,Q3,Q2,Q1"},
    {"OrderByInALineComment",
     "Select 发表号, 问题 From 总题库 -- order by (排序 comes last\nWhere ( 试卷号 = 'P1' ) Order "
     "by 排序 Desc",
     "Select 发表号 From 总题库 -- order by (排序 comes last\nWhere ( 试卷号 = 'P1' ) Order by "
     "排序 "
     "Desc",
     "Select 发表号, 问题 From 总题库 Where ( 发表号 = ? )", "Q1,Q2,Q3,Q4,Q5"},
    {"FromInAColumnComment",
     "Select 发表号 /* not from here */, 问题 From 总题库 Where ( 试卷号 = 'P2' )",
     "Select 发表号 From 总题库 Where ( 试卷号 = 'P2' )",
     "Select 发表号 /* not from here */, 问题 From 总题库 Where ( 发表号 = ? )", "R1"},
    {"LineCommentEndsTheSource", "Select 发表号, 问题 From 总题库 -- every paper",
     "Select 发表号 From 总题库 -- every paper",
     "Select 发表号, 问题 From 总题库 Where ( 发表号 = ? )", "Q1,Q2,Q3,Q4,Q5,R1"},
};

// gtest names the failing row instead of dumping its bytes.
void PrintTo(const CursorCase& c, std::ostream* os) {
    *os << c.name;
}

// Reuses the seeded fixture and adds one CursorCase per instance.
class KeysetCursorSql : public KeysetCursorTest,
                        public ::testing::WithParamInterface<CursorCase> {};

TEST_P(KeysetCursorSql, SplitsTheStatementAndReadsEachRowByKey) {
    const CursorCase& c = GetParam();
    db::KeysetCursor cursor(env.db(), u8(c.select));
    EXPECT_EQ(cursor.keySql().toStdString(), std::string(c.keySql));
    EXPECT_EQ(cursor.rowSql().toStdString(), std::string(c.rowSql));
    QStringList keys;
    for (bool on = cursor.moveFirst(); on; on = cursor.moveNext()) {
        const QString key = cursor.currentKey().toString();
        keys << key;
        // Every row read through the derived row statement must carry 问 plus its own key, which
        // shows the key is bound into the row's Where.
        EXPECT_EQ(cursor.value(u8("问题")).toString(), u8("问") + key)
            << "the row of " << key.toStdString();
    }
    EXPECT_EQ(keys.join(u',').toStdString(), std::string(c.keys));
}

// Test names come from the case names, so the names must stay letters, digits and underscores for
// gtest to accept them.
INSTANTIATE_TEST_SUITE_P(KeysetCursor, KeysetCursorSql, ::testing::ValuesIn(kCursorCases),
                         [](const auto& row) { return std::string(row.param.name); });

// All three fail in the constructor: a statement that is not a Select, a Select with no table, and
// an unknown table.
TEST_F(KeysetCursorTest, RefusesWhatIsNotASelect) {
    EXPECT_THROW(db::KeysetCursor(env.db(), u8("Delete From 总题库")), db::Error);
    EXPECT_THROW(db::KeysetCursor(env.db(), u8("Select 1")), db::Error);
    EXPECT_THROW(db::KeysetCursor(env.db(), u8("Select 发表号 From 没有这张表")), db::Error);
}

}  // namespace
