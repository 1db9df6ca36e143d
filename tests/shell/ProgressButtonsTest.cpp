/*
 * Checks the main window's progress features: the count of wrong answers due for review, the
 * review study mode, and studying one question picked from the statistics dialog. The fixture
 * writes wrong answers straight into the answer history with RecordAnswer at the fixture clock's
 * time. Tests then move the clock, call Activate so that the window re-reads its due count, and
 * catch the study view through studyRunner. A dialogRunner drives the statistics dialog.
 */
#include "shell/FrmLogin.h"

#include "records/AnswerHistory.h"
#include "stats/FrmTongJi.h"

#include "study/StudyFixture.h"

#include <QTableWidget>

namespace {

using study::FrmKuanPing;
using study::FrmLogin;

class ProgressButtons : public StudyFixture {
protected:
    // Counts the rows that the study query left in env.ctx.state.StudySql selects.
    long CountRecordsOfStudy() { return study::CountRecords(env.ctx, env.ctx.state.StudySql); }
    // Records a wrong sequential answer by the default user, for question number `number`, at the
    // current clock time. ASSERT stops the test if storing fails.
    void answerWrong(int number) {
        ASSERT_TRUE(
            records::RecordAnswer(env.ctx, {questionId(number), u8("单机用户"), env.clock.now(),
                                            false, 10, 60, records::answer_mode::sequential()})
                .ok());
    }
};

TEST_F(ProgressButtons, DueCountAndReviewModeFromTheMainWindow) {
    answerWrong(13);
    answerWrong(20);
    FrmLogin window(env.ctx);
    window.Activate();
    EXPECT_EQ(child<QLabel>(window, "LabDue")->text(), u8("今日待复习错题：0 道"));
    // The wrong answers are not due on the day they were made. One day later, both are due.
    env.clock.advanceSeconds(24 * 3600);
    window.Activate();
    EXPECT_EQ(child<QLabel>(window, "LabDue")->text(), u8("今日待复习错题：2 道"));

    QStringList studied;
    // The runner collects the caption and the study query's row count that the button left in
    // state.
    window.studyRunner = [&](FrmKuanPing&) {
        studied << env.ctx.state.StudyCaption << QString::number(CountRecordsOfStudy());
    };
    child<QPushButton>(window, "dcBut错题复习")->click();
    ASSERT_EQ(studied.size(), 2);
    EXPECT_EQ(studied[0], u8("错题复习  ---  今日到期的错题"));
    EXPECT_EQ(studied[1], u8("2"));
}

TEST_F(ProgressButtons, AQuestionChosenInTheStatisticsIsStudiedAlone) {
    answerWrong(17);
    FrmLogin window(env.ctx);
    QString caption;
    window.studyRunner = [&](FrmKuanPing&) { caption = env.ctx.state.StudyCaption; };
    // Double-clicking row 0, column 1 of the most-wrong table must start a single-question study
    // of that question. The table is asserted to have exactly one row, for question 17.
    window.dialogRunner = [](QDialog& dialog) {
        auto* statistics = qobject_cast<stats::FrmTongJi*>(&dialog);
        ASSERT_NE(statistics, nullptr);
        ASSERT_EQ(statistics->mostWrongTable()->rowCount(), 1);
        Q_EMIT statistics->mostWrongTable()->cellDoubleClicked(0, 1);
    };
    child<QPushButton>(window, "dcBut学习统计")->click();
    EXPECT_EQ(caption, u8("单题学习  ---  ") + questionId(17));
}

}  // namespace
