#pragma once

#include "app/Context.h"
#include "db/Rows.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace remote {

// The server profile of the current user; a profile administrator also looks up and saves
// other users' rows, with their level, gold, points and counters. The server decides again
// from the session what a save may change.
class FrmYcUser1 : public QDialog {
    Q_OBJECT
public:
    explicit FrmYcUser1(app::Context& ctx, QWidget* parent = nullptr);

    // Runs the password window; the default is exec(). Tests look at it instead.
    std::function<void(QDialog&)> dialogRunner;

    // The box of a profile column ("姓名", "信誉度", ...), for the window's callers and tests.
    QLineEdit* field(const QString& column) const { return fields_.value(column); }

public Q_SLOTS:
    // cmdGuHua: fixes or unfixes the three identity fields.
    void toggleIdentity();
    // cmdGuanLi: the administrator opens the typed user's row.
    void lookUpUser();
    // cmdUpdate; returns whether the server saved the row.
    bool save();
    void openPasswordWindow();

private:
    void build();
    QWidget* buildIdentity();
    QWidget* buildDetails();
    QWidget* buildAdministration();
    QWidget* buildButtons();
    QLineEdit* addField(const QString& column);
    bool load(const QString& userId);
    void fill(const db::Rows& row);
    void setIdentityFixed(bool fixed);

    app::Context& ctx_;
    bool admin_ = false;
    bool identityFixed_ = false;
    QHash<QString, QLineEdit*> fields_;
    QPlainTextEdit* remark_ = nullptr;
    QPushButton* fixButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

}  // namespace remote
