#pragma once

#include "app/Context.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace netexam {

// The exam categories in a grid edited in place: new rows, changed cells and deleted rows go
// to the server (cmdUpdate sends the pending changes), and the condition of the current row
// can be tested against the server's question bank. Only category administrators may use it.
class FrmKsLeibie : public QDialog {
    Q_OBJECT
public:
    explicit FrmKsLeibie(app::Context& ctx, QWidget* parent = nullptr);

    bool admitted() const { return admitted_; }
    // Command测试, cmdAdd, cmdDelete, cmdRefresh, cmdUpdate.
    void TestCondition();
    void AddRow();
    void DeleteRow();
    void Refresh();
    void Update();
    bool hasPendingChanges() const { return !changed_.isEmpty(); }

private:
    void buildControls();
    void lock();
    void showPosition();
    void cellChanged(int row);
    QString rowName(int row) const;

    app::Context& ctx_;
    bool admitted_ = false;
    QTableWidget* grid_ = nullptr;
    QLineEdit* position_ = nullptr;
    QList<QPushButton*> buttons_;
    // The stored name of each grid row ('' for a new row) and the rows changed since.
    QStringList storedNames_;
    QSet<int> changed_;
};

// The locked window's texts, shared by both administration windows.
extern const QString lockedMessage;
extern const QString lockedCaption;
// A server refusal of an operation the window allowed.
extern const QString refusedMessage;

}  // namespace netexam
