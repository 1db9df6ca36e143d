/*
 * Holds the question editor's operations on the rows of 总题库: opening a paper's or a single
 * question's EditSet, building a new row from the current user and paper, and the answer lists
 * each question type allows. AddQuestion starts a row with NewQuestionDefaults and
 * ApplyTypeDefaults, and SaveQuestion later writes it. SaveQuestion runs the permission checks,
 * normalises a copy of the boxes and writes savedColumns. It then recounts the paper and hands
 * back the stored values. DeleteQuestion asks twice before removing the row and also recounts the
 * paper.
 */
#include "editing/QuestionEdit.h"

#include "app/Log.h"

#include "app/Roles.h"
#include "app/Text.h"
#include "db/Error.h"
#include "editing/NumberBoxes.h"
#include "records/LocalSchema.h"
#include "records/Papers.h"
#include "records/RecordIds.h"
#include "question/RichTextModel.h"
#include "question/Answer.h"
#include "question/QuestionType.h"

#include <algorithm>

namespace editing {

namespace {

// The date comes from the context's clock as text such as "2024-03-05", so 发表日期 and 修改日期 share one
// format.
QString today(const Context& ctx) {
    return ctx.clock.now().toString(QStringLiteral("yyyy-MM-dd"));
}

const QStringList& optionColumns() {
    static const QStringList columns{QStringLiteral("选A"), QStringLiteral("选B"),
                                     QStringLiteral("选C"), QStringLiteral("选D"),
                                     QStringLiteral("选E")};
    return columns;
}

// Rich text is reduced to plain text first, so a value that holds only markup reads as empty here.
QString plainOf(const Record& row, const QString& column) {
    return richtext::toPlainText(row.value(column));
}

bool isBlankText(const Record& row, const QString& column) {
    return plainOf(row, column).trimmed().isEmpty();
}

// Result columns follow QuestionColumns in order, and the caller binds the values for the `?`
// placeholders in `where`.
QString selectSql(const QString& where) {
    return QStringLiteral("select ") + QuestionColumns().join(u',') +
           QStringLiteral(" from 总题库 where ") + where;
}

QString refusedOwner() {
    return QStringLiteral("这是别人的试题，你无权修改此记录！");
}

// The columns a save writes back to a saved row.
QStringList savedColumns(const Context& ctx) {
    // 发表号, 用户号, 试卷号, 信誉度 and 发表日期 are not in this list, so a save does not write them back through
    // it.
    QStringList columns{
        QStringLiteral("排序"),   QStringLiteral("下载数"), QStringLiteral("位置"),
        QStringLiteral("阶段"),   QStringLiteral("类别"),   QStringLiteral("性质"),
        QStringLiteral("难度"),   QStringLiteral("答案"),   QStringLiteral("答题秒数"),
        QStringLiteral("得分数"), QStringLiteral("问题")};
    columns << optionColumns();
    columns << QStringLiteral("解答") << QStringLiteral("问TXT") << QStringLiteral("图片")
            << QStringLiteral("图片2") << QStringLiteral("修改日期");
    // Only a reviewer's save writes 虚拟金.
    if (app::Roles::of(ctx.state).isReviewer()) {
        columns << QStringLiteral("虚拟金");
    }
    return columns;
}

// A key typed by hand for a new question must be set and free.
bool keyUsable(Context& ctx, const QString& key) {
    // The comparison is on strings, so the empty key is refused, as is any key that sorts before
    // "0", such as one that starts with a space.
    if (key < QStringLiteral("0")) {
        ctx.dialogs.message(QStringLiteral("试题的发表ID号不能为空！请修改ID号！"));
        return false;
    }
    if (records::RecordExists(ctx, QStringLiteral("总题库"), QStringLiteral("发表号"), key)) {
        ctx.dialogs.message(QStringLiteral("试题的发表ID号[") + key +
                            QStringLiteral("]已被另一道试题使用，请修改ID号后再保存！"));
        return false;
    }
    return true;
}

// Step by step as the save checks them; the first refusal ends the save.
bool saveAllowed(Context& ctx, const Record& row, const QString& owner) {
    // A credibility of exactly 0 blocks every save, before the owner is checked.
    if (ctx.state.CurrentUser.Credibility == 0) {
        ctx.dialogs.message(QStringLiteral("由于你的{信誉度}等级较低，不能修改当前记录！"));
        return false;
    }
    // The paper number is read from the boxes' row, not from the stored row.
    if (!text::isSet(row.value(QStringLiteral("试卷号")))) {
        ctx.dialogs.message(QStringLiteral("输入试题前，强烈建议设置【当前试卷号】，这是重要的归属"
                                           "参数。输入试题后将无法修改此参数。"),
                            QStringLiteral("设置【当前试卷】"));
        return false;
    }
    // The owner passed in comes from the stored row, so typing another 用户号 into the box does not
    // change who is checked.
    if (!MayChangeQuestion(ctx, owner)) {
        return false;
    }
    if (isBlankText(row, QStringLiteral("问题"))) {
        ctx.dialogs.message(QStringLiteral("必须输入问题的相关内容！"));
        return false;
    }
    return true;
}

void normalise(const Context& ctx, Record& row) {
    // Blank optional options and the explanation are stored as empty strings rather than markup
    // with no text, and 问TXT is built after this, from the emptied values.
    for (const QString& column : {QStringLiteral("选C"), QStringLiteral("选D"),
                                  QStringLiteral("选E"), QStringLiteral("解答")}) {
        if (isBlankText(row, column)) {
            row.insert(column, QString());
        }
    }
    // 排序 and 下载数 are kept within 0..999999. 答题秒数 is kept within 5..210, so a value of 300 is saved
    // as 210.
    row.insert(QStringLiteral("排序"),
               QString::number(NormaliseNumber(row.value(QStringLiteral("排序")), 0, 999999)));
    row.insert(QStringLiteral("下载数"),
               QString::number(NormaliseNumber(row.value(QStringLiteral("下载数")), 0, 999999)));
    row.insert(QStringLiteral("答题秒数"),
               QString::number(NormaliseNumber(row.value(QStringLiteral("答题秒数")), 5, 210)));
    row.insert(QStringLiteral("问TXT"), QuestionPlainText(row));
    // The answer is normalised with the rules of the type chosen in 性质, which may differ from the
    // paper's type.
    const int type = question::TypeCode(row.value(QStringLiteral("性质")));
    row.insert(QStringLiteral("答案"),
               question::NormaliseAnswer(row.value(QStringLiteral("答案")),
                                         question::EditorAnswerRules(type)));
    row.insert(QStringLiteral("修改日期"), today(ctx));
}

}  // namespace

const QStringList& QuestionColumns() {
    // Split on single spaces, and the joined literals leave one space at every seam, so no column
    // name comes out empty.
    static const QStringList columns =
        QStringLiteral(
            "用户号 表情号 信誉度 发表日期 修改日期 位置 阶段 类别 性质 难度 试卷号 排序 "
            "发表号 近关联 问题 问TXT 图片 选A 选B 选C 选D 选E 答案 图片2 解答 答题秒数 "
            "修改数 答题数 答对数 得分数 上传数 下载数 评价数 评价分 报错人 报错信息 "
            "审核员 审核日期 评金员 虚拟金")
            .split(u' ');
    return columns;
}

QString KnowledgeOptionText() {
    return QStringLiteral("以上知识已经学会了，点击此处学习下一题。");
}

std::unique_ptr<EditSet> OpenPaperQuestions(Context& ctx, const QString& paperId) {
    // Rows come ordered by 排序 and then by key, so questions with equal 排序 keep a stable order. 发表号
    // is the key column of the set.
    return std::make_unique<EditSet>(
        ctx, QStringLiteral("总题库"), QStringLiteral("发表号"), QuestionColumns(),
        selectSql(QStringLiteral("( 试卷号 = ? ) Order by 排序,发表号")), db::Params{paperId});
}

std::unique_ptr<EditSet> OpenSingleQuestion(Context& ctx, const QString& questionId) {
    return std::make_unique<EditSet>(ctx, QStringLiteral("总题库"), QStringLiteral("发表号"),
                                     QuestionColumns(), selectSql(QStringLiteral("( 发表号 = ? )")),
                                     db::Params{questionId});
}

// For "ABC" the result is A, B, C, AB, AC, BC, ABC, and an empty string gives an empty list.
QStringList LetterCombinations(const QString& letters) {
    QStringList out;
    const int n = static_cast<int>(letters.size());
    for (int size = 1; size <= n; ++size) {
        // Index sets of `size` in lexicographic order.
        QList<int> pick(size);
        for (int i = 0; i < size; ++i) {
            pick[i] = i;
        }
        while (true) {
            QString combination;
            for (int i : pick) {
                combination += letters.at(i);
            }
            out.append(combination);
            int i = size - 1;
            // From the right, find the first index that can still move. With n = 3 and size = 2,
            // pick [0,2] skips index 1 because it is at its maximum of 2, and becomes [1,2].
            while (i >= 0 && pick[i] == n - size + i) {
                --i;
            }
            if (i < 0) {
                break;
            }
            ++pick[i];
            // The indices after the one that moved restart just above it, which keeps each set
            // increasing and the order lexicographic.
            for (int j = i + 1; j < size; ++j) {
                pick[j] = pick[j - 1] + 1;
            }
        }
    }
    return out;
}

AnswerChoices FillAnswerChoices(int type, const QString& answer) {
    AnswerChoices result;
    const QString current = text::trimSpaces(answer);
    QString fallback;
    // A knowledge item's answer is always E, whatever was stored.
    if (question::IsKnowledge(type)) {
        result.choices = {QStringLiteral("E")};
        result.answer = QStringLiteral("E");
        return result;
    }
    if (question::IsTrueFalse(type)) {
        result.choices = {QStringLiteral("A"), QStringLiteral("B")};
        fallback = QStringLiteral("A");
    } else if (question::IsSingle(type)) {
        // The single letters come first among the combinations.
        result.choices =
            LetterCombinations(question::OptionLetters(type)).mid(0, question::OptionCount(type));
        fallback = QStringLiteral("A");
    } else if (question::IsMultiple(type)) {
        result.choices = LetterCombinations(question::OptionLetters(type));
        fallback = QStringLiteral("AB");
    } else {
        // Types other than these keep the answer as given, untrimmed, and leave the choice to the
        // editor.
        result.typed = true;
        result.answer = answer;
        return result;
    }
    // The stored answer is compared after trimming, and one outside the list is replaced, so a
    // multiple-choice answer of "Z" becomes "AB".
    result.answer = result.choices.contains(current) ? current : fallback;
    return result;
}

void ApplyTypeDefaults(Record& row, bool newRow) {
    const int type = question::TypeCode(row.value(QStringLiteral("性质")));
    if (question::IsKnowledge(type)) {
        // Clears 选A to 选D, the first four option columns, and puts the knowledge text in 选E.
        for (int i = 0; i < 4; ++i) {
            row.insert(optionColumns().at(i), QString());
        }
        row.insert(QStringLiteral("选E"), richtext::fromPlainText(KnowledgeOptionText()));
        row.insert(QStringLiteral("答案"), QStringLiteral("E"));
    } else if (question::IsTrueFalse(type) && newRow) {
        row.insert(QStringLiteral("选A"), QStringLiteral(" 正确 -- Yes"));
        row.insert(QStringLiteral("选B"), QStringLiteral(" 错误 -- No"));
    }
}

Record NewQuestionDefaults(const Context& ctx, const QString& key, long recordNumber,
                           bool paperHasQuestions) {
    const app::CurrentUserRecord& user = ctx.state.CurrentUser;
    const app::CurrentPaperRecord& paper = ctx.state.CurrentPaper;
    Record row;
    // Every column starts as an empty string, so the row has a value for each column the set
    // reads, and the counts below then start at "0".
    for (const QString& column : QuestionColumns()) {
        row.insert(column, QString());
    }
    for (const QString& count :
         {QStringLiteral("修改数"), QStringLiteral("答题数"), QStringLiteral("答对数"),
          QStringLiteral("上传数"), QStringLiteral("下载数"), QStringLiteral("评价数"),
          QStringLiteral("评价分"), QStringLiteral("虚拟金"), QStringLiteral("排序")}) {
        row.insert(count, QStringLiteral("0"));
    }
    row.insert(QStringLiteral("用户号"), user.UserId);
    row.insert(QStringLiteral("表情号"), QStringLiteral("100"));
    // A user's credibility is capped at 6 when it is copied to the question, so 9 becomes 6.
    row.insert(QStringLiteral("信誉度"), QString::number(std::min(user.Credibility, 6)));
    row.insert(QStringLiteral("发表日期"), today(ctx));
    row.insert(QStringLiteral("修改日期"), today(ctx));
    row.insert(QStringLiteral("审核日期"), QStringLiteral("2010-01-01"));
    row.insert(QStringLiteral("发表号"), key);
    // A paper that already has questions puts the new one after them. AddQuestion passes
    // recordCount() + 1, so with 3 rows 排序 becomes 40, and a first question keeps 0.
    if (paperHasQuestions) {
        row.insert(QStringLiteral("排序"), QString::number(recordNumber * 10));
    }
    row.insert(QStringLiteral("位置"), paper.Location);
    row.insert(QStringLiteral("阶段"), paper.Stage);
    row.insert(QStringLiteral("类别"), paper.Category);
    row.insert(QStringLiteral("性质"), paper.Type);
    row.insert(QStringLiteral("难度"), paper.Difficulty);
    row.insert(QStringLiteral("试卷号"), user.PaperId);
    row.insert(QStringLiteral("问题"),
               richtext::fromPlainText(QStringLiteral(" 新试题 -- 请从.Txt文件复制试题内容！")));
    row.insert(QStringLiteral("答题秒数"), QStringLiteral("90"));
    // The type's points, so that a new question counts in a test as its type does.
    const int type = question::TypeCode(paper.Type);
    const auto& scores = ctx.state.TypeScores;
    // An unknown type scores 0 instead of indexing TypeScores.
    const float points = question::IsKnownType(type) ? scores.at(static_cast<size_t>(type)) : 0.0f;
    row.insert(QStringLiteral("得分数"), QString::number(static_cast<double>(points)));
    return row;
}

bool AddQuestion(Context& ctx, EditSet& set, bool editing) {
    if (editing) {
        ctx.dialogs.message(QStringLiteral("请脱离编辑状态后，再添加试题！"));
        return false;
    }
    const QString paperId = ctx.state.CurrentUser.PaperId;
    // Compared as strings, so an empty paper number, or a single space, counts as unset.
    if (paperId < QStringLiteral("  ")) {
        ctx.dialogs.message(
            QStringLiteral("添加{试题}前，必须设置{当前试卷}，{试题}必须归属于{试卷}。\n"
                           "------ 强烈建议您，设置{当前试卷}，之后再添加{试题}！"),
            QStringLiteral("没有设置{当前试卷}！"));
        return false;
    }
    // The owner checked is the current paper's owner, because the new question joins that paper.
    if (!MayChangeQuestion(ctx, ctx.state.CurrentPaper.UserId)) {
        return false;
    }
    const QString key = records::ObtainQuestionKey(ctx, paperId);
    if (!text::isSet(key)) {
        // Every key tried was taken (a full paper has had its own message on the way).
        ctx.dialogs.message(
            QStringLiteral("暂时找不到空闲的试题编号，试题没有添加。请稍等片刻后再试一次！"));
        return false;
    }
    // The row starts in the set with beginAdd. It is written only when SaveQuestion succeeds with
    // set.adding() true.
    const bool hasQuestions = set.recordCount() > 0;
    Record row = NewQuestionDefaults(ctx, key, set.recordCount() + 1, hasQuestions);
    ApplyTypeDefaults(row, true);
    set.beginAdd(row);
    return true;
}

long NormaliseNumber(const QString& value, long low, long high) {
    QString numeric;
    // Only digits, signs and points survive the answer normalisation. If what is left is empty or
    // does not parse, such as "1-2", the value becomes 0 before clamping, so for 答题秒数 it becomes
    // 5.
    for (const QChar c : question::NormaliseAnswer(value, question::kEditorTyped)) {
        if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.') {
            numeric += c;
        }
    }
    bool ok = false;
    const double number = numeric.toDouble(&ok);
    const double clamped =
        std::clamp(ok ? number : 0.0, static_cast<double>(low), static_cast<double>(high));
    // Rounds to the nearest whole number, so "12.6" gives 13.
    return static_cast<long>(std::llround(clamped));
}

