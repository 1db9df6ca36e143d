/*
 * Tests the study-set builders that turn the current user's paper and filter choices into SQL for
 * a study session. FilterCondition and WhereClause build the filter, OrderClause maps a mode name
 * to its ordering, and SelectionDescription builds the caption. prepareStudy combines these into
 * StudySql and StudyCaption, counts the set, and shows a message when the set is empty.
 * CountRecords, RefreshRandomKeys and FilterStatistics run against a schema-only TestEnv filled by
 * addQuestion and addPaper. The pure builders use StateOnly instead, since they only read program
 * state.
 */
#include "records/StudySet.h"

#include "support/TestEnv.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace {

using study::StudyMode;

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// A context without a database, for the builders that only read the program state.
struct StateOnly {
    ScriptedDialogs dialogs;
    // A fixed clock keeps anything that reads the time repeatable.
    app::FixedClock clock{QDateTime(QDate(2026, 12, 3), QTime(23, 15, 7))};
    app::Context ctx{app::Settings{}, dialogs, clock};
};

// Values are stored raw, so cases can pass untrimmed or blank text and test how the builders trim
// it.
void setSelection(app::Context& ctx, const char* paper, const char* stage, const char* category,
                  const char* difficulty) {
    ctx.state.CurrentUser.PaperId = u8(paper);
    ctx.state.CurrentUser.StageFilter = u8(stage);
    ctx.state.CurrentUser.CategoryFilter = u8(category);
    ctx.state.CurrentUser.DifficultyFilter = u8(difficulty);
}

void setList(app::ListTable& list, const QStringList& codes, const QStringList& names) {
    // As start-up fills them: entries 0 .. Count - 1 in display order.
    list.resize(static_cast<long>(codes.size()));
    for (int i = 0; i < codes.size(); ++i) {
        list.Codes[i] = codes[i];
        list.Names[i] = names[i];
    }
}

// Fields left out of a short initializer stay empty. An empty picture type counts as no picture in
// the statistics tests.
struct Question {
    const char* id;
    const char* paper;
    const char* stage = "";
    const char* category = "";
    const char* difficulty = "";
    const char* picture = "";
    const char* picture2 = "";
};

void addQuestion(TestEnv& env, const Question& q) {
    env.exec(u8("Insert Into 总题库 (发表号, 试卷号, 阶段, 类别, 难度, 图片, 图片2) "
                "Values (?, ?, ?, ?, ?, ?, ?)"),
             {u8(q.id), u8(q.paper), u8(q.stage), u8(q.category), u8(q.difficulty), u8(q.picture),
              u8(q.picture2)});
}

void addPaper(TestEnv& env, const QString& id, const QString& name) {
    env.exec(u8("Insert Into 试卷库 (编号, 名称) Values (?, ?)"), {id, name});
}

// Builds the SQL the same way the study start does, with single spaces between the parts, so the
// expected text matches exactly.
QString studySql(const QString& where, const QString& order) {
    return u8("Select ") + study::StudyColumns() + u8(" From 总题库") + u8(" ") + where + u8(" ") +
           order;
}

// ---- condition and where clause ------------------------------------------------------------

struct ConditionCase {
    const char* name;
    const char* paper;
    const char* stage;
    const char* category;
    const char* difficulty;
    const char* condition;
};

