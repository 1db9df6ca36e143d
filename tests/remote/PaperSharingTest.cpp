/*
 * Exercises paper upload and download between local banks and a shared test server. Each TestEnv
 * stands for one logged-in client, while owner_ checks the server directly. SetUp creates accounts
 * of levels 3, 6, 8 and 2, and every row they or an 'fx'-prefixed id touch is deleted before and
 * after each test. The helpers follow the window's order: LoadServerStanding, then ConfirmUpload
 * or ConfirmDownload (which show a message and return no value on refusal), then UploadPaper or
 * DownloadPaper with a progress callback and a cancel flag. Tests also call server functions
 * directly, so refusals are shown not to rest on client checks.
 */
#include "db/PostgresConnection.h"
#include "records/RecordIds.h"
#include "remote/PaperDownload.h"
#include "remote/PaperUpload.h"
#include "remote/UploadBatch.h"
#include "app/ServerApi.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>

// Paper sharing against the throw-away server: an upload is staged and swapped in at once, a
// download is written in one local transaction, and every right is the server's.
namespace {

using remote::Caller;

// level is both the credibility given to the server account by lanvik_add_user and the client's
// CurrentUser.Credibility after loggedIn.
struct Account {
    QString id;
    QString password;
    int level;
};
const Account kUp3{QStringLiteral("fxUp3"), QStringLiteral("FxUp3pw1"), 3};
const Account kUp6{QStringLiteral("fxUp6"), QStringLiteral("FxUp6pw1"), 6};
const Account kUp8{QStringLiteral("fxUp8"), QStringLiteral("FxUp8pw1"), 8};
const Account kDl2{QStringLiteral("fxDl2"), QStringLiteral("FxDl2pw1"), 2};
// Zur is not created in SetUp, so it must already exist on the server for loggedIn to be accepted.
const Account kZur{QStringLiteral("Zur"), QStringLiteral("ZurTest9"), 9};
// An SQL list literal spliced into cleanServer's statements with arg(); it leaves out Zur, whose
// uploads are removed separately.
const QString kOurs = QStringLiteral("('fxUp3','fxUp6','fxUp8','fxDl2')");

// The pictures of question i: some bytes of every value, a zero byte first.
QByteArray picture(int i, int which) {
    // Question 1's first picture has 300 + 7 + 1 = 308 bytes. Byte 0 stays zero and byte k is
    // (k*31 + i + which) mod 256. The two pictures of a question therefore differ in length and
    // content, and the leading zero byte would break any handling of them as text.
    QByteArray bytes(300 + i * 7 + which, '\0');
    for (qsizetype k = 1; k < bytes.size(); ++k) {
        bytes[k] = static_cast<char>((k * 31 + i + which) % 256);
    }
    return bytes;
}

class PaperSharing : public ::testing::Test {
protected:
    void SetUp() override {
        client_ = qEnvironmentVariable("LANVIK_TEST_SERVER");
        const QString owner = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (client_.isEmpty() || owner.isEmpty()) {
            GTEST_SKIP() << "no test server";
        }
        owner_ = std::make_unique<db::PostgresConnection>(owner);
        // Adding the accounts in every setup gives each test the same four users; cleanServer then
        // resets their gold and points.
        for (const Account& a : {kUp3, kUp6, kUp8, kDl2}) {
            owner_->queryNative(QStringLiteral("SELECT lanvik.lanvik_add_user($1, $2, $3)"),
                                {a.id, a.password, a.level});
        }
        cleanServer();
    }
    void TearDown() override {
        if (owner_) {
            cleanServer();
        }
    }

    void cleanServer() {
        // Questions go first because their subquery finds our papers through 试卷库, which the next
        // statement empties.
        server(QStringLiteral("DELETE FROM lanvik.总题库 WHERE 试卷号 IN (SELECT 编号 FROM "
                              "lanvik.试卷库 WHERE 用户号 IN %1) OR 试卷号 LIKE 'fx%'")
                   .arg(kOurs));
        server(QStringLiteral("DELETE FROM lanvik.试卷库 WHERE 用户号 IN %1 OR 编号 LIKE 'fx%'")
                   .arg(kOurs));
        // Download, upload and number-reservation rows of our users are cleared too, so no test
        // sees rows left by another.
        server(QStringLiteral("DELETE FROM lanvik.lanvik_downloads WHERE 用户号 IN %1").arg(kOurs));
        server(QStringLiteral("DELETE FROM lanvik.lanvik_uploads WHERE 用户号 IN %1 OR 用户号 = "
                              "'Zur'")
                   .arg(kOurs));
        server(QStringLiteral("DELETE FROM lanvik.lanvik_question_numbers WHERE 用户号 IN %1 OR "
                              "试卷号 LIKE 'fx%'")
                   .arg(kOurs));
        server(QStringLiteral("UPDATE lanvik.用户表 SET 虚拟金 = 0, 积分数 = 0 WHERE 用户号 IN %1")
                   .arg(kOurs));
    }

