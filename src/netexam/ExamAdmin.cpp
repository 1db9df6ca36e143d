/*
 * Turns the administration windows' requests into calls of server functions and shapes what comes
 * back into grids, text tables, HTML and figures. Every server call goes through askCode (a
 * numeric code, with `failed` handed over for a failure) or askList (rows or nullopt), both made
 * as the user caller. Grid text is checked and converted column by column with CategoryFieldValue
 * before anything is sent, so a bad cell ends a save without a server call. The result helpers
 * work only on rows already fetched with ListExaminees and AuditTrail, so they need no context.
 */
#include "netexam/ExamAdmin.h"

#include "app/ServerApi.h"
#include "app/Text.h"
#include "db/Dialect.h"
#include "netexam/CategoryFields.h"
#include "netexam/ServerCalls.h"

#include <QSet>

#include <cmath>

namespace netexam {

namespace {

using Kind = CategoryField::Kind;

const QString keyColumn = QStringLiteral("主键");
const QString categoryColumn = QStringLiteral("考类");
const QString examineeColumn = QStringLiteral("考试人");
const QString conditionColumn = QStringLiteral("条件串");
const QString passwordColumn = QStringLiteral("密码");
const QString hasPasswordColumn = QStringLiteral("有密码");

// The six question groups, indexed the same way as ResultFigures::accuracy and GroupCaption; each
// prefix followed by 题数 or 对数 names an examinee column of items drawn or answered right.
const std::array<QString, 6> groupPrefixes{QStringLiteral("知识"), QStringLiteral("判断"),
                                           QStringLiteral("单选"), QStringLiteral("多选"),
                                           QStringLiteral("填空"), QStringLiteral("解答")};

// The examinee grid's columns and the kinds lanvik_save_examinee takes them as (主键 and the
// password are never sent).
struct ExamineeColumn {
    // A UTF-16 literal, turned into a QString with fromUtf16 wherever the name is compared or used
    // as a column.
    const char16_t* name;
    Kind kind;
    bool saved;
};
// The order counts twice: it is the column order of ExamineeGrid, and the saved entries, in this
// order, follow the key as the parameters of lanvik_save_examinee (16 of the 18 here, all but 主键
// and 密码).
const ExamineeColumn examineeColumns[] = {
    {u"主键", Kind::Integer, false},    {u"考类", Kind::Text, true},
    {u"考试人", Kind::Text, true},      {u"密码", Kind::Text, false},
    {u"姓名", Kind::Text, true},        {u"部门", Kind::Text, true},
    {u"电话", Kind::Text, true},        {u"设置日", Kind::Date, true},
    {u"考试日", Kind::Date, true},      {u"有效日", Kind::Date, true},
    {u"考毕否", Kind::Integer, true},   {u"百分分", Kind::Real, true},
    {u"总题分", Kind::Real, true},      {u"考试分钟", Kind::Integer, true},
    {u"已用分钟", Kind::Integer, true}, {u"考类排名", Kind::Integer, true},
    {u"总题数", Kind::Integer, true},   {u"总对数", Kind::Integer, true},
};

// `refusal` and `failed` go to askNumber with the parameters, and the number it gives back is
// narrowed to int.
int askCode(Context& ctx, const char* operation, const char* function, const db::Params& params,
            qint64 refusal = -1) {
    return static_cast<int>(askNumber(ctx, Caller::User, operation, QString::fromUtf8(function),
                                      params, refusal, failed));
}

std::optional<db::Rows> askList(Context& ctx, const char* operation, const char* function,
                                const db::Params& params) {
    return askRows(ctx, Caller::User, operation, QString::fromUtf8(function), params);
}

// The rows with only the named columns, in that order (missing ones NULL).
db::Rows project(const db::Rows& rows, const QStringList& columns) {
    QList<QVariantList> out;
    for (int r = 0; r < rows.size(); ++r) {
        QVariantList values;
        for (const QString& c : columns) {
            // A column the server did not send becomes a null cell so every row keeps the
            // requested shape; rows with columns A and B projected onto B and C give [B's value,
            // null].
            values << (rows.hasColumn(c) ? rows.value(r, c) : QVariant());
        }
        out << values;
    }
    return db::Rows(columns, out);
}

// Date-times are written through the dialect's text form and booleans as 1 or 0; anything else
// uses QVariant's own conversion, which gives empty text for a null.
QString cellText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::QDateTime:
            return db::dateTimeText(value.toDateTime());
        case QMetaType::Bool:
            return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        default:
            return value.toString();
    }
}

