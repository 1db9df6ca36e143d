// Paper sharing over loopback: the upload (staged, swapped in at the end) and the download
// (booked, copied in one local transaction) of a 1000-question paper with 100 pictures,
// against bare copies of the same rows on plain connections.
#include "Sharing.h"

#include "db/PostgresConnection.h"
#include "remote/PaperDownload.h"
#include "remote/PaperUpload.h"
#include "app/ServerApi.h"

#include <QDateTime>

#include <atomic>
#include <cstdio>

namespace {

// These fixed names tie the pieces together: every delete, upload, download and cleanup keys on
// kPaper, so a rerun replaces the same paper and the same two users rather than adding new ones.
const QString kPaper = QStringLiteral("benchShare01");
const QString kUploader = QStringLiteral("benchUp");
const QString kDownloader = QStringLiteral("benchDn");
const QString kPassword = QStringLiteral("BenchPw12");
constexpr int kQuestions = 1000;
// Only questions 1 to 100 get a picture; the other 900 leave 图片 and 位图 empty.
constexpr int kPictures = 100;

// Builds picture i as 20000 + i bytes, where byte k is (k * 7 + i) % 251; for i = 1 that is 20001
// bytes starting 1, 8, 15. Each of the 100 blobs therefore has its own length.
QByteArray picture(int i) {
    QByteArray bytes(20000 + i, '\0');
    for (qsizetype k = 0; k < bytes.size(); ++k) {
        bytes[k] = static_cast<char>((k * 7 + i) % 251);
    }
    return bytes;
}

void makeLocalPaper(db::Connection& local) {
    // Runs in one local transaction: the old copy of the paper is deleted first, then the paper
    // row and all 1000 questions are inserted and committed together.
    db::Transaction transaction(local);
    local.exec(QStringLiteral("Delete From 总题库 Where 试卷号 = ?"), {kPaper});
    local.exec(QStringLiteral("Delete From 试卷库 Where 编号 = ?"), {kPaper});
    local.exec(QStringLiteral("Insert Into 试卷库 (编号,名称,用户号,信誉度,总题数) Values "
                              "(?,'bench',?,5,?)"),
               {kPaper, kUploader, kQuestions});
    for (int i = 1; i <= kQuestions; ++i) {
        const bool pics = i <= kPictures;
        // 发表号 is kPaper plus the number padded to four digits, so i = 7 gives benchShare010007
        // with 排序 70. QString::arg fills all eight %1 copies in the repeated text with i.
        local.exec(QStringLiteral("Insert Into 总题库 (发表号,试卷号,排序,用户号,信誉度,性质,问题,"
                                  "答案,选A,选B,图片,位图) Values (?,?,?,?,5,'2',?,'A',?,?,?,?)"),
                   {kPaper + QString::number(i).rightJustified(4, u'0'), kPaper, i * 10, kUploader,
                    QStringLiteral("问题文字 %1 ").repeated(8).arg(i), QStringLiteral("选项一"),
                    QStringLiteral("选项二"), pics ? QStringLiteral("jpg") : QString(),
                    pics ? QVariant(picture(i)) : QVariant()});
    }
    transaction.commit();
}

// Clears everything a run leaves on the server: the paper's questions, its paper row, its rows in
// lanvik_question_numbers and the bench_copy table.
void cleanServer(db::PostgresConnection& owner) {
    owner.execNative(QStringLiteral("DELETE FROM lanvik.总题库 WHERE 试卷号 = $1"), {kPaper});
    owner.execNative(QStringLiteral("DELETE FROM lanvik.试卷库 WHERE 编号 = $1"), {kPaper});
    owner.execNative(QStringLiteral("DELETE FROM lanvik.lanvik_question_numbers WHERE 试卷号 = $1"),
                     {kPaper});
    owner.execNative(QStringLiteral("DROP TABLE IF EXISTS public.bench_copy"), {});
}

// There are 32 columns; both bare inserts build exactly 32 placeholders to match this list.
const QString kQuestionColumns = QStringLiteral(
    "发表号,试卷号,排序,用户号,表情号,信誉度,发表日期,修改日期,位置,阶段,类别,性质,难度,近关联,"
    "问题,问TXT,图片,位图,选A,选B,选C,选D,选E,答案,图片2,位图2,解答,答题秒数,修改数,答题数,"
    "答对数,得分数");

}  // namespace

