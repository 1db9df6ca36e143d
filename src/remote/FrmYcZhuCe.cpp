/*
 * Builds the remote login window, which logs in by one of two routes. On construction, open clears
 * the three value labels. For the standalone user it leaves both boxes empty and the name
 * editable; for anyone else it fixes the name and, if KnownPassword returns a password, logs in at
 * once and shows the server's credibility, points and gold. The login button trims and checks both
 * entries and calls RemoteLogin. Only on success does it show the remote user, call
 * CompleteRemoteLogin and accept the window; reportFailure turns every other result into one
 * message.
 */
#include "remote/FrmYcZhuCe.h"

#include "app/AppInfo.h"
#include "app/Text.h"
#include "remote/RemoteAccount.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace remote {

namespace {

const QString kNoSuchUser = QStringLiteral("没有此用户！可能你输入的注册信息有误?");

// A read-only label for one server number, at least 120 pixels wide.
QLabel* valueLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(120);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #1a4f8b;"));
    return label;
}

}  // namespace

FrmYcZhuCe::FrmYcZhuCe(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmYcZhuCe"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 远程登录"));
    build();
    // open runs inside the constructor, so the automatic login and any failure message come before
    // the window is shown.
    open();
}

void FrmYcZhuCe::build() {
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("Text用户"));
    user_->setMaxLength(20);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("Text密码"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(20);
    credibility_ = valueLabel(QStringLiteral("LabXinYu"), this);
    points_ = valueLabel(QStringLiteral("LabJiFen"), this);
    coins_ = valueLabel(QStringLiteral("LabUbi"), this);
    loginButton_ = new QPushButton(QStringLiteral("登 录"), this);
    loginButton_->setObjectName(QStringLiteral("dcBut注册"));
    loginButton_->setDefault(true);
    loginButton_->setMinimumHeight(34);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), user_);
    form->addRow(QStringLiteral("密　码："), password_);
    form->addRow(QStringLiteral("信誉度："), credibility_);
    form->addRow(QStringLiteral("积　分："), points_);
    form->addRow(QStringLiteral("虚拟金："), coins_);
    auto* note = new QLabel(QStringLiteral("用服务器上注册的用户名和密码登录。密码只由服务器核对，"
                                           "本机不保存。"),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #666;"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(loginButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    connect(loginButton_, &QPushButton::clicked, this, &FrmYcZhuCe::login);
}

void FrmYcZhuCe::open() {
    credibility_->clear();
    points_->clear();
    coins_->clear();
    const app::CurrentUserRecord& user = ctx_.state.CurrentUser;
    // For the standalone user both boxes are emptied and the name becomes editable, so any server
    // name can be typed; no login is tried.
    if (user.UserId == app::standaloneUser()) {
        user_->setEnabled(true);
        user_->clear();
        password_->clear();
        return;
    }
    // Any other user can log in only under the current name.
    user_->setEnabled(false);
    user_->setText(user.UserId);
    const QString password = KnownPassword(ctx_);
    password_->setText(password);
    // An empty password stops here with the labels blank and focus on the password box.
    if (password.isEmpty()) {
        // Not logged in during this run: the password is asked again, never stored.
        password_->setFocus();
        return;
    }
    int wait = 0;
    const long result = RemoteLogin(ctx_, user.UserId, password, &wait);
    // On failure the message is already shown, the labels stay empty and the window stays open for
    // the button.
    if (reportFailure(result, wait)) {
        showRemoteUser();
    }
}

// Shows what RemoteLogin left in ctx_.state.RemoteUser; the name box takes the server's UserId
// rather than the typed text.
void FrmYcZhuCe::showRemoteUser() {
    const app::RemoteUserRecord& remote = ctx_.state.RemoteUser;
    user_->setText(remote.UserId);
    credibility_->setText(QString::number(remote.Credibility));
    points_->setText(text::plainNumber(remote.Points));
    coins_->setText(text::plainNumber(remote.VirtualGold));
}

// 1 is success with no message; 0 means no such user, kLoginDelayed too many failures with the
// wait in seconds, and anything else the connection failure text.
bool FrmYcZhuCe::reportFailure(long result, int waitSeconds) {
    if (result == 1) {
        return true;
    }
    if (result == 0) {
        ctx_.dialogs.message(kNoSuchUser);
    } else if (result == kLoginDelayed) {
        ctx_.dialogs.message(QStringLiteral("登录失败次数过多，请%1秒后再试。").arg(waitSeconds));
    } else {
        ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
    }
    return false;
}

void FrmYcZhuCe::login() {
    // The trimmed text is written back, so the boxes show exactly what is checked and sent.
    const QString user = user_->text().trimmed();
    const QString password = password_->text().trimmed();
    user_->setText(user);
    password_->setText(password);
    if (!text::isSet(user)) {
        ctx_.dialogs.message(QStringLiteral("用户名不能为空！"));
        return;
    }
    if (!text::isSet(password)) {
        ctx_.dialogs.message(QStringLiteral("密码不能为空！"));
        return;
    }
    // Disabled while the login runs; only a failure enables it again, because success closes the
    // window.
    loginButton_->setEnabled(false);
    int wait = 0;
    const long result = RemoteLogin(ctx_, user, password, &wait);
    if (!reportFailure(result, wait)) {
        loginButton_->setEnabled(true);
        return;
    }
    showRemoteUser();
    // Runs only after a result of 1, before accept closes the window.
    CompleteRemoteLogin(ctx_);
    accept();
}

}  // namespace remote
