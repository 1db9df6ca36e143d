/*
 * A QTextEdit that converts stored text to showable form on the way in and returns sanitised HTML
 * on the way out. Formatting actions build a partial character format and merge it into the
 * selection and into the format of text typed next. Pasting goes through insertFromMimeData, which
 * sanitises HTML before it is inserted as a fragment. focusInEvent emits focused after the normal
 * focus handling.
 */
#include "ui/RichTextBox.h"

#include "question/RichTextModel.h"
#include "question/RichTextSanitiser.h"

#include <QColor>
#include <QFocusEvent>
#include <QMimeData>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocumentFragment>

namespace ui {

namespace {

// Sizes stay within 6..48 points; 10.5 is assumed when the text has no explicit size.
constexpr double kMinPoints = 6;
constexpr double kMaxPoints = 48;
constexpr double kDefaultPoints = 10.5;

}  // namespace

QString showableRichText(const QString& stored) {
    return richtext::isRichText(stored) ? stored : richtext::fromPlainText(stored);
}

QString symbolFontFamily() {
    return QStringLiteral("Times New Roman");
}

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    setTabChangesFocus(true);
}

void RichTextBox::setStored(const QString& stored) {
    setHtml(showableRichText(stored));
}

QString RichTextBox::stored() const {
    // An empty document gives "" rather than the HTML skeleton that toHtml would return.
    if (document()->isEmpty()) {
        return QString();
    }
    return richtext::sanitize(toHtml());
}

int RichTextBox::plainLength() const {
    return static_cast<int>(toPlainText().size());
}

void RichTextBox::merge(const QTextCharFormat& format) {
    QTextCursor cursor = textCursor();
    cursor.mergeCharFormat(format);
    // Merging at the cursor changes only a selection, so the current format is merged too, for
    // text typed next at an empty cursor.
    mergeCurrentCharFormat(format);
}

void RichTextBox::insertCharacter(const QString& character) {
    QTextCharFormat format = textCursor().charFormat();
    format.setFontFamilies({symbolFontFamily()});
    // The inserted character keeps the surrounding format apart from its font family.
    textCursor().insertText(character, format);
    setFocus();
}

void RichTextBox::changeFontSize(double stepPoints) {
    const QTextCharFormat now = textCursor().charFormat();
    // At 10.5 points, a step of +2 gives 12.5; at 47, +2 is capped at 48.
    const double size = now.fontPointSize() > 0 ? now.fontPointSize() : kDefaultPoints;
    QTextCharFormat format;
    format.setFontPointSize(qBound(kMinPoints, size + stepPoints, kMaxPoints));
    merge(format);
}

void RichTextBox::toggleBold() {
    QTextCharFormat format;
    // Any weight of Bold or heavier counts as bold and turns Normal; anything lighter becomes
    // Bold.
    format.setFontWeight(textCursor().charFormat().fontWeight() >= QFont::Bold ? QFont::Normal
                                                                               : QFont::Bold);
    merge(format);
}

void RichTextBox::toggleVerticalAlignment(bool superscript) {
    const auto wanted =
        superscript ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript;
    QTextCharFormat format;
    // Superscript pressed on superscript text returns it to normal, and on subscript text switches
    // it to superscript.
    format.setVerticalAlignment(textCursor().charFormat().verticalAlignment() == wanted
                                    ? QTextCharFormat::AlignNormal
                                    : wanted);
    merge(format);
}

void RichTextBox::setColor(const QColor& color) {
    QTextCharFormat format;
    format.setForeground(color);
    // A colour change also sets the symbol font family.
    format.setFontFamilies({symbolFontFamily()});
    merge(format);
}

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasHtml() || source->hasText();
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
    // HTML is preferred when the source offers both HTML and text.
    if (source->hasHtml()) {
        textCursor().insertFragment(
            QTextDocumentFragment::fromHtml(richtext::sanitize(source->html())));
    } else if (source->hasText()) {
        textCursor().insertText(source->text());
    }
    ensureCursorVisible();
}

void RichTextBox::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    Q_EMIT focused(this);
}

}  // namespace ui
