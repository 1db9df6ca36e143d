/*
 * Moves papers between the server and the local bank and carries out the reviewers' server
 * actions. A download is two calls in order: ConfirmDownload checks the user, the quota, an
 * existing local copy and the price, and returns the xzcs flag. DownloadPaper then books the
 * download on the server with that flag, reads the paper and its questions, and copies them into
 * the local bank inside one transaction. Failures return a TransferReport with a message and
 * completed false, and a cancel skips the commit. The reviewer functions first check the user's
 * local credibility, then call one server function and turn its number into a message.
 */
#include "remote/PaperDownload.h"

#include "app/AppInfo.h"
#include "app/Log.h"
#include "app/Text.h"
#include "db/Connection.h"
#include "db/Error.h"
#include "records/Papers.h"
#include "remote/RemoteConnection.h"
#include "app/ServerApi.h"

#include <exception>

namespace remote {

namespace {

// kNotDownloaded covers a failed booking or local write; kNoRight covers a failed read or an empty
// paper.
const QString kNotDownloaded =
    QStringLiteral("你没能下载此试卷集，出现未知错误或网络连接出现问题！");
const QString kNoRight = QStringLiteral("你没能下载此试卷集，出现未知错误或你的权限不足！");
const QString kNoReviewRight = QStringLiteral("你的权限不足于审核试卷集！");
const QString kNoRightHere = QStringLiteral("你的权限不足于进行此操作！");

// Thrown inside the local transaction when the user stops the download.
struct Cancelled : std::exception {
    // Thrown out of copyIntoLocal before the commit, so DownloadPaper can report a cancel apart
    // from other failures.
    const char* what() const noexcept override { return "download cancelled"; }
};

// Writes the row's columns (all but `skip`) into `table`: an update of the row with the same
// key, or an insert. True when the row was new.
bool writeRow(db::Connection& connection, const QString& table, const QString& key,
              const db::Rows& rows, int row, const QVariant& randomValue = {}) {
    // Every column of the server row is copied by name, so the local table needs each of them;
    // randomValue adds a 随机数 column.
    QStringList columns;
    db::Params values;
    for (int c = 0; c < rows.columns().size(); ++c) {
        columns << rows.columns().at(c);
        values << rows.value(row, c);
    }
    if (randomValue.isValid()) {
        columns << QStringLiteral("随机数");
        values << randomValue;
    }
    const QVariant id = rows.value(row, key);
    // A row whose key is already local is updated in place; otherwise it is inserted.
    const bool exists =
        connection.count(QStringLiteral("Select ") + key + QStringLiteral(" From ") + table +
                             QStringLiteral(" Where ( ") + key + QStringLiteral(" = ? )"),
                         {id}) > 0;
    if (exists) {
        values << id;
        // With columns 编号 and 名称 this gives "Update 试卷库 Set 编号 = ?, 名称 = ? Where ( 编号 = ? )"; the
        // key value is bound last for the Where.
        connection.exec(QStringLiteral("Update ") + table + QStringLiteral(" Set ") +
                            columns.join(QStringLiteral(" = ?, ")) +
                            QStringLiteral(" = ? Where ( ") + key + QStringLiteral(" = ? )"),
                        values);
        return false;
    }
    // One ? per column: three columns give Values (?,?,?).
    connection.exec(QStringLiteral("Insert Into ") + table + QStringLiteral(" (") +
                        columns.join(u',') + QStringLiteral(") Values (") +
                        QStringList(columns.size(), QStringLiteral("?")).join(u',') + u')',
                    values);
    return true;
}

// Counts the filled picture columns of one row (0 to 2) and adds their sizes to bytes, which runs
// on across rows as the progress total.
int picturesOf(const db::Rows& rows, int row, qint64& bytes) {
    int pictures = 0;
    for (const QString& column : {QStringLiteral("位图"), QStringLiteral("位图2")}) {
        const QByteArray data = rows.value(row, column).toByteArray();
        if (!data.isEmpty()) {
            ++pictures;
            bytes += data.size();
        }
    }
    return pictures;
}

// The paper and its questions into the local bank, all or nothing.
void copyIntoLocal(Context& ctx, const db::Rows& paper, const db::Rows& questions,
                   TransferReport& report, const ProgressFn& progress,
                   const std::atomic<bool>& cancel) {
    TransferCounters counters;
    const db::ConnectionPtr connection = ctx.openLocal();
    // Nothing below is kept until transaction.commit(); an exception before it skips the commit.
    db::Transaction transaction(*connection);
    const bool paperNew =
        writeRow(*connection, QStringLiteral("试卷库"), QStringLiteral("编号"), paper, 0);
    (paperNew ? counters.papersNew : counters.papersModified) = 1;
    TransferProgress step;
    step.count = questions.size();
    for (int i = 0; i < questions.size(); ++i) {
        // Checked before each question and again after the recount, so a cancel during the last
        // write still skips the commit.
        if (cancel.load()) {
            throw Cancelled();
        }
        // index counts from 1: the third question reports index 3 of count.
        step.index = i + 1;
        const int pictures = picturesOf(questions, i, step.pictureBytes);
        // Every question gets 0.0 in 随机数, on insert as on update.
        const bool questionNew = writeRow(*connection, QStringLiteral("总题库"),
                                          QStringLiteral("发表号"), questions, i, 0.0);
        ++(questionNew ? counters.questionsNew : counters.questionsModified);
        if (pictures > 0) {
            ++counters.withPictures;
            counters.pictures += pictures;
        }
        if (progress) {
            progress(step);
        }
    }
    // The recount uses the same connection, so it runs inside the transaction after all questions
    // are written.
    records::RecountPaperOn(*connection, paper.text(0, QStringLiteral("编号")));
    if (cancel.load()) {
        throw Cancelled();
    }
    transaction.commit();
    // Counters reach the report only after a commit; on a cancel or a failure they keep their
    // defaults.
    report.counters = counters;
}

}  // namespace

// Credibility 3 to 9 gives 100 rows per level (5 gives 500); any other value, 10 included, gives
// 200.
int DownloadPageSize(int credibility) {
    return credibility >= 3 && credibility <= 9 ? credibility * 100 : 200;
}

db::Rows ListServerPapers(Context& ctx, const QString& category, bool own) {
    return CallServer(ctx, Caller::User, QStringLiteral("lanvik_paper_list"), {category, own});
}

// Counts local papers owned by neither 单机用户 nor the current user; a failed count is logged and
// gives 0.
long LocalForeignPapers(Context& ctx) {
    try {
        return static_cast<long>(ctx.openLocal()->count(
            QStringLiteral(
                "Select 编号 From 试卷库 Where ( 用户号 <> '单机用户' and 用户号 <> ? )"),
            {ctx.state.CurrentUser.UserId}));
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "LocalForeignPapers", error);
        return 0;
    }
}

