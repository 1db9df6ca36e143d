/*
 * Uploads a local paper and its questions to the server and runs the checks that come first.
 * ConfirmUpload runs the local checks, reaches the server, recounts the paper and looks up the
 * server's copy, answering whether that copy already exists. UploadPaper sends the paper record,
 * gets an upload id, stages the questions in batches and ends with lanvik_upload_finish. When the
 * server has already taken a question's number, ReserveQuestionNumber gets a new number, the
 * question is renamed locally and staged again. Any stop after the upload id exists abandons the
 * stage and has the server recount the paper.
 */
#include "remote/PaperUpload.h"

#include "app/AppInfo.h"
#include "app/Log.h"
#include "app/Roles.h"
#include "app/Text.h"
#include "db/Error.h"
#include "records/Papers.h"
#include "records/RecordIds.h"
#include "remote/RemoteConnection.h"
#include "app/ServerApi.h"
#include "remote/UploadBatch.h"

#include <QThread>

#include <exception>

namespace remote {

namespace {

// Credibility from which a user is privileged: no quota, and the right to upload others' papers.
// It is also the level from which a server paper counts as fixed for anyone without the author
// role.
constexpr int kFixedLevel = 8;
// Fewest local questions a paper needs to pass passesLocalChecks: 30 passes, 29 is refused.
constexpr long kMinQuestions = 30;
// The retry loop in ReserveQuestionNumber runs with failures 0..30, so there are at most 31
// retries after the first "taken".
constexpr int kMaxReserveFailures = 31;
// Pause between local key attempts in localCandidate.
constexpr unsigned long kKeyPauseMs = 20;

const QString kCancelTitle = QStringLiteral("取消上传操作");
const QString kStopTitle = QStringLiteral("中断上传操作");

// The paper record's columns in shangchuan_shijuan's order, after the session.
const QStringList& paperColumns() {
    // Built once. UploadPaperRecord fills the server parameters in exactly this order and finds
    // 修改否 by its index, so adding or reordering a column changes what the server receives.
    static const QStringList columns{
        QStringLiteral("编号"),     QStringLiteral("名称"),     QStringLiteral("用户号"),
        QStringLiteral("父关联"),   QStringLiteral("位置"),     QStringLiteral("阶段"),
        QStringLiteral("类别"),     QStringLiteral("性质"),     QStringLiteral("难度"),
        QStringLiteral("备注"),     QStringLiteral("位关联"),   QStringLiteral("总题数"),
        QStringLiteral("知识题数"), QStringLiteral("判断题数"), QStringLiteral("单选题数"),
        QStringLiteral("多选题数"), QStringLiteral("填空题数"), QStringLiteral("解答题数"),
        QStringLiteral("未审题数"), QStringLiteral("图片题数"), QStringLiteral("修改否"),
        QStringLiteral("信誉度"),   QStringLiteral("虚拟金"),   QStringLiteral("上传数"),
        QStringLiteral("下载数")};
    return columns;
}

bool sameUser(const QString& a, const QString& b) {
    // User ids compare without regard to case, so "Abc" and "abc" are the same user.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isPrivileged(const app::ProgramState& state) {
    return state.CurrentUser.Credibility >= kFixedLevel;
}

// The server accepts a number for this paper: 1 yes, 0 taken, -1 refused (no session).
int reserve(Context& ctx, const QString& paperId, const QString& id) {
    return static_cast<int>(ExecuteRemote(ctx, Caller::User,
                                          QStringLiteral("lanvik_reserve_question"), {paperId, id},
                                          refusedWhen(-1)));
}

// A number free in the local bank: the paper's next number first, then time-stamp keys.
QString localCandidate(Context& ctx, const QString& paperId, bool paperKeyFirst) {
    const QString& user = ctx.state.CurrentUser.UserId;
    // At most 200 attempts. An empty result means no free local number was found.
    for (int attempt = 0; attempt < 200; ++attempt) {
        QString candidate = paperKeyFirst ? records::NewQuestionId(ctx, user, paperId) : QString();
        // The paper's next number is tried only on the first pass; later passes use only fallback
        // keys.
        paperKeyFirst = false;
        if (!text::isSet(candidate)) {
            candidate = records::NewFallbackQuestionId(ctx, user);
        }
        // A number is free when no local question already uses it as 发表号.
        if (ctx.openLocal()->count(QStringLiteral("Select 发表号 From 总题库 Where ( 发表号 = ? )"),
                                   {candidate}) == 0) {
            return candidate;
        }
        QThread::msleep(kKeyPauseMs);
    }
    return {};
}

// UploadQuestion's code for a staged question.
int resultCode(StagedQuestion::Result result) {
    // StagedQuestion::Result::Taken, and any other unlisted result, falls to -2. stageBatch treats
    // -2 as a failure, so a question still Taken after renumbering stops the upload.
    switch (result) {
        case StagedQuestion::Result::New:
            return 1;
        case StagedQuestion::Result::Replaced:
            return 0;
        case StagedQuestion::Result::Missing:
            return -1;
        default:
            return -2;
    }
}

void countQuestion(TransferCounters& counters, int result, bool existedBefore, int pictures) {
    // A replacement counts as new when the paper was not on the server before. For example, result
    // 0 with existedBefore false adds to questionsNew. Codes -1 and -2 count as neither new nor
    // modified.
    if (result == 1 || (result == 0 && !existedBefore)) {
        ++counters.questionsNew;
    } else if (result == 0) {
        ++counters.questionsModified;
    }
    // Pictures are counted whatever the result code was.
    if (pictures > 0) {
        ++counters.withPictures;
        counters.pictures += pictures;
    }
}

QString questionFailure(int index, const QString& id) {
    // index is 1-based and counts across the whole upload, not within a batch.
    return QStringLiteral("上传第 ") + QString::number(index) + QStringLiteral(" 道试题（编号：") +
           id + QStringLiteral("）时出现错误! ") + u'\n' +
           QStringLiteral(
               "可能该试题内包含特殊隐藏字符（从网页等位置直接复制试题可能出现此问题），"
               "必须从txt文本文件中导入或复制试题内容。或者网络连接错误，中断上传！");
}

// Drops a staged upload and lets the server recount the paper it kept.
void abandon(Context& ctx, const QString& uploadId, const QString& paperId) {
    try {
        CallServer(ctx, Caller::User, QStringLiteral("lanvik_upload_cancel"), {uploadId});
    } catch (const std::exception& error) {
        // A stale stage is dropped by the server a day later.
        app::log::caught(app::log::remote(), "UploadPaper cancel", error);
    }
    // Runs whether or not the cancel reached the server. RecountRemotePaper turns its own failures
    // into -2, so abandon never throws from here.
    RecountRemotePaper(ctx, paperId);
}

// Step of the record upload: false (with the report filled) when the upload stops here.
bool recordUploaded(int result, TransferReport& report) {
    TransferCounters& c = report.counters;
    // Codes from UploadPaperRecord: 0 too few questions, 1 no right, 2 the server paper was
    // modified, 3 it is new. Anything else, including -2, is a failure. Code 1 sets a message but
    // no title.
    switch (result) {
        case 0:
            report.message = QStringLiteral(
                "请注意，试题数超过20时，才能上传此试卷集！--请录入多道试题后再来！");
            report.title = kCancelTitle;
            return false;
        case 1:
            report.message = QStringLiteral("你无权修改此试卷！中断操作！");
            return false;
        case 2:
            c.papersModified = 1;
            return true;
        case 3:
            c.papersNew = 1;
            return true;
        default:
            c.paperFailed = true;
            report.message = QStringLiteral("出现网络连接错误或未知错误！中断上传操作！");
            report.title = kStopTitle;
            return false;
    }
}

}  // namespace

QString UploadGridSql(const app::ProgramState& state) {
    QString sql = QStringLiteral(
        "select  试卷库.排序 as 排序,试卷库.编号 as 编号,试卷库.名称 as 名称,试卷库.用户号 as "
        "用户号,列位置.名称 as 位置,列阶段.名称 as 阶段,列类别.名称 as 类别,试卷库.难度 as "
        "难度,试卷库.总题数 as 总题数,试卷库.知识题数 as 知识题数,试卷库.判断题数 as "
        "判断题数,试卷库.单选题数 as 单选题数,试卷库.多选题数 as 多选题数,试卷库.填空题数 as "
        "填空题数,试卷库.解答题数 as 解答题数,试卷库.未审题数 as 未审题数,试卷库.图片题数 as "
        "图片题数,试卷库.信誉度 as 信誉度  from ((试卷库 left join 列类别 on "
        "试卷库.类别=列类别.编号) left join 列阶段 on 试卷库.阶段=列阶段.编号 ) left join "
        "列位置 on 试卷库.位置=列位置.编号 ");
    // Non-privileged users see only their own papers, so the query gains a placeholder the caller
    // must bind to the user id.
    if (!isPrivileged(state)) {
        sql += QStringLiteral("where ( 试卷库.用户号 = ?) ");
    }
    return sql + QStringLiteral("Order by 试卷库.排序");
}

long UploadQuota(const app::ProgramState& state, const ServerStanding& standing) {
    // Credibility 5 with 12 server papers leaves 5 × 10 − 12 = 38. Zero or less blocks a
    // non-privileged user in passesLocalChecks.
    return static_cast<long>(state.CurrentUser.Credibility) * 10 - standing.serverPapers;
}

int UploadPaperRecord(Context& ctx, const QString& paperId) {
    try {
        const db::Rows row = ctx.openLocal()->query(
            QStringLiteral("select * from 试卷库 where ( 编号 = ? )"), {paperId});
        // A paper missing locally gives -2 without calling the server.
        if (row.isEmpty()) {
            return -2;
        }
        db::Params params;
        // Values are taken by column name from the single local row, in the server's parameter
        // order.
        for (const QString& column : paperColumns()) {
            params << row.value(0, column);
        }
        // 修改否 is a yes/no on the server.
        params[paperColumns().indexOf(QStringLiteral("修改否"))] =
            row.integer(0, QStringLiteral("修改否"), 1) != 0;
        const db::Rows result = CallServer(ctx, Caller::User, QStringLiteral("shangchuan_shijuan"),
                                           params, refusedWhen(-1));
        const qint64 code = result.isEmpty() ? -2 : result.value(0, 0).toLongLong();
        // An empty answer, a code outside 0..3, or any thrown error all become -2, which
        // recordUploaded treats as a failure.
        return code >= 0 && code <= 3 ? static_cast<int>(code) : -2;
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "UploadPaperRecord", error);
        return -2;
    }
}

