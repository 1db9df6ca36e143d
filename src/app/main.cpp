/*
 * Builds the Qt application, loads the settings and builds the context with Qt dialogs and the
 * system clock. It then runs the startup for the resolved application directory and exits with 1
 * unless startup reports Ready. After that it shows a frame titled with the version display text
 * and naming the current paper until the event loop ends.
 */
#include "app/AppInfo.h"
#include "app/Context.h"
#include "app/Startup.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lanvik"));
    QApplication::setApplicationName(QStringLiteral("Lanvik"));
    QApplication::setApplicationDisplayName(app::applicationTitle());

    ui::QtDialogs dialogs;
    app::SystemClock clock;
    app::Context ctx(app::Settings::load(), dialogs, clock);

    const QString appDir = app::resolveAppDir(QApplication::applicationDirPath());
    // This local lives until main returns, so it covers the whole event loop.
    const app::SingleInstance instance(appDir);
    if (app::startProgram(ctx, appDir, instance) != app::StartResult::Ready) {
        return 1;
    }

    // The main window proper replaces this frame.
    QMainWindow window;
    window.setObjectName(QStringLiteral("FrmLogin"));
    // An empty version display falls back to the built-in application title.
    window.setWindowTitle(ctx.state.VersionInfo.SoftwareDisplay.isEmpty()
                              ? app::applicationTitle()
                              : ctx.state.VersionInfo.SoftwareDisplay);
    // The label is parented to the window, which deletes it.
    auto* label = new QLabel(QStringLiteral("当前试卷：") + ctx.state.CurrentPaper.Name, &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 720);
    window.show();
    return QApplication::exec();
}
