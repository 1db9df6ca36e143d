/*
 * Tests the study view without the mouse and at real screen sizes. Keys are sent as text-bearing
 * key presses to whichever control has the focus, then verdicts, counters and the answer history
 * are read back. Other tests cover option layout staying put when options are chosen, the
 * self-check that turns a wrong typed answer right, verdict contrast on light and dark palettes,
 * and remembered text size. The remaining tests check the pure helpers for window placement,
 * option keys and text points, that the window and its buttons fit the screen, and that help opens
 * and closes.
 */
#include "study/FrmKuanPing.h"
#include "study/StudyLayout.h"
#include "study/StudyView.h"
#include "ui/Contrast.h"

#include "StudyFixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

#include <map>

// The study view in the hand: answering without the mouse, options that stay where they are,
// the self-check of typed answers, readable verdicts and a window that fits the screen.
namespace {

using study::FrmKuanPing;

// Key presses as the keyboard sends them, with their text, to whichever control has the focus.
void typeKeys(QWidget* widget, const QString& keys) {
    // Only press events are sent, each carrying the character as its text.
    for (const QChar c : keys) {
        int key = static_cast<int>(c.unicode());
        if (c.isLetter()) {
            // Letters become Qt letter keys by their upper-case offset from A; digits keep their
            // code, which is the same value as Qt's digit keys.
            key = Qt::Key_A + (c.toUpper().unicode() - u'A');
        } else if (c == u' ') {
            key = Qt::Key_Space;
        }
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // The event goes straight to the given widget, with no routing through the application's
        // focus handling.
        QCoreApplication::sendEvent(widget, &press);
    }
}

class StudyHands : public StudyFixture {
protected:
    static QWidget* focused(FrmKuanPing& view) {
        QWidget* w = view.focusWidget();
        // Falls back to the view itself when no child has the focus, so keys always reach some
        // handler.
        return w != nullptr ? w : &view;
    }
    static QString caption(FrmKuanPing& view) {
        return child<QPushButton>(view, "dcButNext")->text();
    }
    static bool shown(FrmKuanPing& view, const char* name) {
        return child<QWidget>(view, name)->isVisibleTo(&view);
    }
    // Where every option letter and text is, in the window.
    static std::map<QString, std::string> optionGeometry(FrmKuanPing& view) {
        // Pending layout is applied first, so the recorded positions are the ones on screen.
        QCoreApplication::processEvents();
        std::map<QString, std::string> out;
        for (int i = 0; i < question::kMaxOptions; ++i) {
            // Each option has a letter label and a text box whose number is two above the option
            // index.
            for (const QString& name : {QStringLiteral("Lab%1").arg(QChar(u'A' + i)),
                                        QStringLiteral("RichTextBox%1").arg(i + 2)}) {
                auto* w = view.findChild<QWidget*>(name);
                const QPoint at = w->mapTo(&view, QPoint(0, 0));
                // A text description per widget makes a failed map comparison name the widget that
                // moved.
                out[name] = QStringLiteral("%1 at %2,%3 size %4x%5")
                                .arg(name)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(w->width())
                                .arg(w->height())
                                .toStdString();
            }
        }
        return out;
    }
    // Counts the rows of the answer history, where each recorded answer leaves one row.
    long historyCount() { return env.scalar(u8("Select Count(*) From 答题记录")).toLongLong(); }
};

TEST_F(StudyHands, ChoosingAnOptionMovesNoOption) {
    auto view = openStudy();
    for (const int number : {29, 33}) {  // multiple choices of five and of four options
        SCOPED_TRACE(number);
        goTo(*view, number);
        const auto before = optionGeometry(*view);
        clickOn(child<QWidget>(*view, "LabA"));
        // Choosing options on a multiple-choice question must not shift any option label or text.
        EXPECT_EQ(optionGeometry(*view), before) << "after the first click";
        clickOn(child<QWidget>(*view, "LabB"));
        EXPECT_EQ(optionGeometry(*view), before) << "after the second click";
    }
}

struct KeyCase {
    int number;
    // Each character is sent as a separate key press.
    const char* keys;  // sent one by one to the focused control; '\n' is Enter
    bool right;
};

TEST_F(StudyHands, EveryChoiceAndATypedAnswerWithoutTheMouse) {
    const KeyCase cases[] = {
        {12, "A", true},       // single choice, stored A
        {13, "4", true},       // single choice by number, stored D
        {14, "b", false},      // stored C
        {29, "AB\n", true},    // multiple choice: letters, then Enter
        {32, "123\n", true},   // multiple choice of four by numbers
        {4, " ", true},        // true/false: Space is 对 (stored A)
        {5, "2", true},        // true/false: 2 is 错 (stored B)
        {38, "120\n", true},   // fill in: typed into the answer box, Enter submits
        {39, "abc\n", false},  // letters typed there are text, not options
    };
    auto view = openStudy();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        goTo(*view, c.number);
        const long attempts = stats(questionId(c.number)).attempts;
        for (const char* k = c.keys; *k != '\0'; ++k) {
            if (*k == '\n') {
                // Enter is sent as a key press without text.
                pressKey(focused(*view), Qt::Key_Return);
            } else {
                typeKeys(focused(*view), QString(QChar(*k)));
            }
        }
        EXPECT_TRUE(view->answered());
        EXPECT_EQ(caption(*view),
                  c.right ? u8("你真棒！ =>  下一题") : u8("回答错误！ ==>  下一题"));
        // Each case adds exactly one attempt, whether the answer was right or wrong.
        EXPECT_EQ(stats(questionId(c.number)).attempts, attempts + 1);
    }
}

