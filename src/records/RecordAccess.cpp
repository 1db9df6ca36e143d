/*
 * Reads and updates the local database's papers, questions, users, code lists and mottoes for the
 * rest of the program, and keeps parts of the program state in step. Each public operation runs
 * inside guarded, so a failure becomes a fixed error value (false, 0, empty text or a default
 * date) instead of an exception or a message. Table and column names passed in by callers are
 * checked against localSchema before they reach SQL text, while values are bound as ? parameters.
 * Operations that take a database path and password go through openDirect; the rest use
 * ctx.openLocal().
 */
#include "records/RecordAccess.h"

#include "app/Text.h"
#include "db/Error.h"
#include "db/LocalDatabase.h"
#include "db/SqliteConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <exception>
#include <memory>

namespace records {

namespace {

// The owner name of records made without an account. The adoption SQL below spells the same name
// literally, so the two must change together.
const QString standaloneUser = QStringLiteral("单机用户");

// Runs one operation and turns any failure into its error value: no exception leaves an
// operation, and none shows a message.
template <typename Result, typename Body>
Result guarded(Result onError, Body&& body) {
    // Result is deduced from onError, so body must return exactly that type: guarded(0L, …) needs
    // a body returning long.
    try {
        return body();
    } catch (const std::exception&) {  // db::Error and anything the engine throws
        return onError;
    }
}

// Table and column names come from the callers as identifiers; only the local schema's own
// names may reach the SQL text.
const QHash<QString, QStringList>& localSchema() {
    // Built once on first use and shared by IsLocalTable and IsLocalColumn.
    static const QHash<QString, QStringList> schema = [] {
        // The five code-list tables share these columns; 列性质 adds 得分.
        const QString listColumns =
            QStringLiteral("编号 名称 英文名 排序 用否 用户号 父关联 父计数 平计数 子计数 释义");
        QHash<QString, QString> columns{
            {QStringLiteral("试卷库"),
             QStringLiteral("编号 名称 排序 用户号 父关联 位置 阶段 类别 性质 难度 位关联 总题数 "
                            "知识题数 判断题数 单选题数 多选题数 填空题数 解答题数 未审题数 "
                            "图片题数 修改否 信誉度 虚拟金 上传数 下载数 新建日期 修改日期 审核员 "
                            "审核日期 总分钟数 总得分数 备注")},
            {QStringLiteral("总题库"),
             QStringLiteral("发表号 试卷号 排序 用户号 表情号 信誉度 发表日期 修改日期 位置 阶段 "
                            "类别 性质 难度 近关联 答案 图片 图片2 答题秒数 修改数 答题数 答对数 "
                            "得分数 上传数 下载数 评价数 评价分 报错人 审核员 审核日期 评金员 "
                            "虚拟金 随机数 报错信息 问TXT 问题 选A 选B 选C 选D 选E 解答 位图 "
                            "位图2")},
            {QStringLiteral("用户表"),
             QStringLiteral(
                 "用户号 密码 信誉度 位关联 位置 阶段 类别 性质 难度 排序 考题数 考试分钟 "
                 "已用分钟 背景色 试卷号 总题号 考题号 得分选项 判断题数 单选题数 "
                 "多选题数 填空题数 解答题数 判断得分 单选得分 多选得分 填空得分 "
                 "解答得分 得分来源 知识选项 附加选项")},
            {QStringLiteral("考题库"),
             QStringLiteral("主键 考类 顺序号 考试人 发表号 性质 正确答案 考试回答 答题秒数 得分数 "
                            "考试得分 考试时间 标记人 附加")},
            {QStringLiteral("导出库"),
             QStringLiteral("用户号 位置 阶段 类别 性质 难度 试卷号 排序 发表号 得分数 虚拟金 "
                            "随机数")},
            {QStringLiteral("格言表"), QStringLiteral("编号 格言 备注")},
            {QStringLiteral("版本表"),
             QStringLiteral("软件ID 软件名称 软件显示 英文名称 英文显示 版权人 下载次数 新版号 "
                            "新版日期 新版说明 原版号 原版日期 原版说明 SQL数据库 Sql串地址 "
                            "链接域名 链接页面 升级地址 备注 本机分钟 本机计数 初用人 初用日期 "
                            "前次人 前次日期 本次人 本次日期 格式串")},
            {QStringLiteral("列位置"), listColumns},
            {QStringLiteral("列阶段"), listColumns},
            {QStringLiteral("列类别"), listColumns},
            {QStringLiteral("列性质"), listColumns + QStringLiteral(" 得分")},
            {QStringLiteral("列难度"), listColumns},
        };
        // Each space-separated string becomes a list, so a column check is an exact match against
        // a listed name.
        QHash<QString, QStringList> split;
        for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
            split.insert(it.key(), it.value().split(u' '));
        }
        return split;
    }();
    return schema;
}

// Throws rather than returning a flag, so guarded turns an unknown name into the operation's error
// value before any SQL runs.
QString checkedTable(const QString& table) {
    if (!IsLocalTable(table)) {
        throw db::Error(QStringLiteral("not a table of the local database: ") + table);
    }
    return table;
}

QString checkedColumn(const QString& table, const QString& column) {
    if (!IsLocalColumn(table, column)) {
        throw db::Error(QStringLiteral("not a column of %1: %2").arg(table, column));
    }
    return column;
}

// Unifies separators, makes the path absolute and removes dot segments, so "db/../db/a.db" and
// "db/a.db" compare equal.
QString normalPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(path)).absoluteFilePath());
}

