/*
 * Turns the user's selection and a study mode into the SQL, caption and mode name the study view
 * reads from ProgramState, and counts the rows selected. The condition comes from the current
 * paper when one is set, otherwise from the difficulty, stage and category filters; Review mode
 * instead takes the wrong-question book's due condition. FilterStatistics, CountRecords and
 * RefreshRandomKeys report database errors as zeros after logging them, while RefreshRandomKeysOn
 * lets them reach its caller. prepareStudy and prepareQuestionStudy write StudySql, StudyModeName
 * and StudyCaption before counting, so those fields hold the new selection even when it is empty.
 */
#include "records/StudySet.h"

#include "app/Log.h"

#include "records/ListTables.h"

#include "app/Text.h"
#include "records/UserState.h"
#include "records/WrongBook.h"
#include "db/Error.h"
#include "db/Sql.h"

#include <QStringList>

#include <algorithm>
#include <tuple>
#include <utility>

namespace study {

namespace {

// Each counting or updating connection gets this command timeout before its statement runs.
constexpr int kCommandTimeoutSeconds = 15;

const QString kAnd = QStringLiteral(" And ");
// A question passes when either picture column sorts after a single blank. An empty or NULL column
// fails the comparison.
const QString kPictureTest = QStringLiteral("(图片 > ' ' or 图片2 > ' ')");

// The difficulty, stage and category terms, in that order, for the filters that are set.
QString FilterTerms(const Context& ctx) {
    const app::CurrentUserRecord& user = ctx.state.CurrentUser;
    const std::pair<QString, QString> filters[] = {
        {QStringLiteral("难度"), user.DifficultyFilter},
        {QStringLiteral("阶段"), user.StageFilter},
        {QStringLiteral("类别"), user.CategoryFilter},
    };
    QStringList terms;
    // Blank filters are skipped. Difficulty and category set with stage blank give two prefix
    // terms joined by " And ".
    for (const auto& [column, raw] : filters) {
        const QString value = text::trimSpaces(raw);
        if (text::isSet(value)) {
            terms << db::sql::likePrefix(column, value);
        }
    }
    return terms.join(kAnd);
}

QString Wrapped(const QString& condition) {
    return QStringLiteral(" Where ( ") + condition + QStringLiteral(" ) ");
}

// A uniform key in [0, 1). SQLite's random() is a 64-bit integer: its low 53 bits over 2^53
// are exact in a double, so the value never rounds up to 1 and ties are rare even over a
// large bank.
QString RandomKeyExpression(db::Backend backend) {
    // PostgreSQL's random() already returns a double in [0, 1), so only SQLite needs the scaling.
    return backend == db::Backend::Postgres
               ? QStringLiteral("random()")
               : QStringLiteral("((random() & 9007199254740991) / 9007199254740992.0)");
}

// Database errors are not caught here. CountRecords and FilterStatistics trap them.
long CountOn(Context& ctx, const QString& sql) {
    const db::ConnectionPtr connection = ctx.openLocal();
    connection->setTimeoutSeconds(kCommandTimeoutSeconds);
    return static_cast<long>(connection->count(sql));
}

// The name of `code` in a list table, found by exact match; "" for a code without an entry,
// so an unknown code shows as an empty name rather than a wrong one.
QString ListNameOf(const Context& ctx, app::ListKind kind, const QString& code) {
    const int index = records::ListIndexOfCode(ctx.state, kind, code);
    // A negative index means the code has no list entry.
    return index < 0 ? QString() : ctx.state.list(kind).Names.at(index);
}

QString StagePart(const Context& ctx, StudyMode mode, const QString& stage) {
    if (mode == StudyMode::Sequential) {
        return QStringLiteral("按设定的｛学习阶段｝学习");
    }
    return QStringLiteral("学习阶段为：[") + ListNameOf(ctx, app::ListKind::Stage, stage) +
           QStringLiteral("]");
}

QString CategoryPart(const Context& ctx, const QString& category) {
    return QStringLiteral("专业类别为：[") + ListNameOf(ctx, app::ListKind::Category, category) +
           QStringLiteral("]");
}

}  // namespace

QString FilterCondition(const Context& ctx) {
    const QString paperId = text::trimSpaces(ctx.state.CurrentUser.PaperId);
    // A set paper wins: the filters are then left out entirely, and the paper id enters the SQL
    // only through db::sql::quote.
    if (text::isSet(paperId)) {
        return QStringLiteral(" 试卷号 = ") + db::sql::quote(paperId);
    }
    return FilterTerms(ctx);
}

QString WhereClause(const Context& ctx) {
    const QString condition = FilterCondition(ctx);
    return text::isSet(condition) ? Wrapped(condition) : QString();
}

QString OrderClause(const QString& mode) {
    static const std::tuple<QString, QString, QString> orders[] = {
        {QStringLiteral("顺序"), QStringLiteral("1"), QStringLiteral("试卷号, 排序, 发表号")},
        {QStringLiteral("题型"), QStringLiteral("2"), QStringLiteral("性质, 排序")},
        {QStringLiteral("难点"), QStringLiteral("3"),
         QStringLiteral("答对数, 答题数 Desc, 试卷号 Desc, 排序")},
        {QStringLiteral("陌生"), QStringLiteral("4"), QStringLiteral("答题数, 答对数")},
        {QStringLiteral("用户"), QStringLiteral("5"), QStringLiteral("发表号 Asc")},
        {QStringLiteral("随机"), QStringLiteral("6"), QStringLiteral("随机数 Asc")},
        {QStringLiteral("任意"), QStringLiteral("7"), QStringLiteral("Rnd(排序)")},
    };
    // A mode matches by its word or its digit: "3" and "难点" both give " Order by 答对数, 答题数 Desc,
    // 试卷号 Desc, 排序 ".
    for (const auto& [word, digit, columns] : orders) {
        if (mode == word || mode == digit) {
            return QStringLiteral(" Order by ") + columns + QStringLiteral(" ");
        }
    }
    return {};
}

long CountRecords(Context& ctx, const QString& sql) {
    try {
        return CountOn(ctx, sql);
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "CountRecords", error);
        return 0;
    }
}