QString ReserveQuestionNumber(Context& ctx, const QString& questionId, const QString& paperId) {
    try {
        // The question's own number is tried first and is kept when the server accepts it; no
        // local rename happens then.
        int answer = reserve(ctx, paperId, questionId);
        if (answer == 1) {
            return questionId;
        }
        QString taken;
        // Retries continue only while the server answers "taken". An acceptance ends the loop with
        // taken set; a refusal (-1) ends it with taken empty.
        for (int failures = 0; answer == 0 && failures < kMaxReserveFailures; ++failures) {
            // The paper's next number is tried once; after a refusal it would come again.
            const QString candidate = localCandidate(ctx, paperId, failures == 0);
            if (candidate.isEmpty()) {
                break;
            }
            answer = reserve(ctx, paperId, candidate);
            if (answer == 1) {
                taken = candidate;
            }
        }
        // Empty when the server refused, the retries ran out, or no free local number was found.
        if (taken.isEmpty()) {
            return {};
        }
        // The local rename happens only after the server accepted the new number. A failed rename
        // shows a message, but the new number is still returned.
        if (!records::RenameQuestionKey(ctx, questionId, taken)) {
            ctx.dialogs.message(
                questionId + QStringLiteral("本地数据库中一道试题没能修改编号，未知异常！ --- "));
        }
        return taken;
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "ReserveQuestionNumber", error);
        return {};
    }
}