// A non-blank paper overrides every filter and gives an equality test with a leading space.
// Filters are joined in the fixed order difficulty, stage, category, whichever of them are set.
// Values are trimmed. A single quote is doubled. In a like pattern, '%' is escaped with a
// backslash and an ESCAPE clause is added. The equality test needs no such escape.
const ConditionCase kConditionCases[] = {
    {"NothingSet", "", "", "", "", ""},
    {"PaperOnly", "P1", "", "", "", " 试卷号 = 'P1'"},
    {"PaperIgnoresFilters", "P1", "s", "c", "d", " 试卷号 = 'P1'"},
    {"PaperTrimmed", "  P1 ", "", "", "", " 试卷号 = 'P1'"},
    {"BlankPaperUsesFilters", "  ", "s", "", "", "阶段 like 's%'"},
    {"DifficultyAndCategory", "", "", "y", "x", "难度 like 'x%' And 类别 like 'y%'"},
    {"AllFiltersInFixedOrder", "", "s", "c", "d",
     "难度 like 'd%' And 阶段 like 's%' And 类别 like 'c%'"},
    {"FiltersTrimmed", "", "  s ", " c", "d  ",
     "难度 like 'd%' And 阶段 like 's%' And 类别 like 'c%'"},
    {"BlankFiltersGiveNothing", "", " ", "   ", "", ""},
    {"PaperWithQuoteAndPercent", "P'1%", "", "", "", " 试卷号 = 'P''1%'"},
    {"FilterWithQuoteAndPercent", "", "a'b%", "", "", "阶段 like 'a''b\\%%' ESCAPE '\\'"},
};

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionTest, BuildsConditionAndWhereClause) {
    const ConditionCase& c = GetParam();
    StateOnly s;
    setSelection(s.ctx, c.paper, c.stage, c.category, c.difficulty);
    const QString condition = u8(c.condition);
    EXPECT_EQ(study::FilterCondition(s.ctx), condition);
    // WhereClause wraps a non-empty condition in " Where ( … ) " and gives an empty string
    // otherwise.
    const QString where = condition.isEmpty() ? QString() : u8(" Where ( ") + condition + u8(" ) ");
    EXPECT_EQ(study::WhereClause(s.ctx), where);
}

