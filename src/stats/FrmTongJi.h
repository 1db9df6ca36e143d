#pragma once

#include "app/Context.h"
#include "stats/ProgressStats.h"

#include <QDialog>

#include <functional>

class QChartView;
class QLabel;
class QPrinter;
class QTabWidget;
class QTableWidget;

namespace stats {

// The statistics window: accuracy per day, per paper, per question type and per category,
// time per question, the questions most often answered wrong, practice test scores against
// the pass mark and the readiness estimate. Each chart can be saved as PNG; the whole window
// prints (or goes to a PDF file) one chart per page.
class FrmTongJi : public QDialog {
    Q_OBJECT
public:
    FrmTongJi(app::Context& ctx, ProgressStats data, QWidget* parent = nullptr);

    // Study one question (a click in the most-wrong list); set by the main window.
    std::function<void(const QString& questionId)> studyQuestion;

    const ProgressStats& data() const { return data_; }
    QTabWidget* tabs() const { return tabs_; }
    QTableWidget* mostWrongTable() const { return mostWrong_; }
    // The current tab as a picture; false when it could not be written.
    bool savePng(const QString& path);
    // Every tab, one per page, to a PDF file; false when it could not be written.
    bool printToPdf(const QString& path);

public Q_SLOTS:
    void SavePngClicked();
    void PrintClicked();

private:
    void build();
    QWidget* summary();
    QChartView* dayChart();
    QChartView* timeChart();
    QChartView* groupChart(const QString& title, const QList<GroupRow>& rows);
    QChartView* testChart();
    QWidget* mostWrongPage();
    void openQuestion(int row);
    bool printTo(QPrinter& printer);

    app::Context& ctx_;
    ProgressStats data_;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* mostWrong_ = nullptr;
};

}  // namespace stats