// Credibility times 20, less the foreign papers: credibility 5 with 80 foreign papers leaves 20;
// zero or less stops downloads.
long DownloadQuota(const app::ProgramState& state, long foreignPapers) {
    return static_cast<long>(state.CurrentUser.Credibility) * 20 - foreignPapers;
}

namespace {

// The user and quota checks come first; OpenRemote is tried only after both pass.
bool mayDownload(Context& ctx) {
    const app::ProgramState& s = ctx.state;
    if (s.CurrentUser.UserId.compare(app::standaloneUser(), Qt::CaseInsensitive) == 0 ||
        !s.RemoteLoggedIn) {
        ctx.dialogs.message(
            QStringLiteral("当前用户不能进行下载试卷集的操作，请更换其他用户身份登录后再操作！"));
        return false;
    }
    if (DownloadQuota(s, LocalForeignPapers(ctx)) <= 0) {
        ctx.dialogs.message(
            QStringLiteral("你的下载数已满，不能再下载试卷了。请删除部分试卷，再来下载！"));
        return false;
    }
    return OpenRemote(ctx);
}

// A paper already in the local bank is downloaded again only when the user says so.
bool overwriteConfirmed(Context& ctx, const ListedPaper& paper) {
    // A server review date no newer than the local one gets a warning that advises against
    // re-downloading; an invalid server date always gets the plain overwrite question.
    const QDateTime local = records::PaperReviewDate(ctx, paper.id);
    if (paper.reviewDate.isValid() && local >= paper.reviewDate) {
        return ctx.dialogs.askYesNo(
            QStringLiteral("本地数据库中的【试卷版本】高于或等于远程数据库，点击【是】将重新下载"
                           "此试卷集，覆盖原有数据！") +
                u'\n' +
                QStringLiteral("程序员建议您：点击【否】，将取消本次操作，不下载任何信息。"),
            QStringLiteral("是否下载该试卷的【原有版本】？"));
    }
    return ctx.dialogs.askYesNo(
        QStringLiteral("在本地数据库中，该试卷已存在，如选择【是】按钮，将重新下载此试卷集，"
                       "覆盖原有数据！") +
            u'\n' + QStringLiteral("点击【否】，将取消本次操作，不下载任何信息。"),
        QStringLiteral("是否下载该试卷的所有试题？"));
}

bool priceAccepted(Context& ctx, const ListedPaper& paper, int xzcs) {
    // A paper with a price of 0 or less is downloaded without any question.
    if (paper.price <= 0) {
        return true;
    }
    // What the server will charge: a paper downloaded before costs 1.
    const int cost = xzcs == 1 ? 1 : paper.price;
    const ServerStanding standing = LoadServerStanding(ctx);
    if (standing.user.VirtualGold < cost) {
        ctx.dialogs.message(
            QStringLiteral("你的虚拟金为：") + QString::number(standing.user.VirtualGold, 'f', 0) +
            QStringLiteral(" 个 U 币") + u'\n' +
            QStringLiteral("要增加虚拟金，你必须编辑并上传试题集，管理员审核后给予U币！") + u'\n' +
            QStringLiteral("由于虚拟金不足，无法下载此试题集，已取消当前操作！"));
        return false;
    }
    return ctx.dialogs.askYesNo(
        QStringLiteral("下载该试卷将扣减你") + QString::number(cost) + QStringLiteral("个 U 币！") +
            u'\n' + u'\n' + QStringLiteral("点击【是】将继续下载；点击【否】将取消本次操作。"),
        QStringLiteral("是否下载U币试卷？"));
}

}  // namespace