    QVariant server(const QString& sql, const db::Params& params = {}) {
        const db::Rows rows = owner_->queryNative(sql, params);
        // UPDATE and DELETE return no columns, so the helper gives a null QVariant instead of
        // reading a missing cell.
        return rows.isEmpty() || rows.columns().isEmpty() ? QVariant() : rows.value(0, 0);
    }

    // A local bank logged in on the server as `a`.
    std::unique_ptr<TestEnv> loggedIn(const Account& a) {
        auto env = std::make_unique<TestEnv>();
        app::ProgramState& s = env->ctx.state;
        // The current, primary and fallback strings all point at the test server, so no fallback
        // path reaches any other.
        s.RemoteConnectionString = s.RemoteConnectionPrimary = s.RemoteConnectionFallback = client_;
        s.RemoteOpenFailMessage = QStringLiteral("fail");
        const auto login = remote::OpenUserSession(env->ctx, a.id, a.password);
        EXPECT_EQ(login.kind, remote::LoginResult::Kind::Accepted) << a.id.toStdString();
        // These are the fields the login window sets after an accepted login, and the remote
        // functions read them from ctx.state.
        s.RemoteLoggedIn = true;
        s.CurrentUser.UserId = a.id;
        s.CurrentUser.Credibility = a.level;
        return env;
    }

    // A local paper of `owner` with `count` questions; the first `withPictures` carry both
    // pictures; even questions have 信誉度 2, odd ones 5.
    static void makePaper(TestEnv& env, const QString& id, const QString& owner, int count,
                          int withPictures, int level = 5) {
        // Papers get 类别 'fx' and the given owner, which need not be the logged-in user. 总题数 is set
        // after the questions, so it matches count.
        env.exec(QStringLiteral("Insert Into 试卷库 (编号,名称,用户号,信誉度,类别) Values "
                                "(?,?,?,?,'fx')"),
                 {id, QStringLiteral("试卷") + id, owner, level});
        for (int i = 1; i <= count; ++i) {
            const bool pics = i <= withPictures;
            // 排序 is i*10, and the date and the 'A' answer are fixed so a round trip can compare
            // them exactly. The question text carries « » and the option a newline, which must
            // both survive transfer.
            env.exec(QStringLiteral("Insert Into 总题库 (发表号,试卷号,排序,用户号,信誉度,性质,"
                                    "问题,答案,选A,图片,位图,图片2,位图2,发表日期) Values "
                                    "(?,?,?,?,?,'2',?,'A',?,?,?,?,?,'2026-11-02 08:09:10')"),
                     {questionId(id, i), id, i * 10, owner, i % 2 == 0 ? 2 : 5,
                      QStringLiteral("问题 %1 «x»").arg(i), QStringLiteral("选项\n%1").arg(i),
                      pics ? QStringLiteral("jpg") : QString(),
                      pics ? QVariant(picture(i, 1)) : QVariant(),
                      pics ? QStringLiteral("png") : QString(),
                      pics ? QVariant(picture(i, 2)) : QVariant()});
        }
        env.exec(QStringLiteral("Update 试卷库 Set 总题数 = ? Where 编号 = ?"), {count, id});
    }
    static QString questionId(const QString& paper, int i) {
        // For example, questionId("fxRound", 7) is "fxRound0007"; the four-digit pad keeps ids in
        // numeric order up to 9999.
        return paper + QString::number(i).rightJustified(4, u'0');
    }

    static remote::LocalPaper localPaper(TestEnv& env, const QString& id) {
        const db::Rows row = env.db()->query(
            QStringLiteral("Select 编号,名称,用户号,总题数 From 试卷库 Where 编号 = ?"), {id});
        return {row.text(0, QStringLiteral("编号")), row.text(0, QStringLiteral("名称")),
                row.text(0, QStringLiteral("用户号")),
                static_cast<long>(row.integer(0, QStringLiteral("总题数")))};
    }

    // Confirms and uploads as the window does; whether it completed.
    bool upload(TestEnv& env, const QString& id, const remote::ProgressFn& progress = {}) {
        // Same order as the window: the server standing first, then ConfirmUpload's checks and
        // dialogs. There, no value means a refusal, and the bool says whether the server already
        // holds the paper.
        const auto standing = remote::LoadServerStanding(env.ctx);
        const auto existed = remote::ConfirmUpload(env.ctx, localPaper(env, id), standing);
        if (!existed) {
            return false;
        }
        // Nothing here sets the flag; tests that interrupt an upload call UploadPaper themselves.
        std::atomic<bool> cancel{false};
        return remote::UploadPaper(env.ctx, id, *existed, progress, cancel).completed;
    }

