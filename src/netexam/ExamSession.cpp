/*
 * Wraps the examinee's exam calls to the server, each made as Caller::Examinee so that his exam
 * token identifies him. number turns a one-cell answer into a code. A thrown error is logged,
 * passed to DropIfEndedElsewhere and returned as nullopt, and the public functions turn nullopt
 * into Unreachable, a shown message or a silent nullopt. Pictures are fetched as bytes and then
 * written whole through QSaveFile under one fixed file name per extension.
 */
#include "netexam/ExamSession.h"

#include "app/Log.h"
#include "app/ServerApi.h"
#include "app/Text.h"
#include "db/Error.h"
#include "netexam/ServerCalls.h"

#include <QDir>
#include <QSaveFile>

namespace netexam {

namespace {

using remote::Caller;

// The server's answers of lanvik_exam_answer.
constexpr qint64 kAccepted = 1;
constexpr qint64 kNotHis = 0;
constexpr qint64 kNoToken = -1;
constexpr qint64 kSubmitted = -2;
constexpr qint64 kTimeUp = -3;
constexpr qint64 kClosed = -4;

std::optional<qint64> number(Context& ctx, const char* operation, const QString& function,
                             const db::Params& params) {
    try {
        const db::Rows rows = remote::CallServer(ctx, Caller::Examinee, function, params,
                                                 remote::refusedWhen(kNoToken));
        // No row, no column or a null first cell reads as kNoToken, so an empty answer becomes -1
        // rather than a failure of the line.
        if (rows.isEmpty() || rows.columns().isEmpty() || rows.value(0, 0).isNull()) {
            return kNoToken;
        }
        return rows.value(0, 0).toLongLong();
    } catch (const std::exception& error) {
        app::log::caught(app::log::netexam(), operation, error);
        DropIfEndedElsewhere(ctx, error);
        return std::nullopt;
    }
}

// Any code not listed becomes NoSession, kNoToken included; e.g. -1 and 7 both give NoSession.
AnswerVerdict verdictOf(qint64 code) {
    switch (code) {
        case kAccepted:
            return AnswerVerdict::Accepted;
        case kNotHis:
            return AnswerVerdict::NotHis;
        case kSubmitted:
            return AnswerVerdict::Submitted;
        case kTimeUp:
            return AnswerVerdict::TimeUp;
        case kClosed:
            return AnswerVerdict::Closed;
        default:
            return AnswerVerdict::NoSession;
    }
}

bool writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit(); a short write skips commit, so an older file
    // at that path is left untouched.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace

int BeginExam(Context& ctx, const QString& name, const QString& department, const QString& phone) {
    const std::optional<qint64> done =
        number(ctx, "BeginExam", QStringLiteral("lanvik_exam_begin"), {name, department, phone});
    // Only an unreachable server shows the message here. The server's 0 and -1 pass straight to
    // the caller.
    if (!done) {
        ctx.dialogs.message(ctx.state.RemoteOpenFailMessage);
        return -2;
    }
    return static_cast<int>(*done);
}

std::optional<QList<ExamItem>> LoadExamItems(Context& ctx) {
    try {
        const db::Rows rows =
            remote::CallServer(ctx, Caller::Examinee, QStringLiteral("lanvik_exam_items"));
        return practice::ReadExamItems(rows);
    } catch (const std::exception& error) {
        app::log::caught(app::log::netexam(), "LoadExamItems", error);
        DropIfEndedElsewhere(ctx, error);
        return std::nullopt;
    }
}

AnswerVerdict SendAnswer(Context& ctx, qint64 key, const QString& answer) {
    const std::optional<qint64> code =
        number(ctx, "SendAnswer", QStringLiteral("lanvik_exam_answer"), {key, answer});
    return code ? verdictOf(*code) : AnswerVerdict::Unreachable;
}

std::optional<int> ExamHeartbeat(Context& ctx) {
    const std::optional<qint64> used =
        number(ctx, "ExamHeartbeat", QStringLiteral("lanvik_exam_heartbeat"), {});
    // Unreachable and a negative (refused) count both give nullopt and show nothing.
    if (!used || *used < 0) {
        return std::nullopt;
    }
    ctx.state.ExamineeRecord.UsedMinutes = static_cast<int>(*used);
    return static_cast<int>(*used);
}

std::optional<int> PauseExam(Context& ctx) {
    const std::optional<qint64> used =
        number(ctx, "PauseExam", QStringLiteral("lanvik_exam_pause"), {});
    // Unlike the heartbeat, an unreachable server is shown here; a refusal stays silent.
    if (!used) {
        ctx.dialogs.message(ctx.state.RemoteOpenFailMessage);
        return std::nullopt;
    }
    if (*used < 0) {
        return std::nullopt;
    }
    ctx.state.ExamineeRecord.UsedMinutes = static_cast<int>(*used);
    return static_cast<int>(*used);
}

QString LoadExamPicture(Context& ctx, const QString& questionId, const QString& pictureName,
                        int which) {
    // Only pictures 1 and 2 exist. A name that text::isSet rejects returns "" before any server
    // call.
    if (!text::isSet(pictureName, QStringLiteral("  ")) || (which != 1 && which != 2)) {
        return {};
    }
    const std::optional<QByteArray> bytes = FetchExamPicture(ctx, questionId, which);
    return bytes ? StoreExamPicture(ctx.state.ExamPictureDir, pictureName, *bytes) : QString();
}

std::optional<QByteArray> FetchExamPicture(Context& ctx, const QString& questionId, int which) {
    try {
        const db::Rows rows = remote::CallServer(
            ctx, Caller::Examinee, QStringLiteral("lanvik_exam_picture"), {questionId, which});
        // The picture is the second column of exactly one row. Zero or several rows, or a null
        // cell, give empty bytes rather than nullopt.
        return rows.size() == 1 && !rows.value(0, 1).isNull() ? rows.value(0, 1).toByteArray()
                                                              : QByteArray();
    } catch (const std::exception& error) {
        app::log::caught(app::log::netexam(), "FetchExamPicture", error);
        DropIfEndedElsewhere(ctx, error);
        return std::nullopt;
    }
}

QString StoreExamPicture(const QString& folder, const QString& pictureName,
                         const QByteArray& bytes) {
    if (!QDir().mkpath(folder)) {
        app::log::failed(app::log::netexam(), "StoreExamPicture",
                         QStringLiteral("cannot make the picture folder"));
        return {};
    }
    // The folder is joined without a separator, so it must end in one. E.g. "C:/tmp/" and
    // "q12.jpg" give "C:/tmp/MyTempTu.jpg", and each picture with the same extension overwrites
    // it.
    const QString target = folder + QStringLiteral("MyTempTu.") + pictureName.right(3);
    if (bytes.isEmpty()) {
        QFile::remove(target);  // no stale picture of another question
        return {};
    }
    return writeWhole(target, bytes) ? target : QString();
}

}  // namespace netexam