TEST_F(StudyHands, TabReachesTheOptionsAndSpaceTogglesTheOneInFocus) {
    auto view = openStudy();
    goTo(*view, 29);
    auto* a = child<QWidget>(*view, "LabA");
    a->setFocus();
    pressKey(focused(*view), Qt::Key_Tab);
    // Option labels take part in the Tab order.
    EXPECT_EQ(view->focusWidget(), child<QWidget>(*view, "LabB"));
    pressKey(focused(*view), Qt::Key_Space);
    // Space toggles the focused option B (index 1) but does not submit a multiple choice.
    EXPECT_TRUE(view->optionSelected(1));
    EXPECT_FALSE(view->answered());
    // The key of every option is in its tooltip.
    EXPECT_TRUE(a->toolTip().contains(u8("A")) && a->toolTip().contains(u8("1")));
}

TEST_F(StudyHands, EnterInTheNumberBoxJumpsEvenOnAFillInQuestion) {
    auto view = openStudy();
    goTo(*view, 38);
    auto* jump = child<QLineEdit>(*view, "TextJiLu");
    jump->setFocus();
    jump->setText(u8("12"));
    // Enter in the jump box jumps even where Enter would otherwise submit a typed answer.
    pressKey(jump, Qt::Key_Return);
    EXPECT_EQ(view->session().position(), 12);
    EXPECT_FALSE(view->answered());
    // Leaving the fill-in question by jumping records nothing for it.
    EXPECT_EQ(stats(questionId(38)).attempts, 0) << "no empty answer was submitted";
    EXPECT_EQ(historyCount(), 0);
}