// A paper counts as local when records::PaperOwner returns a set owner; xzcs is then 1, else 0,
// and DownloadPaper sends it with the booking. An empty result means a check failed or the user
// declined, and nothing is booked.
std::optional<int> ConfirmDownload(Context& ctx, const ListedPaper& paper) {
    if (!mayDownload(ctx)) {
        return std::nullopt;
    }
    const bool local = text::isSet(records::PaperOwner(ctx, paper.id));
    if (local && !overwriteConfirmed(ctx, paper)) {
        return std::nullopt;
    }
    const int xzcs = local ? 1 : 0;
    if (!priceAccepted(ctx, paper, xzcs)) {
        return std::nullopt;
    }
    return xzcs;
}

TransferReport DownloadPaper(Context& ctx, const QString& paperId, int xzcs,
                             const ProgressFn& progress, const std::atomic<bool>& cancel) {
    TransferReport report;
    try {
        // The booking comes first; if it throws, nothing is read or written.
        CallServer(ctx, Caller::User, QStringLiteral("xiazai_shijuan"), {paperId, xzcs});
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "DownloadPaper booking", error);
        report.message = kNotDownloaded;
        return report;
    }
    db::Rows paper;
    db::Rows questions;
    try {
        paper = CallServer(ctx, Caller::User, QStringLiteral("lanvik_paper"), {paperId});
        // An empty answer or an empty 编号 is taken as a refusal.
        if (paper.isEmpty() || !text::isSet(paper.text(0, QStringLiteral("编号")))) {
            report.message = kNoRight;
            return report;
        }
        questions =
            CallServer(ctx, Caller::User, QStringLiteral("lanvik_paper_questions"), {paperId});
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "DownloadPaper read", error);
        report.message = kNoRight;
        return report;
    }
    try {
        copyIntoLocal(ctx, paper, questions, report, progress, cancel);
    } catch (const Cancelled&) {
        report.progressText = QStringLiteral("已取消下载，本地数据库保持原样。");
        return report;
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "DownloadPaper write", error);
        report.message = kNotDownloaded;
        return report;
    }
    report.progressText =
        QStringLiteral("完成处理的总题数为：") + QString::number(questions.size());
    report.completed = true;
    return report;
}

namespace {

// Calls a reviewer's function; its number, or nothing after RemoteOpenFailMessage.
std::optional<qint64> review(Context& ctx, const QString& function, const db::Params& params) {
    try {
        const db::Rows rows = CallServer(ctx, Caller::User, function, params, refusedWhen(-1));
        // An empty answer counts as 0, which changed reports as a connection failure but
        // ReviewPaper and DeleteServerPaper take as success.
        return rows.isEmpty() ? 0 : rows.value(0, 0).toLongLong();
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "review", error);
        // The failure is shown here, so callers add nothing for an empty optional.
        ctx.dialogs.message(ctx.state.RemoteOpenFailMessage);
        return std::nullopt;
    }
}

int level(const Context& ctx) {
    // Every reviewer check uses this local credibility; the server may still refuse with -1.
    return ctx.state.CurrentUser.Credibility;
}

