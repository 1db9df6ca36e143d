/*
 * Builds the about dialog: a bold title with the application name, the version line, then the
 * product, rights holder and remarks from the version record, and a close button that accepts the
 * dialog. Each detail line appears only when its text is set. Every label gets an object name.
 */
#include "ui/AboutWindow.h"

#include "app/AppInfo.h"
#include "app/Text.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Every text line is a centred, word-wrapping label owned by parent and named so it can be found
// by object name.
QLabel* line(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

AboutWindow::AboutWindow(const app::VersionInfoRecord& version, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于 ") + app::applicationTitle());
    auto* layout = new QVBoxLayout(this);
    auto* title = line(QStringLiteral("LabTitle"), app::applicationTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold; color: #1a4f8b;"));
    layout->addWidget(title);
    layout->addWidget(line(QStringLiteral("LabVersion"),
                           QStringLiteral("版本（Version）： ") + app::versionText(), this));
    // The rights line gets its prefix only when a holder is set. Otherwise it stays empty, so the
    // loop below skips it instead of showing a bare prefix.
    const std::pair<const char*, QString> details[] = {
        {"LabProduct", version.SoftwareName},
        {"LabRights", text::isSet(version.RightsHolder)
                          ? QStringLiteral("版权所有：") + version.RightsHolder
                          : QString()},
        {"LabComments", version.Note}};
    for (const auto& [name, value] : details) {
        if (text::isSet(value)) {
            layout->addWidget(line(QString::fromLatin1(name), value, this));
        }
    }
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    layout->addWidget(close, 0, Qt::AlignCenter);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(420);
}

}  // namespace ui
