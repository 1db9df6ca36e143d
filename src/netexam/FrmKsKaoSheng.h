#pragma once

#include "app/Context.h"
#include "db/Rows.h"
#include "netexam/ExamServer.h"

#include <QDialog>
#include <QList>
#include <QSet>

#include <atomic>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace netexam {

// The examinees of the exam categories: adding them, their passwords (shown once), their
// sets (one, or a whole category off the window's thread with progress and cancel),
// collation and ranking, results as CSV and a printed ranked list, and help for one
// examinee during the exam (extra minutes, reopening, resetting, each with a reason and
// shown in his audit trail), marking by hand, the live monitor and the result charts.
// Only examinee administrators may use it.
class FrmKsKaoSheng : public QDialog {
    Q_OBJECT
public:
    explicit FrmKsKaoSheng(app::Context& ctx, QWidget* parent = nullptr);

    bool admitted() const { return admitted_; }
    // Combo考类, Command添加考生, Command考类密码, Command补发密码, Command考生, Command整理,
    // Command删除, Command成绩, Command考类排名, cmdDelete, cmdAdd, cmdRefresh, cmdUpdate,
    // dcButPrint, Command导出成绩, Command打印成绩.
    void ShowCategory();
    void AddExaminee();
    void RegeneratePasswords();
    void ReissuePassword();
    void GenerateOne();
    void GenerateCategory();
    void DeleteSets();
    void Collate();
    void ShowByRank();
    void DeleteExaminee();
    void AddRow();
    void Refresh();
    void Update();
    void Print();
    void ExportResults();
    void PrintResults();
    // Command延长时间, Command重开考试, Command重置试题, Command人工阅卷, Command考场监控,
    // Command成绩图表.
    void ExtendTime();
    void Reopen();
    void Reset();
    void OpenMarking();
    void OpenMonitor();
    void OpenCharts();
    // Command取消: stops a whole-category generation before the next examinee.
    void CancelWork();
    bool working() const { return working_; }

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QWidget* buildWorkFrame();
    void lock();
    void loadCategories();
    void query(const QString& category, bool byRank);
    void showPosition();
    void showAudit();
    void showFrame(bool on);
    void setWorking(bool on);
    QString currentCategory() const;
    QString currentExaminee() const;
    long currentKey() const;
    bool askReason(QString& reason);
    void tellResult(int result, const QString& done, const QString& none);
    void showPasswords(const QString& category, const QList<IssuedPassword>& issued);

    app::Context& ctx_;
    bool admitted_ = false;
    bool opened_ = false;
    bool working_ = false;
    QString shownCategory_;
    bool byRank_ = false;
    db::Rows rows_;
    QSet<int> changed_;
    std::atomic<bool> cancel_{false};
    QComboBox* categories_ = nullptr;
    QLineEdit* newExaminee_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QTableWidget* audit_ = nullptr;
    QLineEdit* position_ = nullptr;
    QFrame* frame_ = nullptr;
    QLabel* frameText_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QList<QPushButton*> buttons_;
};

}  // namespace netexam