TEST_F(StudyHands, ATypedAnswerWrittenDifferentlyCanBeMarkedRight) {
    auto view = openStudy();
    goTo(*view, 40);  // stored "3.6×10^6（即 3600000）"
    const QString id = questionId(40);
    // The value matches the stored answer only in meaning, not in text, so the strict check marks
    // it wrong.
    typeKeys(focused(*view), u8("3600000"));
    pressKey(focused(*view), Qt::Key_Return);
    ASSERT_EQ(caption(*view), u8("回答错误！ ==>  下一题"));
    EXPECT_EQ(child<QLabel>(*view, "LabNiDaAn")->text(), u8("你的回答：3600000"));
    EXPECT_EQ(child<QLabel>(*view, "LabMyDaAn")->text(), u8("正确答案：3.6×10^6（即 3600000）"));
    ASSERT_TRUE(shown(*view, "dcButZiPing"));
    // A wrong answer puts the question in the wrong-question book.
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 错题本 Where 发表号 = ?"), {id}).toInt(), 1);

    // The self-check turns the verdict right and hides its own button.
    clickOn(child<QWidget>(*view, "dcButZiPing"));
    EXPECT_EQ(caption(*view), u8("你真棒！ =>  下一题"));
    EXPECT_FALSE(shown(*view, "dcButZiPing"));
    // The single history row is updated in place: it is marked right and flagged as self-checked,
    // and no second row is added.
    const db::Rows rows = env.db()->query(u8("Select 答对, 自评 From 答题记录"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.integer(0, u8("答对")), 1);
    EXPECT_EQ(rows.integer(0, u8("自评")), 1);
    // The question's right counter rises while attempts stay at 1, so the self-check does not
    // count as a new attempt.
    EXPECT_EQ(stats(id).right, 1);
    EXPECT_EQ(stats(id).attempts, 1);
    // The kept answer sum follows the change too.
    EXPECT_EQ(env.scalar(u8("Select 答对数 From 答题汇总 Where 发表号 = ?"), {id}).toInt(), 1);
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 错题本 Where 发表号 = ?"), {id}).toInt(), 0)
        << "the wrong-question book does not keep it";

    // A right typed answer and a choice offer no self-check; a choice shows no typed answer.
    goTo(*view, 38);
    // A typed answer that already matches shows what was typed but offers no self-check.
    typeKeys(focused(*view), u8("120"));
    pressKey(focused(*view), Qt::Key_Return);
    EXPECT_TRUE(shown(*view, "LabNiDaAn"));
    EXPECT_FALSE(shown(*view, "dcButZiPing"));
    goTo(*view, 14);
    typeKeys(focused(*view), u8("A"));
    // A choice shows neither the typed-answer label nor the self-check button.
    EXPECT_FALSE(shown(*view, "LabNiDaAn"));
    EXPECT_FALSE(shown(*view, "dcButZiPing"));
    // With the self-check turned off in the settings a wrong typed answer stays wrong.
    env.ctx.settings.studySelfCheck = false;
    goTo(*view, 39);
    typeKeys(focused(*view), u8("5"));
    pressKey(focused(*view), Qt::Key_Return);
    EXPECT_EQ(child<QLabel>(*view, "LabNiDaAn")->text(), u8("你的回答：5"));
    EXPECT_FALSE(shown(*view, "dcButZiPing"));
}

TEST_F(StudyHands, AnEssayGetsSeveralLinesAndCtrlEnterSubmitsIt) {
    auto view = openStudy();
    goTo(*view, 44);
    auto* essay = child<QPlainTextEdit>(*view, "TextJieDa");
    EXPECT_TRUE(essay->isVisibleTo(view.get()));
    EXPECT_FALSE(shown(*view, "TextHuiDa"));
    // The essay box is taller than two text lines.
    EXPECT_GT(essay->height(), 2 * essay->fontMetrics().lineSpacing());
    essay->setPlainText(u8("停电、验电\n装设接地线"));
    // Ctrl+Enter submits the essay, including the line break it contains.
    pressKey(essay, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(view->answered());
    EXPECT_EQ(child<QLabel>(*view, "LabNiDaAn")->text(), u8("你的回答：停电、验电\n装设接地线"));
    // An essay is checked by the reader, so after submitting it offers the self-check.
    EXPECT_TRUE(shown(*view, "dcButZiPing"));
}

TEST_F(StudyHands, AReadingCardWhoseTimeRunsOutIsNotCountedWrong) {
    auto view = openStudy(1);  // question 1 is a reading card
    // Two half-second ticks run the one-second countdown down to 0.0.
    view->Countdown();
    view->Countdown();
    EXPECT_FALSE(view->countdownRunning());
    EXPECT_FALSE(view->answered());
    // Time running out on a reading card stops the countdown and records nothing.
    EXPECT_EQ(stats(questionId(1)).attempts, 0);
    EXPECT_EQ(historyCount(), 0);
    EXPECT_EQ(child<QLabel>(*view, "LabJiShi")->text(), u8("0.0 秒"));
}

QPalette darkPalette() {
    // A dark palette for the contrast and screenshot tests: light grey text on dark window, button
    // and base colours.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xe0, 0xe0, 0xe0));
    p.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    return p;
}

TEST_F(StudyHands, VerdictsAreReadableOnLightAndDarkPalettes) {
    // The old light green on a light button was below the readable contrast.
    EXPECT_LT(ui::ContrastRatio(QColor(64, 255, 64), QColor(0xef, 0xef, 0xef)),
              ui::kReadableContrast);
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {{"light", QPalette(QColor(0xef, 0xef, 0xef))}, {"dark", darkPalette()}};
    for (const auto& p : palettes) {
        SCOPED_TRACE(p.name);
        auto view = openStudy();
        // The palette is set after the view opens, so the verdict colours must be chosen when each
        // verdict is shown.
        view->setPalette(p.palette);
        // Typing A answers question 4 right and question 5 wrong, since a true/false answer is
        // checked on the first key.
        for (const auto& [number, keys, right] : {KeyCase{4, "A", true}, KeyCase{5, "A", false}}) {
            goTo(*view, number);
            typeKeys(focused(*view), u8(keys));
            auto* next = child<QPushButton>(*view, "dcButNext");
            const QColor text = next->palette().color(QPalette::ButtonText);
            const QColor background = next->palette().color(QPalette::Button);
            EXPECT_GE(ui::ContrastRatio(text, background), ui::kReadableContrast) << number;
            // Still green for right and red for wrong.
            EXPECT_EQ(text.green() > text.red(), right) << text.name().toStdString();
        }
    }
}

TEST_F(StudyHands, CtrlPlusAndMinusChangeTheTextSizeAndItIsRemembered) {
    auto view = openStudy();
    const int start = view->textPoints();
    // Ctrl with Plus or Equal both step the size up by one point, so two presses give start + 2.
    pressKey(view.get(), Qt::Key_Plus, Qt::ControlModifier);
    pressKey(view.get(), Qt::Key_Equal, Qt::ControlModifier);
    EXPECT_EQ(view->textPoints(), start + 2);
    EXPECT_EQ(child<QLabel>(*view, "RichTextBox2")->font().pointSize(), start + 2);
    pressKey(view.get(), Qt::Key_Minus, Qt::ControlModifier);
    // The new size is stored in the running settings and saved, so a fresh settings load returns
    // it.
    EXPECT_EQ(env.ctx.settings.itemTextSize, start + 1);
    EXPECT_EQ(app::Settings::load().itemTextSize, start + 1);
    auto again = openStudy();
    EXPECT_EQ(again->textPoints(), start + 1) << "the next study view opens at that size";
    // Resets the saved size to 0, the value for no saved size, so later tests start from the
    // default.
    app::Settings::saveItemTextSize(0);
}

TEST(StudyPlacement, MaximisesForTheScreenAndFitsAChosenSizeInside) {
    const QMargins frame(8, 32, 8, 8);
    const struct {
        QSize chosen;
        QSize screen;
        QRect available;
        bool maximised;
    } cases[] = {
        {QSize(), QSize(1366, 768), QRect(0, 0, 1366, 728), true},
        {QSize(1366, 768), QSize(1366, 768), QRect(0, 0, 1366, 728), true},  // " 自动最大化"
        {QSize(1024, 768), QSize(1024, 768), QRect(0, 0, 1024, 738), true},
        {QSize(1024, 768), QSize(1366, 768), QRect(0, 0, 1366, 728), false},
        {QSize(1280, 720), QSize(1920, 1080), QRect(0, 30, 1920, 1050), false},
        {QSize(1920, 1080), QSize(1600, 900), QRect(1920, 0, 1600, 860), true},
    };
    for (const auto& c : cases) {
        const study::WindowPlacement place =
            study::PlaceWindow(c.chosen, c.screen, c.available, frame);
        EXPECT_EQ(place.maximised, c.maximised) << c.chosen.width() << " on " << c.screen.width();
        // An unmaximised window must fit inside the available area together with its frame; a
        // maximised one may equal the area exactly, including an area offset to a second screen.
        EXPECT_TRUE(c.available.contains(place.geometry.marginsAdded(frame)) ||
                    (place.maximised && place.geometry == c.available));
        if (!place.maximised) {
            // Width is kept as chosen; only the height may shrink to fit.
            EXPECT_EQ(place.geometry.width(), c.chosen.width());
            EXPECT_LE(place.geometry.height(), c.chosen.height());
        }
    }
}

TEST(StudyKeys, LettersAndDigitsNameTheOptions) {
    const struct {
        int key;
        int index;
    } cases[] = {{Qt::Key_A, 0}, {Qt::Key_E, 4},  {Qt::Key_F, -1}, {Qt::Key_1, 0},
                 {Qt::Key_5, 4}, {Qt::Key_6, -1}, {Qt::Key_0, -1}, {Qt::Key_Space, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(study::OptionIndexOfKey(c.key), c.index) << c.key;
    }
    // Stepping text size stops at both bounds.
    EXPECT_EQ(study::StepTextPoints(study::kMaxTextPoints, 1), study::kMaxTextPoints);
    EXPECT_EQ(study::StepTextPoints(study::kMinTextPoints, -1), study::kMinTextPoints);
    // Larger standard text only where the window is wide enough to leave room round it.
    EXPECT_EQ(study::StandardTextPoints(9, 1366), 9);
    EXPECT_EQ(study::StandardTextPoints(9, study::kLargeScreenWidth - 1), 9);
    // At 9 points the standard text grows to 12 only from `kLargeScreenWidth` upward, and the
    // maximum never grows.
    EXPECT_EQ(study::StandardTextPoints(9, study::kLargeScreenWidth), 12);
    EXPECT_EQ(study::StandardTextPoints(study::kMaxTextPoints, 1920), study::kMaxTextPoints);
}

// Run at a laptop's screen size (ctest study.screen.*; the offscreen platform reads its screen
// from a file): the window and every button it shows stay inside the available area.
TEST_F(StudyHands, EveryButtonIsOnTheScreen) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Screens smaller than 1024×700 are skipped.
    if (available.width() < 1024 || available.height() < 700) {
        GTEST_SKIP() << "the screen is smaller than a laptop's";
    }
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // Checks no chosen size, the layout size of the detected screen class, and 1024×768.
    for (const QSize chosen :
         {QSize(), study::DetectScreenClass(screen).layout, QSize(1024, 768)}) {
        SCOPED_TRACE(chosen.width());
        ASSERT_TRUE(study::prepareStudy(env.ctx, study::StudyMode::Sequential).ready);
        FrmKuanPing view(env.ctx, 60, chosen);
        view.show();
        // It also fits under a title bar above a task bar.
        EXPECT_LE(view.minimumSizeHint().height(), available.height() - 40 - 32);
        EXPECT_LE(view.minimumSizeHint().width(), available.width());
        // Questions 29, 38 and 44 cover the multiple-choice, fill-in and essay layouts, each
        // showing different buttons.
        for (const int number : {29, 38, 44}) {
            goTo(view, number);
            QCoreApplication::processEvents();
            EXPECT_TRUE(available.contains(view.frameGeometry())) << number;
            for (QAbstractButton* b : view.findChildren<QAbstractButton*>()) {
                if (!b->isVisibleTo(&view)) {
                    continue;
                }
                // Global button rectangles are compared with the screen's available area, so a
                // button cut off by the screen edge fails.
                const QRect at(b->mapToGlobal(QPoint(0, 0)), b->size());
                EXPECT_TRUE(available.contains(at)) << b->objectName().toStdString() << " at "
                                                    << at.x() << "," << at.y() << " on " << number;
            }
        }
    }
}

// Run on a large screen too: a maximised window starts with larger text, a window of a
// laptop's size on it keeps the desktop's, and a size the user chose wins over both.
TEST_F(StudyHands, LargeScreensStartWithLargerText) {
    if (QGuiApplication::primaryScreen()->availableGeometry().width() < study::kLargeScreenWidth) {
        GTEST_SKIP() << "not a large screen";
    }
    // The desktop's point size is the base from which the standard text size is worked out.
    const int desktop = QApplication::font().pointSize();
    const struct {
        QSize chosen;
        int saved;
        int points;
    } cases[] = {
        {QSize(), 0, study::StandardTextPoints(desktop, study::kLargeScreenWidth)},
        {QSize(1024, 768), 0, desktop},
        {QSize(), 11, 11},
    };
    for (const auto& c : cases) {
        env.ctx.settings.itemTextSize = c.saved;
        ASSERT_TRUE(study::prepareStudy(env.ctx, study::StudyMode::Sequential).ready);
        FrmKuanPing view(env.ctx, 60, c.chosen);
        EXPECT_EQ(view.textPoints(), c.points) << c.chosen.width() << " " << c.saved;
    }
    // Confirms the first case really differs from the desktop size, so that the table above tests
    // something.
    EXPECT_GT(study::StandardTextPoints(desktop, study::kLargeScreenWidth), desktop);
}

TEST_F(StudyHands, HelpOpensOnTheScreenAndEscClosesIt) {
    auto view = openStudy();
    pressKey(view.get(), Qt::Key_F1);
    // A guarded pointer becomes null if Escape deletes the help window, instead of leaving it
    // dangling.
    QPointer<QWidget> help;
    // The help window is a separate top-level window found by its object name.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u8("FrmHelp") && w->isVisible()) {
            help = w;
        }
    }
    ASSERT_FALSE(help.isNull());
    EXPECT_TRUE(help->screen()->availableGeometry().contains(help->frameGeometry()));
    pressKey(help, Qt::Key_Escape);
    // Escape either closes the help window or hides it.
    EXPECT_TRUE(help.isNull() || !help->isVisible());
}

}  // namespace

namespace {

// A typed answer marked wrong, with the self-check, on a light and a dark palette; run by
// scripts/screenshots.sh.
TEST_F(StudyHands, Screenshots) {
    // Writes screenshots only when the directory variable is set; otherwise the test is skipped.
    const QString dir = qEnvironmentVariable("LANVIK_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        GTEST_SKIP() << "LANVIK_SCREENSHOT_DIR not set";
    }
    const struct {
        const char* file;
        QPalette palette;
    } palettes[] = {{"study-selfcheck-light.png", QApplication::palette()},
                    {"study-selfcheck-dark.png", darkPalette()}};
    for (const auto& p : palettes) {
        auto view = openStudy();
        view->setPalette(p.palette);
        goTo(*view, 40);
        typeKeys(focused(*view), u8("3600000"));
        // The same wrong typed answer as the self-check test, so the screenshot shows the
        // self-check button.
        pressKey(focused(*view), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_TRUE(view->grab().save(dir + u8("/") + u8(p.file)));
    }
}

}  // namespace
