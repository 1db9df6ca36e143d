/*
 * Declares the SQL console dialog. It holds a reference to the context, the connection text and
 * value text that the slots share, and pointers to its widgets, which buildControls creates with
 * the dialog as parent.
 */
#pragma once

#include "app/Context.h"
#include "maint/SqlConsole.h"

#include <QDialog>

// Forward declarations suffice because only pointers to these widgets are held.
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace maint {

// The author's SQL console on the local database or the server.
class FrmZurSQL : public QDialog {
    Q_OBJECT
public:
    explicit FrmZurSQL(app::Context& ctx, QWidget* parent = nullptr);

    const QString& connectionText() const { return connectionText_; }
    const QString& valueText() const { return valueText_; }

public Q_SLOTS:
    void chooseConnection(int entry);
    void read();
    void takeOverText();
    void write();
    void execute();

private:
    void buildControls();
    QLayout* buildReadRow();
    QLayout* buildWriteRow();
    void showResult(const std::optional<QString>& line);

    app::Context& ctx_;
    QString connectionText_;
    // Set by read and takeOverText, consumed by write.
    QString valueText_;

    QComboBox* connections_;
    QLineEdit* shownConnection_;
    QLineEdit* password_;
    QComboBox* readTable_;
    QLineEdit* readField_;
    QLineEdit* readCondition_;
    QComboBox* writeTable_;
    QLineEdit* writeField_;
    QLineEdit* writeCondition_;
    QPlainTextEdit* value_;
    QPlainTextEdit* statement_;
    QLineEdit* result_;
    QPushButton* writeButton_;
    QPushButton* executeButton_;
};

}  // namespace maint