int UploadQuestion(Context& ctx, const QString& uploadId, const QString& questionId, int& pictures,
                   qint64* pictureBytes) {
    // Reset first, so pictures is 0 when staging throws.
    pictures = 0;
    try {
        const StagedQuestion staged = StageQuestions(ctx, uploadId, {questionId}).constFirst();
        pictures = staged.pictures;
        if (pictureBytes != nullptr) {
            *pictureBytes = staged.pictureBytes;
        }
        return resultCode(staged.result);
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "UploadQuestion", error);
        return -2;
    }
}

int RecountRemotePaper(Context& ctx, const QString& paperId) {
    try {
        const db::Rows result = CallServer(ctx, Caller::User, QStringLiteral("tongji_shijuan"),
                                           {paperId}, refusedWhen(-2));
        // The server's count for the paper, or -2 on a refusal, an empty answer or an error.
        return result.isEmpty() ? -2 : static_cast<int>(result.value(0, 0).toLongLong());
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "RecountRemotePaper", error);
        return -2;
    }
}

ServerPaper LookUpServerPaper(Context& ctx, const QString& paperId) {
    // Errors propagate to the caller; ConfirmUpload catches them. An empty answer means the paper
    // is not found.
    const db::Rows row = CallServer(ctx, Caller::User, QStringLiteral("lanvik_paper"), {paperId});
    ServerPaper paper;
    if (row.isEmpty()) {
        return paper;
    }
    paper.found = true;
    paper.name = row.text(0, QStringLiteral("名称"));
    paper.owner = row.text(0, QStringLiteral("用户号"));
    paper.total = static_cast<long>(row.integer(0, QStringLiteral("总题数")));
    paper.credibility = static_cast<int>(row.integer(0, QStringLiteral("信誉度")));
    return paper;
}

