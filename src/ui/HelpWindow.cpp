#include "ui/HelpWindow.h"

#include "app/AppInfo.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>

namespace ui {

namespace {

QString helpText() {
    QFile file(QStringLiteral(":/ui/resources/help.html"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("帮助文件缺失。");
    }
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void showHelp(QWidget* parent) {
    // One help window for the whole run; it stays open beside the window it was asked from.
    static QPointer<QTextBrowser> window;
    if (window.isNull()) {
        window = new QTextBrowser;
        window->setObjectName(QStringLiteral("FrmHelp"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(app::applicationTitle() + QStringLiteral(" — 帮助"));
        window->setOpenExternalLinks(true);
        window->setHtml(helpText());
        window->resize(720, 600);
    }
    Q_UNUSED(parent);
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ui
