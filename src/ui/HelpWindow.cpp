#include "ui/HelpWindow.h"

#include "app/AppInfo.h"

#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>

namespace ui {

namespace {

// Room for the frame a window manager adds around the window.
const QMargins kFrameAllowance(8, 32, 8, 8);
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

// Inside the available area of the screen the help was asked from, frame included.
void placeOnScreen(QWidget* window, const QWidget* parent) {
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QSize size = kHelpSize.boundedTo(available.size().shrunkBy(kFrameAllowance));
    QRect outer(QPoint(0, 0), size.grownBy(kFrameAllowance));
    outer.moveCenter(available.center());
    outer.moveTopLeft(
        QPoint(qMax(outer.left(), available.left()), qMax(outer.top(), available.top())));
    window->setGeometry(outer.marginsRemoved(kFrameAllowance));
}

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
        placeOnScreen(window, parent);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace ui
