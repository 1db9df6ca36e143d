#pragma once

#include "app/Context.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace remote {

// The versions of the program and of the base data, here and on the server; the base-data
// sync, and for the author the tools that test the connection strings and write the
// version row.
class FrmFar : public QDialog {
    Q_OBJECT
public:
    explicit FrmFar(app::Context& ctx, QWidget* parent = nullptr);

public Q_SLOTS:
    // Fills the four versions and the status texts from the program state.
    void showVersions();
    // dcButUpdate; returns whether the sync finished.
    bool synchronise();
    // dcButTest0 .. dcButTest6 and dcBut初始化版本表 (index 7).
    void runAuthorTool(int index);

private:
    QWidget* buildVersions();
    QWidget* buildAuthorTools();
    void probe(const QString& connectionString);
    bool authorMayWrite();
    void openPage(const QString& address);

    app::Context& ctx_;
    QLabel* programVersion_ = nullptr;
    QLabel* serverProgramVersion_ = nullptr;
    QLabel* dataVersion_ = nullptr;
    QLabel* serverDataVersion_ = nullptr;
    QLabel* read1_ = nullptr;
    QLabel* read2_ = nullptr;
    QLabel* read3_ = nullptr;
    QLabel* done_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* upgradePage_ = nullptr;
    QPushButton* webSearch_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QWidget* authorTools_ = nullptr;
};

}  // namespace remote
