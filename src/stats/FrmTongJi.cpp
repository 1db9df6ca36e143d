/*
 * Builds a statistics dialog from one ProgressStats value, which the constructor stores and
 * build() turns into a summary line, seven tabs and three buttons. Each chart helper creates a
 * QChart with its series and axes and hands it to viewOf, which wraps it in a QChartView that the
 * tab widget then holds. The most-wrong tab lists questions, and a double-click passes the
 * question's id to the studyQuestion callback when one is set. Saving grabs only the current tab
 * as a PNG, while printing and PDF output grab every tab in turn and put one on each page.
 */
#include "stats/FrmTongJi.h"

#include "app/Text.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace stats {

namespace {

// The most groups one bar chart shows; after sorting by answer count, the rest are dropped.
constexpr int kMaxBars = 15;
// The size given before grabbing to a tab that is narrower than half of kPrintWidth, so that a tab
// that was never laid out still prints at a usable size.
constexpr int kPrintWidth = 1200;
constexpr int kPrintHeight = 700;

// The value with one decimal as text::formatFixed writes it, followed by a percent sign; used for
// the summary's accuracy.
QString percent(double value) {
    return text::formatFixed(value, 1) + QStringLiteral("%");
}

// Turns off animation so that a chart grabbed for PNG or print shows its final state, puts the
// legend at the bottom and adds antialiasing; the returned view owns the chart.
QChartView* viewOf(QChart* chart) {
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

// A fixed 0 to 100 range, so that every accuracy and score chart shares one scale whatever the
// data holds; the labels are whole numbers.
QValueAxis* percentAxis(const QString& title) {
    auto* axis = new QValueAxis;
    axis->setRange(0, 100);
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(title);
    return axis;
}

// Pads one day on each side so that the first and last points do not sit on the plot edge. When
// from equals to (one day of data, or none), the range still spans two days instead of zero width.
QDateTimeAxis* dayAxis(const QDateTime& from, const QDateTime& to) {
    auto* axis = new QDateTimeAxis;
    axis->setFormat(QStringLiteral("MM-dd"));
    axis->setRange(from.addDays(-1), to.addDays(1));
    axis->setTickCount(8);
    return axis;
}

// The day's local midnight in milliseconds since the epoch, which is the x unit a QDateTimeAxis
// plots against.
qreal msOf(const QDate& day) {
    return static_cast<qreal>(day.startOfDay().toMSecsSinceEpoch());
}

}  // namespace

// The statistics are moved in and every widget is built at once, so the charts show the data as it
// was at construction.
FrmTongJi::FrmTongJi(app::Context& ctx, ProgressStats data, QWidget* parent)
    : QDialog(parent), ctx_(ctx), data_(std::move(data)) {
    setObjectName(QStringLiteral("FrmTongJi"));
    setWindowTitle(QStringLiteral("学习统计"));
    build();
}

// The order of addTab fixes the tab indices, and printTo prints the tabs in this order, one on
// each page; the stretch factor of 1 gives the tabs all spare height.
void FrmTongJi::build() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary());
    tabs_ = new QTabWidget(this);
    tabs_->addTab(dayChart(), QStringLiteral("每日正确率"));
    tabs_->addTab(groupChart(QStringLiteral("各试卷正确率"), data_.byPaper),
                  QStringLiteral("按试卷"));
    tabs_->addTab(groupChart(QStringLiteral("各题型正确率"), data_.byType),
                  QStringLiteral("按题型"));
    tabs_->addTab(groupChart(QStringLiteral("各类别正确率"), data_.byCategory),
                  QStringLiteral("按类别"));
    tabs_->addTab(timeChart(), QStringLiteral("答题用时"));
    tabs_->addTab(testChart(), QStringLiteral("模拟测试成绩"));
    tabs_->addTab(mostWrongPage(), QStringLiteral("最常错的题"));
    layout->addWidget(tabs_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* png = new QPushButton(QStringLiteral("保存图片 (PNG)"), this);
    png->setObjectName(QStringLiteral("dcButPng"));
    auto* print = new QPushButton(QStringLiteral("打印 / PDF"), this);
    print->setObjectName(QStringLiteral("dcButPrint"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(png, &QPushButton::clicked, this, &FrmTongJi::SavePngClicked);
    connect(print, &QPushButton::clicked, this, &FrmTongJi::PrintClicked);
    // Closing accepts the dialog instead of rejecting it.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(png);
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

// Shows the totals from data_.total and the readiness figure that LoadProgressStats already
// computed; nothing is recounted here.
QWidget* FrmTongJi::summary() {
    const Tally& t = data_.total;
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("LabSummary"));
    label->setText(QStringLiteral("共答题 %1 次，答对 %2 次，正确率 %3，平均每题 %4 秒。"
                                  "　　按当前测试设置预计模拟测试得分：%5 分")
                       .arg(t.answers)
                       .arg(t.right)
                       .arg(percent(t.accuracy()))
                       .arg(text::formatFixed(t.secondsPerAnswer(), 1))
                       .arg(text::formatFixed(data_.readiness, 1)));
    label->setStyleSheet(QStringLiteral("font-size: 11pt; font-weight: bold;"));
    return label;
}

// The line and the scatter series get the same points, so each day with answers gets a dot on the
// line. Only days present in data_.days appear, and a day without answers leaves no gap marker.
QChartView* FrmTongJi::dayChart() {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("每日正确率"));
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("正确率 (%)"));
    auto* dots = new QScatterSeries;
    dots->setMarkerSize(7);
    dots->setName(QStringLiteral("答题日"));
    for (const DayPoint& p : data_.days) {
        series->append(msOf(p.day), p.tally.accuracy());
        dots->append(msOf(p.day), p.tally.accuracy());
    }
    chart->addSeries(series);
    chart->addSeries(dots);
    // With no days, both axis ends are today's date from the context clock, so the empty chart
    // still gets a sensible two-day range.
    const QDate first = data_.days.isEmpty() ? ctx_.clock.now().date() : data_.days.first().day;
    const QDate last = data_.days.isEmpty() ? first : data_.days.last().day;
    auto* x = dayAxis(first.startOfDay(), last.startOfDay());
    auto* y = percentAxis(QStringLiteral("正确率 (%)"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Both series must be attached to both axes after addAxis, or they would plot against default
    // axes that do not match the date scale.
    for (auto* s : {static_cast<QXYSeries*>(series), static_cast<QXYSeries*>(dots)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    return viewOf(chart);
}

// Average seconds per answer for each day, on a y axis from 0 to 1.1 times the largest day value,
// but never less than 10. For example, a largest value of 25 s gives 0 to 27.5, and no days give 0
// to 11.
QChartView* FrmTongJi::timeChart() {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("每日平均每题用时"));
    auto* series = new QLineSeries;
    series->setName(QStringLiteral("秒/题"));
    double most = 10;
    for (const DayPoint& p : data_.days) {
        series->append(msOf(p.day), p.tally.secondsPerAnswer());
        most = std::max(most, p.tally.secondsPerAnswer());
    }
    chart->addSeries(series);
    const QDate first = data_.days.isEmpty() ? ctx_.clock.now().date() : data_.days.first().day;
    const QDate last = data_.days.isEmpty() ? first : data_.days.last().day;
    auto* x = dayAxis(first.startOfDay(), last.startOfDay());
    auto* y = new QValueAxis;
    y->setRange(0, most * 1.1);
    y->setTitleText(QStringLiteral("秒"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    return viewOf(chart);
}

// Works on a copy, so data_ keeps its order. stable_sort keeps the input order, which is the key
// order from ProgressStats, among groups with equal answer counts.
QChartView* FrmTongJi::groupChart(const QString& title, const QList<GroupRow>& rows) {
    auto* chart = new QChart;
    chart->setTitle(title);
    QList<GroupRow> shown = rows;
    // The groups with the most answers, at most kMaxBars of them.
    std::stable_sort(shown.begin(), shown.end(), [](const GroupRow& a, const GroupRow& b) {
        return a.tally.answers > b.tally.answers;
    });
    if (shown.size() > kMaxBars) {
        shown.resize(kMaxBars);
    }
    // A horizontal bar chart draws its first category at the bottom: the most answered on top.
    std::reverse(shown.begin(), shown.end());
    // One bar set of accuracies; each category name is cut to 16 characters and followed by its
    // answer count.
    auto* set = new QBarSet(QStringLiteral("正确率 (%)"));
    QStringList names;
    for (const GroupRow& g : shown) {
        *set << g.tally.accuracy();
        names << QStringLiteral("%1 (%2次)").arg(g.name.left(16)).arg(g.tally.answers);
    }
    auto* series = new QHorizontalBarSeries;
    series->append(set);
    series->setLabelsVisible(true);
    // Each bar is labelled with its value and a percent sign, with at most three significant
    // digits.
    series->setLabelsFormat(QStringLiteral("@value%"));
    series->setLabelsPrecision(3);
    chart->addSeries(series);
    auto* y = new QBarCategoryAxis;
    y->append(names);
    auto* x = percentAxis(QStringLiteral("正确率 (%)"));
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    series->attachAxis(y);
    return viewOf(chart);
}

// The x axis is each test's position, 1 to n, and not its date. The pass line follows each test's
// own pass mark, so it steps wherever that mark changed.
QChartView* FrmTongJi::testChart() {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("模拟测试成绩（百分制）与及格线"));
    auto* scores = new QLineSeries;
    scores->setName(QStringLiteral("成绩"));
    auto* dots = new QScatterSeries;
    dots->setName(QStringLiteral("每次测试"));
    dots->setMarkerSize(8);
    auto* pass = new QLineSeries;
    pass->setName(QStringLiteral("及格分"));
    pass->setPen(QPen(QColor(0xc0, 0x39, 0x2b), 2, Qt::DashLine));
    for (int i = 0; i < data_.tests.size(); ++i) {
        scores->append(i + 1, data_.tests[i].percent);
        dots->append(i + 1, data_.tests[i].percent);
        pass->append(i + 1, data_.tests[i].passMark);
    }
    for (auto* s : {static_cast<QXYSeries*>(scores), static_cast<QXYSeries*>(dots),
                    static_cast<QXYSeries*>(pass)}) {
        chart->addSeries(s);
    }
    auto* x = new QValueAxis;
    // The range ends at n + 1 but at least at 2, and the tick step is a tenth of that, at least 1.
    // For example, 5 tests give 0 to 6 with step 1, 30 tests give 0 to 31 with step 3, and no
    // tests give 0 to 2.
    const qsizetype last = std::max<qsizetype>(2, data_.tests.size() + 1);
    x->setRange(0, static_cast<qreal>(last));
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(static_cast<qreal>(std::max<qsizetype>(1, last / 10)));
    x->setLabelFormat(QStringLiteral("%d"));
    x->setTitleText(QStringLiteral("第几次测试"));
    auto* y = percentAxis(QStringLiteral("分"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // chart->series() returns the three series added above, so each of them gets both axes.
    for (auto* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    return viewOf(chart);
}

// Creates one read-only row for each WrongQuestion, with whole-row selection; the wrong-answer
// column is answers minus right. A double-click passes the row index to openQuestion.
QWidget* FrmTongJi::mostWrongPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("双击一道题即可学习它："), page));
    mostWrong_ = new QTableWidget(static_cast<int>(data_.mostWrong.size()), 4, page);
    mostWrong_->setObjectName(QStringLiteral("GridMostWrong"));
    mostWrong_->setHorizontalHeaderLabels({QStringLiteral("题号"), QStringLiteral("题目"),
                                           QStringLiteral("答错次数"), QStringLiteral("答题次数")});
    mostWrong_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mostWrong_->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < data_.mostWrong.size(); ++r) {
        const WrongQuestion& q = data_.mostWrong[r];
        mostWrong_->setItem(r, 0, new QTableWidgetItem(q.id));
        mostWrong_->setItem(r, 1, new QTableWidgetItem(q.text));
        mostWrong_->setItem(r, 2, new QTableWidgetItem(QString::number(q.answers - q.right)));
        mostWrong_->setItem(r, 3, new QTableWidgetItem(QString::number(q.answers)));
    }
    mostWrong_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    mostWrong_->resizeColumnToContents(0);
    connect(mostWrong_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openQuestion(row); });
    layout->addWidget(mostWrong_);
    return page;
}

// Does nothing for a row outside the list or when no studyQuestion callback has been set.
void FrmTongJi::openQuestion(int row) {
    if (row < 0 || row >= data_.mostWrong.size() || !studyQuestion) {
        return;
    }
    studyQuestion(data_.mostWrong[row].id);
}

bool FrmTongJi::savePng(const QString& path) {
    // Grabs the visible tab at its on-screen size; the result of save is false when the file
    // cannot be written.
    return tabs_->currentWidget()->grab().save(path, "PNG");
}

// A failed begin, for example a PDF path that cannot be opened, returns false before anything is
// drawn; the page rectangle is read once from the painter's viewport.
bool FrmTongJi::printTo(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    const QRect page = painter.viewport();
    for (int i = 0; i < tabs_->count(); ++i) {
        // Starts a new page before every tab except the first, so n tabs fill exactly n pages.
        if (i > 0) {
            printer.newPage();
        }
        QWidget* w = tabs_->widget(i);
        if (w->width() < kPrintWidth / 2) {
            // A tab never shown has no size of its own yet.
            w->resize(kPrintWidth, kPrintHeight);
        }
        const QPixmap picture = w->grab();
        // Scales the grab to fit the page while keeping its aspect ratio, and anchors it at the
        // page's top left.
        painter.drawPixmap(
            QRect(page.topLeft(), picture.size().scaled(page.size(), Qt::KeepAspectRatio)),
            picture);
    }
    // The result of end() is reported, so a failure while the output is finished also shows as
    // false.
    return painter.end();
}

// The same drawing as printing, but to a landscape, high-resolution PDF file without a dialog.
bool FrmTongJi::printToPdf(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageOrientation(QPageLayout::Landscape);
    return printTo(printer);
}

void FrmTongJi::SavePngClicked() {
    const QString path = ctx_.dialogs.chooseSaveFile(QStringLiteral("保存统计图"),
                                                     QStringLiteral("PNG 图片 (*.png)"));
    // An empty path means the save dialog was cancelled, so nothing is written and no message is
    // shown.
    if (path.isEmpty()) {
        return;
    }
    if (!savePng(path)) {
        ctx_.dialogs.message(QStringLiteral("无法保存图片，请检查文件夹是否可写！"));
    }
}

// Landscape is set before the print dialog opens, so it is the dialog's preset; a cancelled dialog
// prints nothing.
void FrmTongJi::PrintClicked() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (!printTo(printer)) {
        ctx_.dialogs.message(QStringLiteral("无法打印，请检查打印机或文件！"));
    }
}

}  // namespace stats
