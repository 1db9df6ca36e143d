#pragma once

#include "app/Context.h"

#include <QDialog>

class QLineEdit;

namespace remote {

// Changes a server password. The user name is fixed to the current user, except for the
// maker and the author with reviewer credibility, who may reset anybody's password.
class FrmYcUserMM : public QDialog {
    Q_OBJECT
public:
    explicit FrmYcUserMM(app::Context& ctx, QWidget* parent = nullptr);

public Q_SLOTS:
    // CmdXiuGaiMM; returns whether the server changed the password.
    bool changePassword();

private:
    app::Context& ctx_;
    QLineEdit* user_ = nullptr;
    QLineEdit* oldPassword_ = nullptr;
    QLineEdit* new1_ = nullptr;
    QLineEdit* new2_ = nullptr;
};

}  // namespace remote