namespace {

// Steps that need no server: quota, the standalone user, a selection, the owner, the size.
bool passesLocalChecks(Context& ctx, const LocalPaper& paper, const ServerStanding& standing) {
    const app::ProgramState& s = ctx.state;
    // Checks run in this order, and the first one that fails shows its message. Privileged users
    // skip the quota and owner checks, but not the standalone-user, selection or size checks.
    if (!isPrivileged(s) && UploadQuota(s, standing) <= 0) {
        ctx.dialogs.message(
            QStringLiteral("当前用户不能进行上传操作了，上传试卷总数已满，需提升你的信誉度了！"));
        return false;
    }
    if (sameUser(s.CurrentUser.UserId, app::standaloneUser())) {
        ctx.dialogs.message(
            QStringLiteral("当前用户不能进行上传操作，请更换其他用户身份登录后，再执行此操作！"));
        return false;
    }
    if (!text::isSet(paper.id)) {
        ctx.dialogs.message(QStringLiteral("你没有选择试卷，请选择【单个试卷】后再操作！"));
        return false;
    }
    if (!isPrivileged(s) && !sameUser(paper.owner, s.CurrentUser.UserId)) {
        ctx.dialogs.message(
            QStringLiteral("请注意，按权限只能上传自己的试卷，【不能上传他人的试卷】！"),
            kCancelTitle);
        return false;
    }
    if (paper.total < kMinQuestions) {
        ctx.dialogs.message(
            QStringLiteral("请注意，试题数超过30时，才能上传此试卷！-- 请录入30道试题后再来！"),
            kCancelTitle);
        return false;
    }
    return true;
}

bool serverReached(Context& ctx) {
    if (!IsOnline(ctx)) {
        ctx.dialogs.message(QStringLiteral("当前【无网络连接】，请检查后再执行此操作！"));
        return false;
    }
    // When the network is up, OpenRemote's own outcome decides the answer.
    return OpenRemote(ctx);
}

// The questions for the paper the server has: its owner's, not fixed, confirmed.
bool confirmedAgainst(Context& ctx, const LocalPaper& paper, const ServerPaper& server) {
    // A new server paper needs one confirmation. An existing one needs ownership or privilege,
    // then two confirmations.
    if (!server.found) {
        return ctx.dialogs.askYesNo(
            QStringLiteral("请确认：是否上传【") + paper.name + QStringLiteral("】试卷？"),
            QStringLiteral("确认上传试卷"));
    }
    if (!sameUser(server.owner, ctx.state.CurrentUser.UserId) && !isPrivileged(ctx.state)) {
        ctx.dialogs.message(
            QStringLiteral("服务器中已有他人的【同名远程试卷】，你无权修改此试卷！"));
        return false;
    }
    const QString text = QStringLiteral("在远程服务器中，已保存有同名试卷：") + paper.name + u'\n' +
                         QStringLiteral("如选择【是】按钮，将删除原试卷(包含 ") +
                         QString::number(server.total) + QStringLiteral(" 题)，重新上传此试卷！") +
                         u'\n' +
                         QStringLiteral("点击【否】，将取消本次操作，不上传、修改任何信息。");
    return ctx.dialogs.askYesNo(text, QStringLiteral("是否上传同名试卷？")) &&
           ctx.dialogs.askYesNo(QStringLiteral("*** 再次确认：是否上传该试卷的所有试题？ ***"));
}

}  // namespace

