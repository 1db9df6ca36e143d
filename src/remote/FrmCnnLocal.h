#pragma once

#include "app/Context.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace remote {

// The server choice: the default server or an own server address.
class FrmCnnLocal : public QDialog {
    Q_OBJECT
public:
    explicit FrmCnnLocal(app::Context& ctx, QWidget* parent = nullptr);

public Q_SLOTS:
    void chooseOption(int index);
    void save();
    void openLinkPage();

private:
    app::Context& ctx_;
    QRadioButton* ownServer_;
    QRadioButton* defaultServer_;
    QLineEdit* address_;
};

}  // namespace remote
