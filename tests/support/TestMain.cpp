#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include "support/Screenshot.h"
#include "ui/MediaView.h"

#include <gtest/gtest.h>

// Window tests need a QApplication; they run on the offscreen platform unless told otherwise
// (screenshots use a virtual X display).
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ui::chooseMediaBackend();
    QStandardPaths::setTestModeEnabled(true);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    applyScreenshotPalette();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
