/*
 * Shows one test item: the question text and picture above, a grid of five option rows (mark,
 * letter, text), and a typed-answer row with the answer button. showItem resets every control,
 * fills the texts, picks the visible options by item type, and then shows either the saved choice
 * or the review marks. shown_ records which marks are on; markedLetters and the answer logic read
 * it. Clicks and Space reach toggleOption through an event filter on each option label. review_
 * and type_ (−1 when no item is shown) decide whether toggling is allowed at all.
 */
#include "ui/ItemPanel.h"

#include "app/Text.h"
#include "question/RichTextModel.h"
#include "question/Answer.h"
#include "ui/Contrast.h"
#include "ui/MediaView.h"
#include "ui/NamedWidgets.h"

#include <QEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace ui {

namespace {

// Extra width for the mark column on top of the mark itself, needed because horizontal spacing is
// 0.
constexpr int kMarkGap = 6;

// Index 0..4 gives A..E; nothing checks the range.
QString letterAt(int index) {
    return QString(QChar(u'A' + index));
}

// Plain stored text is converted so that the browser and the rich-text labels render both kinds of
// text the same way.
QString richOrPlain(const QString& stored) {
    return richtext::isRichText(stored) ? stored : richtext::fromPlainText(stored);
}

}  // namespace

ItemPanel::ItemPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ItemPanel"));
    question_ = new QTextBrowser(this);
    question_->setObjectName(QStringLiteral("RichTextBox1"));
    question_->setOpenLinks(false);
    // The keys move between items; the text scrolls with the mouse.
    question_->setFocusPolicy(Qt::NoFocus);
    picture_ = new MediaView(this);
    picture_->setObjectName(QStringLiteral("ZurPicGif1"));
    picture_->setMinimumWidth(240);
    auto* top = new QHBoxLayout;
    top->addWidget(question_, 3);
    top->addWidget(picture_, 2);

    auto* options = new QGridLayout;
    options_ = options;
    options->setColumnStretch(2, 1);
    // The marks keep their column so that the options do not move when a mark comes and goes:
    // no spacing that a column without a shown mark would lose, the column as wide as a mark
    // (setTextSize) and the gaps inside the columns.
    options->setHorizontalSpacing(0);
    // Widget names follow the index: i = 1 gives LabBok, LabB and RichTextBox3.
    for (int i = 0; i < kOptions; ++i) {
        const auto k = static_cast<size_t>(i);
        marks_[k] = makeLabel(QStringLiteral("Lab") + letterAt(i) + QStringLiteral("ok"),
                              question::RightMark(), this);
        marks_[k]->setAlignment(Qt::AlignCenter);
        letters_[k] = makeLabel(QStringLiteral("Lab") + letterAt(i), letterAt(i) + u'.', this);
        // Tab reaches the options; Space on a letter toggles it. The frame is always there so
        // that the focus does not move anything.
        letters_[k]->setFocusPolicy(Qt::StrongFocus);
        letters_[k]->setStyleSheet(
            QStringLiteral("QLabel { border: 2px solid transparent; padding: 0 6px 0 2px; }"
                           "QLabel:focus { border-color: palette(highlight); }"));
        letters_[k]->setToolTip(
            QStringLiteral("按 %1 或 %2 键选择或取消此项（选中此字母时也可按空格键）")
                .arg(letterAt(i))
                .arg(i + 1));
        texts_[k] =
            makeLabel(QStringLiteral("RichTextBox") + QString::number(i + 2), QString(), this);
        texts_[k]->setTextFormat(Qt::RichText);
        texts_[k]->setWordWrap(true);
        // The filter on all three labels lets a click anywhere in the row toggle it; eventFilter
        // identifies the row by comparing watched against these arrays.
        for (QLabel* l : {marks_[k], letters_[k], texts_[k]}) {
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
        }
        options->addWidget(marks_[k], i, 0);
        options->addWidget(letters_[k], i, 1);
        options->addWidget(texts_[k], i, 2);
    }

    typed_ = new QLineEdit(this);
    typed_->setObjectName(QStringLiteral("TextHuiDa"));
    typed_->setPlaceholderText(QStringLiteral("请在此输入你的回答"));
    answer_ = new QPushButton(QStringLiteral("回答"), this);
    answer_->setObjectName(QStringLiteral("ButHuiDa"));
    // Enter belongs to the window (answer or next), not to the focused button.
    answer_->setAutoDefault(false);
    connect(answer_, &QPushButton::clicked, this, &ItemPanel::answerRequested);
    answer_->setMinimumWidth(160);
    answer_->setMaximumWidth(240);
    auto* answerRow = new QHBoxLayout;
    answerRow->addWidget(typed_, 1);
    answerRow->addWidget(answer_);
    answerRow->addStretch(0);
    answer_->setToolTip(QStringLiteral("回答本题 (Enter)"));
    typed_->setToolTip(QStringLiteral("在此输入回答，按 Enter 提交"));
    for (int i = 0; i + 1 < kOptions; ++i) {
        setTabOrder(letters_[static_cast<size_t>(i)], letters_[static_cast<size_t>(i + 1)]);
    }
    setTabOrder(letters_[kOptions - 1], typed_);
    setTabOrder(typed_, answer_);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Options keep their natural height; the question and its picture take the rest.
    options->setRowStretch(kOptions, 1);
    column->addLayout(top, 3);
    column->addLayout(options, 2);
    column->addLayout(answerRow);
    // Sizes the marks once from the panel's own font; after that, callers change the size through
    // setTextSize.
    setTextSize(font().pointSizeF());
    applyColours();
    clearItem();
}

