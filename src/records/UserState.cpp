/*
 * Loads the current user, the current paper and the version row from the local database into
 * ctx.state. LoadUser reads the 用户表 row, copies it with fallbacks and range checks, and looks up
 * the names of the filter codes. It then loads the user's paper through LoadCurrentPaper, which
 * keeps CurrentUser.PaperId in step with whether a paper was found. Errors from these queries and
 * copies are logged and end the load early instead of being thrown.
 */
#include "records/UserState.h"

#include "app/Log.h"

#include "app/AppInfo.h"
#include "app/Text.h"
#include "db/Error.h"
#include "records/ListTables.h"

namespace app {

namespace {

// A text column that is not set reads as the fallback.
QString textOr(const db::Rows& rows, const QString& column, const QString& fallback = {}) {
    return text::orDefault(rows.text(0, column), fallback);
}

// A date that cannot be read falls back to neverDate().
QDateTime dateOr(const db::Rows& rows, const QString& column) {
    return db::toDateTime(rows.value(0, column), neverDate());
}

// Reads row 0 with a default for every column; the checks after the reads then override stored
// values that are out of range. If a later read throws, the fields copied before it stay set.
void copyUserRow(Context& ctx, const db::Rows& r) {
    CurrentUserRecord& u = ctx.state.CurrentUser;
    u.UserId = textOr(r, QStringLiteral("用户号"), standaloneUser());
    u.Password = textOr(r, QStringLiteral("密码"));
    u.Credibility = static_cast<int>(r.integer(0, QStringLiteral("信誉度"), 1));
    u.PosLink = textOr(r, QStringLiteral("位关联"));
    u.LocationFilter = textOr(r, QStringLiteral("位置"));
    u.StageFilter = textOr(r, QStringLiteral("阶段"));
    u.CategoryFilter = textOr(r, QStringLiteral("类别"));
    u.TypeFilter = textOr(r, QStringLiteral("性质"));
    u.DifficultyFilter = textOr(r, QStringLiteral("难度"));
    u.StudyOrder = static_cast<long>(r.integer(0, QStringLiteral("排序"), 99));
    u.TestQuestionCount = static_cast<long>(r.integer(0, QStringLiteral("考题数"), 100));
    u.TestMinutes = static_cast<long>(r.integer(0, QStringLiteral("考试分钟"), 90));
    u.UsedMinutes = static_cast<long>(r.integer(0, QStringLiteral("已用分钟"), 0));
    u.PaperId = textOr(r, QStringLiteral("试卷号"));
    u.QuestionId = textOr(r, QStringLiteral("总题号"));
    u.ExamItemId = textOr(r, QStringLiteral("考题号"));
    u.BackColor = static_cast<int>(r.integer(0, QStringLiteral("背景色"), 1));
    u.ScoreOption = static_cast<float>(r.real(0, QStringLiteral("得分选项"), 0.5));
    u.PassMark = r.real(0, QStringLiteral("及格分"), 60);
    // A pass mark must lie in (0, 100], so a stored 0 or 150 becomes 60.
    if (u.PassMark <= 0 || u.PassMark > 100) {
        u.PassMark = 60;
    }
    u.ChineseAnswerCheck = r.integer(0, QStringLiteral("中文判题"), 0) != 0;
    // High credibility is only granted while the user is logged in to the server.
    if (u.Credibility >= 7 && !ctx.state.RemoteLoggedIn) {
        // RemoteLoggedIn must already be set when LoadUser runs, or a stored credibility of 9
        // becomes 6.
        u.Credibility = 6;
    }
    // Fewer than 5 test questions or test minutes fall back to the defaults: 3 questions become
    // 100, and 4 minutes become 90.
    if (u.TestQuestionCount < 5) {
        u.TestQuestionCount = 100;
    }
    if (u.TestMinutes < 5) {
        u.TestMinutes = 90;
    }
}

// A filter that is not set has no name; only set codes are looked up.
QString filterName(Context& ctx, ListKind list, const QString& code) {
    return text::isSet(code) ? records::ListName(ctx, list, code) : QString();
}

// Must run after copyUserRow, because it reads the filter codes just loaded. Each code that is not
// set gets an empty name.
void lookUpFilterNames(Context& ctx) {
    CurrentUserRecord& u = ctx.state.CurrentUser;
    u.LocationName = filterName(ctx, ListKind::Location, u.LocationFilter);
    u.StageName = filterName(ctx, ListKind::Stage, u.StageFilter);
    u.CategoryName = filterName(ctx, ListKind::Category, u.CategoryFilter);
    u.TypeName = filterName(ctx, ListKind::Type, u.TypeFilter);
    u.DifficultyName = filterName(ctx, ListKind::Difficulty, u.DifficultyFilter);
}

// Unlike the user row, the paper row gets no fallbacks or range checks: every column is copied as
// read.
void copyPaperRow(Context& ctx, const db::Rows& r) {
    CurrentPaperRecord& p = ctx.state.CurrentPaper;
    p.Order = static_cast<long>(r.integer(0, QStringLiteral("排序")));
    p.Id = r.text(0, QStringLiteral("编号"));
    p.Name = r.text(0, QStringLiteral("名称"));
    p.UserId = r.text(0, QStringLiteral("用户号"));
    p.ParentLink = r.text(0, QStringLiteral("父关联"));
    p.Location = r.text(0, QStringLiteral("位置"));
    p.Stage = r.text(0, QStringLiteral("阶段"));
    p.Category = r.text(0, QStringLiteral("类别"));
    p.Type = r.text(0, QStringLiteral("性质"));
    p.Difficulty = r.text(0, QStringLiteral("难度"));
    p.PosLink = r.text(0, QStringLiteral("位关联"));
    p.Note = r.text(0, QStringLiteral("备注"));
    p.TotalCount = static_cast<long>(r.integer(0, QStringLiteral("总题数")));
    p.KnowledgeCount = static_cast<long>(r.integer(0, QStringLiteral("知识题数")));
    p.TrueFalseCount = static_cast<long>(r.integer(0, QStringLiteral("判断题数")));
    p.SingleCount = static_cast<long>(r.integer(0, QStringLiteral("单选题数")));
    p.MultipleCount = static_cast<long>(r.integer(0, QStringLiteral("多选题数")));
    p.BlankCount = static_cast<long>(r.integer(0, QStringLiteral("填空题数")));
    p.AnswerCount = static_cast<long>(r.integer(0, QStringLiteral("解答题数")));
    p.UnreviewedCount = static_cast<long>(r.integer(0, QStringLiteral("未审题数")));
    p.PictureCount = static_cast<long>(r.integer(0, QStringLiteral("图片题数")));
    p.Modifiable = r.integer(0, QStringLiteral("修改否")) != 0;
    p.Credibility = static_cast<int>(r.integer(0, QStringLiteral("信誉度")));
    p.VirtualGold = static_cast<int>(r.integer(0, QStringLiteral("虚拟金")));
    p.UploadCount = static_cast<long>(r.integer(0, QStringLiteral("上传数")));
    p.DownloadCount = static_cast<long>(r.integer(0, QStringLiteral("下载数")));
    p.CreatedDate = dateOr(r, QStringLiteral("新建日期"));
    p.ModifiedDate = dateOr(r, QStringLiteral("修改日期"));
    p.Reviewer = r.text(0, QStringLiteral("审核员"));
    p.ReviewDate = dateOr(r, QStringLiteral("审核日期"));
}

// SoftwareId comes from softwareId(), not from the row. Only a null 初用人 becomes the standalone
// user; empty text stays empty.
void copyVersionRow(VersionInfoRecord& v, const db::Rows& r) {
    v.SoftwareId = softwareId();
    v.SoftwareName = r.text(0, QStringLiteral("软件名称"));
    v.SoftwareDisplay = r.text(0, QStringLiteral("软件显示"));
    v.EnglishName = r.text(0, QStringLiteral("英文名称"));
    v.EnglishDisplay = r.text(0, QStringLiteral("英文显示"));
    v.RightsHolder = r.text(0, QStringLiteral("版权人"));
    v.DownloadTimes = static_cast<long>(r.integer(0, QStringLiteral("下载次数")));
    v.NewVersion = static_cast<float>(r.real(0, QStringLiteral("新版号"), 1.0));
    v.NewVersionDate = dateOr(r, QStringLiteral("新版日期"));
    v.ScrambledServerPassword = r.text(0, QStringLiteral("新版说明"));
    v.OldVersion = static_cast<float>(r.real(0, QStringLiteral("原版号"), 1.0));
    v.OldVersionDate = dateOr(r, QStringLiteral("原版日期"));
    v.OwnServerAddress = r.text(0, QStringLiteral("原版说明"));
    v.SqlDatabase = r.text(0, QStringLiteral("SQL数据库"));
    v.SqlAddress = r.text(0, QStringLiteral("Sql串地址"));
    v.LinkDomain = r.text(0, QStringLiteral("链接域名"));
    v.LinkPage = r.text(0, QStringLiteral("链接页面"));
    v.UpgradeAddress = r.text(0, QStringLiteral("升级地址"));
    v.Note = r.text(0, QStringLiteral("备注"));
    v.LocalMinutes = static_cast<long>(r.integer(0, QStringLiteral("本机分钟")));
    v.LocalCount = static_cast<long>(r.integer(0, QStringLiteral("本机计数")));
    v.FirstUser = r.value(0, QStringLiteral("初用人")).isNull()
                      ? standaloneUser()
                      : r.text(0, QStringLiteral("初用人"));
    v.FirstDate = dateOr(r, QStringLiteral("初用日期"));
    v.PreviousUser = r.text(0, QStringLiteral("前次人"));
    v.PreviousDate = dateOr(r, QStringLiteral("前次日期"));
    v.ThisUser = r.text(0, QStringLiteral("本次人"));
    v.ThisDate = dateOr(r, QStringLiteral("本次日期"));
    v.FormatString = r.text(0, QStringLiteral("格式串"));
}

}  // namespace

// Replaces the whole record with a default one, so filters, paper and counters return to their
// defaults. Only the id and the password from the settings are set.
void ResetUserDefaults(Context& ctx) {
    CurrentUserRecord u;
    u.UserId = standaloneUser();
    u.Password = ctx.settings.standaloneUserPassword;
    ctx.state.CurrentUser = u;
}

void ClearCurrentPaper(Context& ctx) {
    ctx.state.CurrentPaper = CurrentPaperRecord{};
}

// On a query error CurrentUser is left exactly as it was.
void LoadUser(Context& ctx, const QString& userId) {
    db::Rows rows;
    try {
        rows = ctx.openLocal()->query(QStringLiteral("Select * From 用户表 Where ( 用户号=? )"),
                                      {userId});
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "LoadUser", error);
        return;
    }
    // Without a row the current user becomes the standalone user with default values.
    if (rows.isEmpty()) {
        CurrentUserRecord& u = ctx.state.CurrentUser;
        u.LocationName = u.StageName = u.CategoryName = u.TypeName = u.DifficultyName = QString();
        u.PaperId.clear();
        ResetUserDefaults(ctx);
        return;
    }
    try {
        copyUserRow(ctx, rows);
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "LoadUser", error);
        return;
    }
    // Filter names and the paper are looked up only after a successful copy. A paper that fails to
    // load clears PaperId.
    lookUpFilterNames(ctx);
    if (text::isSet(ctx.state.CurrentUser.PaperId)) {
        LoadCurrentPaper(ctx, ctx.state.CurrentUser.PaperId);
    }
}

