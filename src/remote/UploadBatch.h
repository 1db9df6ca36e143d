#pragma once

#include "app/Context.h"

#include <QList>
#include <QString>
#include <QStringList>

// Staging an upload's questions many at a time: the local rows of a batch are read at once,
// and the server reserves their numbers and stages them in one call (lanvik_upload_questions),
// answering for each question on its own.
namespace remote {

using app::Context;

// The most questions one batch holds, and the picture bytes at which a batch is cut into
// several calls (a question with larger pictures goes alone).
constexpr int kUploadBatchQuestions = 100;
constexpr qint64 kUploadCallBytes = 2 * 1024 * 1024;

// What became of one question of a batch.
struct StagedQuestion {
    enum class Result {
        New,       // staged; new on the server
        Replaced,  // staged; replaces one of the paper's questions
        Taken,     // its number is another paper's or reserved by another user: not staged
        Missing,   // no such local question: not sent
        Refused,   // the server refused it (a blank number, not the caller's upload)
    };
    QString id;
    Result result = Result::Refused;
    int pictures = 0;         // pictures sent (0..2)
    qint64 pictureBytes = 0;  // their size
};

// Reads the local questions `ids` and stages them in the upload, in as few calls as the
// picture bytes allow. One answer per id, in the order of `ids`. Throws when the local bank
// or the server fails.
QList<StagedQuestion> StageQuestions(Context& ctx, const QString& uploadId, const QStringList& ids);

}  // namespace remote