QString QuestionPlainText(const Record& row) {
    QString all = plainOf(row, QStringLiteral("问题"));
    for (const QString& column : optionColumns()) {
        all += plainOf(row, column);
    }
    all += plainOf(row, QStringLiteral("解答"));
    // Removes ideographic spaces, ASCII spaces and line breaks before the 250-character cut. Other
    // whitespace, such as tabs, stays.
    for (const QChar gone : {QChar(0x3000), QChar(u' '), QChar(u'\n'), QChar(u'\r')}) {
        all.remove(gone);
    }
    return text::left(all, 250);
}

bool MayChangeQuestion(Context& ctx, const QString& owner) {
    // The rule lives in app::Roles, and this wrapper only adds the message shown on refusal.
    if (app::Roles::of(ctx.state).mayModify(owner)) {
        return true;
    }
    ctx.dialogs.message(refusedOwner(), QStringLiteral("提示："));
    return false;
}

bool SaveQuestion(Context& ctx, EditSet& set, Record& row) {
    // This is the set's current row. While adding, it is the row beginAdd received, so the owner
    // and defaults used below are the new row's.
    const Record stored = set.current();
    if (!saveAllowed(ctx, row, stored.value(QStringLiteral("用户号"))) ||
        !CheckWholeNumberBoxes(ctx, row,
                               {{QStringLiteral("排序"), QStringLiteral("顺序号")},
                                {QStringLiteral("下载数"), QStringLiteral("下载数")},
                                {QStringLiteral("答题秒数"), QStringLiteral("答题秒数")}})) {
        return false;
    }
    // Normalising works on a copy, so a refused save leaves the user's text in `row` apart from
    // the three numbers.
    Record next = row;
    normalise(ctx, next);
    // Boxes show the clamped numbers even when a later check refuses the save.
    for (const QString& column :
         {QStringLiteral("排序"), QStringLiteral("下载数"), QStringLiteral("答题秒数")}) {
        row.insert(column, next.value(column));
    }
    // The key is trimmed before the check, and the trimmed key is the one stored.
    if (set.adding() && !keyUsable(ctx, text::trimSpaces(next.value(QStringLiteral("发表号"))))) {
        return false;
    }
    if (set.adding()) {
        next.insert(QStringLiteral("发表号"),
                    text::trimSpaces(next.value(QStringLiteral("发表号"))));
        // Owner, paper and counts of a new row are the defaults, whatever the boxes say.
        for (const QString& column : {QStringLiteral("用户号"), QStringLiteral("试卷号"),
                                      QStringLiteral("信誉度"), QStringLiteral("发表日期")}) {
            next.insert(column, stored.value(column));
        }
    }
    try {
        // A database error leaves the set as it was and reports the engine's message. Only
        // db::Error is caught here.
        set.write(next, savedColumns(ctx));
    } catch (const db::Error& e) {
        app::log::caught(app::log::editing(), "SaveQuestion", e);
        ctx.dialogs.message(QStringLiteral("保存试题时出错了，当前试题没有保存！\n") + e.message());
        return false;
    }
    // The paper is recounted from the written row, so a question moved to another paper counts
    // there.
    records::RecountPaper(ctx, next.value(QStringLiteral("试卷号")));
    // The boxes get the values the set now holds, for example the clamped numbers and the
    // normalised answer.
    row = set.current();
    return true;
}

bool DeleteQuestion(Context& ctx, EditSet& set) {
    const Record stored = set.current();
    // No current row, or an unsaved new one, is refused without a message.
    if (stored.isEmpty() || set.adding() ||
        !MayChangeQuestion(ctx, stored.value(QStringLiteral("用户号")))) {
        return false;
    }
    if (!ctx.dialogs.askYesNo(QStringLiteral("真的要删除这道试题吗？---删除后将无法恢复！"),
                              QStringLiteral("请谨慎操作")) ||
        !ctx.dialogs.askYesNo(QStringLiteral("再次确认删除这道试题吗？---删除后将无法恢复！"),
                              QStringLiteral("确认操作"))) {
        return false;
    }
    try {
        set.removeCurrent();
    } catch (const db::Error& e) {
        app::log::caught(app::log::editing(), "DeleteQuestion", e);
        ctx.dialogs.message(QStringLiteral("删除试题时出错了，当前试题没有删除！\n") + e.message());
        return false;
    }
    // The paper number was taken before the removal, because the current row changes once the
    // question is gone.
    records::RecountPaper(ctx, stored.value(QStringLiteral("试卷号")));
    return true;
}

}  // namespace editing
