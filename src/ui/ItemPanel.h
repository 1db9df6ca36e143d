#pragma once

#include "question/ExamItem.h"

#include <QColor>
#include <QWidget>

#include <array>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace ui {

class MediaView;

// One item of a test window: the question (RichTextBox1) with its picture (ZurPicGif1), the
// options A..E (letters LabA.., selection marks LabAok.., texts RichTextBox2..6), the typed
// answer (TextHuiDa) and the answer button (ButHuiDa).
//
// In a test a click on a letter, its mark or its text toggles the mark, and so do the keys
// A..E and 1..5 (through the window) and Space on an option letter that has the focus (Tab
// reaches the letters); one mark answers a
// true/false or single-choice item at once, every option a multiple-choice item, otherwise
// the answer button does (answerRequested). In a review clicks change nothing and the marks
// show the right options ("√") and the wrongly chosen ones ("Χ").
class ItemPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOptions = 5;

    explicit ItemPanel(QWidget* parent = nullptr);

    void showItem(const practice::ExamItem& item, bool review);
    // Nothing to show: every control hidden.
    void clearItem();

    // The letters whose marks are shown, in A..E order ("AC").
    QString markedLetters() const;
    int markCount() const;
    bool markShown(int index) const { return shown_[static_cast<size_t>(index)]; }
    QString markCaption(int index) const;
    bool optionShown(int index) const;
    QString typedText() const;
    void setAnswerEnabled(bool enabled);
    bool answerAvailable() const;

    MediaView* picture() const { return picture_; }

    // The point size of the question, the options and the typed answer.
    void setTextSize(qreal points);
    qreal textSize() const { return textSize_; }
    // The keyboard goes to the typed answer of a typed item, else to the first option.
    void focusFirst();
    // The colour of the option marks: readable on the panel's background.
    QColor markColour() const;

public Q_SLOTS:
    void toggleOption(int index);

Q_SIGNALS:
    void answerRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resetControls();
    void layOut(const practice::ExamItem& item);
    void showSavedMarks(const practice::ExamItem& item);
    void showReviewMarks(const practice::ExamItem& item);
    void setMark(int index, bool shown, const QString& caption);
    void applyColours();
    void changeEvent(QEvent* event) override;

    QGridLayout* options_ = nullptr;
    QTextBrowser* question_ = nullptr;
    MediaView* picture_ = nullptr;
    std::array<QLabel*, kOptions> letters_{};
    std::array<QLabel*, kOptions> marks_{};
    std::array<QLabel*, kOptions> texts_{};
    std::array<bool, kOptions> shown_{};
    std::array<bool, kOptions> optionShown_{};
    QLineEdit* typed_ = nullptr;
    QPushButton* answer_ = nullptr;
    qreal textSize_ = 0;
    bool colouring_ = false;
    int type_ = -1;
    bool review_ = false;
};

}  // namespace ui
