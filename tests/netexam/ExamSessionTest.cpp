#include "netexam/AnswerJournal.h"
#include "netexam/ExamAnswers.h"
#include "netexam/ExamServer.h"
#include "netexam/ExamSession.h"

#include "ExamFixture.h"

#include <QFile>

// The examinee's own calls against the throw-away server, and the journal that keeps his
// answers until the server has them.
namespace {

using netexam::AnswerVerdict;
using remote::Caller;

class ExamSession : public ExamFixture {
protected:
    QList<qint64> keys() {
        const auto items = netexam::LoadExamItems(env.ctx);
        QList<qint64> out;
        for (const auto& it : items.value()) {
            out << it.key;
        }
        return out;
    }
};

TEST_F(ExamSession, BeginsAnswersPausesAndSubmits) {
    logIn(examinee(), password());
    // The details are checked again by the server.
    EXPECT_EQ(netexam::BeginExam(env.ctx, u8("张"), u8("技术部"), u8("1234567")), 0);
    EXPECT_EQ(examineeColumn(examinee(), "登录次数").toInt(), 0);
    EXPECT_EQ(netexam::BeginExam(env.ctx, u8("张三"), u8("技术部"), u8("1234567")), 1);
    EXPECT_EQ(examineeColumn(examinee(), "姓名").toString(), u8("张三"));
    EXPECT_EQ(examineeColumn(examinee(), "登录次数").toInt(), 1);

    // During the test the items come without the right answers and explanations.
    const auto items = netexam::LoadExamItems(env.ctx);
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 5);
    EXPECT_EQ(items->at(1).typeCode, u8("2"));
    EXPECT_EQ(items->at(1).question, u8("单选"));
    EXPECT_EQ(items->at(1).examinee, examinee());
    for (const auto& it : *items) {
        EXPECT_TRUE(it.answer.isEmpty());
        EXPECT_TRUE(it.explanation.isEmpty());
    }

