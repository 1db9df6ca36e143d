#pragma once

#include "practice/ResultReport.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace practice {

// The result of a submitted practice test: the score and its hundred-point form, the pass
// mark and the verdict, the items right per type group and the time used. Closing it leaves
// the test window in its review.
class FrmChengJi : public QDialog {
    Q_OBJECT
public:
    FrmChengJi(const ResultSummary& summary, QWidget* parent);

    // The print button prints the report; hidden until it is set.
    void setPrint(std::function<void()> print);

private:
    QLabel* line(const char* name, const QString& text, bool large = false);

    QPushButton* print_ = nullptr;
};

}  // namespace practice
