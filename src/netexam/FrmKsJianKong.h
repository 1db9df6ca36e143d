#pragma once

#include "app/Context.h"

#include <QDialog>

class QLabel;
class QTableWidget;
class QTimer;

namespace netexam {

// The live monitor of a category: per examinee whether he is in the exam now, submitted,
// the minutes left, the last heartbeat and the items answered; refreshed every few seconds.
class FrmKsJianKong : public QDialog {
    Q_OBJECT
public:
    static constexpr int refreshSeconds = 5;
    FrmKsJianKong(app::Context& ctx, QString category, QWidget* parent = nullptr);

    // TimerShuaXin and cmdRefresh.
    void Refresh();

private:
    app::Context& ctx_;
    QString category_;
    QTableWidget* grid_ = nullptr;
    QLabel* summary_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace netexam
