#pragma once

#include "app/Context.h"
#include "db/Rows.h"
#include "netexam/ExamServer.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

// What the exam administration windows ask the server: the category and examinee grids,
// their changes, whole-category work, help for single examinees with its audit trail,
// marking by hand, the live monitor, and the results as tables and figures. Every right is
// the server's (the caller's session); a failure is logged and RemoteOpenFailMessage shown,
// and the operation gives its failure value (nullopt, or `failed`).
namespace netexam {

// The failure value of the operations answering a server code.
constexpr int failed = -9;

// ---- categories -----------------------------------------------------------------------------

// Every category with the grid's columns (CategoryGridFields) in their order.
std::optional<db::Rows> ListCategories(Context& ctx);
// The names of the categories (考类 > ' '), in order.
std::optional<QStringList> CategoryNames(Context& ctx);

// A cell of a grid row that is not of its column's kind.
struct BadCell {
    QString column;
    QString text;
};
// The first cell of a category row that cannot be sent; nullopt when all can.
std::optional<BadCell> CheckCategoryRow(const QHash<QString, QString>& cells);
// Saves one category row of the grid (cells by column name; `oldName` '' for a new row), its
// condition translated into the server's dialect first. lanvik_save_category's code: 3
// created, 2 updated, 0 blank name, -1 refused, -2 the closing time not after the opening
// time; -3 a cell that is not of its column's kind (nothing sent); `failed`.
int SaveCategoryRow(Context& ctx, const QString& oldName, const QHash<QString, QString>& cells);
// 1 deleted, 0 none, -1 refused; `failed`.
int DeleteCategory(Context& ctx, const QString& category);
// The condition test: counts the server's questions the condition selects and says how many,
// or that an empty condition cannot be tested.
QString TestConditionMessage(Context& ctx, const QString& condition);

// ---- examinees ------------------------------------------------------------------------------

// The examinee rows (every category when `category` is empty), by 考试人 or by rank.
std::optional<db::Rows> ListExaminees(Context& ctx, const QString& category, bool byRank);
// The grid of those rows: the window's columns, the password shown only as set or not.
db::Rows ExamineeGrid(const db::Rows& examinees);
// The examinee ids of a category, each once, in order.
std::optional<QStringList> CategoryExaminees(Context& ctx, const QString& category);

// 1 added, 0 exists, 2 several exist, -3 blank, -1 refused; `failed`.
int AddExaminee(Context& ctx, const QString& category, const QString& examinee);
// Saves the changed cells of one examinee row (主键 `key`); blank dates and numbers keep the
// stored value. 1 saved, 0 no such row, -1 refused, -2 a cell is not of its kind (nothing
// sent); `failed`.
int SaveExamineeRow(Context& ctx, long key, const QHash<QString, QString>& cells);
// 1 deleted (and his set), 0 none, -1 refused; `failed`.
int DeleteExamineeRow(Context& ctx, long key);
// Examinee rows reset, -1 refused; `failed`.
int DeleteCategorySets(Context& ctx, const QString& category);
// Collates every examinee of the category and ranks it: the examinees collated, -1 refused;
// `failed`.
int CollateCategory(Context& ctx, const QString& category);
// A new password for one examinee row, shown once; nullopt when refused or failed.
std::optional<IssuedPassword> ReissuePassword(Context& ctx, long key);

struct GenerationResult {
    int examinees = 0;  // examinees whose set was drawn (or tried)
    long items = 0;     // the items drawn, -1 for every examinee that got none
    bool cancelled = false;
};
// Draws a new set for each examinee, one server transaction each, in order; `progress` hears
// (done, total) after each; a cancel request stops before the next examinee. Needs
// ExamCategory loaded.
GenerationResult GenerateSets(Context& ctx, const QString& category, const QStringList& examinees,
                              const std::function<void(int, int)>& progress,
                              const std::atomic<bool>& cancel);

// ---- help during an exam, marking, monitor ---------------------------------------------------

// Extra minutes (1..600) for one examinee, with a reason: 1 done, 0 no such examinee, -3
// minutes or reason refused, -1 refused; `failed`.
int ExtendExam(Context& ctx, const QString& category, const QString& examinee, int minutes,
               const QString& reason);
// Reopens a submitted exam: 1, 0 not submitted, -3 blank reason, -1; `failed`.
int ReopenExam(Context& ctx, const QString& category, const QString& examinee,
               const QString& reason);
// Clears every answer of the examinee's set: 1, 0, -3, -1; `failed`.
int ResetExam(Context& ctx, const QString& category, const QString& examinee,
              const QString& reason);
// The audit trail of a category, or of one examinee.
std::optional<db::Rows> AuditTrail(Context& ctx, const QString& category,
                                   const QString& examinee = QString());
// The fill-in and written items of a category with both answers.
std::optional<db::Rows> MarkingList(Context& ctx, const QString& category);
// Sets an item's score by hand: 1, 0 not such an item, -3 outside 0..its points, -1; `failed`.
int MarkItem(Context& ctx, long itemKey, double score, const QString& reason);
// The live monitor of a category.
std::optional<db::Rows> Monitor(Context& ctx, const QString& category);

// ---- results --------------------------------------------------------------------------------

// 考类, 考试人, 密码 with a header line, for handing the passwords out.
QList<QStringList> PasswordTable(const QString& category, const QList<IssuedPassword>& issued);
// The examinee rows as given (ranked) with a header line, the password shown only as set or
// not, and each examinee's audit entries in a last column 审计记录.
QList<QStringList> ResultTable(const db::Rows& examinees, const db::Rows& audit);
// The ranked list as an HTML table for printing.
QString RankedListHtml(const QString& category, const db::Rows& examinees);

struct ResultFigures {
    // Examinees with a set by 百分分: 0–9, 10–19, … 80–89, 90–100.
    std::array<int, 10> histogram{};
    // Right ÷ items per group over every examinee, in percent; -1 where no item was drawn.
    std::array<double, 6> accuracy{};
    int examinees = 0;
};
ResultFigures CategoryFigures(const db::Rows& examinees);
// The captions of the groups: 知识题 … 解答题.
QString GroupCaption(int group);

}  // namespace netexam
