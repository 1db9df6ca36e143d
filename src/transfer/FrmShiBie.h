#pragma once

#include "app/Context.h"
#include "transfer/QuestionImport.h"
#include "transfer/SmartReader.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace transfer {

// The preview of the smart import ("智能识别"): what was understood, one row per question
// with its number, type, text, options, answer, source lines and warnings (rows with
// warnings first), the counts per type and the lines that were not understood. The user
// may change a row's type or answer or leave a row out; nothing is written until he
// confirms, and then all in one transaction.
class FrmShiBie : public QDialog {
    Q_OBJECT
public:
    FrmShiBie(app::Context& ctx, const QString& fileName, smart::SmartResult result,
              const ImportOptions& options, QWidget* parent = nullptr);

    // The questions as the user left them, in the file's order: rows left out are missing,
    // a changed type or answer is in.
    QList<smart::SmartQuestion> chosen() const;
    const ImportReport& lastImport() const { return lastImport_; }

    // The table's columns.
    enum Column { Take, Number, Type, Stem, Options, Answer, Lines, Warnings, ColumnCount };

public Q_SLOTS:
    void importChosen();

private:
    void buildControls(const QString& fileName);
    void fillTable();
    void fillRow(int row, const smart::SmartQuestion& q);
    void showCounts();
    QString skippedText() const;

    app::Context& ctx_;
    smart::SmartResult result_;
    ImportOptions options_;
    QList<int> order_;  // row -> index into result_.questions
    ImportReport lastImport_;

    QTableWidget* table_ = nullptr;
    QLabel* counts_ = nullptr;
    QPlainTextEdit* skipped_ = nullptr;
    QPushButton* import_ = nullptr;
};

}  // namespace transfer