// Non-positive sizes are ignored, and textSize_ keeps its last value. The mark width is the
// advance of both mark glyphs together plus 4, and every mark gets it, so changing a caption or
// hiding a mark never moves the letters.
void ItemPanel::setTextSize(qreal points) {
    if (points <= 0) {
        return;
    }
    textSize_ = points;
    QFont f = font();
    f.setPointSizeF(points);
    question_->setFont(f);
    typed_->setFont(f);
    for (size_t k = 0; k < texts_.size(); ++k) {
        texts_[k]->setFont(f);
        letters_[k]->setFont(f);
    }
    QFont bold = f;
    bold.setBold(true);
    // A mark as tall as its letter and always as wide: a mark that comes or goes moves
    // nothing.
    letters_[0]->ensurePolished();
    const QFontMetrics metrics(bold);
    const QSize markSize(metrics.horizontalAdvance(QStringLiteral("√Χ")) + 4,
                         letters_[0]->sizeHint().height());
    for (QLabel* mark : marks_) {
        mark->setFont(bold);
        mark->setFixedSize(markSize);
    }
    // The minimum width keeps the column when every mark is hidden, and kMarkGap supplies the gap
    // that zero horizontal spacing removes.
    options_->setColumnMinimumWidth(0, markSize.width() + kMarkGap);
    for (QLabel* letter : letters_) {
        letter->setMinimumHeight(markSize.height());
    }
}

// The typed field gets focus only when it is shown and writable (a review makes it read-only);
// otherwise focus goes to the first shown letter in A..E order, and failing that to the panel
// itself.
void ItemPanel::focusFirst() {
    if (typed_->isVisibleTo(this) && !typed_->isReadOnly()) {
        typed_->setFocus();
        return;
    }
    for (size_t k = 0; k < letters_.size(); ++k) {
        if (optionShown_[k]) {
            letters_[k]->setFocus();
            return;
        }
    }
    setFocus();
}

QColor ItemPanel::markColour() const {
    return ReadableOn(QColor(0xc0, 0x39, 0x2b), palette().color(QPalette::Window));
}

// colouring_ stops changeEvent from calling this again while the style sheets are being set.
void ItemPanel::applyColours() {
    colouring_ = true;
    for (QLabel* mark : marks_) {
        mark->setStyleSheet(QStringLiteral("color: %1;").arg(markColour().name()));
    }
    colouring_ = false;
}

void ItemPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && !colouring_) {
        applyColours();
    }
    QWidget::changeEvent(event);
}

// setMark also resets each caption to RightMark, so a wrong mark left from a review cannot carry
// over. setReadOnly(false) undoes what showReviewMarks may have set.
void ItemPanel::resetControls() {
    for (int i = 0; i < kOptions; ++i) {
        const auto k = static_cast<size_t>(i);
        letters_[k]->hide();
        texts_[k]->hide();
        optionShown_[k] = false;
        setMark(i, false, question::RightMark());
    }
    typed_->hide();
    typed_->clear();
    typed_->setReadOnly(false);
    answer_->hide();
}

void ItemPanel::clearItem() {
    resetControls();
    question_->clear();
    picture_->clear();
    picture_->hide();
    // With type_ at −1, toggleOption ignores all input until the next showItem.
    type_ = -1;
}

// review_ is set before layOut, which reads it to choose the button caption; resetControls has
// already hidden everything that layOut does not show again.
void ItemPanel::showItem(const practice::ExamItem& item, bool review) {
    resetControls();
    type_ = item.type;
    review_ = review;
    question_->setHtml(richOrPlain(item.question));
    for (size_t k = 0; k < texts_.size(); ++k) {
        texts_[k]->setText(richOrPlain(item.options[k]));
    }
    layOut(item);
    if (review) {
        showReviewMarks(item);
    } else {
        showSavedMarks(item);
    }
}