// The database file opened directly with its own password. The program's own database goes
// through the shared connections, whose password is checked once per run.
db::ConnectionPtr openDirect(app::Context& ctx, const QString& path, const QString& password) {
    // Path and password must both match. The same file with a different password is opened
    // separately and checked.
    if (normalPath(path) == normalPath(ctx.state.DatabasePath) &&
        password == ctx.state.DatabasePassword) {
        return ctx.openLocal();
    }
    // ExistingOnly means a wrong path fails instead of creating an empty database.
    auto connection =
        std::make_shared<db::SqliteConnection>(path, db::SqliteConnection::OpenMode::ExistingOnly);
    // A wrong password throws, and the caller's guarded turns that into its error value.
    if (!db::local::passwordMatches(*connection, password)) {
        throw db::Error(QStringLiteral("wrong database password"));
    }
    return connection;
}

qint64 countRows(app::Context& ctx, const QString& sql, const db::Params& params) {
    return ctx.openLocal()->count(sql, params);
}

// User ids compare without regard to case: "ABC" and "abc" are the same user.
bool sameUser(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A key that carries the standalone user's name, as the database rewrites it.
QString adoptedKey(const QString& key, const QString& newUser) {
    // Only keys that start with the name are rewritten, matching the SQL's like '…%' test. replace
    // then changes every occurrence in the key, as the SQL replace does.
    if (!key.startsWith(standaloneUser)) {
        return key;
    }
    QString rewritten = key;
    return rewritten.replace(standaloneUser, newUser);
}

}  // namespace

bool IsLocalTable(const QString& table) {
    return localSchema().contains(table);
}

bool IsLocalColumn(const QString& table, const QString& column) {
    const auto it = localSchema().constFind(table);
    return it != localSchema().cend() && it->contains(column);
}

bool SetUserPassword(Context& ctx, const QString& userId, const QString& password) {
    // The server has taken the new password already; the current user needs it for this run
    // whether or not a local row mirrors the account.
    if (sameUser(userId, ctx.state.CurrentUser.UserId)) {
        ctx.state.CurrentUser.Password = password;
    }
    // True only when a row of 用户表 matched; the in-memory password above is set either way.
    return guarded(false, [&] {
        return ctx.openLocal()->exec(
                   QStringLiteral("Update 用户表 Set 密码 = '' Where ( 用户号 = ? )"), {userId}) >
               0;
    });
}

QString PaperOwner(Context& ctx, const QString& paperId) {
    return guarded(QString(), [&] {
        return ctx.openLocal()
            ->scalar(QStringLiteral("select 用户号 from 试卷库 where ( 编号 = ?)"), {paperId})
            .toString();
    });
}

