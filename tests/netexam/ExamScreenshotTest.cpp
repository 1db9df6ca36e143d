/*
 * Renders the examinee login window and the exam window in test and in review mode, saving each as
 * a PNG named after the view. The test picture shows one answer that reached the server, a marked
 * item and an answer held back while the line is cut. The review picture is taken as the finished
 * examinee.
 */
#include "netexam/ExamServer.h"
#include "netexam/FrmKsDengLu.h"
#include "netexam/FrmKsKaoShi.h"

#include "ExamFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

// Pictures of the examinee login and of the exam window in test and in review mode, made
// when LANVIK_SCREENSHOT_DIR is set and the throw-away server is there.
namespace {

class ExamScreenshots : public ExamFixture {
protected:
    void shoot(QWidget& window, const char* name) {
        // Showing the window and processing events lays it out and paints it before grab reads its
        // pixels.
        window.show();
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(dir_ + u'/' + u8(name) + QStringLiteral(".png")));
    }
    void openAs(const QString& who, const QString& pw) {
        logIn(who, pw);
        netexam::LoadExaminee(env.ctx, remote::Caller::Examinee, category(), who);
        netexam::LoadExamCategory(env.ctx, remote::Caller::Examinee, category());
        // The examinee and category are loaded into the state before any exam window is built from
        // it.
        env.ctx.state.ExamLoginPassed = true;
    }
    QString dir_ = qEnvironmentVariable("LANVIK_SCREENSHOT_DIR");
};

TEST_F(ExamScreenshots, Screenshots) {
    if (dir_.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    {
        netexam::FrmKsDengLu login(env.ctx);
        login.findChild<QComboBox*>(u8("Combo考试人"))->setCurrentIndex(0);
        login.ChooseExaminee(0);
        login.findChild<QLineEdit*>(u8("Text密码"))->setText(password());
        login.FetchClicked();
        login.findChild<QLineEdit*>(u8("Text姓名"))->setText(u8("张三"));
        shoot(login, "exam-login");
    }
    // The details and 12 used minutes are written directly, so the exam window opens with them
    // filled in.
    sql(u8("UPDATE 考生表 SET 姓名 = '张三', 部门 = '技术部', 电话 = '13712345678', "
           "已用分钟 = 12 WHERE 考类 = $1 AND 考试人 = $2"),
        {category(), examinee()});
    openAs(examinee(), password());
    {
        netexam::FrmKsKaoShi exam(env.ctx);
        exam.GoToItem(1);
        clickOn(exam.findChild<QWidget*>(u8("LabA")));
        settle(exam);
        // The second answer cannot reach the server: it waits, shown on its button.
        cutLine();
        exam.GoToItem(3);
        exam.Mark();
        exam.GoToItem(2);
        clickOn(exam.findChild<QWidget*>(u8("LabC")));
        exam.GoToItem(2);
        settle(exam);
        shoot(exam, "exam-test");
        // The line is mended before leaving the block, so that the later openAs reaches the
        // server.
        mendLine();
    }
    // The finished examinee was stored without a password, so it logs in with an empty one.
    openAs(finished(), QString());
    netexam::FrmKsKaoShi review(env.ctx);
    review.GoToItem(3);
    settle(review);
    shoot(review, "exam-review");
}

}  // namespace