INSTANTIATE_TEST_SUITE_P(StudySet, ConditionTest, ::testing::ValuesIn(kConditionCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- order clause --------------------------------------------------------------------------

TEST(StudySetOrder, WordsAndDigitsGiveTheirColumnsAndAnythingElseNone) {
    // Each mode can be named by its word or by a digit from 1 to 7, and matching is exact. A
    // trailing space, a longer word, 0 or 8 gives no ordering at all.
    const struct {
        const char* mode;
        const char* order;
    } cases[] = {
        {"顺序", " Order by 试卷号, 排序, 发表号 "},
        {"1", " Order by 试卷号, 排序, 发表号 "},
        {"题型", " Order by 性质, 排序 "},
        {"2", " Order by 性质, 排序 "},
        {"难点", " Order by 答对数, 答题数 Desc, 试卷号 Desc, 排序 "},
        {"3", " Order by 答对数, 答题数 Desc, 试卷号 Desc, 排序 "},
        {"陌生", " Order by 答题数, 答对数 "},
        {"4", " Order by 答题数, 答对数 "},
        {"用户", " Order by 发表号 Asc "},
        {"5", " Order by 发表号 Asc "},
        {"随机", " Order by 随机数 Asc "},
        {"6", " Order by 随机数 Asc "},
        {"任意", " Order by Rnd(排序) "},
        {"7", " Order by Rnd(排序) "},
        {"0", ""},
        {"----", ""},
        {"8", ""},
        {"", ""},
        {"顺序 ", ""},
        {"随机学习", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(study::OrderClause(u8(c.mode)), u8(c.order)) << "mode \"" << c.mode << "\"";
    }
}

// ---- caption -------------------------------------------------------------------------------

TEST(StudySetCaption, DescribesStageAndCategoryByMode) {
    // Sequential mode shows a fixed stage text and adds only the category. The other modes show
    // the stage and category names joined by " + ", or the whole-bank text when neither is set.
    // Names are looked up by the trimmed code, and a code must match exactly ("S" does not match
    // "S1").
    const struct {
        StudyMode mode;
        const char* stage;
        const char* category;
        const char* description;
    } cases[] = {
        {StudyMode::Sequential, "S1", "C1", "按设定的｛学习阶段｝学习 + 专业类别为：[电工]"},
        {StudyMode::Sequential, "S9", "", "按设定的｛学习阶段｝学习"},
        {StudyMode::Difficult, "S1", "", "学习阶段为：[初级]"},
        {StudyMode::Random, " S1 ", "C1", "学习阶段为：[初级] + 专业类别为：[电工]"},
        {StudyMode::Random, "", "C1", "专业类别为：[电工]"},
        {StudyMode::Difficult, "", "", "综合学习本地数据库中的相关试题"},
        // A code without a list entry shows an empty name instead of someone else's.
        {StudyMode::Difficult, "S9", "C9", "学习阶段为：[] + 专业类别为：[]"},
        {StudyMode::Difficult, "S", "", "学习阶段为：[]"},
    };
    StateOnly s;
    // Two stage entries and one category entry, filled in display order as at start-up.
    setList(s.ctx.state.list(app::ListKind::Stage), {u8("S1"), u8("S2")}, {u8("初级"), u8("中级")});
    setList(s.ctx.state.list(app::ListKind::Category), {u8("C1")}, {u8("电工")});
    for (const auto& c : cases) {
        setSelection(s.ctx, "", c.stage, c.category, "");
        EXPECT_EQ(study::SelectionDescription(s.ctx, c.mode), u8(c.description))
            << "stage \"" << c.stage << "\", category \"" << c.category << "\"";
    }
}

// ---- study start ---------------------------------------------------------------------------

TEST(StudySetStart, CurrentPaperGivesTheExampleSqlAndThePaperName) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    addPaper(env, u8("P1"), u8("电工基础"));
    addQuestion(env, {"Q1", "P1", "s2", "c2", "d2"});
    addQuestion(env, {"Q2", "P1"});
    addQuestion(env, {"Q3", "P2", "s2", "c2", "d2"});
    setSelection(env.ctx, "P1", "s2", "c2", "d2");

    const study::StudyStart start = study::prepareStudy(env.ctx, StudyMode::Sequential);

    // Built piece by piece so the spacing of each clause can be seen. Only the paper appears in
    // the condition, even though stage, category and difficulty are set.
    const QString expected =
        u8("Select ") +
        u8(" 用户号,表情号,信誉度,位置,阶段,类别,性质,难度,排序,发表号,试卷号,问题,选A,选B,选C,选D,"
           "选E,图片,答案,解答,图片2,虚拟金,答对数,答题数,得分数,下载数 ") +
        u8(" From 总题库") + u8(" ") + u8(" Where ( ") + u8(" 试卷号 = '") + u8("P1") + u8("'") +
        u8(" ) ") + u8(" ") + u8(" Order by ") + u8("试卷号, 排序, 发表号") + u8(" ");
    EXPECT_EQ(env.ctx.state.StudySql, expected);
    // The caption is the mode name, "  ---  ", and the paper's name from 试卷库.
    EXPECT_EQ(env.ctx.state.StudyCaption, u8("顺序学习  ---  电工基础"));
    EXPECT_TRUE(start.ready);
    // Q1 and Q2 are in P1. Q2 has none of the selected filter values but is still counted.
    EXPECT_EQ(start.count, 2) << "the filters must not narrow a paper's set";
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    // The busy indicator must be off again once preparation has finished.
    EXPECT_FALSE(env.dialogs.busyNow);
}

TEST(StudySetStart, NoSelectionStudiesTheWholeBank) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    addQuestion(env, {"Q1", "P1"});
    addQuestion(env, {"Q2", "P2"});
    setSelection(env.ctx, "", "", "", "");

    const study::StudyStart start = study::prepareStudy(env.ctx, StudyMode::Difficult);

    EXPECT_EQ(env.ctx.state.StudySql,
              studySql(QString(), u8(" Order by 答对数, 答题数 Desc, 试卷号 Desc, 排序 ")));
    EXPECT_EQ(env.ctx.state.StudyCaption, u8("难点学习  ---  综合学习本地数据库中的相关试题"));
    EXPECT_TRUE(start.ready);
    EXPECT_EQ(start.count, 2);
}

TEST(StudySetStart, EmptySetShowsTheMessageAndDoesNotStart) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    addQuestion(env, {"Q1", "P1", "s1"});
    setSelection(env.ctx, "", "s2", "", "");

    const study::StudyStart start = study::prepareStudy(env.ctx, StudyMode::Sequential);

    // No matching question: the study is not ready, and one message is shown with an empty title.
    EXPECT_FALSE(start.ready);
    EXPECT_EQ(start.count, 0);
    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown[0].text,
              u8("按你当前设定的选择条件，本地数据库中无对应记录，请重新设置你的选择条件！"));
    EXPECT_TRUE(env.dialogs.shown[0].title.isEmpty()) << "the application title is meant";
    EXPECT_FALSE(env.dialogs.busyNow);
}

