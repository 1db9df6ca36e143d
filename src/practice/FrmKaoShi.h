#pragma once

#include "app/Context.h"
#include "practice/PracticeSession.h"
#include "practice/ResultReport.h"
#include "ui/ExamItemWindow.h"

#include <functional>
#include <memory>

#include <QPointer>

class QLabel;

namespace practice {
class FrmChengJi;
}
class QPushButton;

namespace practice {

// The practice test window: the items of the current user's test one at a time, the grid of
// item buttons, the countdown in minutes, marking, answering (saved and scored at once),
// sealing to continue later and submission with the result. After submission it serves for
// the review: items coloured right or wrong, the right options marked.
class FrmKaoShi : public ui::ExamItemWindow {
    Q_OBJECT
public:
    explicit FrmKaoShi(Context& ctx, QWidget* parent = nullptr);
    ~FrmKaoShi() override;

    bool reviewMode() const override;

    // Opens the question editor on the current item's question; the edit button stays
    // disabled until it is set.
    std::function<void(const QString& questionId)> openEditor;
    // The printable report (score and reviewed test) to a PDF file; false when it could not
    // be written.
    bool printResultToPdf(const QString& path);

public Q_SLOTS:
    void Answer() override;
    void Mark() override;
    // The one-second timer: the session counts the seconds the clock has moved on since the
    // last tick; at the time allowed the test is submitted.
    void Tick() override;
    void SubmitClicked() override;
    void ExitClicked() override;
    void EditQuestion();
    // Review mode: a new test of the items that were not answered right.
    void RetakeWrong();
    // Review mode: the score report and the reviewed test to a printer or a PDF file.
    void PrintClicked();
    // Review mode, when the settings offer it: the typed item shown, marked wrong, counts as
    // right.
    void SelfGradeRight();

protected:
    const ExamItem& itemAt(int number) const override { return session_->item(number); }
    question::AnswerComparison answerComparison() const override {
        return session_->answerComparison();
    }
    void showPicture(const ExamItem& item) override;
    void showExtras(const ExamItem& item) override;

private:
    void load();
    void showTimes();
    void showMode();
    // False, after saying so, when the submission could not be written.
    bool submit();
    void showResult();
    ResultSummary summary() const;
    QString reportHtml() const;

    std::unique_ptr<PracticeSession> session_;
    QPushButton* edit_ = nullptr;
    QPushButton* retake_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* selfRight_ = nullptr;
    QLabel* pass_ = nullptr;
    QLabel* explanation_ = nullptr;
    QPointer<FrmChengJi> result_;
};

}  // namespace practice