SharingTimes benchPaperSharing(app::Context& ctx, db::Connection& local, const QString& server,
                               const QString& owner, const SharingTimer& time) {
    SharingTimes times;
    db::PostgresConnection admin(owner);
    // Registers both bench users on the server through the owner connection before either session
    // is opened.
    for (const QString& user : {kUploader, kDownloader}) {
        admin.queryNative(QStringLiteral("SELECT lanvik.lanvik_add_user($1, $2, 6)"),
                          {user, kPassword});
    }
    makeLocalPaper(local);
    ctx.state.RemoteConnectionString = server;
    ctx.state.CurrentUser.UserId = kUploader;
    ctx.state.CurrentUser.Credibility = 6;
    remote::OpenUserSession(ctx, kUploader, kPassword);
    std::atomic<bool> cancel{false};
    // Reads the local rows once, outside the timing; the bare upload inserts these same rows on
    // every run.
    const db::Rows rows = local.query(QStringLiteral("Select ") + kQuestionColumns +
                                          QStringLiteral(" From 总题库 Where 试卷号 = ?"),
                                      {kPaper});
    // Before each upload, the first lambda empties the server so the paper is always uploaded
    // fresh.
    times.uploadOurs = time([&] { cleanServer(admin); },
                            [&] { remote::UploadPaper(ctx, kPaper, false, {}, cancel); });
    // The bare copy: the same rows inserted one by one into a table like 总题库, and the
    // paper row, in one transaction on one connection.
    db::PostgresConnection plain(owner);
    const QString insert = QStringLiteral("INSERT INTO public.bench_copy (") + kQuestionColumns +
                           QStringLiteral(") VALUES (") +
                           [] {
                               // Produces $1,$2,…,$32, one numbered PostgreSQL parameter per
                               // column in kQuestionColumns.
                               QStringList p;
                               for (int i = 1; i <= 32; ++i) {
                                   p << u'$' + QString::number(i);
                               }
                               return p.join(u',');
                           }() +
                           u')';
    times.uploadBare = time(
        [&] {
            // cleanServer drops bench_copy, and CREATE TABLE … LIKE rebuilds it empty with the
            // columns of lanvik.总题库. Each bare run therefore inserts into an empty table.
            cleanServer(admin);
            admin.execNative(QStringLiteral("CREATE TABLE public.bench_copy (LIKE lanvik.总题库)"),
                             {});
        },
        [&] {
            // An explicit BEGIN and COMMIT puts all the row inserts into one server transaction,
            // matching the single transaction the upload is compared against.
            plain.execNative(QStringLiteral("BEGIN"), {});
            for (int r = 0; r < rows.size(); ++r) {
                plain.execNative(insert, rows.row(r));
            }
            plain.execNative(QStringLiteral("COMMIT"), {});
        });

    // Download: a published copy on the server, read back into the local bank.
    cleanServer(admin);
    // This untimed upload, still under the uploader's session, publishes the paper so the download
    // has something to fetch.
    remote::UploadPaper(ctx, kPaper, false, {}, cancel);
    ctx.state.CurrentUser.UserId = kDownloader;
    // The download runs as a different user, so a second session is opened for kDownloader after
    // switching UserId.
    remote::OpenUserSession(ctx, kDownloader, kPassword);
    // Before each timed download, removes the local questions and paper row, so both download ways
    // write into a bank without this paper.
    const auto dropLocal = [&] {
        local.exec(QStringLiteral("Delete From 总题库 Where 试卷号 = ?"), {kPaper});
        local.exec(QStringLiteral("Delete From 试卷库 Where 编号 = ?"), {kPaper});
    };
    times.downloadOurs =
        time(dropLocal, [&] { remote::DownloadPaper(ctx, kPaper, 0, {}, cancel); });
    times.downloadBare = time(dropLocal, [&] {
        const db::Rows got = plain.queryNative(QStringLiteral("SELECT ") + kQuestionColumns +
                                                   QStringLiteral(" FROM lanvik.总题库 WHERE "
                                                                  "试卷号 = $1"),
                                               {kPaper});
        // The rows fetched from the server are written back with ? placeholders, all within one
        // local transaction.
        db::Transaction transaction(local);
        const QString localInsert = QStringLiteral("Insert Into 总题库 (") + kQuestionColumns +
                                    QStringLiteral(") Values (") +
                                    QStringList(32, QStringLiteral("?")).join(u',') + u')';
        for (int r = 0; r < got.size(); ++r) {
            local.exec(localInsert, got.row(r));
        }
        transaction.commit();
    });
    cleanServer(admin);
    return times;
}
