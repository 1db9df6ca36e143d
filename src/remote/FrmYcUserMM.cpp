/*
 * Builds the password-change window and sends one change to the server. The user box starts with
 * the current user and is editable only when app::Roles grants mayResetPasswords. changePassword
 * lets CheckPasswordChange check the four entries, writes them back into the boxes, opens the
 * remote connection, and turns ChangeRemotePassword's result into a message.
 */
#include "remote/FrmYcUserMM.h"

#include "app/AppInfo.h"
#include "app/Roles.h"
#include "remote/RemoteAccount.h"
#include "remote/RemoteConnection.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace remote {

namespace {

// A hidden entry of at most 40 characters; the box enforces no other length.
QLineEdit* passwordBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setMaxLength(40);
    return box;
}

}  // namespace

FrmYcUserMM::FrmYcUserMM(app::Context& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("FrmYcUserMM"));
    setWindowTitle(app::applicationTitle() + QStringLiteral(" - 修改远程登录密码"));
    user_ = new QLineEdit(ctx_.state.CurrentUser.UserId, this);
    user_->setObjectName(QStringLiteral("TextUser"));
    // Decided once when the window is built; a right granted later does not unlock the box.
    const bool mayReset = app::Roles::of(ctx_.state).mayResetPasswords();
    user_->setEnabled(mayReset);
    user_->setReadOnly(!mayReset);
    oldPassword_ = passwordBox(QStringLiteral("TextMiMa"), this);
    new1_ = passwordBox(QStringLiteral("TextNew1"), this);
    new2_ = passwordBox(QStringLiteral("TextNew2"), this);
    auto* button = new QPushButton(QStringLiteral("修 改 密 码"), this);
    button->setObjectName(QStringLiteral("CmdXiuGaiMM"));
    button->setMinimumHeight(34);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), user_);
    form->addRow(QStringLiteral("原始密码："), oldPassword_);
    form->addRow(QStringLiteral("新密码："), new1_);
    form->addRow(QStringLiteral("再输一次："), new2_);
    auto* note = new QLabel(QStringLiteral("新密码由5-12位汉字、数字或字母组成，严格区分大小写；"
                                           "空格和引号会被去掉。"),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #666;"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addLayout(buttons);
    setMinimumWidth(400);
    connect(button, &QPushButton::clicked, this, &FrmYcUserMM::changePassword);
}

bool FrmYcUserMM::changePassword() {
    PasswordChange change{user_->text(), oldPassword_->text(), new1_->text(), new2_->text()};
    const QString problem = CheckPasswordChange(change);
    // Written back before the problem check, so the boxes show the entries as CheckPasswordChange
    // left them, even when it refuses.
    user_->setText(change.user);
    oldPassword_->setText(change.oldPassword);
    new1_->setText(change.new1);
    new2_->setText(change.new2);
    if (!problem.isEmpty()) {
        ctx_.dialogs.message(problem);
        return false;
    }
    // A failed OpenRemote ends the change with no message from this method.
    if (!OpenRemote(ctx_)) {
        return false;
    }
    // The seconds to wait, read only in the kLoginDelayed case.
    int wait = 0;
    // 0 means an unknown user, 1 a wrong old password, 2 a changed password; only 2 returns true.
    // new1 is the password sent, while new2 only served the check.
    switch (ChangeRemotePassword(ctx_, change.user, change.oldPassword, change.new1, &wait)) {
        case 0:
            ctx_.dialogs.message(
                QStringLiteral("出错了！远程用户不存在了，你输入了错误的用户名！"));
            return false;
        case 1:
            ctx_.dialogs.message(
                QStringLiteral("远程用户已经存在，但原始密码错误，未能完成修改？"));
            return false;
        case 2:
            ctx_.dialogs.message(
                QStringLiteral("远程用户已经存在，您成功修改了用户的远程登陆密码。"));
            return true;
        case kLoginDelayed:
            ctx_.dialogs.message(QStringLiteral("密码错误次数过多，请%1秒后再试。").arg(wait));
            return false;
        default:
            ctx_.dialogs.message(ctx_.state.RemoteOpenFailMessage);
            return false;
    }
}

}  // namespace remote