bool LoadCurrentPaper(Context& ctx, const QString& paperId) {
    // Cleared first, so no return path leaves a paper from an earlier load.
    ClearCurrentPaper(ctx);
    // An empty id, or one that sorts before a space, counts as no paper and clears the user's
    // PaperId.
    if (paperId < QStringLiteral(" ")) {
        ctx.state.CurrentUser.PaperId.clear();
        return false;
    }
    try {
        const db::Rows rows = ctx.openLocal()->query(
            QStringLiteral("select * from 试卷库 where ( 编号 = ?)"), {paperId});
        if (rows.isEmpty()) {
            ctx.state.CurrentUser.PaperId.clear();
            return false;
        }
        copyPaperRow(ctx, rows);
        // PaperId is taken from the row that was read, so user and paper stay in step.
        ctx.state.CurrentUser.PaperId = ctx.state.CurrentPaper.Id;
        return true;
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "LoadCurrentPaper", error);
        return false;
    }
}

bool LoadVersionInfo(Context& ctx) {
    try {
        const db::Rows rows = ctx.openLocal()->query(
            QStringLiteral("Select * From 版本表 Where ( 软件ID = ?)"), {softwareId()});
        if (rows.isEmpty()) {
            return false;
        }
        // The row is copied into a local record, which is assigned only after every column is
        // read, so a failing read leaves VersionInfo as it was.
        VersionInfoRecord info;
        copyVersionRow(info, rows);
        ctx.state.VersionInfo = info;
        return true;
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "LoadVersionInfo", error);
        return false;
    }
}

}  // namespace app
