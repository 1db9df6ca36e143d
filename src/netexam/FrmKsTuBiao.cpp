/*
 * Draws two bar charts for one category from figures computed once in the constructor: a histogram
 * of ten score bands and the percentage of right answers per item group. Both charts come from
 * barChart, which joins one bar set to a category axis and a value axis, and sit side by side in
 * charts_, the widget that Print sends to the printer. figures_ must be filled before histogram()
 * and accuracy() run, as both read it.
 */
#include "netexam/FrmKsTuBiao.h"

#include "ui/NamedWidgets.h"
#include "ui/Printing.h"
#include "ui/ScreenFit.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace netexam {

namespace {

// Builds a chart with one bar set whose value axis runs from 0 to top, with each bar's value shown
// above it; the view is parented to parent and holds the chart, which holds the series and axes.
QChartView* barChart(const QString& title, const QString& setName, const QStringList& labels,
                     const QList<qreal>& values, qreal top, const QString& unit, QWidget* parent) {
    auto* set = new QBarSet(setName);
    set->append(values);
    set->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(title);
    chart->legend()->hide();
    auto* x = new QBarCategoryAxis;
    x->append(labels);
    auto* y = new QValueAxis;
    y->setRange(0, top);
    y->setTitleText(unit);
    y->setLabelFormat(QStringLiteral("%.0f"));
    // Whole steps: at most ten of them.
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    // The tick step is top/10 rounded up, never below 1: top 37 gives steps of 4 (0, 4, …, 36),
    // top 100 gives 10, top 3 gives 1.
    y->setTickInterval(std::max<qreal>(1, std::ceil(top / 10)));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(420, 320);
    return view;
}

}  // namespace

FrmKsTuBiao::FrmKsTuBiao(app::Context& ctx, QString category, QWidget* parent)
    : QDialog(parent), ctx_(ctx), category_(std::move(category)) {
    setObjectName(QStringLiteral("FrmKsTuBiao"));
    setWindowTitle(QStringLiteral("成绩图表 - 考类[") + category_ + u']');
    // A failed listing falls back to empty Rows, so the window still opens and shows figures
    // computed from no examinees.
    figures_ = CategoryFigures(ListExaminees(ctx_, category_, true).value_or(db::Rows()));
    charts_ = new QWidget(this);
    auto* chartsLayout = new QHBoxLayout(charts_);
    // Both builders read figures_, which is why they run only after it is assigned above.
    chartsLayout->addWidget(histogram());
    chartsLayout->addWidget(accuracy());
    auto* summary =
        ui::makeLabel(QStringLiteral("Label人数"),
                      QStringLiteral("考类[%1]：有试题集的考生 %2 人（成绩以最近一次整理为准）")
                          .arg(category_)
                          .arg(figures_.examinees),
                      this);
    auto* print = ui::makeButton(QStringLiteral("dcButPrint"), QStringLiteral("打 印"), this);
    auto* close = ui::makeButton(QStringLiteral("cmdClose"), QStringLiteral("关 闭"), this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(summary, 1);
    bar->addWidget(print);
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(charts_, 1);
    layout->addLayout(bar);
    ui::fitOnScreen(*this, QSize(1100, 560));
    connect(print, &QPushButton::clicked, this, &FrmKsTuBiao::Print);
    connect(close, &QPushButton::clicked, this, &FrmKsTuBiao::accept);
}

QWidget* FrmKsTuBiao::histogram() {
    QStringList labels;
    QList<qreal> counts;
    // Ten bands labelled by their lower bound, 0 to 90; per the chart title the last band also
    // holds the scores of 100.
    for (int b = 0; b < 10; ++b) {
        labels << QString::number(b * 10);
        counts << figures_.histogram[static_cast<size_t>(b)];
    }
    // The tallest band sets the axis top at one more than its count, leaving room for the label
    // above it; with no examinees most is 0 and top becomes 1.
    const qreal most = *std::max_element(counts.begin(), counts.end());
    QChartView* view = barChart(QStringLiteral("成绩分布（百分分，每段 10 分，90 段含 100）"),
                                QStringLiteral("人数"), labels, counts,
                                std::max<qreal>(1, most + 1), QString(), this);
    view->setObjectName(QStringLiteral("Chart分布"));
    return view;
}

QWidget* FrmKsTuBiao::accuracy() {
    QStringList labels;
    QList<qreal> shares;
    for (int g = 0; g < 6; ++g) {
        const double share = figures_.accuracy[static_cast<size_t>(g)];
        // Groups with a negative share are left out entirely, getting neither a label nor a bar,
        // so the chart lists only the other groups.
        if (share >= 0) {
            labels << GroupCaption(g);
            // Rounded to one decimal: 83.46 becomes 834.6, rounds to 835 and shows as 83.5.
            shares << std::round(share * 10) / 10;
        }
    }
    // A fixed top of 100 as shares are percentages, which makes barChart choose a tick step of 10.
    QChartView* view = barChart(QStringLiteral("各题型正确率"), QStringLiteral("正确率"), labels,
                                shares, 100, QStringLiteral("正确率 %"), this);
    view->setObjectName(QStringLiteral("Chart题型"));
    return view;
}

void FrmKsTuBiao::Print() {
    // Only charts_ is printed, so the summary label and the buttons stay off the page.
    ui::PrintWidget(ctx_.dialogs, charts_);
}

}  // namespace netexam