long RefreshRandomKeysOn(db::Connection& connection, const QString& where) {
    // One statement over the whole selection: the engine draws the keys itself, which costs
    // next to nothing beyond the bare update, however large the set.
    const QString update = QStringLiteral("Update 总题库 Set 随机数 = ") +
                           RandomKeyExpression(connection.backend()) + u' ' + where;
    // Inside the caller's open transaction, the update commits or rolls back with the caller's
    // work, and no second transaction is started.
    if (connection.inTransaction()) {
        return static_cast<long>(connection.exec(update));
    }
    db::Transaction transaction(connection);
    const qint64 changed = connection.exec(update);
    transaction.commit();
    return static_cast<long>(changed);
}

long RefreshRandomKeys(Context& ctx, const QString& where) {
    try {
        const db::ConnectionPtr connection = ctx.openLocal();
        connection->setTimeoutSeconds(kCommandTimeoutSeconds);
        return RefreshRandomKeysOn(*connection, where);
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "RefreshRandomKeys", error);
        return 0;
    }
}

FilterStats FilterStatistics(Context& ctx) {
    // FilterTerms rather than FilterCondition, so the statistics describe the filters even while a
    // paper is selected. With no filter set, the picture count still needs its own Where.
    const QString condition = FilterTerms(ctx);
    const bool filtered = text::isSet(condition);
    const QString plain = filtered ? Wrapped(condition) : QString();
    const QString pictures = filtered ? Wrapped(condition + kAnd + kPictureTest)
                                      : QStringLiteral(" Where ") + kPictureTest + u' ';
    const QString select = QStringLiteral("Select 发表号 From 总题库 ");
    FilterStats stats;
    // Both counts share one try: if the second fails, both are reported as zero rather than a
    // total without its picture count.
    try {
        stats.total = CountOn(ctx, select + plain);
        stats.withPictures = CountOn(ctx, select + pictures);
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "FilterStatistics", error);
        return {};
    }
    return stats;
}

QString StudyColumns() {
    return QStringLiteral(
        " 用户号,表情号,信誉度,位置,阶段,类别,性质,难度,排序,发表号,试卷号,问题,选A,选B,选C,选D,"
        "选E,图片,答案,解答,图片2,虚拟金,答对数,答题数,得分数,下载数 ");
}

QString ModeWord(StudyMode mode) {
    switch (mode) {
        case StudyMode::Sequential:
            return QStringLiteral("顺序");
        case StudyMode::Difficult:
            return QStringLiteral("难点");
        case StudyMode::Random:
            return QStringLiteral("随机");
        case StudyMode::Review:
            return QStringLiteral("错题");
    }
    return {};
}