// Only whether a password is set is shown: 已设置, or empty text when not.
QString passwordShown(bool set) {
    return set ? QStringLiteral("已设置") : QString();
}

}  // namespace

// ---- categories -------------------------------------------------------------------------------

std::optional<db::Rows> ListCategories(Context& ctx) {
    // The server's list is cut to the grid columns in CategoryGridFields order: extra server
    // columns are dropped, missing ones come back null.
    const std::optional<db::Rows> rows = askList(ctx, "ListCategories", "lanvik_category_list", {});
    if (!rows) {
        return std::nullopt;
    }
    QStringList columns;
    for (const CategoryField& f : CategoryGridFields()) {
        columns << f.name;
    }
    return project(*rows, columns);
}

std::optional<QStringList> CategoryNames(Context& ctx) {
    const std::optional<db::Rows> rows = askList(ctx, "CategoryNames", "lanvik_category_list", {});
    if (!rows) {
        return std::nullopt;
    }
    QStringList names;
    for (int i = 0; i < rows->size(); ++i) {
        // Names that text::isSet rejects are left out; the others keep the server's order,
        // duplicates included.
        const QString name = rows->text(i, categoryColumn);
        if (text::isSet(name)) {
            names << name;
        }
    }
    return names;
}

std::optional<BadCell> CheckCategoryRow(const QHash<QString, QString>& cells) {
    for (const CategoryField& f : CategoryGridFields()) {
        // Only cells present in the map are checked, so a row holding just its changed cells can
        // pass; the first bad one in grid column order is reported.
        if (cells.contains(f.name) && !CategoryFieldValue(f, cells.value(f.name))) {
            return BadCell{f.name, cells.value(f.name)};
        }
    }
    return std::nullopt;
}

int SaveCategoryRow(Context& ctx, const QString& oldName, const QHash<QString, QString>& cells) {
    // A bad cell returns -3 before any server call.
    if (CheckCategoryRow(cells)) {
        return -3;
    }
    // The first two parameters are the old name (empty for a new row) and the new 考类 trimmed; a
    // missing 考类 cell reads as empty text.
    db::Params params{oldName, cells.value(categoryColumn).trimmed()};
    for (const CategoryField& f : CategorySaveFields()) {
        QVariant value =
            cells.contains(f.name) ? *CategoryFieldValue(f, cells.value(f.name)) : QVariant();
        if (f.name == conditionColumn) {
            // The condition is sent as translated text in the Postgres dialect, replacing the
            // value CategoryFieldValue gave for it.
            value = db::translate(cells.value(f.name), db::Backend::Postgres);
        }
        params << value;
    }
    return askCode(ctx, "SaveCategoryRow", "lanvik_save_category", params);
}

int DeleteCategory(Context& ctx, const QString& category) {
    return askCode(ctx, "DeleteCategory", "lanvik_delete_category", {category});
}

QString TestConditionMessage(Context& ctx, const QString& condition) {
    // An empty condition is answered with the message below without asking the server.
    if (!text::isSet(condition, QStringLiteral("     "))) {
        return QStringLiteral("条件串不能为空，请点击选择记录后，再进行测试！");
    }
    // The condition is wrapped as a where clause before counting; 难度>2 is passed as " Where (难度>2)
    // ".
    const long n =
        CountQuestions(ctx, QStringLiteral(" Where (") + condition + QStringLiteral(") "));
    return QStringLiteral("本次测试共返回【 ") + QString::number(n) + QStringLiteral(" 】行记录！");
}

