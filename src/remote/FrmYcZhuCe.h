#pragma once

#include "app/Context.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace remote {

// The remote login: a user name and password checked by the server. A user who has logged
// in during this run is tried at once; on success the window closes itself.
class FrmYcZhuCe : public QDialog {
    Q_OBJECT
public:
    explicit FrmYcZhuCe(app::Context& ctx, QWidget* parent = nullptr);

public Q_SLOTS:
    // The login button.
    void login();

private:
    void build();
    void open();
    void showRemoteUser();
    // The message for a login that did not succeed; true when it did.
    bool reportFailure(long result, int waitSeconds);

    app::Context& ctx_;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLabel* credibility_ = nullptr;
    QLabel* points_ = nullptr;
    QLabel* coins_ = nullptr;
    QPushButton* loginButton_ = nullptr;
};

}  // namespace remote
