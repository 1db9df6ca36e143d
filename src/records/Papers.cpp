/*
 * Reads paper facts from 试卷库 and maintains its nine counter columns and the 排序 of a paper's
 * questions. The counters come from one SQL aggregate, counterCounts, written through a row-value
 * Update either for one paper or for every paper at once. The On variants take a connection so
 * they can run inside a caller's transaction; the Context variants open the local database inside
 * attempt.
 */
#include "records/Papers.h"

#include "app/Text.h"
#include "db/Rows.h"
#include "question/QuestionType.h"
#include "records/Access.h"

namespace records {

namespace {

// The nine counters of a paper, in the order of the columns they are written to. The
// groups of question types are the ones the counters are defined by.
const QString counterColumns = QStringLiteral(
    "知识题数,判断题数,单选题数,多选题数,填空题数,解答题数,总题数,未审题数,图片题数");
// Each term ends with a comma so the terms chain in counterColumns order; count skips the NULL
// that CASE yields for other rows.
QString countOf(std::initializer_list<question::TypeGroup> groups) {
    return QStringLiteral("count(CASE WHEN ") + question::TypeCondition(groups) +
           QStringLiteral(" THEN 1 END), ");
}

const QString& counterCounts() {
    using question::TypeGroup;
    // Built once. The last three terms count all rows, rows with 信誉度 below 5, and rows with either
    // picture column above one space.
    static const QString counts = countOf({TypeGroup::Knowledge}) +
                                  countOf({TypeGroup::TrueFalse}) + countOf({TypeGroup::Single}) +
                                  countOf({TypeGroup::Multiple}) + countOf({TypeGroup::FillIn}) +
                                  countOf({TypeGroup::Worked}) +
                                  QStringLiteral(
                                      "count(*), "
                                      "count(CASE WHEN 信誉度 < 5 THEN 1 END), "
                                      "count(CASE WHEN (图片 > ' ' or 图片2 > ' ') THEN 1 END)");
    return counts;
}

}  // namespace

QString PaperOwner(app::Context& ctx, const QString& paperId) {
    return attemptValue("PaperOwner", QString(), [&] {
        return ctx.openLocal()
            ->scalar(QStringLiteral("select 用户号 from 试卷库 where ( 编号 = ?)"), {paperId})
            .toString();
    });
}

QDateTime PaperReviewDate(app::Context& ctx, const QString& paperId) {
    // This fixed fallback is returned on failure and is also handed to toDateTime as its default.
    const QDateTime none(QDate(2000, 1, 1), QTime(0, 0));
    return attemptValue("PaperReviewDate", none, [&] {
        const QVariant date = ctx.openLocal()->scalar(
            QStringLiteral("select 审核日期 from 试卷库 where ( 编号 = ?)"), {paperId});
        return db::toDateTime(date, none);
    });
}

void LoadPaperList(app::Context& ctx) {
    app::PaperListRecord list;
    // Entry 0 of Names is set to a placeholder before any row is appended.
    list.Names[0] = QStringLiteral("　 　 　 　 　 　 ");
    // The copy is taken before the query, so a failure leaves only the placeholder instead of a
    // half-filled list.
    const app::PaperListRecord placeholderOnly = list;
    const app::Outcome loaded = attempt("LoadPaperList", [&] {
        const db::Rows rows = ctx.openLocal()->query(
            QStringLiteral("Select 编号,名称,总题数 From 试卷库 Order By 排序 Asc"));
        const QString missing = QStringLiteral("------");
        for (int i = 0; i < rows.size(); ++i) {
            // orDefault supplies "------" for a missing id or name; Count is set only after every
            // row is appended.
            list.Ids << text::orDefault(rows.text(i, QStringLiteral("编号")), missing);
            list.Names << text::orDefault(rows.text(i, QStringLiteral("名称")), missing);
            list.Totals << static_cast<long>(rows.integer(i, QStringLiteral("总题数")));
        }
        list.Count = rows.size();
    });
    ctx.state.PaperList = loaded ? list : placeholderOnly;
}

app::Outcome RecountPaper(app::Context& ctx, const QString& paperId) {
    return attempt("RecountPaper", [&] { RecountPaperOn(*ctx.openLocal(), paperId); });
}

void RecountPaperOn(db::Connection& connection, const QString& paperId) {
    // paperId is bound twice: once for the questions counted, once for the paper row updated.
    connection.exec(QStringLiteral("Update 试卷库 Set (") + counterColumns +
                        QStringLiteral(") = (select ") + counterCounts() +
                        QStringLiteral(" from 总题库 where ( 试卷号 = ? )) Where ( 编号 = ? )"),
                    {paperId, paperId});
}

app::Outcome RecountAllPapers(app::Context& ctx) {
    // One pass over the papers, each counted through the paper index of 总题库: as fast as
    // grouping the whole bank, and papers without questions come out as zeros.
    return attempt("RecountAllPapers", [&] { RecountAllPapersOn(*ctx.openLocal()); });
}

void RecountAllPapersOn(db::Connection& connection) {
    // The subquery is correlated on 总题库.试卷号 = 试卷库.编号, so each paper row gets only its own
    // questions' counts.
    connection.exec(QStringLiteral("Update 试卷库 Set (") + counterColumns +
                    QStringLiteral(") = (select ") + counterCounts() +
                    QStringLiteral(" from 总题库 where ( 总题库.试卷号 = 试卷库.编号 )) "
                                   "where ( 编号 > '' )"));
}

std::optional<long> RenumberPaper(app::Context& ctx, const QString& paperId) {
    // Row i of "Select 排序 From 总题库 Where ( 试卷号 = ? ) Order By 排序 Asc,发表号 Asc"
    // gets i × 10, in one statement.
    return attemptValue("RenumberPaper", std::optional<long>(), [&] {
        // Ties in 排序 are broken by 发表号: two questions with 排序 5 and keys A1, A2 become 10 and 20.
        // The value exec returns is passed back, and an error gives the empty optional.
        return std::optional<long>(static_cast<long>(ctx.openLocal()->exec(
            QStringLiteral("Update 总题库 Set 排序 = renumbered.n * 10 From ("
                           "Select 发表号 As k, row_number() Over (Order By 排序 Asc,发表号 Asc) "
                           "As n From 总题库 Where ( 试卷号 = ? )) As renumbered "
                           "Where ( 总题库.发表号 = renumbered.k )"),
            {paperId})));
    });
}

}  // namespace records
