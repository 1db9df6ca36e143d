/*
 * Loads the user's standing on the server and formats the standing and progress captions that the
 * upload and the download both use. LoadServerStanding reads the user's server record, then lists
 * his own server papers. Only after both calls answer does it copy the server credibility into the
 * program state, set the paper count and mark the standing loaded. A failure in either call leaves
 * the program state untouched and returns a standing that is not loaded.
 */
#include "remote/PaperSharing.h"

#include "app/Log.h"
#include "app/ServerApi.h"
#include "remote/RemoteAccount.h"

namespace remote {

namespace {

// Whole-number text with no decimals: 1234.6 gold reads "1235".
QString number(double value) {
    return QString::number(value, 'f', 0);
}

}  // namespace

ServerStanding LoadServerStanding(Context& ctx) {
    ServerStanding standing;
    try {
        const std::optional<app::RemoteUserRecord> user =
            ReadRemoteUser(ctx, ctx.state.CurrentUser.UserId);
        // Without a server record nothing is counted, and the standing stays not loaded.
        if (!user) {
            return standing;
        }
        const db::Rows own =
            CallServer(ctx, Caller::User, QStringLiteral("lanvik_paper_list"), {QString(), true});
        // Set only after the paper list answered, so the credibility changes only when the
        // standing is loaded.
        ctx.state.CurrentUser.Credibility = user->Credibility;
        standing.user = *user;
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
           number(standing.user.VirtualGold) + QStringLiteral(" 金币；积分数 ") +
           number(standing.user.Points);
}

QString ProgressText(const TransferProgress& progress) {
    QString text = QString::number(progress.index) + u'/' + QString::number(progress.count);
    // The KB part appears only once picture bytes were sent: 5000 bytes show as "5 KB" (4.88
    // rounded).
    if (progress.pictureBytes > 0) {
        text += QStringLiteral("（图片 ") +
                QString::number(static_cast<double>(progress.pictureBytes) / 1024.0, 'f', 0) +
                QStringLiteral(" KB）");
    }
    return text;
}

}  // namespace remote
