/*
 * Shows a table of passwords that exist only in records_, whose first record is the header line
 * and the rest one examinee each. The same records_ feed the grid, the CSV export and the printed
 * HTML table, so all three carry the same content in the same order. Export asks for a path and
 * writes every record, header included; Print turns every record into one table row.
 */
#include "netexam/FrmKsMiMa.h"

#include "app/Csv.h"
#include "ui/NamedWidgets.h"
#include "ui/Printing.h"
#include "ui/RowsTable.h"
#include "ui/ScreenFit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace netexam {

FrmKsMiMa::FrmKsMiMa(app::Context& ctx, QList<QStringList> records, QWidget* parent)
    : QDialog(parent), ctx_(ctx), records_(std::move(records)) {
    setObjectName(QStringLiteral("FrmKsMiMa"));
    setWindowTitle(QStringLiteral("考生密码（只显示这一次）"));
    auto* note = new QLabel(
        QStringLiteral("这些密码只显示这一次：请立即分发、导出或打印；关闭本窗口后无法再查看。"),
        this);
    auto* grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("grdMiMa"));
    QList<QVariantList> rows;
    // Starts at 1 because record 0 is the header; each later record becomes one grid row of string
    // values, in field order.
    for (qsizetype i = 1; i < records_.size(); ++i) {
        QVariantList row;
        for (const QString& field : records_.at(i)) {
            row << field;
        }
        rows << row;
    }
    // value(0) gives an empty header list when records_ is empty, so no records fill an empty
    // table instead of reading past the list.
    ui::fillTable(grid, db::Rows(records_.value(0), rows));
    auto* exportButton =
        ui::makeButton(QStringLiteral("Command导出"), QStringLiteral("导出CSV…"), this);
    auto* printButton =
        ui::makeButton(QStringLiteral("Command打印"), QStringLiteral("打 印"), this);
    auto* close = ui::makeButton(QStringLiteral("cmdClose"), QStringLiteral("关 闭"), this);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(exportButton);
    bar->addWidget(printButton);
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(grid, 1);
    layout->addLayout(bar);
    ui::fitOnScreen(*this, QSize(520, 480));
    connect(exportButton, &QPushButton::clicked, this, &FrmKsMiMa::Export);
    connect(printButton, &QPushButton::clicked, this, &FrmKsMiMa::Print);
    connect(close, &QPushButton::clicked, this, &FrmKsMiMa::accept);
}

void FrmKsMiMa::Export() {
    const QString path = ctx_.dialogs.chooseSaveFile(QStringLiteral("导出考生密码"),
                                                     QStringLiteral("CSV 文件 (*.csv)"));
    if (path.isEmpty()) {
        return;
    }
    // The whole of records_ is written, so the CSV's first line names the columns just as the
    // grid's header does.
    if (!app::csv::writeFile(path, records_)) {
        ctx_.dialogs.message(QStringLiteral("无法写入文件：") + path);
        return;
    }
    // The count leaves out the header line: four records report 3 examinees.
    ctx_.dialogs.message(QStringLiteral("已导出 ") + QString::number(records_.size() - 1) +
                         QStringLiteral(" 个考生的密码：") + path);
}

void FrmKsMiMa::Print() {
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\">");
    // The header record is printed as an ordinary first row, with cells styled like the data.
    for (const QStringList& record : records_) {
        html += QStringLiteral("<tr>");
        for (const QString& field : record) {
            // Each field is HTML-escaped, so a password holding < or & prints as typed instead of
            // being read as markup.
            html += QStringLiteral("<td>") + field.toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    ui::PrintHtml(ctx_.dialogs, html + QStringLiteral("</table>"));
}

}  // namespace netexam
