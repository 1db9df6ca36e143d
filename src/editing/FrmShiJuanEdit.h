#pragma once

#include "app/Context.h"
#include "app/EditTarget.h"
#include "records/EditSet.h"
#include "ui/RecordForm.h"

#include <QDialog>

#include <array>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace editing {

// The paper editor: all papers one at a time, adding, saving, deleting a paper with its
// questions, choosing the current paper, renumbering and normalising a paper's questions,
// and handing the standalone user's records over to the registered user.
class FrmShiJuanEdit : public QDialog {
    Q_OBJECT
public:
    // Starts at the target's paper (empty: the first), adding a new paper in AddPaper mode.
    explicit FrmShiJuanEdit(Context& ctx,
                            const app::EditTarget& target = app::EditTarget::paper({}),
                            QWidget* parent = nullptr);
    ~FrmShiJuanEdit() override;

    EditSet& set() { return *set_; }

public Q_SLOTS:
    void AddPaper();
    void SavePaper();
    void DeletePaper();
    void CancelPaper();
    void Reload();
    void MoveFirst();
    void MovePrevious();
    void MoveNext();
    void MoveLast();
    void MakeCurrentPaper();
    void RenumberQuestions();
    void NormaliseParameter(int k);
    void ClaimStandaloneQuestions();

private:
    void OpenPapers(const app::EditTarget& target);
    void buildControls();
    QWidget* buildFields();
    QWidget* buildButtons();
    void showPaper();
    void SetPaperButtons();

    Context& ctx_;
    std::unique_ptr<EditSet> set_;
    Record row_;
    ui::RecordForm form_;
    QLabel* count_ = nullptr;
    QLineEdit* number_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* renumber_ = nullptr;
    QPushButton* claim_ = nullptr;
    QPushButton* current_ = nullptr;
    std::array<QPushButton*, 4> moves_{};
    std::array<QPushButton*, 5> normalise_{};
};

}  // namespace editing