QDateTime PaperReviewDate(Context& ctx, const QString& paperId) {
    // The same fixed date serves as the error value and as the fallback when the column holds no
    // date.
    const QDateTime none(QDate(2000, 1, 1), QTime(0, 0));
    return guarded(none, [&] {
        const QVariant date = ctx.openLocal()->scalar(
            QStringLiteral("select 审核日期 from 试卷库 where ( 编号 = ?)"), {paperId});
        return db::toDateTime(date, none);
    });
}

QString ListName(Context& ctx, ListKind list, const QString& code) {
    return guarded(QString(), [&] {
        // The table name comes from a ListKind through app::listTableName, not from caller text;
        // the code itself is bound as a parameter.
        const db::Rows rows = ctx.openLocal()->query(QStringLiteral("select top 1 名称 from ") +
                                                         app::listTableName(list) +
                                                         QStringLiteral(" where ( 编号 = ?)"),
                                                     {code});
        // Three outcomes: empty when no row exists, a single space when the row's name is not set,
        // otherwise the name. Callers can tell a missing code from a blank name.
        if (rows.isEmpty()) {
            return QString();
        }
        const QString name = rows.text(0, QStringLiteral("名称"));
        return text::isSet(name) ? name : QStringLiteral(" ");
    });
}

bool ClearAnswerStats(Context& ctx, const QString& table, const QString& where) {
    return guarded(false, [&] {
        // where is appended as given after the set list, so it must carry its own where keyword.
        // An unset where updates every row of the table.
        QString sql = QStringLiteral("update ") + checkedTable(table) +
                      QStringLiteral(" set 答题数 = 0, 答对数 = 0 ");
        if (text::isSet(where)) {
            sql += where + u' ';
        }
        // An empty selection counts as a failure, as callers expect.
        return ctx.openLocal()->exec(sql) > 0;
    });
}

long CountListRows(Context& ctx, const QString& databasePath, ListKind list,
                   const QString& password) {
    return guarded(0L, [&] {
        const db::ConnectionPtr connection = openDirect(ctx, databasePath, password);
        // Counts only the enabled rows, those with 用否 = true.
        return static_cast<long>(connection->count(QStringLiteral("select * from ") +
                                                   app::listTableName(list) +
                                                   QStringLiteral(" where (用否 = true)")));
    });
}

bool LoadListTable(Context& ctx, const QString& databasePath, ListKind list,
                   const QString& password, app::ListTable& table) {
    return guarded(false, [&] {
        const db::ConnectionPtr connection = openDirect(ctx, databasePath, password);
        const db::Rows rows =
            connection->query(QStringLiteral("select * from ") + app::listTableName(list) +
                              QStringLiteral(" where ( 用否 = true ) order by 排序 "));
        // n is the number of entries already in Codes. The other three arrays are grown to at
        // least n so every index i below is valid in all four.
        const qsizetype n = table.Codes.size();
        table.Names.resize(qMax(table.Names.size(), n));
        table.Parents.resize(qMax(table.Parents.size(), n));
        table.ChildCounts.resize(qMax(table.ChildCounts.size(), n));
        for (int i = 0; i < n; ++i) {
            if (i >= rows.size()) {
                return false;  // fewer rows than entries: what was read stays
            }
            table.Codes[i] = rows.text(i, QStringLiteral("编号"));
            table.Names[i] = rows.text(i, QStringLiteral("名称"));
            table.Parents[i] = rows.text(i, QStringLiteral("父关联"));
            table.ChildCounts[i] = static_cast<long>(rows.integer(i, QStringLiteral("子计数")));
        }
        return true;
    });
}

bool RecordExists(Context& ctx, const QString& table, const QString& column, const QString& value) {
    return guarded(false, [&] {
        // Both names are checked first, so an unknown table or column throws before SQL is built
        // and the result is false.
        const QString sql = QStringLiteral("select * from ") + checkedTable(table) +
                            QStringLiteral(" where ( ") + checkedColumn(table, column) +
                            QStringLiteral("=?)");
        return countRows(ctx, sql, {value}) > 0;
    });
}