// nullopt when any step refuses or the user declines. Otherwise the value says whether the paper
// was already on the server, which matches UploadPaper's existedBefore.
std::optional<bool> ConfirmUpload(Context& ctx, const LocalPaper& paper,
                                  const ServerStanding& standing) {
    if (!passesLocalChecks(ctx, paper, standing) || !serverReached(ctx)) {
        return std::nullopt;
    }
    // The local counts are recounted before the server's copy is looked up.
    records::RecountPaper(ctx, paper.id);
    ServerPaper server;
    try {
        server = LookUpServerPaper(ctx, paper.id);
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "ConfirmUpload", error);
        ctx.dialogs.message(
            QStringLiteral("可能当前【无网络连接】，服务器无应答，请检查后再执行此操作！"));
        return std::nullopt;
    }
    // A server paper at kFixedLevel or above is closed to anyone without the author role,
    // privileged users included.
    if (server.found && server.credibility >= kFixedLevel &&
        !app::Roles::of(ctx.state).isAuthor()) {
        ctx.dialogs.message(
            QStringLiteral("服务器内的【同名远程试卷】管理员已审核固化了，你无法上传新的试题了。") +
            u'\n' + QStringLiteral("如需修改此试卷，请与管理员联系！"));
        return std::nullopt;
    }
    if (!confirmedAgainst(ctx, paper, server)) {
        return std::nullopt;
    }
    return server.found;
}

namespace {

// The paper's local questions in the order they are uploaded.
QStringList localQuestionIds(Context& ctx, const QString& paperId) {
    QStringList ids;
    try {
        // Ordering by 排序 and then 发表号 fixes the upload order. An error gives an empty list, which
        // UploadPaper reports as nothing to upload.
        const db::Rows rows = ctx.openLocal()->query(
            QStringLiteral("select 发表号 from 总题库 where ( 试卷号 = ? ) Order By 排序,发表号"),
            {paperId});
        for (int i = 0; i < rows.size(); ++i) {
            ids << rows.text(i, QStringLiteral("发表号"));
        }
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "UploadPaper", error);
    }
    return ids;
}

// The upload id the server gives; "" when it refuses or fails.
QString beginUpload(Context& ctx, const QString& paperId) {
    try {
        const db::Rows begun =
            CallServer(ctx, Caller::User, QStringLiteral("lanvik_upload_begin"), {paperId},
                       [](const db::Rows& rows) {
                           // An empty answer or an empty first value counts as a refusal, so the
                           // upload id returned is never empty on success.
                           return rows.isEmpty() || rows.value(0, 0).toString().isEmpty();
                       });
        return begun.isEmpty() ? QString() : begun.value(0, 0).toString();
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "UploadPaper begin", error);
        return {};
    }
}

// The question of a batch that could not be staged: its place in the batch and its number.
struct StageFailure {
    qsizetype place = 0;
    QString id;
};

// Questions whose numbers were taken get new numbers (locally renamed with everything that
// points at them) and are staged again under those.
std::optional<StageFailure> restageTaken(Context& ctx, const QString& uploadId,
                                         const QString& paperId, QList<StagedQuestion>& staged) {
    // Each taken question is reserved in turn; the first one that cannot get a number stops the
    // whole batch before anything is staged again. The second staging writes its results back into
    // the original slots through places, so staged keeps the batch order.
    QStringList numbers;
    QList<qsizetype> places;
    for (qsizetype i = 0; i < staged.size(); ++i) {
        if (staged[i].result != StagedQuestion::Result::Taken) {
            continue;
        }
        const QString number = ReserveQuestionNumber(ctx, staged[i].id, paperId);
        if (number.isEmpty()) {
            return StageFailure{i, staged[i].id};
        }
        numbers << number;
        places << i;
    }
    if (numbers.isEmpty()) {
        return std::nullopt;
    }
    try {
        const QList<StagedQuestion> again = StageQuestions(ctx, uploadId, numbers);
        for (qsizetype k = 0; k < places.size(); ++k) {
            staged[places[k]] = again[k];
        }
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "UploadPaper renumbered", error);
        // When the second staging throws, the first renumbered question is reported.
        return StageFailure{places.first(), numbers.first()};
    }
    return std::nullopt;
}

// Stages one batch of the upload; the question that failed, if one did.
std::optional<StageFailure> stageBatch(Context& ctx, const QString& uploadId,
                                       const QString& paperId, const QStringList& ids,
                                       QList<StagedQuestion>& staged) {
    try {
        staged = StageQuestions(ctx, uploadId, ids);
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "UploadPaper batch", error);
        // When the batch staging throws, the batch's first question is reported at place 0.
        return StageFailure{0, ids.first()};
    }
    if (auto failure = restageTaken(ctx, uploadId, paperId, staged)) {
        return failure;
    }
    // After renumbering, any result that still maps to -2 stops the upload at that question.
    for (qsizetype i = 0; i < staged.size(); ++i) {
        if (resultCode(staged[i].result) == -2) {
            return StageFailure{i, staged[i].id};
        }
    }
    return std::nullopt;
}