TEST(StudySetStart, RandomStudyShufflesOnlyTheSet) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    for (const char* id : {"A1", "A2", "A3", "A4"}) {
        addQuestion(env, {id, "", "s1"});
    }
    addQuestion(env, {"B1", "", "s2"});
    env.exec(u8("Update 总题库 Set 随机数 = 5"));
    setSelection(env.ctx, "", "s1", "", "");

    const study::StudyStart start = study::prepareStudy(env.ctx, StudyMode::Random);

    EXPECT_TRUE(start.ready);
    // The four s1 questions make up the set; B1 is left out by the stage filter.
    EXPECT_EQ(start.count, 4);
    // The set is read in key order and shuffled in memory by the study view
    // (StudyHistory.RandomStudyShufflesTheSameQuestionsWithoutWritingTheBank): no key of the
    // bank is rewritten.
    EXPECT_TRUE(env.ctx.state.StudySql.endsWith(u8(" Order by 发表号 Asc ")));
    EXPECT_TRUE(study::ShuffledMode(env.ctx.state.StudyModeName));
    // s1 has no entry in the stage list here, so its name shows as empty brackets.
    EXPECT_EQ(env.ctx.state.StudyCaption, u8("随机学习  ---  学习阶段为：[]"));
    // All five rows still hold the key 5, so preparing a random study writes nothing to the bank.
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 总题库 Where 随机数 = 5")).toLongLong(), 5);
}

// ---- counting and keys ---------------------------------------------------------------------

TEST(StudySetCount, QuotesAndPercentInValuesStayValues) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    addQuestion(env, {"Q1", "O'Neil%"});
    addQuestion(env, {"Q2", "O'Neil%"});
    addQuestion(env, {"Q3", "O'Neilx"});
    addQuestion(env, {"Q4", "", "5%a"});
    addQuestion(env, {"Q5", "", "50"});
    addQuestion(env, {"Q6", "", "5_"});
    const QString select = u8("Select 发表号 From 总题库 ");

    // Equality matches the quote and percent literally: Q1 and Q2 match, Q3 does not.
    setSelection(env.ctx, "O'Neil%", "", "", "");
    EXPECT_EQ(study::CountRecords(env.ctx, select + study::WhereClause(env.ctx)), 2);
    setSelection(env.ctx, "", "5%", "", "");
    // The escaped '%' matches only a literal percent: "5%a" matches, "50" does not.
    EXPECT_EQ(study::CountRecords(env.ctx, select + study::WhereClause(env.ctx)), 1);
    setSelection(env.ctx, "", "5_", "", "");
    // Only "5_" matches, not "50", so '_' is also taken literally.
    EXPECT_EQ(study::CountRecords(env.ctx, select + study::WhereClause(env.ctx)), 1);
}

TEST(StudySetCount, DatabaseErrorCountsZero) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    addQuestion(env, {"Q1", "P1"});
    // A failing query gives 0 and no exception. The valid query on the next line shows that the
    // connection is still usable afterwards.
    EXPECT_EQ(study::CountRecords(env.ctx, u8("Select 发表号 From 没有这张表")), 0);
    EXPECT_EQ(study::CountRecords(env.ctx, u8("Select 发表号 From 总题库")), 1);
}

