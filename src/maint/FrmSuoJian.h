#pragma once

#include "app/Context.h"

#include <QDialog>

namespace maint {

// Compacting the local database file, with two methods to choose from.
class FrmSuoJian : public QDialog {
    Q_OBJECT
public:
    explicit FrmSuoJian(app::Context& ctx, QWidget* parent = nullptr);

    const QString& directory() const { return directory_; }
    const QString& databasePath() const { return databasePath_; }

public Q_SLOTS:
    void compactWithMethodOne();
    void compactWithMethodTwo();

private:
    void report(const QString& result, const QString& doneText);

    app::Context& ctx_;
    QString directory_;
    QString databasePath_;
    QString password_;
};

}  // namespace maint