bool UpdateAnswerStats(Context& ctx, const QString& databasePath, const QString& password,
                       const QString& table, const QString& questionId, bool correct) {
    return guarded(false, [&] {
        // coalesce counts a NULL counter as 0, so the first answer gives 1 rather than NULL.
        QString sql = QStringLiteral("update ") + checkedTable(table) +
                      QStringLiteral(" set 答题数 = coalesce(答题数, 0) + 1");
        if (correct) {
            sql += QStringLiteral(", 答对数 = coalesce(答对数, 0) + 1");
        }
        sql += QStringLiteral(" where ( 发表号=? )");
        // False when no question has the key or the database cannot be opened with the password.
        return openDirect(ctx, databasePath, password)->exec(sql, {questionId}) > 0;
    });
}

bool SetUserPaper(Context& ctx, const QString& databasePath, const QString& password,
                  const QString& userId, const QString& paperId) {
    return guarded(false, [&] {
        return openDirect(ctx, databasePath, password)
                   ->exec(QStringLiteral("update 用户表 set 试卷号 = ? where ( 用户号=? )"),
                          {paperId, userId}) > 0;
    });
}

bool SaveUsedMinutes(Context& ctx, long minutes) {
    return guarded(false, [&] {
        // The changed-row count is ignored. True means only that the statement ran, even when no
        // row matched the current user.
        ctx.openLocal()->exec(
            QStringLiteral("Update 用户表 Set 已用分钟 = ?  Where ( 用户号 = ? )"),
            {static_cast<qlonglong>(minutes), ctx.state.CurrentUser.UserId});
        return true;
    });
}

void LoadPaperList(Context& ctx) {
    app::PaperListRecord list;
    // The placeholder name sits at index 0 before any paper is appended.
    list.Names[0] = QStringLiteral("　 　 　 　 　 　 ");
    // Copied before the query, so a failure partway through the loop discards partly filled lists.
    const app::PaperListRecord placeholderOnly = list;
    const bool loaded = guarded(false, [&] {
        const db::Rows rows = ctx.openLocal()->query(
            QStringLiteral("Select 编号,名称,总题数 From 试卷库 Order By 排序 Asc"));
        const QString missing = QStringLiteral("------");
        for (int i = 0; i < rows.size(); ++i) {
            // An unset id or name shows as "------".
            list.Ids << text::orDefault(rows.text(i, QStringLiteral("编号")), missing);
            list.Names << text::orDefault(rows.text(i, QStringLiteral("名称")), missing);
            list.Totals << static_cast<long>(rows.integer(i, QStringLiteral("总题数")));
        }
        // Count is the number of papers read and does not include the placeholder.
        list.Count = rows.size();
        return true;
    });
    // A list that could not be read shows no papers rather than stale ones.
    ctx.state.PaperList = loaded ? list : placeholderOnly;
}

namespace {

// The nine counters of a paper, in the order of the columns they are written to. The
// groups of question types are the ones the counters are defined by.
const QString counterColumns = QStringLiteral(
    "知识题数,判断题数,单选题数,多选题数,填空题数,解答题数,总题数,未审题数,图片题数");
// Nine expressions in column order: 性质 '0' and '1' singly, '2' to '7' and '8' to '13' as groups,
// '14', '15', all rows, 信誉度 below 5, and rows with either type column above a space. A CASE
// without ELSE yields NULL, which count() skips, so each term counts only matching rows.
const QString counterCounts = QStringLiteral(
    "count(CASE WHEN 性质 = '0' THEN 1 END), "
    "count(CASE WHEN 性质 = '1' THEN 1 END), "
    "count(CASE WHEN (性质 = '2' or 性质 = '3' or 性质 = '4' or 性质 = '5' or 性质 = '6' or "
    "性质 = '7') THEN 1 END), "
    "count(CASE WHEN (性质 = '8' or 性质 = '9' or 性质 = '10' or 性质 = '11' or 性质 = '12' or "
    "性质 = '13') THEN 1 END), "
    "count(CASE WHEN 性质 = '14' THEN 1 END), "
    "count(CASE WHEN 性质 = '15' THEN 1 END), "
    "count(*), "
    "count(CASE WHEN 信誉度 < 5 THEN 1 END), "
    "count(CASE WHEN (图片 > ' ' or 图片2 > ' ') THEN 1 END)");

}  // namespace

