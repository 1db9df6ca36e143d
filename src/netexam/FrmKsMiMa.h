#pragma once

#include "app/Context.h"

#include <QDialog>
#include <QList>
#include <QStringList>

namespace netexam {

// The passwords the server just generated, shown this once: the administrator hands them out,
// exports them as CSV or prints them before closing the window; nobody can read them again.
class FrmKsMiMa : public QDialog {
    Q_OBJECT
public:
    // `records`: a header line, then 考类, 考试人, 密码.
    FrmKsMiMa(app::Context& ctx, QList<QStringList> records, QWidget* parent = nullptr);

    // Command导出, Command打印.
    void Export();
    void Print();

private:
    app::Context& ctx_;
    QList<QStringList> records_;
};

}  // namespace netexam
