#pragma once

#include "app/Context.h"
#include "transfer/QuestionExport.h"
#include "transfer/QuestionImport.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace transfer {

// Import of question files into the current paper and export of the current paper to a
// question file; the option buttons choose the mode, the run button performs it.
class FrmDaoRuChu : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Import, Export };

    explicit FrmDaoRuChu(app::Context& ctx, Mode mode = Mode::Import, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    bool running() const { return running_; }
    ImportOptions importOptions() const;
    ExportRequest exportRequest() const;
    const ImportReport& lastImport() const { return lastImport_; }
    const ExportReport& lastExport() const { return lastExport_; }

public Q_SLOTS:
    void setMode(transfer::FrmDaoRuChu::Mode mode);
    void ImportQuestions();
    void ExportPaper();
    void run();
    void browse();
    // The smart import: reads the file in the box (or one chosen now) of any usual shape and
    // opens the preview, where the user confirms what is written.
    void SmartImport();
    // Saves a copy of the example question file where the user chooses and puts it in the
    // file box, ready to be looked at or imported.
    void SaveExample();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildControls();
    QWidget* buildFlags();
    void showPaper();
    // A file name whose extension the mode cannot use becomes the mode's default file.
    void fitFileToMode();
    void setWorking(bool on);
    void importProgress(int done, int total);

    app::Context& ctx_;
    Mode mode_ = Mode::Import;
    bool running_ = false;
    ImportReport lastImport_;
    ExportReport lastExport_;

    QRadioButton* optionDaoRu_ = nullptr;
    QRadioButton* optionDaoChu_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLineEdit* paper_ = nullptr;
    QLabel* paperCount_ = nullptr;
    QCheckBox* flags_[4] = {};
    QLabel* tips_[4] = {};
    QLabel* you1_ = nullptr;
    QComboBox* count_ = nullptr;
    QComboBox* share_ = nullptr;
    QWidget* exportBox_ = nullptr;
    QPushButton* run_ = nullptr;
    QPushButton* smart_ = nullptr;
    QPushButton* example_ = nullptr;
    QPushButton* browse_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

}  // namespace transfer
