#pragma once

#include <QString>
#include <QTextEdit>

class QColor;
class QMimeData;

namespace ui {

// The editors' rich-text box. It shows a stored text (the XHTML subset, or an old plain
// text) and gives back the stored form of what it holds: only the subset, compact, no
// document around it. Pasted HTML, from a web page say, is reduced to the subset before it
// reaches the document, so scripts, styles and pictures never get in.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    void setStored(const QString& stored);
    // "" when the box holds no text, so an emptied box leaves no formatting behind.
    QString stored() const;
    int plainLength() const;

    // Formatting of the selection (or of what is typed next).
    void insertCharacter(const QString& character);
    void changeFontSize(double stepPoints);
    void toggleBold();
    void toggleVerticalAlignment(bool superscript);
    void setColor(const QColor& color);

Q_SIGNALS:
    void focused(ui::RichTextBox* box);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void merge(const QTextCharFormat& format);
};

// The form a stored text is shown in: rich texts as they are, old plain texts escaped.
QString showableRichText(const QString& stored);

// The font of inserted characters and coloured text.
QString symbolFontFamily();

}  // namespace ui