// The server's answer to a change: true when done; a refusal shows `refusal`.
bool changed(Context& ctx, const std::optional<qint64>& result, const QString& refusal,
             const QString& done) {
    if (!result) {
        return false;
    }
    // -1 is a refusal, 0 and -2 a connection failure, and any other number success.
    if (*result == -1) {
        ctx.dialogs.message(refusal);
        return false;
    }
    if (*result == 0 || *result == -2) {
        ctx.dialogs.message(ctx.state.RemoteOpenFailMessage);
        return false;
    }
    ctx.dialogs.message(done);
    return true;
}

}  // namespace

bool ReviewPaper(Context& ctx, const QString& paperId) {
    // Review and reverse review need level 7, the paper level 8, price and delete 9.
    if (level(ctx) < 7) {
        ctx.dialogs.message(kNoReviewRight);
        return false;
    }
    const auto result = review(ctx, QStringLiteral("lanvik_review_paper"), {paperId});
    // The recount's result follows the message; a paper without questions counts 0.
    if (result && *result >= 0) {
        ctx.dialogs.message(QStringLiteral("已成功审核远程数据库中的当前试卷集。--- ") +
                            QString::number(*result));
        return true;
    }
    // Reached only for an empty or negative result; changed shows the refusal for -1 and the
    // failure message for -2.
    return changed(ctx, result, kNoReviewRight, QString());
}

bool UnreviewPaper(Context& ctx, const QString& paperId) {
    if (level(ctx) < 7) {
        ctx.dialogs.message(kNoReviewRight);
        return false;
    }
    return changed(ctx, review(ctx, QStringLiteral("lanvik_unreview_paper"), {paperId}),
                   kNoReviewRight, QStringLiteral("已成功反向审核远程数据库中的当前试卷集。"));
}

bool SetPaperLevel(Context& ctx, const QString& paperId, int n) {
    if (level(ctx) < 8) {
        ctx.dialogs.message(kNoRightHere);
        return false;
    }
    // The level sent is capped by the user's own and kept within 0 to 9: a level-8 user asking for
    // 9 sends 8, and -3 sends 0.
    const int limited = qBound(0, qMin(n, level(ctx)), 9);
    return changed(ctx, review(ctx, QStringLiteral("lanvik_set_paper_level"), {paperId, limited}),
                   kNoRightHere, QStringLiteral("已成功修改远程数据库中的试卷集。"));
}

bool SetPaperPrice(Context& ctx, const QString& paperId, int price) {
    if (level(ctx) < 9) {
        ctx.dialogs.message(kNoRightHere);
        return false;
    }
    return changed(
        ctx, review(ctx, QStringLiteral("lanvik_set_paper_price"), {paperId, qBound(0, price, 9)}),
        kNoRightHere, QStringLiteral("已成功修改远程数据库中的试卷集。"));
}

bool DeleteServerPaper(Context& ctx, const QString& paperId, long total) {
    const QString careful = QStringLiteral("请谨慎操作");
    if (level(ctx) < 9) {
        ctx.dialogs.message(QStringLiteral("你无权删除此【试卷集】！"),
                            QStringLiteral("取消删除操作"));
        return false;
    }
    // A paper without questions needs one confirmation; one with questions shows their count and
    // needs a second confirmation.
    if (total <= 0) {
        if (!ctx.dialogs.askYesNo(QStringLiteral("真的要删除远程数据库中的当前试卷吗？"),
                                  careful)) {
            return false;
        }
    } else if (!ctx.dialogs.askYesNo(QStringLiteral("确定要删除远程数据库中的当前试卷及其关联的") +
                                         QString::number(total) + QStringLiteral("道试题吗？"),
                                     careful) ||
               !ctx.dialogs.askYesNo(QStringLiteral("再次确定要删除远程数据库中的当前试卷集吗？--"
                                                    "删除之后将无法恢复数据！"),
                                     QStringLiteral("再次确定"))) {
        return false;
    }
    const auto result = review(ctx, QStringLiteral("lanvik_delete_paper"), {paperId});
    // Any result of 0 or more counts as deleted.
    if (result && *result >= 0) {
        ctx.dialogs.message(QStringLiteral("已成功删除远程数据库中的当前试卷集。"));
        return true;
    }
    if (result && *result == -1) {
        ctx.dialogs.message(QStringLiteral("你无权删除此【试卷集】！"),
                            QStringLiteral("取消删除操作"));
    } else if (result) {
        ctx.dialogs.message(ctx.state.RemoteOpenFailMessage);
    }
    return false;
}

}  // namespace remote
