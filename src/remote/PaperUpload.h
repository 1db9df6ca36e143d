#pragma once

#include "app/Context.h"
#include "remote/PaperSharing.h"

#include <QString>

#include <atomic>
#include <optional>

// Publishing a local paper with its questions on the server. The questions are staged on the
// server under an upload id, a batch per call (UploadBatch.h), and one last call swaps them in
// for the paper's old questions in one server transaction: an upload that stops before that
// call leaves the server's paper as it was.
namespace remote {

// The selected row of the upload grid.
struct LocalPaper {
    QString id;
    QString name;
    QString owner;
    long total = 0;
};

// The paper as the server holds it (lanvik_paper).
struct ServerPaper {
    bool found = false;
    QString name;
    QString owner;
    long total = 0;
    int credibility = 0;
};

// The local papers the user may upload: his own, or every paper from credibility 8.
QString UploadGridSql(const app::ProgramState& state);
// How many papers he may still upload: credibility × 10 minus his server papers.
long UploadQuota(const app::ProgramState& state, const ServerStanding& standing);

// shangchuan_shijuan with the local paper row: 0 too few questions, 1 may not write,
// 2 updated, 3 created, -2 failure (also no local row).
int UploadPaperRecord(Context& ctx, const QString& paperId);
// The number under which the question is kept on the server: `questionId` when it is free
// there, else a new number, which the local question and everything pointing at it take in
// one local transaction. "" when no number could be reserved.
QString ReserveQuestionNumber(Context& ctx, const QString& questionId, const QString& paperId);
// Reserves the local question's number and stages the question in the upload (a batch of
// one): 1 new on the server, 0 replaces one of the paper's, -1 no local question, -2 failure
// (the number taken included). `pictures` gets the pictures sent (0..2) and `pictureBytes`
// their size.
int UploadQuestion(Context& ctx, const QString& uploadId, const QString& questionId, int& pictures,
                   qint64* pictureBytes = nullptr);
// tongji_shijuan: the server's count, -1 no paper, -2 refused or failed.
int RecountRemotePaper(Context& ctx, const QString& paperId);
// The server's paper; throws db::Error when the server does not answer.
ServerPaper LookUpServerPaper(Context& ctx, const QString& paperId);

// The refusals and confirmations before an upload, in their order, each with its message.
// Nothing when refused or cancelled; otherwise whether the paper was on the server already.
std::optional<bool> ConfirmUpload(Context& ctx, const LocalPaper& paper,
                                  const ServerStanding& standing);

// The upload itself: the paper record, then the questions staged batch by batch (a number
// taken on the server is renumbered locally and the question staged again) and swapped in at
// the end. `progress` follows each batch. `cancel` stops it between two batches or before the
// swap; then, as after any failure, the staged questions are dropped and the server keeps the
// paper's old questions.
TransferReport UploadPaper(Context& ctx, const QString& paperId, bool existedBefore,
                           const ProgressFn& progress, const std::atomic<bool>& cancel);

}  // namespace remote
