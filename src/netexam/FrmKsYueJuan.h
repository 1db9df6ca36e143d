#pragma once

#include "app/Context.h"
#include "db/Rows.h"

#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QTableWidget;

namespace netexam {

// Marking by hand: the fill-in and written-answer items of a category with the examinee's
// answer and the stored one; the administrator gives the current item a score from 0 to its
// points, with an optional reason, and the audit trail records it.
class FrmKsYueJuan : public QDialog {
    Q_OBJECT
public:
    FrmKsYueJuan(app::Context& ctx, QString category, QWidget* parent = nullptr);

    // cmdRefresh, Command评分.
    void Refresh();
    void Mark();

private:
    void showCurrent();

    app::Context& ctx_;
    QString category_;
    db::Rows items_;
    QTableWidget* grid_ = nullptr;
    QDoubleSpinBox* score_ = nullptr;
    QLineEdit* reason_ = nullptr;
};

}  // namespace netexam
