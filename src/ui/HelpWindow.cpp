#include "ui/HelpWindow.h"

#include "app/AppInfo.h"
#include "ui/ScreenFit.h"

#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>

namespace ui {

namespace {

const QSize kHelpSize(720, 600);

QString helpText() {
    QFile file(QStringLiteral(":/ui/resources/help.html"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("帮助文件缺失。");
    }
    return QString::fromUtf8(file.readAll());
}

// The help text; Esc closes it.
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            close();
            return;
        }
        QTextBrowser::keyPressEvent(event);
    }
};

}  // namespace

void showHelp(QWidget* parent) {
    // One help window for the whole run; it stays open beside the window it was asked from.
    static QPointer<QTextBrowser> window;
    if (window.isNull()) {
        window = new HelpBrowser;
        window->setObjectName(QStringLiteral("FrmHelp"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(app::applicationTitle() + QStringLiteral(" — 帮助"));
        window->setOpenExternalLinks(true);
        window->setHtml(helpText());
        // Inside the usable part of the screen the help was asked from, frame and all.
        ui::fitOnScreen(*window, kHelpSize,
                        parent != nullptr ? availableArea(*parent) : availableArea(*window));
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ui