    remote::TransferReport download(TestEnv& env, const QString& id, int xzcs = 0,
                                    const std::atomic<bool>& cancel = std::atomic<bool>{false}) {
        // The default cancel flag is a temporary that lives until the end of the full call
        // expression, which covers the whole DownloadPaper run.
        return remote::DownloadPaper(env.ctx, id, xzcs, {}, cancel);
    }

    QStringList serverQuestions(const QString& paper) {
        // Ids come back cast to text and ordered by that text, ready to compare with a local list.
        const db::Rows rows = owner_->queryNative(
            QStringLiteral("SELECT 发表号::text FROM lanvik.总题库 WHERE 试卷号 = $1 ORDER BY 1"),
            {paper});
        QStringList ids;
        for (int i = 0; i < rows.size(); ++i) {
            ids << rows.value(i, 0).toString();
        }
        return ids;
    }

    QString client_;
    std::unique_ptr<db::PostgresConnection> owner_;
};

// One client runs every case, with its user id switched per case. Each case must end with exactly
// one dialog, so the first failing check stops ConfirmUpload before any later check or question.
TEST_F(PaperSharing, RefusalsBeforeAnUploadComeInOrderWithTheirMessages) {
    auto up3 = loggedIn(kUp3);
    makePaper(*up3, QStringLiteral("fxA29"), kUp3.id, 29, 0);
    makePaper(*up3, QStringLiteral("fxA30"), kUp3.id, 30, 0);
    makePaper(*up3, QStringLiteral("fxOther"), kUp6.id, 30, 0);
    // A standing marked loaded, with no server papers and nothing else.
    const remote::ServerStanding none{true, 0, {}};
    struct Case {
        const char* name;
        QString paper;
        QString user;
        long serverPapers;
        QString message;
    };
    const QList<Case> cases{
        {"29 questions", QStringLiteral("fxA29"), kUp3.id, 0,
         QStringLiteral("请注意，试题数超过30时，才能上传此试卷！-- 请录入30道试题后再来！")},
        {"quota full", QStringLiteral("fxA30"), kUp3.id, 30,
         QStringLiteral("当前用户不能进行上传操作了，上传试卷总数已满，需提升你的信誉度了！")},
        {"standalone", QStringLiteral("fxA30"), QStringLiteral("单机用户"), 0,
         QStringLiteral("当前用户不能进行上传操作，请更换其他用户身份登录后，再执行此操作！")},
        {"another's paper", QStringLiteral("fxOther"), kUp3.id, 0,
         QStringLiteral("请注意，按权限只能上传自己的试卷，【不能上传他人的试卷】！")},
        {"nothing selected", QString(), kUp3.id, 0,
         QStringLiteral("你没有选择试卷，请选择【单个试卷】后再操作！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        up3->dialogs.shown.clear();
        up3->ctx.state.CurrentUser.UserId = c.user;
        remote::ServerStanding standing = none;
        standing.serverPapers = c.serverPapers;
        remote::LocalPaper paper =
            c.paper.isEmpty() ? remote::LocalPaper{} : localPaper(*up3, c.paper);
        EXPECT_FALSE(remote::ConfirmUpload(up3->ctx, paper, standing));
        ASSERT_EQ(up3->dialogs.shown.size(), 1);
        EXPECT_EQ(up3->dialogs.last(), c.message);
    }
    // None of the refusals reached the server.
    EXPECT_TRUE(serverQuestions(QStringLiteral("fxA30")).isEmpty());

    // 30 questions pass; the standing read from the server shows his 30 papers as a full quota.
    up3->ctx.state.CurrentUser.UserId = kUp3.id;
    // The 30-question paper passes every check and reaches the confirmation dialog, which is
    // answered no, so ConfirmUpload still returns no value.
    up3->dialogs.answers.enqueue(false);
    up3->dialogs.shown.clear();
    EXPECT_FALSE(remote::ConfirmUpload(up3->ctx, localPaper(*up3, QStringLiteral("fxA30")), none));
    EXPECT_EQ(up3->dialogs.last(), QStringLiteral("请确认：是否上传【试卷fxA30】试卷？"));
    // Thirty server papers, the count the "quota full" case used, leave UploadQuota at 0. 虚拟金 and
    // 积分数 are set to values the standing text must echo.
    server(
        QStringLiteral("INSERT INTO lanvik.试卷库 (编号, 名称, 用户号, 信誉度) SELECT 'fxQ' || n, "
                       "'q', 'fxUp3', 1 FROM generate_series(1, 30) AS n"));
    server(
        QStringLiteral("UPDATE lanvik.用户表 SET 虚拟金 = 12, 积分数 = 34 WHERE 用户号 = 'fxUp3'"));
    // LoadServerStanding overwrites the client's 7 with the 3 stored on the server.
    up3->ctx.state.CurrentUser.Credibility = 7;  // the server's level wins
    const remote::ServerStanding full = remote::LoadServerStanding(up3->ctx);
    ASSERT_TRUE(full.loaded);
    EXPECT_EQ(up3->ctx.state.CurrentUser.Credibility, 3);
    EXPECT_EQ(remote::StandingText(up3->ctx.state, full),
              QStringLiteral("用户 fxUp3 信誉度为：3 级；现有 12 金币；积分数 34"));
    EXPECT_EQ(full.serverPapers, 30);
    EXPECT_EQ(remote::UploadQuota(up3->ctx.state, full), 0);
    // The server refuses a 31st paper whatever the client says.
    EXPECT_EQ(remote::UploadPaperRecord(up3->ctx, QStringLiteral("fxA30")), 1);
}

TEST_F(PaperSharing, APaperFixedByReviewIsRefusedExceptForZur) {
    auto up6 = loggedIn(kUp6);
    makePaper(*up6, QStringLiteral("fxFixed"), kUp6.id, 30, 0);
    ASSERT_TRUE(upload(*up6, QStringLiteral("fxFixed")));
    // Level 8 on the server copy is what the following checks treat as fixed by review.
    server(QStringLiteral("UPDATE lanvik.试卷库 SET 信誉度 = 8 WHERE 编号 = 'fxFixed'"));

    up6->dialogs.shown.clear();
    EXPECT_FALSE(remote::ConfirmUpload(up6->ctx, localPaper(*up6, QStringLiteral("fxFixed")),
                                       remote::LoadServerStanding(up6->ctx)));
    EXPECT_TRUE(up6->dialogs.last().startsWith(
        QStringLiteral("服务器内的【同名远程试卷】管理员已审核固化了，你无法上传新的试题了。")));
    // Asked directly, the server refuses him too.
    EXPECT_EQ(remote::UploadPaperRecord(up6->ctx, QStringLiteral("fxFixed")), 1);

    auto zur = loggedIn(kZur);
    // Zur holds a local copy owned by fxUp6; ConfirmUpload lets him through and reports that the
    // server already has the paper.
    makePaper(*zur, QStringLiteral("fxFixed"), kUp6.id, 30, 0);
    const auto existed =
        remote::ConfirmUpload(zur->ctx, localPaper(*zur, QStringLiteral("fxFixed")),
                              remote::LoadServerStanding(zur->ctx));
    ASSERT_TRUE(existed);
    EXPECT_TRUE(*existed);
}

TEST_F(PaperSharing, ARoundTripKeepsEveryFieldAndPictureByteForByte) {
    auto up6 = loggedIn(kUp6);
    const QString id = QStringLiteral("fxRound");
    makePaper(*up6, id, kUp6.id, 30, 4);
    int lastIndex = 0;
    // The callback keeps the last index reported, which ends at 30, the question count.
    ASSERT_TRUE(upload(*up6, id, [&](const remote::TransferProgress& p) { lastIndex = p.index; }));
    EXPECT_EQ(lastIndex, 30);
    // Credibility below 4 gains 4 on the server, 4 and above stays.
    EXPECT_EQ(server(QStringLiteral("SELECT 信誉度 FROM lanvik.总题库 WHERE 发表号 = $1"),
                     {questionId(id, 2)})
                  .toInt(),
              6);
    EXPECT_EQ(server(QStringLiteral("SELECT 信誉度 FROM lanvik.总题库 WHERE 发表号 = $1"),
                     {questionId(id, 3)})
                  .toInt(),
              5);
    EXPECT_EQ(
        server(QStringLiteral("SELECT 总题数 FROM lanvik.试卷库 WHERE 编号 = $1"), {id}).toInt(),
        30);

    auto dl2 = loggedIn(kDl2);
    // A first download by this user gets xzcs 0, the same value download() passes by default.
    const auto xzcs = remote::ConfirmDownload(dl2->ctx, {id, 30, 0, {}});
    ASSERT_TRUE(xzcs);
    EXPECT_EQ(*xzcs, 0);
    const remote::TransferReport report = download(*dl2, id);
    ASSERT_TRUE(report.completed) << report.message.toStdString();
    EXPECT_EQ(report.counters.papersNew, 1);
    EXPECT_EQ(report.counters.questionsNew, 30);
    // Four questions carry two pictures each, hence 8.
    EXPECT_EQ(report.counters.withPictures, 4);
    EXPECT_EQ(report.counters.pictures, 8);

    const QString columns = QStringLiteral(
        "发表号,试卷号,排序,用户号,性质,问题,答案,选A,图片,位图,图片2,位图2,发表日期");
    const QString sql = QStringLiteral("Select ") + columns +
                        QStringLiteral(" From 总题库 Where 试卷号 = ? Order By 发表号");
    const db::Rows sent = up6->db()->query(sql, {id});
    const db::Rows got = dl2->db()->query(sql, {id});
    ASSERT_EQ(got.size(), 30);
    // Both sides are ordered by 发表号, so row r is the same question on each.
    for (int r = 0; r < sent.size(); ++r) {
        for (const QString& c : columns.split(u',')) {
            const QVariant a = sent.value(r, c);
            const QVariant b = got.value(r, c);
            // Dates go through db::toDateTime so only the moment is compared, not its text.
            // Pictures are compared byte by byte, and everything else as text.
            if (c == QStringLiteral("发表日期")) {
                EXPECT_EQ(db::toDateTime(a, {}), db::toDateTime(b, {})) << r;
            } else if (c.startsWith(QStringLiteral("位图"))) {
                EXPECT_EQ(a.toByteArray(), b.toByteArray()) << r << c.toStdString();
            } else {
                EXPECT_EQ(a.toString(), b.toString()) << r << c.toStdString();
            }
        }
    }
    // Every downloaded question has 随机数 0 in the receiving bank.
    EXPECT_EQ(dl2->scalar(QStringLiteral("Select count(*) From 总题库 Where 试卷号 = ? And "
                                         "随机数 = 0"),
                          {id})
                  .toInt(),
              30);
    EXPECT_EQ(dl2->scalar(QStringLiteral("Select 总题数 From 试卷库 Where 编号 = ?"), {id}).toInt(),
              30);
}

TEST_F(PaperSharing, UploadingAgainAsksTwiceAndReplacesAllServerQuestions) {
    auto up6 = loggedIn(kUp6);
    const QString id = QStringLiteral("fxAgain");
    // 32 questions go up first; the local edit below deletes questions 1 and 2 and adds number 40,
    // leaving 31.
    makePaper(*up6, id, kUp6.id, 32, 0);
    ASSERT_TRUE(upload(*up6, id));
    // Locally two questions go and one comes.
    up6->exec(QStringLiteral("Delete From 总题库 Where 发表号 In (?, ?)"),
              {questionId(id, 1), questionId(id, 2)});
    up6->exec(QStringLiteral("Insert Into 总题库 (发表号,试卷号,用户号,性质) Values (?,?,?,'1')"),
              {questionId(id, 40), id, kUp6.id});
    up6->exec(QStringLiteral("Update 试卷库 Set 总题数 = 31 Where 编号 = ?"), {id});
    up6->dialogs.shown.clear();
    ASSERT_TRUE(upload(*up6, id));
    // Re-uploading shows two dialogs. The first, titled for a same-name paper, states the 32
    // questions the server still holds. The second asks again for all questions.
    ASSERT_EQ(up6->dialogs.shown.size(), 2);
    EXPECT_EQ(up6->dialogs.shown[0].title, QStringLiteral("是否上传同名试卷？"));
    EXPECT_TRUE(up6->dialogs.shown[0].text.contains(QStringLiteral("(包含 32 题)")));
    EXPECT_EQ(up6->dialogs.shown[1].text,
              QStringLiteral("*** 再次确认：是否上传该试卷的所有试题？ ***"));
    QStringList local;
    const db::Rows rows = up6->db()->query(
        QStringLiteral("Select 发表号 From 总题库 Where 试卷号 = ? Order By 发表号"), {id});
    for (int i = 0; i < rows.size(); ++i) {
        local << rows.text(i, QStringLiteral("发表号"));
    }
    // The server ends with exactly the local numbers, so questions deleted locally are deleted
    // there too rather than merged.
    EXPECT_EQ(serverQuestions(id), local);
    EXPECT_EQ(
        server(QStringLiteral("SELECT 总题数 FROM lanvik.试卷库 WHERE 编号 = $1"), {id}).toInt(),
        31);
}

TEST_F(PaperSharing, ANumberTakenByAnotherPaperIsRenumberedOnBothSides) {
    auto up6 = loggedIn(kUp6);
    const QString id = QStringLiteral("fxNum");
    makePaper(*up6, id, kUp6.id, 30, 0);
    // In the same batch: a number another paper holds, and one another user reserved.
    const QString held = questionId(id, 5);
    const QString reserved = questionId(id, 7);
    server(QStringLiteral("INSERT INTO lanvik.总题库 (发表号, 试卷号, 用户号) VALUES ($1, "
                          "'fxElse', 'fxUp8')"),
           {held});
    server(QStringLiteral("INSERT INTO lanvik.lanvik_question_numbers (发表号, 用户号, 试卷号) "
                          "VALUES ($1, 'fxUp8', 'fxElse')"),
           {reserved});
    // The local 单机用户 row points at the held number, so the test can check that references are
    // renumbered with the question.
    up6->exec(QStringLiteral("Update 用户表 Set 总题号 = ? Where 用户号 = '单机用户'"), {held});
    ASSERT_TRUE(upload(*up6, id));

    const QStringList onServer = serverQuestions(id);
    EXPECT_EQ(onServer.size(), 30);
    // For questions 5 and 7, the old number is gone locally and from this paper on the server. The
    // question found by its text carries a new number that the server has.
    for (const auto& [number, taken] : {std::pair{5, held}, std::pair{7, reserved}}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(
            up6->scalar(QStringLiteral("Select count(*) From 总题库 Where 发表号 = ?"), {taken})
                .toInt(),
            0);
        // Compared case-insensitively, so a change of letter case alone does not pass as a new
        // number.
        EXPECT_FALSE(onServer.contains(taken, Qt::CaseInsensitive));
        const QString renamed =
            up6->scalar(QStringLiteral("Select 发表号 From 总题库 Where 问题 = ?"),
                        {QStringLiteral("问题 %1 «x»").arg(number)})
                .toString();
        EXPECT_NE(renamed, taken);
        EXPECT_TRUE(onServer.contains(renamed, Qt::CaseInsensitive));
    }
    // What pointed at the old number follows it.
    EXPECT_EQ(up6->scalar(QStringLiteral("Select 总题号 From 用户表 Where 用户号 = '单机用户'"))
                  .toString(),
              up6->scalar(QStringLiteral("Select 发表号 From 总题库 Where 问题 = '问题 5 «x»'"))
                  .toString());
    // The other paper keeps its question, the other user his reservation.
    EXPECT_EQ(
        server(QStringLiteral("SELECT 试卷号::text FROM lanvik.总题库 WHERE 发表号 = $1"), {held})
            .toString(),
        QStringLiteral("fxElse"));
    EXPECT_EQ(server(QStringLiteral("SELECT 用户号::text FROM lanvik.lanvik_question_numbers "
                                    "WHERE 发表号 = $1"),
                     {reserved})
                  .toString(),
              QStringLiteral("fxUp8"));
}

TEST_F(PaperSharing, AnInterruptedUploadLeavesTheServersPaperWhole) {
    auto up6 = loggedIn(kUp6);
    const QString id = QStringLiteral("fxStop");
    // More questions than one batch holds.
    makePaper(*up6, id, kUp6.id, remote::kUploadBatchQuestions * 2 + 30, 2);
    ASSERT_TRUE(upload(*up6, id));
    const QStringList before = serverQuestions(id);
    // Every local question text changes, so any partial swap on the server would show '新'.
    up6->exec(QStringLiteral("Update 总题库 Set 问题 = '新' Where 试卷号 = ?"), {id});

    // Cancelled after the first batch; then the server goes away after the first batch.
    for (const bool serverGone : {false, true}) {
        SCOPED_TRACE(serverGone ? "server gone" : "cancelled");
        const auto existed = remote::ConfirmUpload(up6->ctx, localPaper(*up6, id),
                                                   remote::LoadServerStanding(up6->ctx));
        ASSERT_TRUE(existed);
        std::atomic<bool> cancel{false};
        const auto report = remote::UploadPaper(
            up6->ctx, id, *existed,
            [&](const remote::TransferProgress& p) {
                EXPECT_EQ(p.index, remote::kUploadBatchQuestions);
                if (p.index == remote::kUploadBatchQuestions) {
                    if (serverGone) {
                        up6->ctx.state.RemoteConnectionString =
                            QStringLiteral("Server=127.0.0.1\\X,1;database=QorTiKu100;Uid=x;Pwd=x");
                    } else {
                        cancel = true;
                    }
                }
            },
            cancel);
        // Restored before the checks and the next pass, which need the real server.
        up6->ctx.state.RemoteConnectionString = client_;
        EXPECT_FALSE(report.completed);
        // The server keeps the first upload's questions and none of the new texts, so the partly
        // sent upload never replaced the paper.
        EXPECT_EQ(serverQuestions(id), before);
        EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM lanvik.总题库 WHERE 试卷号 = $1 AND "
                                        "问题 = '新'"),
                         {id})
                      .toInt(),
                  0);
    }
    // A cancelled stage is gone; the one the server lost sight of is cleaned up after a day.
    EXPECT_LE(
        server(QStringLiteral("SELECT count(*) FROM lanvik.lanvik_uploads WHERE 试卷号 = $1"), {id})
            .toInt(),
        1);
}