// ---- examinees --------------------------------------------------------------------------------

std::optional<db::Rows> ListExaminees(Context& ctx, const QString& category, bool byRank) {
    // An empty category is sent as a null first parameter; byRank follows as the second.
    return askList(ctx, "ListExaminees", "lanvik_examinee_list",
                   {category.isEmpty() ? QVariant() : QVariant(category), byRank});
}

db::Rows ExamineeGrid(const db::Rows& examinees) {
    QStringList columns;
    for (const ExamineeColumn& c : examineeColumns) {
        columns << QString::fromUtf16(c.name);
    }
    db::Rows grid = project(examinees, columns);
    QList<QVariantList> rows;
    // The column list is fixed, so the position of 密码 is found once for every row.
    const int password = static_cast<int>(columns.indexOf(passwordColumn));
    for (int r = 0; r < grid.size(); ++r) {
        QVariantList values = grid.row(r);
        // 有密码 is not a grid column, so it is read from the source rows; project keeps row order,
        // so row r of the grid is row r of examinees.
        values[password] = passwordShown(examinees.value(r, hasPasswordColumn).toBool());
        rows << values;
    }
    return db::Rows(columns, rows);
}

std::optional<QStringList> CategoryExaminees(Context& ctx, const QString& category) {
    const std::optional<db::Rows> rows = ListExaminees(ctx, category, false);
    if (!rows) {
        return std::nullopt;
    }
    QStringList ids;
    QSet<QString> seen;
    for (int i = 0; i < rows->size(); ++i) {
        const QString id = rows->text(i, examineeColumn);
        // Ids are compared lowercased: "Ab" and "ab" count once and the spelling met first is
        // kept.
        if (!seen.contains(id.toLower())) {
            seen.insert(id.toLower());
            ids << id;
        }
    }
    return ids;
}

int AddExaminee(Context& ctx, const QString& category, const QString& examinee) {
    return askCode(ctx, "AddExaminee", "lanvik_add_examinee", {category, examinee});
}

int SaveExamineeRow(Context& ctx, long key, const QHash<QString, QString>& cells) {
    // The key goes first, then one parameter per saved column in examineeColumns order; an absent
    // cell is sent as NULL.
    db::Params params{static_cast<qint64>(key)};
    for (const ExamineeColumn& c : examineeColumns) {
        if (!c.saved) {
            continue;
        }
        const QString name = QString::fromUtf16(c.name);
        if (!cells.contains(name)) {
            params << QVariant();
            continue;
        }
        const std::optional<QVariant> value =
            CategoryFieldValue(CategoryField{name, c.kind}, cells.value(name));
        // 考类 and 考试人 present but blank are refused, although blank text would otherwise convert.
        const bool blankId = (name == categoryColumn || name == examineeColumn) &&
                             cells.value(name).trimmed().isEmpty();
        // Returning here sends nothing, so a single bad cell leaves the whole row unsaved.
        if (!value || blankId) {
            return -2;
        }
        params << *value;
    }
    return askCode(ctx, "SaveExamineeRow", "lanvik_save_examinee", params);
}

int DeleteExamineeRow(Context& ctx, long key) {
    return askCode(ctx, "DeleteExamineeRow", "lanvik_delete_examinee", {static_cast<qint64>(key)});
}

int DeleteCategorySets(Context& ctx, const QString& category) {
    return askCode(ctx, "DeleteCategorySets", "lanvik_delete_category_sets", {category});
}

int CollateCategory(Context& ctx, const QString& category) {
    return askCode(ctx, "CollateCategory", "lanvik_collate_category", {category});
}

std::optional<IssuedPassword> ReissuePassword(Context& ctx, long key) {
    // askRows is also given a test that is true for an empty result; an empty result still gives
    // nullopt below.
    const std::optional<db::Rows> rows =
        askRows(ctx, Caller::User, "ReissuePassword", QStringLiteral("lanvik_reissue_password"),
                {static_cast<qint64>(key)}, [](const db::Rows& r) { return r.isEmpty(); });
    if (!rows || rows->isEmpty()) {
        return std::nullopt;
    }
    // Only the first row of the answer is read.
    return IssuedPassword{static_cast<long>(rows->integer(0, keyColumn)),
                          rows->text(0, examineeColumn), rows->text(0, passwordColumn)};
}

