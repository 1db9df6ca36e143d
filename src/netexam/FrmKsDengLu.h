#pragma once

#include "app/Context.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace netexam {

// The examinee login: the examinee picks a valid category and his id, the server checks his
// password, he completes his name, department and telephone at the first login and starts
// (or resumes, or reviews) his exam in the exam window. Administrators reach the SQL console
// and the category and examinee windows from here.
class FrmKsDengLu : public QDialog {
    Q_OBJECT
public:
    explicit FrmKsDengLu(app::Context& ctx, QWidget* parent = nullptr);

    // Opens the SQL console (set by the main window, which owns it).
    std::function<void()> openSqlConsole;
    // Runs the exam window and the administration windows modally; tests replace it.
    std::function<void(QDialog&)> dialogRunner;

public Q_SLOTS:
    void ChooseCategory(int index);
    void ChooseExaminee(int index);
    void FetchClicked();
    void StartClicked();
    void ConsoleClicked();
    void CategoriesClicked();
    void ExamineesClicked();

private:
    void buildControls();
    void showAdminButtons();
    void loadCategories();
    // Answers of an earlier run that never reached the server: their examinee is asked to
    // log in again, and the exam window offers to send them.
    void tellUnfinished();
    void clearDetails();
    void showDetails();
    // The boxes that are enabled get the first 20 characters of their trimmed text.
    void cutDetails();
    // The first failing check's message; "" when the details may be sent.
    QString detailsRefusal() const;
    void openExam();

    app::Context& ctx_;
    QComboBox* categories_ = nullptr;
    QComboBox* examinees_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* fetch_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* department_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* console_ = nullptr;
    QPushButton* categoryAdmin_ = nullptr;
    QPushButton* examineeAdmin_ = nullptr;
};

}  // namespace netexam
