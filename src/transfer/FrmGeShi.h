#pragma once

#include "app/Context.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTextEdit;

namespace transfer {

// The format string of RTF exports (版本表.格式串): shown rendered and as RTF source, edited
// in either form, and written back to the database behind the write password.
class FrmGeShi : public QDialog {
    Q_OBJECT
public:
    explicit FrmGeShi(app::Context& ctx, QWidget* parent = nullptr);

    // The RTF that follows "{\rtf1 " in an export for the rendered box's content.
    QString renderedAsFormatString() const;

public Q_SLOTS:
    // Rendered box -> source box.
    void copyRenderedToSource();
    // Source box -> rendered box.
    void applySourceToRendered();
    void setSelectionFont(const QString& family);
    void showCharacterCodes();
    void updateCounts();
    // Returns whether the format string was written.
    bool writeFormatString();

private:
    app::Context& ctx_;
    QTextEdit* rendered_ = nullptr;
    QPlainTextEdit* source_ = nullptr;
    QLabel* asc_ = nullptr;
    QLabel* ascW_ = nullptr;
    QLabel* allCount_ = nullptr;
    QLabel* textCount_ = nullptr;
};

// "Asc值：…" and "AscW值：…" of a text: per character its code in GB18030 (one or more bytes
// read as one number) and its UTF-16 code units.
QString ansiCodes(const QString& text);
QString utf16Codes(const QString& text);

}  // namespace transfer
