#include "app/AppInfo.h"
#include "app/Context.h"
#include "app/Log.h"
#include "shell/Startup.h"
#include "shell/FrmLogin.h"
#include "ui/MediaView.h"
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QFont>
#include <QTimer>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Answered before any window system is touched, so it works without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts(app::versionLine(QStringLiteral("lanvik")).toUtf8().constData());
        return 0;
    }
    ui::chooseMediaBackend();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Lanvik"));
    QApplication::setApplicationName(QStringLiteral("Lanvik"));
    QApplication::setApplicationDisplayName(app::applicationTitle());
    // Causes of failures go to a log file in the per-user data folder.
    app::log::startFile(app::log::defaultFolder());
    // Chinese text everywhere: prefer the CJK face over whatever the platform picks.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);
    // Qt's own buttons and file dialogs speak Chinese too.
    const auto qtChinese = app::installQtChinese();

    ui::QtDialogs dialogs;
    app::SystemClock clock;
    app::Context ctx(app::Settings::load(), dialogs, clock);

    const QString programDir = QApplication::applicationDirPath();
    const QString appDir = app::resolveAppDir(programDir);
    const app::SingleInstance instance(appDir);
    if (app::startProgram(ctx, appDir, instance, app::installedTemplate(programDir)) !=
        app::StartResult::Ready) {
        return 1;
    }

    study::FrmLogin window(ctx);
    window.show();
    if (qEnvironmentVariableIsSet("LANVIK_QUIT_AFTER_START")) {
        // A start check (the package test): report the main window once it is up, then end.
        QTimer::singleShot(0, &window, [&window] {
            std::printf("started: %s\n", window.windowTitle().toUtf8().constData());
            std::fflush(stdout);
            QApplication::quit();
        });
    }
    return QApplication::exec();
}
