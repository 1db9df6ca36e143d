/*
 * Paper-editor operations on 试卷库, each run as a single call from the window. Changes go through
 * mayChangePaper first, and most destructive steps then ask one to three Yes/No questions, where
 * any No stops the step. SavePaper checks the shown row, writes it through the EditSet, recounts
 * the paper, and repositions the set on the saved key. Database errors are caught and logged, then
 * reported; none reaches the caller.
 */
#include "editing/PaperEdit.h"

#include "app/Log.h"

#include "app/Roles.h"
#include "app/Text.h"
#include "records/CurrentPaper.h"
#include "records/UserState.h"
#include "db/Error.h"
#include "editing/NumberBoxes.h"
#include "records/LocalSchema.h"
#include "records/Papers.h"
#include "records/Users.h"
#include "records/RecordIds.h"

#include <algorithm>

namespace editing {

namespace {

// The standalone user's id; standaloneKeyedPapers also uses it as a key prefix.
const QString kStandalone = QStringLiteral("单机用户");

// Dates are stored as text in yyyy-MM-dd form, taken from the context clock.
QString today(const Context& ctx) {
    return ctx.clock.now().toString(QStringLiteral("yyyy-MM-dd"));
}

// Shows `refusal` under the 提示： title when the current role may not modify records owned by
// `owner`.
bool mayChangePaper(Context& ctx, const QString& owner, const QString& refusal) {
    if (app::Roles::of(ctx.state).mayModify(owner)) {
        return true;
    }
    ctx.dialogs.message(refusal, QStringLiteral("提示："));
    return false;
}

QString refusedChange() {
    return QStringLiteral("这是别人的试卷，你无权修改此记录！");
}

// The review columns are the reviewers' (credibility 8 and more) to change.
QStringList savedColumns(const Context& ctx) {
    // The columns handed to EditSet::write. 编号, 用户号, 新建日期 and the question counts are not among
    // them; the four review columns are added only for reviewers.
    QStringList columns =
        QStringLiteral(
            "排序 名称 父关联 位置 阶段 类别 性质 难度 备注 位关联 修改否 总分钟数 "
            "总得分数 修改日期")
            .split(u' ');
    if (app::Roles::of(ctx.state).isReviewer()) {
        columns << QStringLiteral("信誉度") << QStringLiteral("虚拟金") << QStringLiteral("审核员")
                << QStringLiteral("审核日期");
    }
    return columns;
}

// Lengths are measured after trimming, so a key of "  1234567 " has seven characters and is
// refused.
bool paperChecks(Context& ctx, const Record& row) {
    // A new paper is stored under its trimmed key, so the blanks around it do not count.
    if (text::trimSpaces(row.value(QStringLiteral("编号"))).size() < 8) {
        ctx.dialogs.message(QStringLiteral("自动生成的试卷编号至少需要八个字符！"));
        return false;
    }
    if (text::trimSpaces(row.value(QStringLiteral("名称"))).size() < 5) {
        ctx.dialogs.message(QStringLiteral("试卷名称至少需要输入五个字符！"));
        return false;
    }
    return true;
}

// Errors are logged and give 0, which callers cannot tell apart from an empty result.
long countRows(Context& ctx, const QString& sql, const db::Params& params) {
    try {
        return static_cast<long>(ctx.openLocal()->count(sql, params));
    } catch (const db::Error& error) {
        app::log::caught(app::log::editing(), "countRows", error);
        return 0;
    }
}

// Counts papers whose key starts with the standalone name, via a LIKE prefix pattern.
long standaloneKeyedPapers(Context& ctx) {
    return countRows(ctx, QStringLiteral("Select 编号 From 试卷库 Where ( 编号 like ? )"),
                     {kStandalone + QStringLiteral("%")});
}

}  // namespace

// Built once. The order of this list is also the order of the SELECT columns in OpenPaperSet.
const QStringList& PaperColumns() {
    static const QStringList columns =
        QStringLiteral(
            "排序 编号 名称 用户号 父关联 位置 阶段 类别 性质 难度 备注 位关联 总题数 "
            "知识题数 判断题数 单选题数 多选题数 填空题数 解答题数 未审题数 图片题数 "
            "修改否 信誉度 虚拟金 上传数 下载数 新建日期 修改日期 审核员 审核日期 "
            "总分钟数 总得分数")
            .split(u' ');
    return columns;
}

// The query is assembled from PaperColumns(), so the selected columns always match the list the
// set is given.
std::unique_ptr<EditSet> OpenPaperSet(Context& ctx) {
    return std::make_unique<EditSet>(ctx, QStringLiteral("试卷库"), QStringLiteral("编号"),
                                     PaperColumns(),
                                     QStringLiteral("Select ") + PaperColumns().join(u',') +
                                         QStringLiteral(" From 试卷库 Order By 排序,编号"));
}

// renumber needs update rights and no add in progress. claim is false for the standalone user and
// while adding.
PaperButtons SetPaperButtons(const Context& ctx, const QString& owner, bool adding) {
    const app::CurrentUserRecord& user = ctx.state.CurrentUser;
    PaperButtons buttons;
    const app::Roles roles = app::Roles::of(ctx.state);
    buttons.normalise = roles.mayNormalisePapers();
    buttons.update = roles.mayModify(owner);
    buttons.renumber = buttons.update && !adding;
    buttons.browse = !adding;
    buttons.claim = user.UserId != kStandalone && !adding;
    return buttons;
}

// Every column starts as an empty string, the count and money columns are then set to "0", and the
// five parameter codes come trimmed from the user's current filters. Credibility is capped at 6,
// so a user at 9 gives "6" and a user at 4 gives "4".
Record NewPaperDefaults(const Context& ctx, const QString& key, long position) {
    const app::CurrentUserRecord& user = ctx.state.CurrentUser;
    Record row;
    for (const QString& column : PaperColumns()) {
        row.insert(column, QString());
    }
    for (const QString& zero :
         QStringLiteral("总题数 知识题数 判断题数 单选题数 多选题数 填空题数 解答题数 未审题数 "
                        "图片题数 虚拟金 上传数 下载数 总分钟数 总得分数")
             .split(u' ')) {
        row.insert(zero, QStringLiteral("0"));
    }
    row.insert(QStringLiteral("排序"), QString::number(position));
    row.insert(QStringLiteral("编号"), key);
    row.insert(QStringLiteral("用户号"), user.UserId);
    row.insert(QStringLiteral("位置"), text::trimSpaces(user.LocationFilter));
    row.insert(QStringLiteral("阶段"), text::trimSpaces(user.StageFilter));
    row.insert(QStringLiteral("类别"), text::trimSpaces(user.CategoryFilter));
    row.insert(QStringLiteral("性质"), text::trimSpaces(user.TypeFilter));
    row.insert(QStringLiteral("难度"), text::trimSpaces(user.DifficultyFilter));
    row.insert(QStringLiteral("修改否"), QStringLiteral("1"));
    row.insert(QStringLiteral("信誉度"), QString::number(std::min(user.Credibility, 6)));
    row.insert(QStringLiteral("审核日期"), QStringLiteral("2000-01-01"));
    row.insert(QStringLiteral("新建日期"), today(ctx));
    row.insert(QStringLiteral("修改日期"), today(ctx));
    return row;
}

// An unset key returns false before beginAdd, so the set stays as it was. The new paper's position
// is one past the current record count, e.g. 12 papers give 排序 13.
bool AddPaper(Context& ctx, EditSet& set) {
    const QString key = records::NewPaperId(ctx, ctx.state.CurrentUser.UserId);
    if (!text::isSet(key)) {
        return false;
    }
    set.beginAdd(NewPaperDefaults(ctx, key, set.recordCount() + 1));
    return true;
}

// Permission is judged on the owner of set.current(), not on the edited row. The checks run in
// order (rights, lengths, whole numbers), and the first failure returns false with `row`
// unchanged.
bool SavePaper(Context& ctx, EditSet& set, Record& row) {
    const Record stored = set.current();
    if (!mayChangePaper(ctx, stored.value(QStringLiteral("用户号")), refusedChange()) ||
        !paperChecks(ctx, row) ||
        !CheckWholeNumberBoxes(ctx, row,
                               {{QStringLiteral("排序"), QStringLiteral("顺序号")},
                                {QStringLiteral("下载数"), QStringLiteral("下载数")}})) {
        return false;
    }
    // The modification date is stamped here, so a date typed into the form is replaced.
    Record next = row;
    next.insert(QStringLiteral("修改日期"), today(ctx));
    // On a new paper the trimmed key must be unused. The owner, and for non-reviewers the
    // credibility, are copied back from the stored record, which overrides whatever the form
    // holds.
    if (set.adding()) {
        const QString key = text::trimSpaces(next.value(QStringLiteral("编号")));
        if (records::RecordExists(ctx, QStringLiteral("试卷库"), QStringLiteral("编号"), key)) {
            ctx.dialogs.message(QStringLiteral("试卷编号[") + key +
                                QStringLiteral("]已被另一套试卷使用，请修改编号后再保存！"));
            return false;
        }
        next.insert(QStringLiteral("编号"), key);
        next.insert(QStringLiteral("用户号"), stored.value(QStringLiteral("用户号")));
        if (!app::Roles::of(ctx.state).isReviewer()) {
            next.insert(QStringLiteral("信誉度"), stored.value(QStringLiteral("信誉度")));
        }
    }
    try {
        // A db::Error leaves `row` as the user typed it and returns false, so the edit can be
        // retried.
        set.write(next, savedColumns(ctx));
    } catch (const db::Error& e) {
        app::log::caught(app::log::editing(), "SavePaper", e);
        ctx.dialogs.message(QStringLiteral("保存试卷时出错了，当前试卷没有保存！\n") + e.message());
        return false;
    }
    ctx.dialogs.message(QStringLiteral("已经成功保存数据！"));
    // The recount and repositioning run only after a successful write. `row` is then reloaded so
    // the caller shows the stored values.
    records::RecountPaper(ctx, next.value(QStringLiteral("编号")));
    set.moveToKey(next.value(QStringLiteral("编号")));
    row = set.current();
    return true;
}

bool DeletePaper(Context& ctx, const QString& paperId, const QString& owner) {
    if (!mayChangePaper(ctx, owner, QStringLiteral("这是别人的试卷，你无权删除此试卷！"))) {
        return false;
    }
    // Three confirmations in this order; the first No returns false with nothing deleted.
    const struct {
        const char16_t* title;
        const char16_t* question;
    } steps[] = {
        {u"删除试卷！", u"请谨慎操作 -- 确定要删除当前试卷及其关联的所有试题吗？"},
        {u"第二次确认！", u"再次确定要删除当前试卷集吗？--删除之后将无法恢复这些数据！"},
        {u"最后一次确认！", u"最后确认要删除当前试卷的所有试题吗？--删除后将无法恢复了！"},
    };
    for (const auto& step : steps) {
        if (!ctx.dialogs.askYesNo(QString::fromUtf16(step.question),
                                  QString::fromUtf16(step.title))) {
            return false;
        }
    }
    try {
        const db::ConnectionPtr connection = ctx.openLocal();
        // Commit is reached only after all three deletes succeed; an exception from any of them
        // skips it.
        db::Transaction transaction(*connection);
        connection->exec(QStringLiteral("Delete From 总题库 where ( 试卷号 = ?)"), {paperId});
        connection->exec(QStringLiteral("Delete From 试卷库 where ( 编号 = ?)"), {paperId});
        // Practice items of every user may point at the deleted questions.
        connection->exec(QStringLiteral("Delete From 考题库 where ( 考试人 > '')"));
        transaction.commit();
    } catch (const db::Error& e) {
        app::log::caught(app::log::editing(), "DeletePaper", e);
        ctx.dialogs.message(QStringLiteral("删除试卷时出错了，没有删除任何数据！\n") + e.message());
        return false;
    }
    ctx.dialogs.message(
        QStringLiteral("已成功删除当前试卷及有关试题！提示：可用压缩数据库功能缩减存储空间！"));
    return true;
}

bool MakeCurrentPaper(Context& ctx, const QString& paperId) {
    // Any failure of ChooseCurrentPaper gets the same message and false.
    if (!records::ChooseCurrentPaper(ctx, paperId)) {
        ctx.dialogs.message(QStringLiteral("[设置当前试卷]时出错了，请联系程序员！"));
        return false;
    }
    return true;
}

long RenumberQuestions(Context& ctx, const QString& paperId, const QString& owner) {
    // -1 covers a refusal, a No and a failed renumber, so the caller cannot tell them apart. Only
    // a successful run returns the count.
    if (!mayChangePaper(ctx, owner, refusedChange()) ||
        !ctx.dialogs.askYesNo(
            QStringLiteral("是否将本试卷内所有试题的顺序号进行优化处理？\n\n即：顺序号以10为间隔"
                           "规整排列，此后在试题修改时可内插顺序号。"),
            QStringLiteral("优化顺序号"))) {
        return -1;
    }
    const std::optional<long> n = records::RenumberPaper(ctx, paperId);
    if (!n) {
        ctx.dialogs.message(QStringLiteral("优化顺序号时出错了，试题的顺序号没有改变！"));
        return -1;
    }
    ctx.dialogs.message(QStringLiteral("已经成功优化 ") + QString::number(*n) +
                        QStringLiteral(" 道试题，此后在试题修改时可内插顺序号。"));
    return *n;
}

QString ParameterColumn(int k) {
    static const QStringList columns{QStringLiteral("位置"), QStringLiteral("阶段"),
                                     QStringLiteral("类别"), QStringLiteral("性质"),
                                     QStringLiteral("难度")};
    // Maps 1–5 onto the five parameter columns, e.g. k = 3 gives 类别. Any other k, such as 0 or 6,
    // gives an empty name.
    return k >= 1 && k <= columns.size() ? columns.at(k - 1) : QString();
}

long NormaliseParameter(Context& ctx, int k, const QString& paperId, const QString& value) {
    // Credibility below 6 is refused before the column is looked up or any question is asked.
    if (ctx.state.CurrentUser.Credibility < 6) {
        ctx.dialogs.message(QStringLiteral("权力不足！无法操作。"));
        return -1;
    }
    const QString column = ParameterColumn(k);
    const QString title = QStringLiteral("是否将参数归一化？");
    // An empty column short-circuits before both questions and returns -1 without a message.
    if (column.isEmpty() ||
        !ctx.dialogs.askYesNo(
            QStringLiteral("确定要将该试卷内所有试题的此参数归一化吗？\n\n【归一化】也就是将所有"
                           "试题的参数设置为试卷的参数，请慎重选择，无法回撤此操作！"),
            title) ||
        !ctx.dialogs.askYesNo(QStringLiteral("再次回答：是否要将该试卷内所有试题的参数归一化？"),
                              title)) {
        return -1;
    }
    long n = 0;
    try {
        // The column name comes only from the fixed list in ParameterColumn, while the value and
        // the paper id are bound parameters. n is whatever exec returns for the update.
        n = static_cast<long>(ctx.openLocal()->exec(QStringLiteral("Update 总题库 Set ") + column +
                                                        QStringLiteral(" = ? Where ( 试卷号 = ? )"),
                                                    {value, paperId}));
    } catch (const db::Error& e) {
        app::log::caught(app::log::editing(), "NormaliseParameter", e);
        ctx.dialogs.message(e.message());
        return -1;
    }
    ctx.dialogs.message(QStringLiteral("已完成 ") + QString::number(n) +
                        QStringLiteral(" 道试题的[参数归一化]。"));
    return n;
}

bool ClaimStandaloneQuestions(Context& ctx) {
    const QString user = ctx.state.CurrentUser.UserId;
    // Not offered to the standalone user itself or to an unset user id, and no message is shown in
    // that case.
    if (user == kStandalone || !text::isSet(user)) {
        return false;
    }
    const QString question = QStringLiteral("要把本地[单机用户]的所有试题，都划归给注册用户[") +
                             user + QStringLiteral("]吗？");
    if (!ctx.dialogs.askYesNo(question, QStringLiteral("单机试题归属?")) ||
        !ctx.dialogs.askYesNo(question, QStringLiteral("再次确定："))) {
        return false;
    }
    // Counts are taken before and after the adoption, and the message reports the differences. For
    // example, 5 standalone papers before and 0 after report 5 changed; a failed adoption should
    // report 0.
    const long papers = records::CountUserPapers(ctx, kStandalone);
    const long questions = records::CountUserQuestions(ctx, kStandalone);
    const long keyed = standaloneKeyedPapers(ctx);
    const bool adopted = records::AdoptStandaloneRecords(ctx, user).ok();
    // All or nothing: what is left with the standalone user was not changed.
    const long ownedPapers = papers - records::CountUserPapers(ctx, kStandalone);
    const long keyedPapers = keyed - standaloneKeyedPapers(ctx);
    const long ownedQuestions = questions - records::CountUserQuestions(ctx, kStandalone);
    ctx.dialogs.message(QStringLiteral("单机用户的试卷数为：") + QString::number(papers) +
                        QStringLiteral(" 套；　　试题数为：") + QString::number(questions) +
                        QStringLiteral(" 道\n改变试卷权属：") + QString::number(ownedPapers) +
                        QStringLiteral(" -- ") + QString::number(keyedPapers) +
                        QStringLiteral(" ；　改变试题权属：") + QString::number(ownedQuestions));
    // The summary is shown whether or not the adoption succeeded; only the return value reflects
    // the result.
    return adopted;
}

}  // namespace editing
