#pragma once

#include "app/Context.h"
#include "app/EditTarget.h"
#include "records/EditSet.h"
#include "ui/RecordForm.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class MediaView;
class RichTextBox;
}  // namespace ui

namespace editing {

// The question editor: the questions of the current paper (or the one question of its
// target) one at a time, with adding, editing, saving, deleting, the two pictures,
// and the buttons that insert characters and format the rich texts.
class FrmTianJia : public QDialog {
    Q_OBJECT
public:
    explicit FrmTianJia(Context& ctx,
                        const app::EditTarget& target = app::EditTarget::currentPaper(),
                        QWidget* parent = nullptr);
    ~FrmTianJia() override;

    EditSet& set() { return *set_; }
    bool editing() const { return editing_; }
    bool singleMode() const { return single_; }
    ui::RichTextBox* focusedBox() const { return focused_; }

    // Opens the paper editor on the paper ComManSetup hands over.
    std::function<void(const app::EditTarget&)> paperEditorOpener;

public Q_SLOTS:
    void AddQuestion();
    void EditQuestion();
    void SaveQuestion();
    void CancelEdit();
    void DeleteQuestion();
    void JumpToRecord();
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();
    void ChooseAnswer(int index);
    void TypeChosen();
    void InsertCharacter(const QString& character, bool checkLength = true);
    void UploadPicture(int which);
    void RemovePicture(int which);
    void ToggleExplanation();
    void ShowExplanation();
    void HideExplanation();
    void ComManSetup();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenQuestions(const app::EditTarget& target);
    void buildControls();
    QWidget* buildFields();
    QWidget* buildTexts();
    QWidget* buildExplanation();
    QWidget* buildInsertButtons();
    QWidget* buildFormatButtons();
    void addInsertLists(QWidget* box, QHBoxLayout* row);
    QWidget* buildNavigation();
    QWidget* buildActions();
    void showRecord();
    void showTypeDefaults(bool newRow);
    void fillAnswerChoices();
    void showPictures();
    void showPicture(int which);
    void showPosition();
    void setEditState(bool on);
    void formatFocused(const std::function<void(ui::RichTextBox&)>& change);
    Record collect() const;

    Context& ctx_;
    std::unique_ptr<EditSet> set_;
    Record row_;
    bool single_ = false;
    bool editing_ = false;

    ui::RecordForm form_;
    std::array<ui::RichTextBox*, 7> boxes_{};
    ui::RichTextBox* focused_ = nullptr;
    QLineEdit* answer_ = nullptr;
    QComboBox* answerChoices_ = nullptr;
    std::array<ui::MediaView*, 2> pictures_{};
    std::array<QLabel*, 2> pictureNames_{};
    QGroupBox* explanationFrame_ = nullptr;
    QPushButton* toggleExplanation_ = nullptr;
    QComboBox* gold_ = nullptr;
    // Combo答题秒数 and Combo得分数: like the answer list, they change the boxes only while
    // editing.
    std::array<QComboBox*, 2> valueLists_{};
    QLabel* count_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::array<QPushButton*, 4> moves_{};
    QPushButton* refresh_ = nullptr;
};

// The characters of the insert buttons, in button order.
const QStringList& InsertCharacters();

}  // namespace editing