GenerationResult GenerateSets(Context& ctx, const QString& category, const QStringList& examinees,
                              const std::function<void(int, int)>& progress,
                              const std::atomic<bool>& cancel) {
    GenerationResult result;
    const int total = static_cast<int>(examinees.size());
    for (const QString& examinee : examinees) {
        // Cancel is checked before each examinee, so a set already being drawn is finished before
        // stopping.
        if (cancel.load()) {
            result.cancelled = true;
            break;
        }
        // items sums whatever GenerateExamSet returns: three examinees giving 20, -1 and 20 make
        // 39.
        result.items += GenerateExamSet(ctx, examinee, category);
        ++result.examinees;
        if (progress) {
            // Called after each examinee with (done, total); when cancelled after two of five, the
            // last call was (2, 5).
            progress(result.examinees, total);
        }
    }
    return result;
}

// ---- help during an exam, marking, monitor ----------------------------------------------------

int ExtendExam(Context& ctx, const QString& category, const QString& examinee, int minutes,
               const QString& reason) {
    return askCode(ctx, "ExtendExam", "lanvik_extend_exam", {category, examinee, minutes, reason});
}

int ReopenExam(Context& ctx, const QString& category, const QString& examinee,
               const QString& reason) {
    return askCode(ctx, "ReopenExam", "lanvik_reopen_exam", {category, examinee, reason});
}

int ResetExam(Context& ctx, const QString& category, const QString& examinee,
              const QString& reason) {
    return askCode(ctx, "ResetExam", "lanvik_reset_exam", {category, examinee, reason});
}

std::optional<db::Rows> AuditTrail(Context& ctx, const QString& category, const QString& examinee) {
    return askList(ctx, "AuditTrail", "lanvik_exam_audit_list",
                   {category, examinee.isEmpty() ? QVariant() : QVariant(examinee)});
}

std::optional<db::Rows> MarkingList(Context& ctx, const QString& category) {
    return askList(ctx, "MarkingList", "lanvik_marking_list", {category});
}

int MarkItem(Context& ctx, long itemKey, double score, const QString& reason) {
    return askCode(ctx, "MarkItem", "lanvik_mark_item",
                   {static_cast<qint64>(itemKey), score, reason});
}

std::optional<db::Rows> Monitor(Context& ctx, const QString& category) {
    return askList(ctx, "Monitor", "lanvik_exam_monitor", {category});
}

// ---- results ----------------------------------------------------------------------------------

QList<QStringList> PasswordTable(const QString& category, const QList<IssuedPassword>& issued) {
    // The first record is the header; each issued password adds one record, all with the same
    // category.
    QList<QStringList> records{{categoryColumn, examineeColumn, passwordColumn}};
    for (const IssuedPassword& p : issued) {
        records << QStringList{category, p.Examinee, p.Password};
    }
    return records;
}

QList<QStringList> ResultTable(const db::Rows& examinees, const db::Rows& audit) {
    QStringList header = examinees.columns();
    // 主键 is dropped from the header here and skipped in each row below, so the columns stay
    // aligned.
    header.removeAll(keyColumn);
    header << QStringLiteral("审计记录");
    QList<QStringList> records{header};
    for (int r = 0; r < examinees.size(); ++r) {
        QStringList record;
        for (int c = 0; c < examinees.columns().size(); ++c) {
            const QString& column = examinees.columns().at(c);
            if (column == keyColumn) {
                continue;
            }
            record << (column == hasPasswordColumn ? passwordShown(examinees.value(r, c).toBool())
                                                   : cellText(examinees.value(r, c)));
        }
        QStringList entries;
        for (int a = 0; a < audit.size(); ++a) {
            // Audit rows belong to an examinee when 考试人 matches ignoring case; the whole audit is
            // scanned for each examinee and the entries keep the audit's order.
            if (audit.text(a, examineeColumn)
                    .compare(examinees.text(r, examineeColumn), Qt::CaseInsensitive) == 0) {
                // One entry is time, user, operation, content and reason joined by spaces.
                entries << QStringList{cellText(audit.value(a, QStringLiteral("时间"))),
                                       audit.text(a, QStringLiteral("用户号")),
                                       audit.text(a, QStringLiteral("操作")),
                                       audit.text(a, QStringLiteral("内容")),
                                       audit.text(a, QStringLiteral("原因"))}
                               .join(u' ');
            }
        }
        // Entries are joined by a full-width semicolon: two entries give "a；b", none an empty
        // cell.
        record << entries.join(QStringLiteral("；"));
        records << record;
    }
    return records;
}

