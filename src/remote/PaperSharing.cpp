#include "remote/PaperSharing.h"

#include "app/Log.h"
#include "app/ServerApi.h"

namespace remote {

namespace {

QString number(double value) {
    return QString::number(value, 'f', 0);
}

}  // namespace

ServerStanding LoadServerStanding(Context& ctx) {
    ServerStanding standing;
    const QString user = ctx.state.CurrentUser.UserId;
    try {
        const db::Rows row =
            CallServer(ctx, Caller::User, QStringLiteral("lanvik_load_user"), {user},
                       [](const db::Rows& rows) { return rows.isEmpty(); });
        if (row.isEmpty()) {
            return standing;
        }
        const db::Rows own =
            CallServer(ctx, Caller::User, QStringLiteral("lanvik_paper_list"), {QString(), true});
        ctx.state.CurrentUser.Credibility =
            static_cast<int>(row.integer(0, QStringLiteral("信誉度")));
        standing.gold = row.real(0, QStringLiteral("虚拟金"));
        standing.points = row.real(0, QStringLiteral("积分数"));
        standing.serverPapers = own.size();
        standing.loaded = true;
    } catch (const std::exception& error) {
        app::log::caught(app::log::remote(), "LoadServerStanding", error);
    }
    return standing;
}

QString StandingText(const app::ProgramState& state, const ServerStanding& standing) {
    return QStringLiteral("用户 ") + state.CurrentUser.UserId + QStringLiteral(" 信誉度为：") +
           QString::number(state.CurrentUser.Credibility) + QStringLiteral(" 级；现有 ") +
           number(standing.gold) + QStringLiteral(" 金币；积分数 ") + number(standing.points);
}

QString ProgressText(const TransferProgress& progress) {
    QString text = QString::number(progress.index) + u'/' + QString::number(progress.count);
    if (progress.pictureBytes > 0) {
        text += QStringLiteral("（图片 ") +
                QString::number(static_cast<double>(progress.pictureBytes) / 1024.0, 'f', 0) +
                QStringLiteral(" KB）");
    }
    return text;
}

}  // namespace remote
