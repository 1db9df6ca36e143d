#pragma once

#include "app/Context.h"
#include "app/EditTarget.h"
#include "practice/TestSettings.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QCheckBox;
class QSpinBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace practice {

class FrmKaoShi;

// The test settings window: the user's practice-test settings and study range. Opened in
// Settings mode to edit and save them, in Test mode to start a new test or continue the
// existing one; it also resets the answer statistics and changes the program's title.
class FrmSetKS : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Settings, Test };

    explicit FrmSetKS(Context& ctx, Mode mode, QWidget* parent = nullptr);

    bool settingsMode() const { return settingsMode_; }

    // Shows the practice test window; the default runs it modally. Tests look at it instead.
    std::function<void(FrmKaoShi&)> testRunner;
    // The question editor, handed on to the test window's edit button.
    std::function<void(const app::EditTarget&)> questionEditorOpener;

    // The settings as the fields show them, read the way they are saved.
    TestSettings fieldSettings() const;

public Q_SLOTS:
    void LoadTestSettings();
    void ShowPointsSource();
    void ShowStudyRange();
    // A drop-down entry chosen for count field `field` (0 the total) or points field `field`
    // (0 the minutes, 5 the partial points).
    void ChooseCount(int field, int entry);
    void ChoosePoints(int field, int entry);
    void SelectSource(int source);
    void TogglePaperList();
    void ChoosePaper(int row);
    // The filter field 2 (stage), 3 (category) or 5 (difficulty) was clicked.
    void OpenFilterDrop(int field);
    void ChooseFilter(int entry);
    void Save();
    void NewTest();
    void OldTest();
    void ResetStatistics();
    void Rename();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildCounts();
    QWidget* buildPoints();
    QWidget* buildSources();
    QWidget* buildRange();
    QWidget* buildButtons();
    void showSettings(const TestSettings& s);
    void showCounts(long total, const std::array<long, kGroupCount>& counts);
    void showFilterName(int field);
    void showRenameCaption();
    bool saveFields(TestSettings& saved);
    void openTestWindow();
    QLineEdit* filterField(int field) const;
    QLineEdit* filterName(int field) const;

    Context& ctx_;
    bool settingsMode_ = true;
    QString title_;
    int dropField_ = 0;

    std::array<QLineEdit*, 5> counts_{};
    std::array<QComboBox*, 5> countDrops_{};
    std::array<QLineEdit*, 6> points_{};
    QSpinBox* passMark_ = nullptr;
    QCheckBox* chineseCheck_ = nullptr;
    std::array<QComboBox*, 6> pointDrops_{};
    std::array<QRadioButton*, 3> sources_{};
    QLineEdit* stage_ = nullptr;
    QLineEdit* category_ = nullptr;
    QLineEdit* difficulty_ = nullptr;
    QLineEdit* stageName_ = nullptr;
    QLineEdit* categoryName_ = nullptr;
    QLineEdit* difficultyName_ = nullptr;
    QComboBox* filterDrop_ = nullptr;
    QLabel* paperLink_ = nullptr;
    QLabel* paper_ = nullptr;
    QListWidget* paperList_ = nullptr;
    QLabel* scope_ = nullptr;
    QLabel* papers_ = nullptr;
    QLabel* questions_ = nullptr;
    QLabel* pictures_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* newTest_ = nullptr;
    QPushButton* oldTest_ = nullptr;
    QPushButton* rename_ = nullptr;
    QLineEdit* softName_ = nullptr;
};

}  // namespace practice
