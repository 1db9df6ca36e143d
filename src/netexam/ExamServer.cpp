/*
 * Maps each networked-exam operation onto one named server function through askRows, askNumber and
 * askText, and copies returned rows into ctx.state's ExamCategory and ExamineeRecord. Both loads
 * reset their record first, and the copy helpers skip null or empty columns, so a missing value
 * keeps its starting value rather than a previous examinee's. The examinee's own operations first
 * check locally that the exam token in ctx.state belongs to the named pair, and ask the server
 * only when it does. Results reach callers as plain failure values: -1, 0, false or an empty
 * string.
 */
#include "netexam/ExamServer.h"

#include "netexam/ServerCalls.h"
#include "db/Dialect.h"
#include "db/Rows.h"

#include <QRegularExpression>

#include <optional>

namespace netexam {

namespace {

using app::ExamGroup;
using app::examGroupCount;

// Column names of the groups, as in 考类表 and 考生表: <prefix>题数, 题分, 对数.
const std::array<QString, examGroupCount> groupPrefixes{
    QStringLiteral("知识"), QStringLiteral("判断"), QStringLiteral("单选"),
    QStringLiteral("多选"), QStringLiteral("填空"), QStringLiteral("解答")};

// Empty text leaves the field as it was, so after a reset the starting value stays.
void copyText(const db::Rows& rows, const QString& column, QString& field) {
    const QString value = rows.text(0, column);
    if (!value.isEmpty()) {
        field = value;
    }
}

template <typename Number>
void copyNumber(const db::Rows& rows, const QString& column, Number& field) {
    // A null column is skipped. Otherwise the value is read as a real and cast to the field's
    // type, e.g. 2.5 into an int field gives 2.
    if (!rows.value(0, column).isNull()) {
        field = static_cast<Number>(rows.real(0, column));
    }
}

void copyDate(const db::Rows& rows, const QString& column, QDateTime& field) {
    field = db::toDateTime(rows.value(0, column), field);
}

void copyCategory(const db::Rows& rows, app::ExamCategoryRecord& c) {
    copyText(rows, QStringLiteral("单位"), c.Organisation);
    copyText(rows, QStringLiteral("选择串"), c.Selection);
    copyText(rows, QStringLiteral("条件串"), c.Condition);
    copyText(rows, QStringLiteral("排序串"), c.Ordering);
    copyText(rows, QStringLiteral("说明"), c.Note);
    copyNumber(rows, QStringLiteral("总题数"), c.TotalCount);
    // Each group reads two columns named by its prefix, e.g. g = 2 reads 单选题数 into Counts[2] and
    // 单选题分 into Points[2].
    for (int g = 0; g < examGroupCount; ++g) {
        copyNumber(rows, groupPrefixes[g] + QStringLiteral("题数"), c.Counts[g]);
        copyNumber(rows, groupPrefixes[g] + QStringLiteral("题分"), c.Points[g]);
    }
    copyNumber(rows, QStringLiteral("多选半分"), c.MultipleHalf);
    copyNumber(rows, QStringLiteral("总分钟数"), c.Minutes);
}

void copyExaminee(const db::Rows& rows, app::ExamineeFields& e) {
    // HasPassword and Finished are assigned directly rather than through the copy helpers, so a
    // null column sets them instead of keeping the old value.
    e.HasPassword = rows.value(0, QStringLiteral("有密码")).toBool();
    copyText(rows, QStringLiteral("姓名"), e.Name);
    copyText(rows, QStringLiteral("部门"), e.Department);
    copyText(rows, QStringLiteral("电话"), e.Phone);
    copyDate(rows, QStringLiteral("设置日"), e.SetupDate);
    copyDate(rows, QStringLiteral("考试日"), e.ExamDate);
    copyDate(rows, QStringLiteral("有效日"), e.ValidDate);
    // Finished is true only for a 考毕否 above zero.
    e.Finished = rows.integer(0, QStringLiteral("考毕否")) > 0;
    copyNumber(rows, QStringLiteral("百分分"), e.Percent);
    copyNumber(rows, QStringLiteral("总题分"), e.TotalPoints);
    copyNumber(rows, QStringLiteral("登录次数"), e.LoginCount);
    copyNumber(rows, QStringLiteral("考试分钟"), e.ExamMinutes);
    copyNumber(rows, QStringLiteral("已用分钟"), e.UsedMinutes);
    copyNumber(rows, QStringLiteral("考类排名"), e.Rank);
    // Same prefixes as the category, but with 对数 in place of 题分, e.g. g = 0 fills Groups[0] from
    // 知识题数 and 知识对数.
    for (int g = 0; g < examGroupCount; ++g) {
        copyNumber(rows, groupPrefixes[g] + QStringLiteral("题数"), e.Groups[g].Items);
        copyNumber(rows, groupPrefixes[g] + QStringLiteral("对数"), e.Groups[g].Right);
    }
    copyNumber(rows, QStringLiteral("总题数"), e.Total.Items);
    copyNumber(rows, QStringLiteral("总对数"), e.Total.Right);
}

// Whether the exam token is the given examinee's: the window names him, the token decides.
bool isLoggedInExaminee(const Context& ctx, const QString& examinee, const QString& category) {
    const app::ProgramState& s = ctx.state;
    // An empty token always fails. Names compare case-insensitively, so a token held for "ABC"
    // matches a window naming "abc".
    return !s.ExamSession.isEmpty() &&
           s.ExamSessionExaminee.compare(examinee, Qt::CaseInsensitive) == 0 &&
           s.ExamSessionCategory.compare(category, Qt::CaseInsensitive) == 0;
}

// The condition of a where-clause, in the server's dialect: " Where (x) " gives "(x)".
QString serverCondition(const QString& whereClause) {
    // The pattern is anchored and ends at a word boundary, so only a leading "where" word is
    // removed and a column such as "whereby" is left intact.
    static const QRegularExpression where(QStringLiteral("^\\s*where\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString condition = whereClause;
    condition.remove(where);
    // E.g. " Where (x) " loses " Where", is translated to the Postgres dialect and trimmed to
    // "(x)". A clause of just " Where " gives an empty condition.
    return db::translate(condition, db::Backend::Postgres).trimmed();
}

}  // namespace

void ResetExamCategory(Context& ctx) {
    ctx.state.ExamCategory = app::ExamCategoryRecord{};
}

void ResetExaminee(Context& ctx) {
    ctx.state.ExamineeRecord = app::ExamineeFields{};
}

int LoadExamCategory(Context& ctx, Caller caller, const QString& category) {
    // The record is reset before asking, so a failure or a missing row leaves the starting values
    // with only Name set.
    ResetExamCategory(ctx);
    ctx.state.ExamCategory.Name = category;
    const std::optional<db::Rows> rows = askRows(
        ctx, caller, "LoadExamCategory", QStringLiteral("lanvik_load_category"), {category});
    if (!rows) {
        return -1;
    }
    if (rows->isEmpty()) {
        return 0;
    }
    copyCategory(*rows, ctx.state.ExamCategory);
    return 1;
}

int LoadExaminee(Context& ctx, Caller caller, const QString& category, const QString& examinee) {
    ResetExaminee(ctx);
    ctx.state.ExamCategory.Name = category;
    ctx.state.ExamineeRecord.Examinee = examinee;
    // Before a login only the count is asked for. The record then holds nothing beyond the two
    // names set above.
    if (caller == Caller::Anyone) {
        return static_cast<int>(askNumber(ctx, caller, "LoadExaminee",
                                          QStringLiteral("lanvik_examinee_count"),
                                          {category, examinee}, -1, -1));
    }
    const std::optional<db::Rows> rows = askRows(
        ctx, caller, "LoadExaminee", QStringLiteral("lanvik_load_examinee"), {category, examinee});
    if (!rows) {
        return -1;
    }
    if (!rows->isEmpty()) {
        copyExaminee(*rows, ctx.state.ExamineeRecord);
    }
    // Capped at 3, e.g. five rows report 3, which callers still read as a duplicate.
    return static_cast<int>(qMin(rows->size(), 3));
}

long CountQuestions(Context& ctx, const QString& whereClause) {
    const QString condition = serverCondition(whereClause);
    // An empty condition returns -1 without a server call.
    if (condition.isEmpty()) {
        return -1;
    }
    const qint64 n = askNumber(ctx, Caller::User, "CountQuestions",
                               QStringLiteral("lanvik_count_questions"), {condition}, -2, -1);
    // Any negative answer becomes -1.
    return n < 0 ? -1 : static_cast<long>(n);
}

bool SaveUsedMinutes(Context& ctx, const QString& examinee, const QString& category, int minutes) {
    Q_UNUSED(minutes);
    // Checked locally first, so another examinee's name gets false without a server call.
    if (!isLoggedInExaminee(ctx, examinee, category)) {
        return false;
    }
    // The heartbeat takes no parameters: the examinee is known from the Caller::Examinee session.
    const qint64 used = askNumber(ctx, Caller::Examinee, "SaveUsedMinutes",
                                  QStringLiteral("lanvik_exam_heartbeat"), {}, -1, -1);
    if (used < 0) {
        return false;
    }
    // The record takes the server's count, not `minutes`.
    ctx.state.ExamineeRecord.UsedMinutes = static_cast<int>(used);
    return true;
}

bool FinishExam(Context& ctx, const QString& examinee, const QString& category, float percent) {
    Q_UNUSED(percent);
    if (!isLoggedInExaminee(ctx, examinee, category)) {
        return false;
    }
    const QString report =
        askText(ctx, Caller::Examinee, "FinishExam", QStringLiteral("lanvik_exam_submit"), {});
    // An empty report is the failure, and Finished then stays as it was.
    if (report.isEmpty()) {
        return false;
    }
    ctx.state.ExamineeRecord.Finished = true;
    return true;
}

bool DeleteExamSet(Context& ctx, const QString& examinee, const QString& category) {
    // Any non-negative answer counts as success, here and in RankCategory.
    return askNumber(ctx, Caller::User, "DeleteExamSet", QStringLiteral("lanvik_delete_exam_set"),
                     {category, examinee}, -1, -1) >= 0;
}

long RegeneratePasswords(Context& ctx, const QString& category, QList<IssuedPassword>* issued) {
    // No row is the refusal; a category without examinees is renewed once for nothing.
    const std::optional<db::Rows> rows = askRows(
        ctx, Caller::User, "RegeneratePasswords", QStringLiteral("lanvik_regenerate_passwords"),
        {category}, [](const db::Rows& r) { return r.isEmpty(); });
    if (!rows) {
        return 0;
    }
    // `issued` is cleared only on success, so a refusal leaves the caller's list as it was.
    if (issued) {
        issued->clear();
        for (int i = 0; i < rows->size(); ++i) {
            issued->append({static_cast<long>(rows->integer(i, QStringLiteral("主键"))),
                            rows->text(i, QStringLiteral("考试人")),
                            rows->text(i, QStringLiteral("密码"))});
        }
    }
    // The count is the number of rows returned, one per examinee given a password.
    return rows->size();
}

long GenerateExamSet(Context& ctx, const QString& examinee, const QString& category) {
    // The check reads the loaded ExamCategory, not the argument. A 条件串 of only spaces counts as
    // empty.
    if (ctx.state.ExamCategory.Condition.trimmed().isEmpty()) {
        return -1;
    }
    const qint64 n =
        askNumber(ctx, Caller::User, "GenerateExamSet", QStringLiteral("lanvik_generate_exam_set"),
                  {category, examinee}, -2, -1);
    return n < 0 ? -1 : static_cast<long>(n);
}

bool RankCategory(Context& ctx, const QString& category) {
    return askNumber(ctx, Caller::User, "RankCategory", QStringLiteral("lanvik_rank_category"),
                     {category}, -1, -1) >= 0;
}

QString CollateResult(Context& ctx, Caller caller, const QString& examinee,
                      const QString& category) {
    // An examinee's report comes from the parameterless result function after the local token
    // check. Other callers name the pair to the collate function.
    if (caller == Caller::Examinee) {
        if (!isLoggedInExaminee(ctx, examinee, category)) {
            return {};
        }
        return askText(ctx, caller, "CollateResult", QStringLiteral("lanvik_exam_result"), {});
    }
    return askText(ctx, caller, "CollateResult", QStringLiteral("lanvik_collate"),
                   {category, examinee});
}

}  // namespace netexam