bool RecountPaper(Context& ctx, const QString& paperId) {
    return guarded(false, [&] {
        // One row-value assignment sets all nine columns from a single subquery; the first ?
        // selects the questions and the second the paper. A paper without questions gets zeros,
        // because count over no rows is 0. The result is true once the statement runs, even when
        // no paper has the id.
        ctx.openLocal()->exec(QStringLiteral("Update 试卷库 Set (") + counterColumns +
                                  QStringLiteral(") = (select ") + counterCounts +
                                  QStringLiteral(" from 总题库 where ( 试卷号 = ? )) "
                                                 "Where ( 编号 = ? )"),
                              {paperId, paperId});
        return true;
    });
}

bool RecountAllPapers(Context& ctx) {
    // One pass over the papers, each counted through the paper index of 总题库: as fast as
    // grouping the whole bank, and papers without questions come out as zeros.
    return guarded(false, [&] {
        ctx.openLocal()->exec(QStringLiteral("Update 试卷库 Set (") + counterColumns +
                              QStringLiteral(") = (select ") + counterCounts +
                              QStringLiteral(" from 总题库 where ( 总题库.试卷号 = 试卷库.编号 )) "
                                             "where ( 编号 > '' )"));
        return true;
    });
}

long CountUserPapers(Context& ctx, const QString& userId) {
    return guarded(0L, [&] {
        // countRows runs a select and returns the number of rows it yields.
        return static_cast<long>(countRows(
            ctx, QStringLiteral("select 用户号 from 试卷库 Where ( 用户号 = ? )"), {userId}));
    });
}

long CountUserQuestions(Context& ctx, const QString& userId) {
    return guarded(0L, [&] {
        return static_cast<long>(countRows(
            ctx, QStringLiteral("select 用户号 from 总题库 Where ( 用户号 = ? )"), {userId}));
    });
}

namespace {

// Every ? is the new owner. Keys start with their owner's id, so the standalone user's keys
// are rewritten with the name replaced. Each table is rewritten in one pass: the owner, the
// paper and the key of a question are independent updates, and a row rewritten once instead
// of three times halves the time on a bank with pictures.
const QStringList& adoptionStatements() {
    // The four statements hold 2, 3, 2 and 1 placeholders in that order, all filled with the new
    // owner.
    static const QStringList statements{
        QStringLiteral("update 试卷库 set "
                       "用户号 = case when 用户号 = '单机用户' then ? else 用户号 end, "
                       "编号 = case when 编号 like '单机用户%' "
                       "then replace(编号, '单机用户', ?) else 编号 end "
                       "where ( 用户号 = '单机用户' or 编号 like '单机用户%' )"),
        QStringLiteral("update 总题库 set "
                       "用户号 = case when 用户号 = '单机用户' then ? else 用户号 end, "
                       "试卷号 = case when 试卷号 like '单机用户%' "
                       "then replace(试卷号, '单机用户', ?) else 试卷号 end, "
                       "发表号 = case when 发表号 like '单机用户%' "
                       "then replace(发表号, '单机用户', ?) else 发表号 end "
                       "where ( 用户号 = '单机用户' or 试卷号 like '单机用户%' or "
                       "发表号 like '单机用户%' )"),
        // Whatever points at a rewritten key follows it, so that no user loses the current
        // paper or question and a running practice test keeps its items.
        QStringLiteral("update 用户表 set "
                       "试卷号 = case when 试卷号 like '单机用户%' "
                       "then replace(试卷号, '单机用户', ?) else 试卷号 end, "
                       "总题号 = case when 总题号 like '单机用户%' "
                       "then replace(总题号, '单机用户', ?) else 总题号 end "
                       "where ( 试卷号 like '单机用户%' or 总题号 like '单机用户%' )"),
        QStringLiteral("update 考题库 set 发表号 = replace(发表号, '单机用户', ?) "
                       "where ( 发表号 like '单机用户%' )"),
    };
    return statements;
}

}  // namespace