QString RankedListHtml(const QString& category, const db::Rows& examinees) {
    const QStringList columns{QStringLiteral("考类排名"), examineeColumn,
                              QStringLiteral("姓名"),     QStringLiteral("部门"),
                              QStringLiteral("百分分"),   QStringLiteral("已用分钟"),
                              QStringLiteral("考毕否")};
    // The headers are fixed texts, so only the category and the cells are HTML-escaped.
    QString html = QStringLiteral("<h2>考类[") + category.toHtmlEscaped() +
                   QStringLiteral(
                       "] 成绩排名</h2><table border=\"1\" cellspacing=\"0\" "
                       "cellpadding=\"3\"><tr>");
    for (const QString& c : columns) {
        html += QStringLiteral("<th>") + c + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr>");
    for (int r = 0; r < examinees.size(); ++r) {
        html += QStringLiteral("<tr>");
        for (const QString& c : columns) {
            // 百分分 is written with two decimals through text::formatFixed; every other cell through
            // cellText.
            const QString value = c == QStringLiteral("百分分")
                                      ? text::formatFixed(examinees.real(r, c), 2)
                                      : cellText(examinees.value(r, c));
            html += QStringLiteral("<td>") + value.toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

ResultFigures CategoryFigures(const db::Rows& examinees) {
    ResultFigures figures;
    std::array<qint64, 6> items{};
    std::array<qint64, 6> right{};
    for (int r = 0; r < examinees.size(); ++r) {
        // Examinees whose 总题数 is not above 0 are left out of every figure, the count included.
        if (examinees.integer(r, QStringLiteral("总题数")) <= 0) {
            continue;
        }
        ++figures.examinees;
        const double percent = examinees.real(r, QStringLiteral("百分分"));
        // The tenth of the percentage, floored and clamped to 0..9: 87.5 goes to 8, 100 would be
        // 10 and goes to 9, so 90–100 share the last bucket; a negative value goes to 0.
        const int bucket = std::clamp(static_cast<int>(std::floor(percent / 10.0)), 0, 9);
        ++figures.histogram[static_cast<size_t>(bucket)];
        for (size_t g = 0; g < groupPrefixes.size(); ++g) {
            const QString itemsColumn = groupPrefixes[g] + QStringLiteral("题数");
            // A group whose 题数 column the rows lack adds nothing, so its accuracy stays -1.
            if (examinees.hasColumn(itemsColumn)) {
                items[g] += examinees.integer(r, itemsColumn);
                right[g] += examinees.integer(r, groupPrefixes[g] + QStringLiteral("对数"));
            }
        }
    }
    for (size_t g = 0; g < groupPrefixes.size(); ++g) {
        // Pooled over every examinee counted: 45 right of 60 items gives 75.0.
        figures.accuracy[g] =
            items[g] > 0 ? 100.0 * static_cast<double>(right[g]) / static_cast<double>(items[g])
                         : -1.0;
    }
    return figures;
}

QString GroupCaption(int group) {
    // std::array::at throws std::out_of_range for a group outside 0..5.
    return groupPrefixes.at(static_cast<size_t>(group)) + QStringLiteral("题");
}

}  // namespace netexam
