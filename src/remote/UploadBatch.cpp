/*
 * Sends local questions to the server in as few calls as the picture bytes allow. StageQuestions
 * reads every requested row from 总题库 in one query and adds up each question's picture bytes. It
 * closes a call before that call would pass kUploadCallBytes. stageCall turns a call's rows into
 * one array per column, sends them after the upload id, and writes each answer into the slot of
 * its original id. The result therefore keeps the order of `ids`, whatever order the server
 * answers in.
 */
#include "remote/UploadBatch.h"

#include "app/ServerApi.h"
#include "db/Error.h"

#include <QHash>

namespace remote {

namespace {

// The question's columns in lanvik_upload_questions' order, after the session and upload id.
const QStringList& questionColumns() {
    // Built once. The Select in readLocal uses this order, so a row's values line up with this
    // list by index. The server call also relies on this order for its parameters.
    static const QStringList columns = QStringLiteral(
                                           "发表号,用户号,表情号,信誉度,发表日期,修改日期,位置,"
                                           "阶段,类别,性质,难度,排序,近关联,问题,问TXT,图片,位图,"
                                           "选A,选B,选C,选D,选E,答案,图片2,位图2,解答,答题秒数,"
                                           "修改数,答题数,答对数,得分数")
                                           .split(u',');
    return columns;
}

// Matches both picture columns, 位图 and 位图2.
bool isPicture(const QString& column) {
    return column.startsWith(QStringLiteral("位图"));
}

// One local question ready to send: its values in questionColumns' order.
struct LocalQuestion {
    qsizetype slot = 0;  // its place in the answer
    QVariantList values;
};

// The local rows of `ids`, by number.
QHash<QString, QVariantList> readLocal(Context& ctx, const QStringList& ids) {
    // Uses one placeholder per id, so three ids give "In (?,?,?)". Ids with no row are simply
    // absent from the hash, and StageQuestions reports them as Missing.
    const QString sql = QStringLiteral("Select ") + questionColumns().join(u',') +
                        QStringLiteral(" From 总题库 Where 发表号 In (") +
                        QStringList(ids.size(), QStringLiteral("?")).join(u',') + u')';
    const db::Rows rows = ctx.openLocal()->query(sql, db::Params(ids.cbegin(), ids.cend()));
    QHash<QString, QVariantList> byId;
    for (int r = 0; r < rows.size(); ++r) {
        byId.insert(rows.text(r, QStringLiteral("发表号")), rows.row(r));
    }
    return byId;
}

// Code 1 means new, 0 replaced and -2 taken. Any other code, -1 included, counts as Refused.
StagedQuestion::Result resultOf(qint64 code) {
    switch (code) {
        case 1:
            return StagedQuestion::Result::New;
        case 0:
            return StagedQuestion::Result::Replaced;
        case -2:
            return StagedQuestion::Result::Taken;
        default:
            return StagedQuestion::Result::Refused;
    }
}

// One server call for `call`; the answers go into their slots of `staged`.
void stageCall(Context& ctx, const QString& uploadId, const QList<LocalQuestion>& call,
               QList<StagedQuestion>& staged) {
    const QStringList& columns = questionColumns();
    // One list per column, each growing by one value per question. Every array therefore has
    // call.size() entries, in the order of the call.
    QList<QVariantList> arrays(columns.size());
    for (const LocalQuestion& question : call) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            arrays[c] << question.values[c];
        }
    }
    db::Params params{uploadId};
    for (const QVariantList& array : arrays) {
        params << QVariant(array);
    }
    const db::Rows rows =
        CallServer(ctx, Caller::User, QStringLiteral("lanvik_upload_questions"), params);
    // An answer with too few or too many rows is an error, not a partial result. Otherwise the
    // unanswered slots would quietly keep their default of Refused.
    if (rows.size() != call.size()) {
        throw db::Error(QStringLiteral("lanvik_upload_questions answered %1 of %2 questions")
                            .arg(rows.size())
                            .arg(call.size()));
    }
    for (int r = 0; r < rows.size(); ++r) {
        // 序号 is 1-based within this call. In a call whose questions sit at slots 5 and 6, position
        // 2 writes slot 6; positions 0 or 3 throw.
        const qint64 position = rows.integer(r, QStringLiteral("序号"));
        if (position < 1 || position > call.size()) {
            throw db::Error(QStringLiteral("lanvik_upload_questions answered a wrong position"));
        }
        staged[call[position - 1].slot].result = resultOf(rows.integer(r, QStringLiteral("结果")));
    }
}

}  // namespace

QList<StagedQuestion> StageQuestions(Context& ctx, const QString& uploadId,
                                     const QStringList& ids) {
    // Preallocated, so every id keeps its own place even when it is skipped as Missing.
    QList<StagedQuestion> staged(ids.size());
    if (ids.isEmpty()) {
        return staged;
    }
    const QHash<QString, QVariantList> local = readLocal(ctx, ids);
    const QStringList& columns = questionColumns();
    QList<LocalQuestion> call;
    qint64 callBytes = 0;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        StagedQuestion& question = staged[i];
        question.id = ids[i];
        const auto found = local.constFind(ids[i]);
        if (found == local.cend()) {
            question.result = StagedQuestion::Result::Missing;
            continue;
        }
        // Only non-empty picture values count, so a null 位图 adds neither a picture nor bytes.
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QByteArray picture =
                isPicture(columns[c]) ? found->at(c).toByteArray() : QByteArray();
            if (!picture.isEmpty()) {
                ++question.pictures;
                question.pictureBytes += picture.size();
            }
        }
        // The open call is sent before this question would push it past the limit. The non-empty
        // check lets a single question larger than the limit go alone. Example: with 1.5 MiB
        // already in the call, a 1 MiB question first sends the call, then starts a new one.
        if (!call.isEmpty() && callBytes + question.pictureBytes > kUploadCallBytes) {
            stageCall(ctx, uploadId, call, staged);
            call.clear();
            callBytes = 0;
        }
        // The slot i ties this row to its place in `staged` for stageCall.
        call.append({i, *found});
        callBytes += question.pictureBytes;
    }
    if (!call.isEmpty()) {
        stageCall(ctx, uploadId, call, staged);
    }
    return staged;
}

}  // namespace remote
