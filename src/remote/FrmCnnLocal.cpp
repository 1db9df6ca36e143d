/*
 * Lets the user choose between an own server address and the internet default server, then stores
 * the choice through SaveOwnServer or SaveDefaultServer. The two radio buttons share a parent, so
 * Qt makes them one exclusive group. Each toggle that turns a button on runs chooseOption, which
 * rewrites the address field and locks or unlocks it. save reads only the radio state, so the
 * fixed text shown in the locked field is never stored as an address.
 */
#include "remote/FrmCnnLocal.h"

#include "app/AppInfo.h"
#include "remote/ServerChoice.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace remote {

namespace {

const QString defaultServerText = QStringLiteral("使用互联网默认服务器网址");

}  // namespace

FrmCnnLocal::FrmCnnLocal(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmCnnLocal"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 服务器设置"));

    ownServer_ = new QRadioButton(QStringLiteral("专用服务器"), this);
    ownServer_->setObjectName(QStringLiteral("OptionFwq_0"));
    defaultServer_ = new QRadioButton(QStringLiteral("互联网默认服务器"), this);
    defaultServer_->setObjectName(QStringLiteral("OptionFwq_1"));
    address_ = new QLineEdit(ctx_.state.VersionInfo.OwnServerAddress, this);
    address_->setObjectName(QStringLiteral("TextFwq"));
    address_->setPlaceholderText(QStringLiteral("服务器地址，如 192.168.1.10 或 db.example.cn"));
    auto* note = new QLabel(ctx_.state.VersionInfo.Note, this);
    note->setObjectName(QStringLiteral("LabelBeiZhu"));
    note->setWordWrap(true);
    auto* link = new QLabel(QStringLiteral("<a href=\"#\">访问网站</a>"), this);
    link->setObjectName(QStringLiteral("LabelRead"));
    auto* saveButton = new QPushButton(QStringLiteral("保存设置"), this);
    saveButton->setObjectName(QStringLiteral("dcButSave"));

    auto* options = new QHBoxLayout;
    options->addWidget(ownServer_);
    options->addWidget(defaultServer_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(link);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(address_);
    layout->addWidget(note);
    layout->addLayout(buttons);

    // Checked before the toggled handlers are connected, so construction does not run chooseOption
    // and the field keeps the stored address, still editable.
    ownServer_->setChecked(true);
    // toggled fires for the button going off as well as the one going on; acting only on true
    // keeps this to one chooseOption call per switch.
    connect(ownServer_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            chooseOption(0);
        }
    });
    connect(defaultServer_, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            chooseOption(1);
        }
    });
    connect(saveButton, &QPushButton::clicked, this, &FrmCnnLocal::save);
    connect(link, &QLabel::linkActivated, this, &FrmCnnLocal::openLinkPage);
}

void FrmCnnLocal::chooseOption(int index) {
    // Any index other than 1 means own server, and the field is reloaded from the stored address,
    // so text typed before switching to the default is dropped.
    if (index == 1) {
        defaultServer_->setChecked(true);
        address_->setText(defaultServerText);
        address_->setEnabled(false);
    } else {
        ownServer_->setChecked(true);
        address_->setText(ctx_.state.VersionInfo.OwnServerAddress);
        address_->setEnabled(true);
    }
}

void FrmCnnLocal::save() {
    // The choice is read from the radio button rather than the field, because the field holds
    // display text while the default is chosen.
    if (defaultServer_->isChecked()) {
        SaveDefaultServer(ctx_);
    } else {
        SaveOwnServer(ctx_, address_->text());
    }
}

void FrmCnnLocal::openLinkPage() {
    // Opens whatever LinkDomain holds in the system browser.
    QDesktopServices::openUrl(QUrl(ctx_.state.VersionInfo.LinkDomain));
}

}  // namespace remote
