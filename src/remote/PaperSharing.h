#pragma once

#include "app/Context.h"

#include <QString>

#include <atomic>
#include <functional>

// What the paper upload and the paper download share: the user's standing on the server, the
// eight result counters, the progress a transfer reports, and running a transfer on a thread
// of its own.
namespace remote {

using app::Context;

// The current user's standing on the server, read fresh from the server's own rows.
struct ServerStanding {
    bool loaded = false;
    long serverPapers = 0;       // his papers on the server
    app::RemoteUserRecord user;  // his server record (虚拟金, 积分数, 信誉度), no password
};

// Reads the user's server record (ReadRemoteUser) and counts his server papers; the server's
// 信誉度 becomes CurrentUser.Credibility. Not loaded when the server does not answer (logged,
// no message).
ServerStanding LoadServerStanding(Context& ctx);
// "用户 <id> 信誉度为：<n> 级；现有 <gold> 金币；积分数 <points>".
QString StandingText(const app::ProgramState& state, const ServerStanding& standing);

// The counters of one transfer, as the window's eight labels show them.
struct TransferCounters {
    int papersNew = 0;
    int papersModified = 0;
    int questionsNew = 0;
    int questionsModified = 0;
    int withPictures = 0;
    int pictures = 0;
    int errors = 0;
    // The paper record could not be transferred: the paper counters read " 错误".
    bool paperFailed = false;
};

// Question `index` of `count` is being transferred; `pictureBytes` of pictures so far.
struct TransferProgress {
    int index = 0;
    int count = 0;
    qint64 pictureBytes = 0;
};
using ProgressFn = std::function<void(const TransferProgress&)>;

// How a transfer ended: the counters, the final progress text, and a message to show (with
// its title) when it was refused or stopped.
struct TransferReport {
    TransferCounters counters;
    QString progressText;
    QString message;
    QString title;
    bool completed = false;
};

// "i/n" with the picture bytes, the progress caption's text.
QString ProgressText(const TransferProgress& progress);

}  // namespace remote
