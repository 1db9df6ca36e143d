#pragma once

#include "app/Context.h"
#include "db/Rows.h"
#include "remote/PaperSharing.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <optional>

// Downloading a server paper with its questions into the local bank, and the reviewers'
// operations on server papers. The server books and charges each download and decides every
// right from the session; the local copy is written in one local transaction, so that a
// download that stops midway leaves the local bank as it was.
namespace remote {

// The selected row of the download grid.
struct ListedPaper {
    QString id;
    long total = 0;
    int price = 0;  // 虚拟金
    QDateTime reviewDate;
};

// How many papers a user of this credibility sees: 3..9 → 300..900, else 200.
int DownloadPageSize(int credibility);
// The server's papers whose category starts with `category`, or with `own` the user's own
// (lanvik_paper_list). Throws db::Error.
db::Rows ListServerPapers(Context& ctx, const QString& category, bool own);
// Local papers of other owners (the downloaded ones); 0 on a database error.
long LocalForeignPapers(Context& ctx);
// credibility × 20 minus those.
long DownloadQuota(const app::ProgramState& state, long foreignPapers);

// The refusals and confirmations before a download, in their order, each with its message.
// Nothing when refused or cancelled; otherwise XzCs: 1 when the paper is in the local bank.
std::optional<int> ConfirmDownload(Context& ctx, const ListedPaper& paper);

// Books the download (xiazai_shijuan, which charges the price), reads the paper and its
// questions with their pictures and writes them into the local bank in one transaction,
// with 随机数 0. `cancel` stops it before the commit; then, as after any failure, the local
// bank is unchanged.
TransferReport DownloadPaper(Context& ctx, const QString& paperId, int xzcs,
                             const ProgressFn& progress, const std::atomic<bool>& cancel);

// The reviewers' operations, each checked again by the server. They show their result or
// refusal; true when the server changed the paper.
bool ReviewPaper(Context& ctx, const QString& paperId);
bool UnreviewPaper(Context& ctx, const QString& paperId);
bool SetPaperLevel(Context& ctx, const QString& paperId, int level);
bool SetPaperPrice(Context& ctx, const QString& paperId, int price);
// Asks once for a paper without questions, twice otherwise.
bool DeleteServerPaper(Context& ctx, const QString& paperId, long total);

}  // namespace remote
