#pragma once

#include "app/Context.h"
#include "netexam/ExamAdmin.h"

#include <QDialog>

class QLabel;

namespace netexam {

// The results of a collated category as charts: the distribution of 百分分 (a histogram of
// ten-point bands) and the share of right answers per item group; printable.
class FrmKsTuBiao : public QDialog {
    Q_OBJECT
public:
    FrmKsTuBiao(app::Context& ctx, QString category, QWidget* parent = nullptr);

    const ResultFigures& figures() const { return figures_; }
    // dcButPrint: both charts on one page.
    void Print();

private:
    QWidget* histogram();
    QWidget* accuracy();

    app::Context& ctx_;
    QString category_;
    ResultFigures figures_;
    QWidget* charts_ = nullptr;
};

}  // namespace netexam
