#include "KaoShiFixture.h"

#include "question/QuestionType.h"

#include <QApplication>

#include <functional>

// The test window driven by the keyboard alone: options by letter, digit and Space, answers by
// Enter, typed answers that keep their letters, the text size keys.
namespace {

class KaoShiKeyboardTest : public KaoShiFixture {
protected:
    // Goes to the first item whose type passes `is`; false when there is none.
    static bool goToFirst(Window& w, const std::function<bool(int)>& is) {
        for (int i = 1; i <= w.itemCount(); ++i) {
            w.GoToItem(i);
            if (is(w.current()->type)) {
                return true;
            }
        }
        return false;
    }
    // A key as the keyboard sends it to the widget that has the focus (or the window).
    static void type(Window& w, int key, const QString& text = QString(),
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target = w.focusWidget() != nullptr ? w.focusWidget() : &w;
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(target, &press);
    }
};

TEST_F(KaoShiKeyboardTest, EveryKindOfItemIsAnsweredWithoutTheMouse) {
    env.exec(u8("Update 总题库 Set 答案 = 'abC' Where 性质 = '14'"));
    ASSERT_TRUE(build({23, 10, 1, 0}));
    auto w = open();

    // True/false: Tab reaches the options, Space on the focused one chooses and answers it.
    ASSERT_TRUE(goToFirst(*w, question::IsTrueFalse));
    int number = w->currentItem();
    EXPECT_EQ(w->focusWidget(), letter(*w, u'A'));
    type(*w, Qt::Key_Tab);
    EXPECT_EQ(w->focusWidget(), letter(*w, u'B'));
    type(*w, Qt::Key_Space, u8(" "));
    EXPECT_EQ(itemColumn(number, "考试回答").toString(), u8("B"));
    EXPECT_EQ(w->currentItem(), number + 1);

    // Single choice: a letter or a digit answers at once; C and 3 are the same option.
    const struct {
        int key;
        const char* text;
        const char* saved;
    } singles[] = {{Qt::Key_C, "c", "C"}, {Qt::Key_3, "3", "C"}, {Qt::Key_1, "1", "A"}};
    ASSERT_TRUE(goToFirst(*w, question::IsSingle));
    for (const auto& s : singles) {
        number = w->currentItem();
        ASSERT_TRUE(question::IsSingle(w->current()->type));
        type(*w, s.key, u8(s.text));
        EXPECT_EQ(itemColumn(number, "考试回答").toString(), u8(s.saved)) << s.text;
    }

    // Multiple choice: letters toggle (B twice is taken back), Enter answers.
    ASSERT_TRUE(goToFirst(*w, question::IsMultiple));
    number = w->currentItem();
    for (const char* key : {"A", "b", "4", "B"}) {
        const QChar c = QString::fromUtf8(key).at(0);
        const int code = c.isDigit() ? Qt::Key_1 + (c.unicode() - u'1')
                                     : Qt::Key_A + (c.toUpper().unicode() - u'A');
        type(*w, code, QString(c));
    }
    EXPECT_EQ(w->panel().markedLetters(), u8("AD"));
    type(*w, Qt::Key_Return);
    EXPECT_EQ(itemColumn(number, "考试回答").toString(), u8("AD"));

    // Fill in: the typed answer box has the focus; its letters and digits stay text.
    ASSERT_TRUE(goToFirst(*w, question::IsTyped));
    number = w->currentItem();
    auto* box = child<QLineEdit>(*w, "TextHuiDa");
    EXPECT_EQ(w->focusWidget(), box);
    type(*w, Qt::Key_A, u8("a"));
    type(*w, Qt::Key_B, u8("b"), Qt::ShiftModifier);
    type(*w, Qt::Key_C, u8("C"), Qt::ShiftModifier);
    EXPECT_EQ(box->text(), u8("abC"));
    EXPECT_EQ(w->panel().markCount(), 0);
    type(*w, Qt::Key_Return);
    EXPECT_EQ(itemColumn(number, "考试回答").toString(), u8("abC"));
    EXPECT_EQ(itemColumn(number, "考试得分").toDouble(), 2.0);
}

TEST_F(KaoShiKeyboardTest, OptionKeysChangeNothingInAReviewOrWithModifiers) {
    ASSERT_TRUE(build({3, 0, 0, 0}));
    auto w = open();
    // Ctrl and Alt with a letter are not options (Alt is the buttons' mnemonics).
    type(*w, Qt::Key_A, u8("a"), Qt::ControlModifier);
    type(*w, Qt::Key_B, u8("b"), Qt::AltModifier);
    EXPECT_EQ(w->panel().markCount(), 0);
    EXPECT_EQ(itemColumn(1, "考试回答").toString(), QString());
    // A letter past the item's options (a true/false item has no C) does nothing either.
    if (question::IsTrueFalse(w->current()->type)) {
        type(*w, Qt::Key_C, u8("c"));
        EXPECT_EQ(w->panel().markCount(), 0);
    }
    env.dialogs.answers.enqueue(true);
    clickOn(button(*w, "dcButTiJiao"));
    ASSERT_TRUE(w->reviewMode());
    w->MoveFirst();
    const QString marks = w->panel().markedLetters();
    type(*w, Qt::Key_A, u8("a"));
    type(*w, Qt::Key_2, u8("2"));
    EXPECT_EQ(w->panel().markedLetters(), marks);
    EXPECT_EQ(itemColumn(1, "考试回答").toString(), QString());
}

TEST_F(KaoShiKeyboardTest, TheTextSizeKeysChangeTheItemTextAndAreRemembered) {
    ASSERT_TRUE(build({3, 0, 0, 0}));
    auto w = open();
    const qreal standard = w->textSize();
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        qreal change;
    } steps[] = {
        {Qt::Key_Equal, Qt::ControlModifier, 1},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 3},
        {Qt::Key_Minus, Qt::ControlModifier, 2},
    };
    for (const auto& s : steps) {
        type(*w, s.key, QString(), s.modifiers);
        EXPECT_EQ(w->textSize(), standard + s.change) << s.key;
    }
    EXPECT_EQ(child<QLabel>(*w, "RichTextBox2")->font().pointSizeF(), standard + 2);
    EXPECT_EQ(env.ctx.settings.itemTextSize, static_cast<int>(standard + 2));
    // The next test window opens with the size chosen.
    w.reset();
    w = open();
    EXPECT_EQ(w->textSize(), standard + 2);
    // Ctrl+0 goes back to the standard size; sizes stay within bounds.
    type(*w, Qt::Key_0, QString(), Qt::ControlModifier);
    EXPECT_EQ(w->textSize(), standard);
    EXPECT_EQ(env.ctx.settings.itemTextSize, 0);
    for (int i = 0; i < 60; ++i) {
        w->ChangeTextSize(-1);
    }
    EXPECT_GE(w->textSize(), 8);
}