TEST(StudySetRandomKeys, RewritesOnlyTheSelectedRowsWithFreshKeys) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    for (int i = 0; i < 50; ++i) {
        addQuestion(env, {qPrintable(u8("A%1").arg(i)), "P1"});
    }
    addQuestion(env, {"B1", "P2"});
    env.exec(u8("Update 总题库 Set 随机数 = 5"));
    setSelection(env.ctx, "P1", "", "", "");
    const QString where = study::WhereClause(env.ctx);
    const QString keys = u8("Select 随机数 From 总题库 Where 试卷号 = 'P1' Order by 发表号");

    // The return value is the number of rows rewritten: the 50 P1 rows, not B1.
    EXPECT_EQ(study::RefreshRandomKeys(env.ctx, where), 50);
    const db::Rows first = env.db()->query(keys);
    QSet<double> distinct;
    for (int i = 0; i < first.size(); ++i) {
        const double key = first.value(i, 0).toDouble();
        EXPECT_GE(key, 0.0);
        EXPECT_LT(key, 1.0);
        distinct.insert(key);
    }
    // Keys lie in [0, 1). The limit of 45 allows for an occasional repeated key among the 50.
    EXPECT_GT(distinct.size(), 45) << "keys should hardly ever repeat";
    EXPECT_EQ(env.scalar(u8("Select 随机数 From 总题库 Where 发表号 = 'B1'")).toDouble(), 5.0);

    // A second call draws new keys again rather than keeping the first ones.
    EXPECT_EQ(study::RefreshRandomKeys(env.ctx, where), 50);
    const db::Rows second = env.db()->query(keys);
    int changed = 0;
    for (int i = 0; i < second.size(); ++i) {
        changed += second.value(i, 0) != first.value(i, 0) ? 1 : 0;
    }
    EXPECT_GT(changed, 45) << "a second random study must get a new order";
}

TEST(StudySetRandomKeys, EmptyWhereTakesTheWholeBankAndNoRowsGiveZero) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    // With an empty where clause the whole bank is taken; an empty bank gives 0.
    EXPECT_EQ(study::RefreshRandomKeys(env.ctx, QString()), 0);
    addQuestion(env, {"Q1", "P1"});
    addQuestion(env, {"Q2", "P2"});
    EXPECT_EQ(study::RefreshRandomKeys(env.ctx, QString()), 2);
    // A where clause that matches no row also gives 0.
    EXPECT_EQ(study::RefreshRandomKeys(env.ctx, u8(" Where ( 试卷号 = 'P9' ) ")), 0);
}

TEST(StudySetRandomKeys, JoinsTheCallersTransaction) {
    TestEnv env(TestEnv::Data::SchemaOnly);
    addQuestion(env, {"Q1", "P1"});
    env.exec(u8("Update 总题库 Set 随机数 = 5"));
    const db::ConnectionPtr connection = env.db();
    {
        db::Transaction transaction(*connection);
        // The On form runs on the caller's connection inside its transaction. The transaction ends
        // without a commit when it leaves scope, so the key is back to 5.
        EXPECT_EQ(study::RefreshRandomKeysOn(*connection, QString()), 1);
    }  // rolled back
    EXPECT_EQ(env.scalar(u8("Select 随机数 From 总题库")).toDouble(), 5.0);
}

// ---- filter statistics ---------------------------------------------------------------------

class FilterStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A picture counts if either picture column holds a non-blank type. Q1, Q2 and Q4 have
        // one; Q3's is blank.
        addQuestion(env, {"Q1", "P1", "s1", "c1", "d1", "jpg"});
        addQuestion(env, {"Q2", "P1", "s1", "c1", "d1", "", "png"});
        addQuestion(env, {"Q3", "P1", "s1", "c1", "d1", " "});  // a blank type is no picture
        addQuestion(env, {"Q4", "P2", "s1", "c2", "d2", "gif"});
        addQuestion(env, {"Q5", "P2", "s2", "c1", "d10"});  // "d1" is a prefix of "d10"
    }
    TestEnv env{TestEnv::Data::SchemaOnly};
};

TEST_F(FilterStatisticsTest, CountsAllQuestionsWithoutFilters) {
    setSelection(env.ctx, "", "", "", "");
    const study::FilterStats stats = study::FilterStatistics(env.ctx);
    // Without filters all five questions count, and three of them have pictures.
    EXPECT_EQ(stats.total, 5);
    EXPECT_EQ(stats.withPictures, 3);
}

TEST_F(FilterStatisticsTest, CountsByFiltersAndIgnoresTheCurrentPaper) {
    // The paper P2 is ignored here. The category is trimmed to c1, and d1 matches as a prefix, so
    // Q1, Q2, Q3 and Q5 (d10) count, 4 in all. Of these, Q1 and Q2 have pictures.
    setSelection(env.ctx, "P2", "", " c1 ", "d1");
    const study::FilterStats stats = study::FilterStatistics(env.ctx);
    EXPECT_EQ(stats.total, 4);
    EXPECT_EQ(stats.withPictures, 2);
}

}  // namespace
