/*
 * Tests a practice test across builds and a session: a new draw comes in a fresh order without
 * writing the bank's 随机数 keys, a submitted session records each answer, its time and the test
 * result, and RetakeWrongItems keeps only the items not answered right. SetUp makes the sample
 * paper current, so every draw comes from it.
 */
#include "practice/PracticeSession.h"

#include "practice/PracticeFixture.h"

namespace {

class PracticeHistory : public PracticeFixture {
protected:
    void SetUp() override {
        PracticeFixture::SetUp();
        env.ctx.state.CurrentUser.PaperId = samplePaperId();
    }
    QString randomKeys() {
        // All random keys of the bank in a fixed order, so any write to them between two reads
        // changes the string.
        return env
            .scalar(u8("Select group_concat(随机数, ',') From (Select 随机数 From 总题库 "
                       "Order By 发表号)"))
            .toString();
    }
    QStringList itemOrder() {
        // Items in insertion order by 主键, which shows the order of the draw.
        const db::Rows rows = env.db()->query(
            u8("Select 发表号 From 考题库 Where 考试人 = ? Order By 主键"), {user()});
        QStringList ids;
        for (int i = 0; i < rows.size(); ++i) {
            ids << rows.text(i, u8("发表号"));
        }
        return ids;
    }
};

TEST_F(PracticeHistory, DrawsAFreshOrderWithoutWritingTheBank) {
    const QString keys = randomKeys();
    ASSERT_TRUE(build({10, 0, 0, 0}));
    const QStringList first = itemOrder();
    ASSERT_TRUE(build({10, 0, 0, 0}));
    const QStringList second = itemOrder();
    EXPECT_EQ(randomKeys(), keys);
    EXPECT_EQ(first.size(), 10);
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 10) << "no question twice";
    // Two draws of the same request for ten group-A items come out differently.
    EXPECT_NE(first, second);
    // Every item is of group A and of the current paper.
    EXPECT_EQ(items(u8("And Abs(性质) Between 1 And 7 And 发表号 Like 'QorK26C1801%'")), 10);
}

TEST_F(PracticeHistory, AnswersAreRecordedAndTheResultKeptOnSubmission) {
    ASSERT_TRUE(build({3, 0, 0, 0}));
    practice::PracticeSession session(env.ctx);
    ASSERT_EQ(session.count(), 3);
    // shown starts timing item 1; 7 seconds pass before its answer, while item 2 is answered at
    // once, giving 7 and 0 seconds.
    session.shown(1);
    env.clock.advanceSeconds(7);
    session.answer(1, session.item(1).answer);  // right
    session.shown(2);
    session.answer(2, u8("X"));  // wrong, at once
    session.submitted();
    ASSERT_TRUE(session.recordResult());

    const db::Rows rows =
        env.db()->query(u8("Select 答对, 用时秒数, 方式 From 答题记录 Order By 主键"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.integer(0, u8("答对")), 1);
    EXPECT_EQ(rows.integer(0, u8("用时秒数")), 7);
    EXPECT_EQ(rows.text(0, u8("方式")), u8("模拟测试"));
    EXPECT_EQ(rows.integer(1, u8("答对")), 0);
    EXPECT_EQ(rows.integer(1, u8("用时秒数")), 0);
    // Only the wrong answer enters 错题本.
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 错题本")).toInt(), 1);
    // Score 1 of 3 points at 1 point each, pass mark 60, 3 items.
    EXPECT_EQ(env.scalar(u8("Select 考试得分 || '/' || 总分 || '/' || 及格分 || '/' || 题数 "
                            "From 考试记录"))
                  .toString(),
              u8("1.0/3.0/60.0/3"));
}

TEST_F(PracticeHistory, RetakeKeepsOnlyTheItemsNotAnsweredRight) {
    ASSERT_TRUE(build({4, 0, 0, 0}));
    {
        practice::PracticeSession session(env.ctx);
        session.answer(1, session.item(1).answer);
        session.answer(2, session.item(2).answer);
        session.answer(3, u8("X"));
    }
    // Clearing the marker first shows that RetakeWrongItems sets it again.
    practice::SetTestMarker(env.ctx, QString());
    const QStringList before = itemOrder();
    // Of 4 items, 2 right leave item 3 (wrong) and item 4 (unanswered); both come back with no
    // answer and no score.
    EXPECT_EQ(practice::RetakeWrongItems(env.ctx), 2);
    EXPECT_EQ(items(u8("And 考试回答 = '' And 考试得分 = 0")), 2);
    EXPECT_EQ(userColumn("考题号").toString(), u8("模拟考试"));
    EXPECT_EQ(env.ctx.state.CurrentUser.ExamItemId, u8("模拟考试"));
    const QStringList after = itemOrder();
    // The retake reuses old items; no new question is drawn.
    for (const QString& id : after) {
        EXPECT_TRUE(before.contains(id));
    }

    // All right: nothing to retake, nothing changed.
    {
        practice::PracticeSession session(env.ctx);
        for (int i = 1; i <= session.count(); ++i) {
            session.answer(i, session.item(i).answer);
        }
    }
    // With every item right, 0 is returned and the 2 items stay.
    EXPECT_EQ(practice::RetakeWrongItems(env.ctx), 0);
    EXPECT_EQ(items(), 2);
}

}  // namespace