TEST_F(KaoShiKeyboardTest, EscapeLeavesAsTheLeaveButtonDoes) {
    ASSERT_TRUE(build({1, 0, 1, 0}));
    auto w = open();
    // A running test asks first, wherever the focus is (here: the typed answer box).
    w->MoveLast();
    ASSERT_EQ(w->focusWidget(), child<QLineEdit>(*w, "TextHuiDa"));
    env.dialogs.answers.enqueue(false);
    type(*w, Qt::Key_Escape);
    EXPECT_EQ(env.dialogs.last(), u8("确认是否要封卷，等有时间再测试？"));
    EXPECT_TRUE(w->isVisible());
    // Submitted: Escape closes the result window first, then the review without a question.
    env.dialogs.answers.enqueue(true);
    clickOn(button(*w, "dcButTiJiao"));
    practice::FrmChengJi* result = resultWindow(*w);
    ASSERT_NE(result, nullptr);
    pressKey(result, Qt::Key_Escape);
    EXPECT_FALSE(result->isVisible());
    EXPECT_TRUE(w->isVisible());
    const qsizetype shown = env.dialogs.shown.size();
    type(*w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(env.dialogs.shown.size(), shown);
}

TEST_F(KaoShiKeyboardTest, TheKeysAreNamedInTheTooltips) {
    ASSERT_TRUE(build({3, 0, 0, 0}));
    auto w = open();
    const struct {
        const char* control;
        const char* key;
    } tips[] = {{"LabA", "A"},
                {"LabA", "1"},
                {"LabB", "2"},
                {"LabA", "空格"},
                {"ButHuiDa", "Enter"},
                {"dcButMyExit", "Esc"},
                {"cmdNext", "PageDown"},
                {"dcButZiDa", "Ctrl + ="},
                {"dcButZiXiao", "Ctrl + -"}};
    for (const auto& t : tips) {
        auto* control = w->findChild<QWidget*>(u8(t.control));
        ASSERT_NE(control, nullptr) << t.control;
        EXPECT_TRUE(control->toolTip().contains(u8(t.key))) << t.control << " " << t.key;
    }
}

}  // namespace