bool AdoptStandaloneRecords(Context& ctx, const QString& newUser) {
    // An unset name is refused before any write, so keys are never rewritten to an empty owner.
    if (!text::isSet(newUser)) {
        return false;
    }
    const bool adopted = guarded(false, [&] {
        const db::ConnectionPtr connection = ctx.openLocal();
        // The four statements commit together. A throw from any of them leaves commit unreached,
        // and guarded returns false.
        db::Transaction transaction(*connection);
        for (const QString& sql : adoptionStatements()) {
            // Binds sql.count('?') copies of newUser: the 总题库 statement has three ? and gets three
            // copies.
            connection->exec(sql, db::Params(sql.count(u'?'), newUser));
        }
        transaction.commit();
        return true;
    });
    // The in-memory current paper and question follow the rewritten keys only after a commit,
    // using the same prefix rule as the SQL.
    if (adopted) {
        app::CurrentUserRecord& user = ctx.state.CurrentUser;
        user.PaperId = adoptedKey(user.PaperId, newUser);
        user.QuestionId = adoptedKey(user.QuestionId, newUser);
    }
    return adopted;
}

long RenumberPaper(Context& ctx, const QString& paperId) {
    // 0 stands both for a refused update and for a paper without questions.
    return TryRenumberPaper(ctx, paperId).value_or(0);
}

std::optional<long> TryRenumberPaper(Context& ctx, const QString& paperId) {
    // Row i of "Select 排序 From 总题库 Where ( 试卷号 = ? ) Order By 排序 Asc,发表号 Asc"
    // gets i × 10, in one statement.
    return guarded(std::optional<long>(), [&] {
        // row_number runs over the paper's questions ordered by 排序 then 发表号. Orders 5, 5 and 40
        // with keys b, a and c become a=10, b=20 and c=30. The result is the changed-row count
        // from exec.
        return std::optional<long>(static_cast<long>(ctx.openLocal()->exec(
            QStringLiteral("Update 总题库 Set 排序 = renumbered.n * 10 From ("
                           "Select 发表号 As k, row_number() Over (Order By 排序 Asc,发表号 Asc) "
                           "As n From 总题库 Where ( 试卷号 = ? )) As renumbered "
                           "Where ( 总题库.发表号 = renumbered.k )"),
            {paperId})));
    });
}

QString MottoText(Context& ctx, long number) {
    return guarded(QString(), [&] {
        // scalar yields the first column, 格言.
        return ctx.openLocal()
            ->scalar(QStringLiteral("Select 格言,备注 From 格言表 Where ( 编号 = ?)"),
                     {static_cast<qlonglong>(number)})
            .toString();
    });
}

bool ResetQuestionStats(Context& ctx, const QString& questionId) {
    return guarded(false, [&] {
        // As with the other writers here, true means only that the statement ran.
        ctx.openLocal()->exec(
            QStringLiteral("Update 总题库 Set 答对数=0, 答题数=5 Where ( 发表号 = ? )"),
            {questionId});
        return true;
    });
}

int ListIndexOfCode(const app::ProgramState& state, ListKind list, const QString& code) {
    const app::ListTable& table = state.list(list);
    // Searches only the first Count entries and never past the size of Codes, so a Count larger
    // than the array is not indexed past its end.
    const qsizetype n = qMin(static_cast<qsizetype>(table.Count), table.Codes.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (table.Codes.at(i) == code) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ListIndexOfName(const app::ProgramState& state, ListKind list, const QString& name) {
    const app::ListTable& table = state.list(list);
    const qsizetype n = qMin(static_cast<qsizetype>(table.Count), table.Names.size());
    // Both sides are trimmed with text::trimSpaces, so padding on either side does not prevent a
    // match. The result is -1 when no name matches.
    const QString wanted = text::trimSpaces(name);
    for (qsizetype i = 0; i < n; ++i) {
        if (text::trimSpaces(table.Names.at(i)) == wanted) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace records