TransferReport cancelled(Context& ctx, const QString& uploadId, const QString& paperId,
                         TransferReport report) {
    abandon(ctx, uploadId, paperId);
    // The report keeps the counters gathered so far and gets progress text but no message.
    report.progressText = QStringLiteral("已取消上传，服务器中的试卷保持原样。");
    return report;
}

TransferReport stopped(Context& ctx, const QString& uploadId, const QString& paperId,
                       TransferReport report) {
    abandon(ctx, uploadId, paperId);
    report.message = QStringLiteral("出现网络连接错误或未知错误！中断上传操作！");
    report.title = kStopTitle;
    return report;
}

void countBatch(Context& ctx, const QList<StagedQuestion>& staged, bool existedBefore,
                TransferReport& report, TransferProgress& step) {
    for (const StagedQuestion& question : staged) {
        // Each missing question shows its own message and adds to errors, but still counts toward
        // the progress index.
        if (question.result == StagedQuestion::Result::Missing) {
            ctx.dialogs.message(
                question.id +
                QStringLiteral("上传单个试题时，本地无此试题，可能已被别人删除了！ -- "));
            ++report.counters.errors;
        }
        countQuestion(report.counters, resultCode(question.result), existedBefore,
                      question.pictures);
        step.pictureBytes += question.pictureBytes;
    }
    step.index += static_cast<int>(staged.size());
}

}  // namespace

TransferReport UploadPaper(Context& ctx, const QString& paperId, bool existedBefore,
                           const ProgressFn& progress, const std::atomic<bool>& cancel) {
    // Steps run strictly in order: paper record, local ids, upload id, batches, finish. cancel is
    // checked before each batch and before finishing, never inside a batch, so a cancel waits for
    // the current batch to end.
    TransferReport report;
    if (!recordUploaded(UploadPaperRecord(ctx, paperId), report)) {
        return report;
    }
    const QStringList ids = localQuestionIds(ctx, paperId);
    // With no local questions the upload ends before an upload id exists, so there is no stage to
    // abandon; completed stays false.
    if (ids.isEmpty()) {
        report.progressText = QStringLiteral("没有试题可以上传！");
        return report;
    }
    const QString uploadId = beginUpload(ctx, paperId);
    if (uploadId.isEmpty()) {
        report.message = QStringLiteral("出现网络连接错误或未知错误！中断上传操作！");
        report.title = kStopTitle;
        return report;
    }
    TransferProgress step;
    step.count = static_cast<int>(ids.size());
    // With a batch size of 50 and 120 ids, batches start at 0, 50 and 100, and the last holds 20
    // questions.
    for (qsizetype from = 0; from < ids.size(); from += kUploadBatchQuestions) {
        if (cancel.load()) {
            return cancelled(ctx, uploadId, paperId, report);
        }
        QList<StagedQuestion> staged;
        if (const auto failure =
                stageBatch(ctx, uploadId, paperId, ids.mid(from, kUploadBatchQuestions), staged)) {
            abandon(ctx, uploadId, paperId);
            // from + place + 1 gives the 1-based place in the whole upload: a batch starting at 50
            // with place 3 reports question 54.
            report.message =
                questionFailure(static_cast<int>(from + failure->place + 1), failure->id);
            report.title = QStringLiteral("中断上传错误");
            return report;
        }
        countBatch(ctx, staged, existedBefore, report, step);
        if (progress) {
            progress(step);
        }
    }
    if (cancel.load()) {
        return cancelled(ctx, uploadId, paperId, report);
    }
    const long swapped = ExecuteRemote(ctx, Caller::User, QStringLiteral("lanvik_upload_finish"),
                                       {uploadId}, refusedWhen(-1));
    // A negative answer, including a refusal, abandons the stage like any other stop.
    if (swapped < 0) {
        return stopped(ctx, uploadId, paperId, report);
    }
    // index counts every staged question, missing ones included.
    report.progressText = QStringLiteral("完成处理的总题数为：") + QString::number(step.index);
    report.completed = true;
    return report;
}

}  // namespace remote
