#include "records/Users.h"

#include "app/Text.h"
#include "db/Connection.h"
#include "records/Access.h"

namespace records {

namespace {

const QString standaloneUser = QStringLiteral("单机用户");

bool sameUser(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A key that carries the standalone user's name, as the database rewrites it.
QString adoptedKey(const QString& key, const QString& newUser) {
    if (!key.startsWith(standaloneUser)) {
        return key;
    }
    QString rewritten = key;
    return rewritten.replace(standaloneUser, newUser);
}

long countOwned(app::Context& ctx, const char* operation, const QString& sql,
                const QString& userId) {
    return attemptValue(operation, 0L,
                        [&] { return static_cast<long>(ctx.openLocal()->count(sql, {userId})); });
}

// Every ? is the new owner. Keys start with their owner's id, so the standalone user's keys
// are rewritten with the name replaced. Each table is rewritten in one pass: the owner, the
// paper and the key of a question are independent updates, and a row rewritten once instead
// of three times halves the time on a bank with pictures.
const QStringList& adoptionStatements() {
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

app::Outcome SetUserPassword(app::Context& ctx, const QString& userId, const QString& password) {
    // The server has taken the new password already; the current user needs it for this run
    // whether or not a local row mirrors the account.
    if (sameUser(userId, ctx.state.CurrentUser.UserId)) {
        ctx.state.CurrentUser.Password = password;
    }
    return attempt("SetUserPassword", [&] {
        return changedRows(
            ctx.openLocal()->exec(
                QStringLiteral("Update 用户表 Set 密码 = '' Where ( 用户号 = ? )"), {userId}),
            "SetUserPassword");
    });
}

app::Outcome SetUserPaper(app::Context& ctx, const QString& databasePath, const QString& password,
                          const QString& userId, const QString& paperId) {
    return attempt("SetUserPaper", [&] {
        return changedRows(
            openDirect(ctx, databasePath, password)
                ->exec(QStringLiteral("update 用户表 set 试卷号 = ? where ( 用户号=? )"),
                       {paperId, userId}),
            "SetUserPaper");
    });
}

app::Outcome SaveUsedMinutes(app::Context& ctx, long minutes) {
    return attempt("SaveUsedMinutes", [&] {
        ctx.openLocal()->exec(
            QStringLiteral("Update 用户表 Set 已用分钟 = ?  Where ( 用户号 = ? )"),
            {static_cast<qlonglong>(minutes), ctx.state.CurrentUser.UserId});
    });
}

long CountUserPapers(app::Context& ctx, const QString& userId) {
    return countOwned(ctx, "CountUserPapers",
                      QStringLiteral("select 用户号 from 试卷库 Where ( 用户号 = ? )"), userId);
}

long CountUserQuestions(app::Context& ctx, const QString& userId) {
    return countOwned(ctx, "CountUserQuestions",
                      QStringLiteral("select 用户号 from 总题库 Where ( 用户号 = ? )"), userId);
}

app::Outcome AdoptStandaloneRecords(app::Context& ctx, const QString& newUser) {
    if (!text::isSet(newUser)) {
        return app::Outcome::failed(app::Outcome::Kind::Refused, QStringLiteral("no new user"));
    }
    const app::Outcome adopted = attempt("AdoptStandaloneRecords", [&] {
        const db::ConnectionPtr connection = ctx.openLocal();
        db::Transaction transaction(*connection);
        for (const QString& sql : adoptionStatements()) {
            connection->exec(sql, db::Params(sql.count(u'?'), newUser));
        }
        transaction.commit();
    });
    if (adopted) {
        app::CurrentUserRecord& user = ctx.state.CurrentUser;
        user.PaperId = adoptedKey(user.PaperId, newUser);
        user.QuestionId = adoptedKey(user.QuestionId, newUser);
    }
    return adopted;
}

}  // namespace records
