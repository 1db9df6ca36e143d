/*
 * Both print paths first pick a target through choosePrinter, which gives up with false when the
 * user chooses no PDF file. PrintWidget grabs the widget into a pixmap and paints it fitted to the
 * page, while PrintHtml lays out HTML in a QTextDocument, which does its own pagination.
 */
#include "ui/Printing.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <QWidget>

#include <memory>

namespace ui {

namespace {

// The default printer, or a PDF file when there is none; nullptr when no file was chosen.
std::unique_ptr<QPrinter> choosePrinter(app::Dialogs& dialogs) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        return printer;
    }
    QString path = dialogs.chooseSaveFile(QStringLiteral("没有打印机：打印到 PDF 文件"),
                                          QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty()) {
        return nullptr;
    }
    // A name typed without the extension gets ".pdf" appended, so "exam" becomes "exam.pdf" and
    // "a.PDF" stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

}  // namespace

bool PrintWidget(app::Dialogs& dialogs, QWidget* widget) {
    const std::unique_ptr<QPrinter> printer = choosePrinter(dialogs);
    if (!printer) {
        return false;
    }
    const QPixmap image = widget->grab();
    QPainter painter;
    if (!painter.begin(printer.get())) {
        return false;
    }
    // The viewport shrinks to the aspect-fitted size at the page's corner, and the window is set
    // to pixmap coordinates, so drawing at 0,0 maps the whole image onto it; an 800×600 image on a
    // 4800×6800 page fills 4800×3600.
    const QRect page = painter.viewport();
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawPixmap(0, 0, image);
    return painter.end();
}

bool PrintHtml(app::Dialogs& dialogs, const QString& html) {
    const std::unique_ptr<QPrinter> printer = choosePrinter(dialogs);
    if (!printer) {
        return false;
    }
    QTextDocument document;
    document.setHtml(html);
    document.print(printer.get());
    // QTextDocument::print returns nothing, so reaching a printer counts as success.
    return true;
}

}  // namespace ui