QString ModeLabel(StudyMode mode) {
    // Review is labelled as a review, not as "错题学习".
    if (mode == StudyMode::Review) {
        return QStringLiteral("错题复习  ---  ");
    }
    return ModeWord(mode) + QStringLiteral("学习  ---  ");
}

bool ShuffledMode(const QString& modeName) {
    // prepareStudy stores the part of ModeLabel before the first blank, so Random mode's
    // StudyModeName is "随机学习", the text this compares with.
    return modeName == ModeWord(StudyMode::Random) + QStringLiteral("学习");
}

QString SelectionDescription(Context& ctx, StudyMode mode) {
    const QString paperId = text::trimSpaces(ctx.state.CurrentUser.PaperId);
    if (text::isSet(paperId)) {
        // The current paper is loaded first so that its name is read from fresh state, not from a
        // paper left over from before.
        app::LoadCurrentPaper(ctx, paperId);
        return ctx.state.CurrentPaper.Name;
    }
    const QString stage = text::trimSpaces(ctx.state.CurrentUser.StageFilter);
    const QString category = text::trimSpaces(ctx.state.CurrentUser.CategoryFilter);
    QStringList parts;
    // Stage and category set give "学习阶段为：[name] + 专业类别为：[name]". In Sequential mode, the stage
    // part is the fixed text instead of the stage's name.
    if (text::isSet(stage)) {
        parts << StagePart(ctx, mode, stage);
    }
    if (text::isSet(category)) {
        parts << CategoryPart(ctx, category);
    }
    return parts.isEmpty() ? QStringLiteral("综合学习本地数据库中的相关试题")
                           : parts.join(QStringLiteral(" + "));
}

namespace {

QString StudyWhere(Context& ctx, StudyMode mode) {
    if (mode == StudyMode::Review) {
        // Review ignores the paper and the filters: only the user's questions due on today's date
        // by the context clock are selected.
        return Wrapped(records::DueCondition(ctx.state.CurrentUser.UserId, ctx.clock.now().date()));
    }
    return WhereClause(ctx);
}

QString StudyOrder(StudyMode mode) {
    switch (mode) {
        case StudyMode::Random:
            // The study view shuffles the keys; key order costs nothing to read.
            return OrderClause(QStringLiteral("用户"));
        case StudyMode::Review:
            return OrderClause(QStringLiteral("顺序"));
        default:
            return OrderClause(ModeWord(mode));
    }
}

}  // namespace

// The question key enters the SQL through db::sql::quote.
StudyStart prepareQuestionStudy(Context& ctx, const QString& questionId) {
    ctx.state.StudySql = QStringLiteral("Select ") + StudyColumns() +
                         QStringLiteral(" From 总题库 Where ( 发表号 = ") +
                         db::sql::quote(questionId) + QStringLiteral(" ) ");
    ctx.state.StudyModeName = QStringLiteral("单题学习");
    ctx.state.StudyCaption = QStringLiteral("单题学习  ---  ") + questionId;
    StudyStart start;
    start.count = CountRecords(ctx, ctx.state.StudySql);
    // A database error also counts 0, so it shows the same not-found message.
    start.ready = start.count >= 1;
    if (!start.ready) {
        ctx.dialogs.message(QStringLiteral("这道题已不在本地题库中。"));
    }
    return start;
}

StudyStart prepareStudy(Context& ctx, StudyMode mode) {
    StudyStart start;
    {
        // The busy pointer covers building and counting only; its scope closes before any message
        // is shown.
        const app::BusyPointer busy(ctx.dialogs);
        ctx.state.StudySql = QStringLiteral("Select ") + StudyColumns() +
                             QStringLiteral(" From 总题库") + u' ' + StudyWhere(ctx, mode) + u' ' +
                             StudyOrder(mode);
        // The label cut at its first blank: "顺序学习  ---  " gives "顺序学习", and Review gives "错题复习".
        ctx.state.StudyModeName = ModeLabel(mode).section(u' ', 0, 0);
        ctx.state.StudyCaption =
            ModeLabel(mode) + (mode == StudyMode::Review ? QStringLiteral("今日到期的错题")
                                                         : SelectionDescription(ctx, mode));
        start.count = CountRecords(ctx, ctx.state.StudySql);
    }
    start.ready = start.count >= 1;
    if (!start.ready) {
        ctx.dialogs.message(
            mode == StudyMode::Review
                ? QStringLiteral("今天没有需要复习的错题。")
                : QStringLiteral(
                      "按你当前设定的选择条件，本地数据库中无对应记录，请重新设置你的选择条件！"));
    }
    return start;
}

}  // namespace study