void ItemPanel::layOut(const practice::ExamItem& item) {
    // In a review the answer button only moves on.
    answer_->setText(review_ ? QStringLiteral("下一题") : QStringLiteral("回答"));
    answer_->show();
    // A type without options shows only the typed field; the option rows stay hidden from
    // resetControls.
    if (!question::OffersOptions(item.type)) {
        typed_->show();
        return;
    }
    for (int i = 0; i < kOptions; ++i) {
        const auto k = static_cast<size_t>(i);
        // For option types the first two options are always shown. For single and multiple choice,
        // options C..E also need HasOption for the type and plain text that passes text::isSet; an
        // option is hidden if either check fails.
        bool shown = i < 2;
        if ((question::IsSingle(item.type) || question::IsMultiple(item.type)) && i >= 2) {
            // Only the options of the type: a four-option code never shows a leftover 选E.
            shown = question::HasOption(item.type, i) &&
                    text::isSet(richtext::toPlainText(item.options[k]));
        }
        optionShown_[k] = shown;
        letters_[k]->setVisible(shown);
        texts_[k]->setVisible(shown);
    }
}

// An unanswered item shows nothing. An answered typed item refills the field, and an option item
// marks each letter found in givenAnswer.
void ItemPanel::showSavedMarks(const practice::ExamItem& item) {
    if (!item.answered()) {
        return;
    }
    if (!question::OffersOptions(item.type)) {
        typed_->setText(item.givenAnswer);
        return;
    }
    for (int i = 0; i < kOptions; ++i) {
        if (item.givenAnswer.contains(letterAt(i))) {
            setMark(i, true, question::RightMark());
        }
    }
}

// Each letter of the right answer gets RightMark whether or not it was chosen; chosen letters
// outside it get WrongMark. With answer "AC" and given "AB", A and C get RightMark and B gets
// WrongMark, so markedLetters returns "ABC".
void ItemPanel::showReviewMarks(const practice::ExamItem& item) {
    if (!question::OffersOptions(item.type)) {
        // The typed answer stays readable; it cannot be changed any more.
        typed_->setText(item.givenAnswer);
        typed_->setReadOnly(true);
        return;
    }
    for (int i = 0; i < kOptions; ++i) {
        if (item.answer.contains(letterAt(i))) {
            setMark(i, true, question::RightMark());
        } else if (item.givenAnswer.contains(letterAt(i))) {
            setMark(i, true, question::WrongMark());
        }
    }
}

// shown_ mirrors the mark's visibility so that markedLetters does not depend on whether the panel
// is on screen.
void ItemPanel::setMark(int index, bool shown, const QString& caption) {
    const auto k = static_cast<size_t>(index);
    shown_[k] = shown;
    marks_[k]->setText(caption);
    marks_[k]->setVisible(shown);
}

QString ItemPanel::markCaption(int index) const {
    return marks_[static_cast<size_t>(index)]->text();
}

bool ItemPanel::optionShown(int index) const {
    return optionShown_[static_cast<size_t>(index)];
}

QString ItemPanel::markedLetters() const {
    QString letters;
    for (int i = 0; i < kOptions; ++i) {
        if (shown_[static_cast<size_t>(i)]) {
            letters += letterAt(i);
        }
    }
    return letters;
}

int ItemPanel::markCount() const {
    return static_cast<int>(markedLetters().size());
}

QString ItemPanel::typedText() const {
    return typed_->text();
}

void ItemPanel::setAnswerEnabled(bool enabled) {
    answer_->setEnabled(enabled);
}

// isVisibleTo(this) makes the result independent of whether the panel itself is currently shown.
bool ItemPanel::answerAvailable() const {
    return answer_->isVisibleTo(this) && answer_->isEnabled();
}

// Rejects toggles in a review, with no item, for types without options, out of range, or on a
// hidden option. An accepted toggle always uses RightMark. AnswersAtOnce then decides from the
// type and the mark count after the toggle whether to answer at once.
void ItemPanel::toggleOption(int index) {
    if (review_ || type_ < 0 || !question::OffersOptions(type_) || index < 0 || index >= kOptions ||
        !optionShown(index)) {
        return;
    }
    setMark(index, !markShown(index), question::RightMark());
    if (question::AnswersAtOnce(type_, markCount())) {
        Q_EMIT answerRequested();
    }
}

// Space is handled only on the letters, the labels that take focus; a mouse release is handled on
// any label of a row. Returning true keeps the label from also processing the event, and every
// other event passes on unchanged.
bool ItemPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        for (int i = 0; i < kOptions; ++i) {
            if (watched == letters_[static_cast<size_t>(i)]) {
                toggleOption(i);
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < kOptions; ++i) {
            const auto k = static_cast<size_t>(i);
            if (watched == letters_[k] || watched == marks_[k] || watched == texts_[k]) {
                toggleOption(i);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