    // The server scores: a right answer, a partial multiple choice, a wrong fill-in.
    struct Case {
        int number;
        QString answer;
        double score;
    };
    const Case cases[] = {{1, u8("A"), 1.0}, {3, u8("AB"), 1.0}, {4, u8("121"), 0.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(netexam::SendAnswer(env.ctx, items->at(c.number - 1).key, c.answer),
                  AnswerVerdict::Accepted);
        EXPECT_EQ(itemColumn(examinee(), c.number, "考试回答").toString(), c.answer);
        EXPECT_DOUBLE_EQ(itemColumn(examinee(), c.number, "考试得分").toDouble(), c.score);
    }
    // Another examinee's item is not his.
    const qint64 foreign =
        ownerValue(u8("SELECT 主键 FROM 考题库 WHERE 考类 = $1 AND 考试人 = $2 AND 顺序号 = 1"),
                   {category(), finished()})
            .toLongLong();
    EXPECT_EQ(netexam::SendAnswer(env.ctx, foreign, u8("B")), AnswerVerdict::NotHis);
    EXPECT_EQ(itemColumn(finished(), 1, "考试回答").toString(), u8("A"));

    // A picture of his set lands in the exam picture folder.
    const QString file = netexam::LoadExamPicture(env.ctx, u8("ew_2"), u8("p.png"), 1);
    EXPECT_EQ(file, env.ctx.state.ExamPictureDir + u8("MyTempTu.png"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(netexam::LoadExamPicture(env.ctx, u8("ew_1"), QString(), 1), QString());

    // Thirty minutes and twenty seconds used, then the pause counts the started minute.
    sql(u8("UPDATE 考生表 SET 已用分钟 = 30, 用时秒 = 20, 心跳时间 = now() "
           "WHERE 考类 = $1 AND 考试人 = $2"),
        {category(), examinee()});
    EXPECT_EQ(netexam::PauseExam(env.ctx), 31);
    EXPECT_EQ(env.ctx.state.ExamineeRecord.UsedMinutes, 31);

    ASSERT_TRUE(netexam::FinishExam(env.ctx, examinee(), category(), 0));
    EXPECT_EQ(netexam::SendAnswer(env.ctx, items->at(4).key, u8("答")), AnswerVerdict::Submitted);
    // After submission the answers and explanations come with the items.
    const auto review = netexam::LoadExamItems(env.ctx);
    ASSERT_TRUE(review.has_value());
    EXPECT_EQ(review->at(2).answer, u8("ABD"));
    EXPECT_EQ(review->at(2).explanation, u8("解答三"));
    EXPECT_FLOAT_EQ(review->at(2).scoreGot, 1.0f);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

TEST_F(ExamSession, HeartbeatsCountOnlyWhileTheWindowIsOpen) {
    logIn(examinee(), password());
    ASSERT_EQ(netexam::ExamHeartbeat(env.ctx), 0);
    // The window was closed (or the line lost) for ten minutes: they do not count.
    sql(u8("UPDATE 考生表 SET 已用分钟 = 12, 心跳时间 = now() - interval '10 minutes' "
           "WHERE 考类 = $1 AND 考试人 = $2"),
        {category(), examinee()});
    EXPECT_EQ(netexam::ExamHeartbeat(env.ctx), 12);
    // A heartbeat a minute and a half after the last one counts that time.
    sql(u8("UPDATE 考生表 SET 心跳时间 = now() - interval '90 seconds' "
           "WHERE 考类 = $1 AND 考试人 = $2"),
        {category(), examinee()});
    EXPECT_EQ(netexam::ExamHeartbeat(env.ctx), 13);
    // Without a line: no minutes, no message (the window tells it in its status line).
    cutLine();
    EXPECT_EQ(netexam::ExamHeartbeat(env.ctx), std::nullopt);
    EXPECT_EQ(netexam::SendAnswer(env.ctx, 1, u8("A")), AnswerVerdict::Unreachable);
    EXPECT_FALSE(netexam::LoadExamItems(env.ctx).has_value());
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
    EXPECT_EQ(netexam::PauseExam(env.ctx), std::nullopt);
    EXPECT_EQ(env.dialogs.last(), u8("远程失败"));
    // Without a token nothing counts for anybody.
    mendLine();
    env.ctx.state.ExamSession = QStringLiteral("0123456789abcdef0123456789abcdef");
    env.ctx.state.ExamSessionExaminee.clear();
    EXPECT_EQ(netexam::ExamHeartbeat(env.ctx), std::nullopt);
    EXPECT_EQ(netexam::SendAnswer(env.ctx, 1, u8("A")), AnswerVerdict::NoSession);
}

TEST_F(ExamSession, AnswersGivenWithoutALineArriveInOrderOnceEach) {
    logIn(examinee(), password());
    const QList<qint64> key = keys();
    ASSERT_EQ(key.size(), 5);
    const QString folder = env.path(QStringLiteral("KsJournal"));
    {
        netexam::ExamAnswers answers(env.ctx, folder, category(), examinee());
        EXPECT_EQ(answers.answer(key[0], u8("B")).stop, AnswerVerdict::Accepted);
        EXPECT_EQ(answers.pendingCount(), 0);
        cutLine();
        // Five answers, one item answered twice: all kept, the last answer wins.
        const std::pair<int, QString> given[] = {
            {1, u8("A")}, {2, u8("C")}, {3, u8("AB")}, {2, u8("D")}, {4, u8("120")}};
        for (const auto& [item, answer] : given) {
            const auto sent = answers.answer(key[item - 1], answer);
            EXPECT_EQ(sent.stop, AnswerVerdict::Unreachable);
            EXPECT_FALSE(sent.lost);
        }
        EXPECT_EQ(answers.pendingCount(), 5);
        EXPECT_TRUE(answers.isPending(key[1]));
        EXPECT_EQ(answers.pendingAnswer(key[1]), u8("D"));
        EXPECT_FALSE(answers.isPending(key[4]));
        EXPECT_EQ(itemColumn(examinee(), 1, "考试回答").toString(), u8("B"));
    }
    // The program ends; after a restart the journal still holds the five, in order.
    const auto unfinished = netexam::AnswerJournal::findUnfinished(folder);
    ASSERT_EQ(unfinished.size(), 1);
    EXPECT_EQ(unfinished[0].category, category());
    EXPECT_EQ(unfinished[0].examinee, examinee());
    EXPECT_EQ(unfinished[0].pending, 5);
    mendLine();
    netexam::ExamAnswers again(env.ctx, folder, category(), examinee());
    ASSERT_EQ(again.pendingCount(), 5);
    // Each answer's arrival stamps the time; the stamps show the order of arrival.
    sql(u8("UPDATE 考题库 SET 考试时间 = '2010-01-01' WHERE 考类 = $1"), {category()});
    const auto sent = again.resend();
    EXPECT_EQ(sent.arrived, 5);
    EXPECT_EQ(sent.stop, AnswerVerdict::Accepted);
    EXPECT_EQ(again.pendingCount(), 0);
    EXPECT_EQ(itemColumn(examinee(), 1, "考试回答").toString(), u8("A"));
    EXPECT_EQ(itemColumn(examinee(), 2, "考试回答").toString(), u8("D"));
    EXPECT_DOUBLE_EQ(itemColumn(examinee(), 3, "考试得分").toDouble(), 1.0);
    EXPECT_EQ(itemColumn(examinee(), 4, "考试回答").toString(), u8("120"));
    EXPECT_TRUE(netexam::AnswerJournal::findUnfinished(folder).isEmpty());
    // Nothing is sent twice: a new journal over the same file has nothing pending.
    EXPECT_EQ(netexam::ExamAnswers(env.ctx, folder, category(), examinee()).pendingCount(), 0);
    again.finish();
    EXPECT_FALSE(QFile::exists(again.journal().path()));
}

TEST_F(ExamSession, AJournalSurvivesACutLineAndDropsWhatTheServerNoLongerTakes) {
    const QString folder = env.path(QStringLiteral("j"));
    {
        netexam::AnswerJournal j(folder, category(), examinee());
        ASSERT_TRUE(j.append(7, u8("甲\n\"乙\"")));
        ASSERT_TRUE(j.append(8, u8("B")));
        j.settle(1);
    }
    // A line cut off by a crash while it was written is skipped.
    {
        QFile f(netexam::AnswerJournal::pathFor(folder, category(), examinee()));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("{\"seq\":3,\"key\":9,\"ans");
    }
    netexam::AnswerJournal j(folder, category(), examinee());
    ASSERT_EQ(j.pending().size(), 1);
    EXPECT_EQ(j.pending()[0].key, 8);
    // Names differing only in case are one examinee on the server, and one journal here.
    EXPECT_EQ(netexam::AnswerJournal::pathFor(folder, u8("EW考类'a"), u8("EW'01")), j.path());
    EXPECT_NE(netexam::AnswerJournal::pathFor(folder, category(), emptySet()), j.path());

    // A submitted exam takes no answers: what is pending is dropped, not sent for ever.
    logIn(finished(), QString());
    netexam::ExamAnswers answers(env.ctx, env.path(QStringLiteral("k")), category(), finished());
    const auto sent = answers.answer(1, u8("A"));
    EXPECT_EQ(sent.stop, AnswerVerdict::Submitted);
    EXPECT_EQ(answers.pendingCount(), 0);
}

}  // namespace