TEST_F(PaperSharing, AnInterruptedDownloadLeavesTheLocalBankAsItWas) {
    auto up6 = loggedIn(kUp6);
    const QString id = QStringLiteral("fxKeep");
    makePaper(*up6, id, kUp6.id, 30, 3);
    ASSERT_TRUE(upload(*up6, id));
    auto dl2 = loggedIn(kDl2);
    // Row count, total question-text length and paper count joined into one string, so any added,
    // removed or changed row shows.
    const auto snapshot = [&] {
        return dl2->scalar(QStringLiteral("Select count(*) || '/' || coalesce(sum(length(问题)),0) "
                                          "From 总题库"))
                   .toString() +
               dl2->scalar(QStringLiteral("Select count(*) From 试卷库")).toString();
    };
    const QString before = snapshot();
    // Already set, so the download stops before writing anything.
    std::atomic<bool> cancel{true};
    auto report = download(*dl2, id, 0, cancel);
    EXPECT_FALSE(report.completed);
    EXPECT_EQ(snapshot(), before);

    // A connection string for another address; the failure must give the generic network message
    // and still leave the bank untouched.
    dl2->ctx.state.RemoteConnectionString =
        QStringLiteral("Server=127.0.0.1\\X,1;database=QorTiKu100;Uid=x;Pwd=x");
    report = download(*dl2, id);
    EXPECT_FALSE(report.completed);
    EXPECT_EQ(report.message,
              QStringLiteral("你没能下载此试卷集，出现未知错误或网络连接出现问题！"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PaperSharing, TheServerRefusesReviewPriceAndDeleteToAnOrdinaryUser) {
    auto up6 = loggedIn(kUp6);
    const QString id = QStringLiteral("fxRights");
    makePaper(*up6, id, kUp6.id, 30, 0);
    ASSERT_TRUE(upload(*up6, id));
    // The paper's server level is read before and after, so a refused call that still changed it
    // would be caught.
    const QString level = QStringLiteral("SELECT 信誉度 FROM lanvik.试卷库 WHERE 编号 = $1");
    const int levelBefore = server(level, {id}).toInt();

    // Called directly with his own session.
    const QList<QPair<QString, db::Params>> calls{
        {QStringLiteral("lanvik_review_paper"), {id}},
        {QStringLiteral("lanvik_unreview_paper"), {id}},
        {QStringLiteral("lanvik_set_paper_level"), {id, 9}},
        {QStringLiteral("lanvik_set_paper_price"), {id, 5}},
        {QStringLiteral("lanvik_delete_paper"), {id}},
    };
    for (const auto& [function, params] : calls) {
        SCOPED_TRACE(function.toStdString());
        // Called as Caller::User with up6's own session, each function answers with one row
        // holding -1.
        const db::Rows rows = remote::CallServer(up6->ctx, Caller::User, function, params);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.value(0, 0).toInt(), -1);
    }
    // A client that claims level 9 is refused just the same.
    up6->ctx.state.CurrentUser.Credibility = 9;
    up6->dialogs.shown.clear();
    EXPECT_FALSE(remote::ReviewPaper(up6->ctx, id));
    EXPECT_FALSE(remote::SetPaperPrice(up6->ctx, id, 5));
    EXPECT_FALSE(remote::DeleteServerPaper(up6->ctx, id, 30));
    // Review and price fail with their rights messages; delete shows its two confirmations and
    // then the server's refusal.
    EXPECT_EQ(up6->dialogs.texts_shown(),
              (QStringList{QStringLiteral("你的权限不足于审核试卷集！"),
                           QStringLiteral("你的权限不足于进行此操作！"),
                           QStringLiteral("确定要删除远程数据库中的当前试卷及其关联的30道试题吗？"),
                           QStringLiteral("再次确定要删除远程数据库中的当前试卷集吗？--"
                                          "删除之后将无法恢复数据！"),
                           QStringLiteral("你无权删除此【试卷集】！")}));
    EXPECT_EQ(server(level, {id}).toInt(), levelBefore);
    EXPECT_EQ(serverQuestions(id).size(), 30);

    // Level 8 asking for 9 gets 8; a reviewer's review sets 7 on paper and questions.
    auto up8 = loggedIn(kUp8);
    // SetPaperLevel succeeds, but the server caps the level at the caller's own 8.
    EXPECT_TRUE(remote::SetPaperLevel(up8->ctx, id, 9));
    EXPECT_EQ(server(level, {id}).toInt(), 8);
    EXPECT_TRUE(remote::ReviewPaper(up8->ctx, id));
    EXPECT_EQ(up8->dialogs.last(), QStringLiteral("已成功审核远程数据库中的当前试卷集。--- 30"));
    EXPECT_EQ(server(QStringLiteral("SELECT count(*) FROM lanvik.总题库 WHERE 试卷号 = $1 AND "
                                    "信誉度 = 7"),
                     {id})
                  .toInt(),
              30);
}

TEST_F(PaperSharing, ListingAndDownloadQuotaFollowTheLevel) {
    // 260 papers of fxUp8 in category fxZ: every tenth, 26 in all, has level 3 and the other 234
    // have level 5.
    server(
        QStringLiteral("INSERT INTO lanvik.试卷库 (编号, 名称, 用户号, 类别, 信誉度, 排序) SELECT "
                       "'fxL' || n, 'p', 'fxUp8', 'fxZ', CASE WHEN n % 10 = 0 THEN 3 ELSE 5 END, "
                       "n FROM generate_series(1, 260) AS n"));
    auto dl2 = loggedIn(kDl2);
    const db::Rows listed = remote::ListServerPapers(dl2->ctx, QStringLiteral("fxZ"), false);
    // A level-2 user's listing holds 200 rows, DownloadPageSize(2), and none of the level-3
    // papers.
    EXPECT_EQ(listed.size(), 200);
    for (int i = 0; i < listed.size(); ++i) {
        EXPECT_GE(listed.integer(i, QStringLiteral("信誉度")), 5) << i;
    }
    EXPECT_EQ(remote::DownloadPageSize(2), 200);
    // Both values equal 100 times the level.
    EXPECT_EQ(remote::DownloadPageSize(7), 700);

    // Level 3: 3 × 20 papers of other owners fill the quota.
    auto up3 = loggedIn(kUp3);
    // Foreign papers already in the bank count, so only the missing ones up to 60 are inserted, as
    // fxUp8's.
    const long already = remote::LocalForeignPapers(up3->ctx);
    for (long n = already; n < 60; ++n) {
        up3->exec(QStringLiteral("Insert Into 试卷库 (编号, 用户号) Values (?, 'fxUp8')"),
                  {QStringLiteral("fxD%1").arg(n)});
    }
    up3->dialogs.shown.clear();
    // A listed paper with zero questions and price is enough to reach the quota check.
    EXPECT_FALSE(remote::ConfirmDownload(up3->ctx, {QStringLiteral("fxL1"), 0, 0, {}}));
    EXPECT_EQ(up3->dialogs.last(),
              QStringLiteral("你的下载数已满，不能再下载试卷了。请删除部分试卷，再来下载！"));
}

TEST_F(PaperSharing, APricedPaperIsChargedOnceAndARedownloadCostsOne) {
    auto up6 = loggedIn(kUp6);
    const QString id = QStringLiteral("fxPrice");
    makePaper(*up6, id, kUp6.id, 30, 0);
    ASSERT_TRUE(upload(*up6, id));
    server(QStringLiteral("UPDATE lanvik.试卷库 SET 虚拟金 = 5, 信誉度 = 9 WHERE 编号 = $1"), {id});
    const QString gold = QStringLiteral("SELECT 虚拟金 FROM lanvik.用户表 WHERE 用户号 = 'fxDl2'");
    auto dl2 = loggedIn(kDl2);
    // The 5 matches the 虚拟金 price just set on the server.
    const remote::ListedPaper listed{id, 30, 5, {}};

    // With 3 coins against a price of 5, ConfirmDownload refuses. The direct download below is
    // refused by the server too, and the balance stays 3.
    server(QStringLiteral("UPDATE lanvik.用户表 SET 虚拟金 = 3 WHERE 用户号 = 'fxDl2'"));
    EXPECT_FALSE(remote::ConfirmDownload(dl2->ctx, listed));
    EXPECT_TRUE(dl2->dialogs.last().endsWith(
        QStringLiteral("由于虚拟金不足，无法下载此试题集，已取消当前操作！")));
    // Asked directly, the server refuses as well and charges nothing.
    EXPECT_FALSE(download(*dl2, id).completed);
    EXPECT_EQ(server(gold).toInt(), 3);

    server(QStringLiteral("UPDATE lanvik.用户表 SET 虚拟金 = 7 WHERE 用户号 = 'fxDl2'"));
    auto xzcs = remote::ConfirmDownload(dl2->ctx, listed);
    ASSERT_TRUE(xzcs);
    EXPECT_EQ(dl2->dialogs.shown.last().title, QStringLiteral("是否下载U币试卷？"));
    EXPECT_TRUE(dl2->dialogs.last().startsWith(QStringLiteral("下载该试卷将扣减你5个 U 币！")));
    ASSERT_TRUE(download(*dl2, id, *xzcs).completed);
    // 7 minus the price of 5 leaves 2.
    EXPECT_EQ(server(gold).toInt(), 2);

    xzcs = remote::ConfirmDownload(dl2->ctx, listed);
    ASSERT_TRUE(xzcs);
    // The bank already holds the paper, so xzcs is 1 and the charge drops to 1. The counters show
    // all 30 questions modified rather than new.
    EXPECT_EQ(*xzcs, 1);
    EXPECT_TRUE(dl2->dialogs.last().startsWith(QStringLiteral("下载该试卷将扣减你1个 U 币！")));
    const auto again = download(*dl2, id, *xzcs);
    ASSERT_TRUE(again.completed);
    EXPECT_EQ(again.counters.papersModified, 1);
    EXPECT_EQ(again.counters.questionsModified, 30);
    // 2 minus the redownload charge of 1.
    EXPECT_EQ(server(gold).toInt(), 1);
}

}  // namespace
