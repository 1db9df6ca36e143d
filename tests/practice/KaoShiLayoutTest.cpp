#include "KaoShiFixture.h"

#include "question/QuestionType.h"
#include "ui/Contrast.h"

#include <QApplication>
#include <QLayout>
#include <QPalette>

// The test window on the screens candidates have: it fits the available room of a laptop
// screen with every control inside, uses the room of a large one, holds still when an option
// is chosen, and keeps its colours readable on a light and a dark palette.
namespace {

class KaoShiLayoutTest : public KaoShiFixture {
protected:
    // Lays the window out at the size it took for `available`.
    static void fit(Window& w, const QRect& available) {
        w.fitInto(available);
        w.layout()->activate();
        QCoreApplication::processEvents();
    }
    // The controls a candidate needs that lie (partly) outside the window.
    static QStringList outside(const Window& w) {
        QStringList out;
        const QRect inside = w.rect();
        for (QWidget* c : w.findChildren<QWidget*>()) {
            const bool needed = qobject_cast<QAbstractButton*>(c) != nullptr ||
                                qobject_cast<QLineEdit*>(c) != nullptr ||
                                c->objectName().startsWith(u8("Lab"));
            if (!needed || !c->isVisibleTo(&w) || c->objectName().isEmpty()) {
                continue;
            }
            const QRect at(c->mapTo(&w, QPoint(0, 0)), c->size());
            if (!inside.contains(at)) {
                out << c->objectName();
            }
        }
        return out;
    }
};

TEST_F(KaoShiLayoutTest, TheWindowFitsLaptopScreensAndUsesALargeOne) {
    // A worked answer as long as a paragraph, shown beside the candidate's in the review.
    env.exec(u8("Update 总题库 Set 答案 = ? Where 性质 = '15'"),
             {u8("先求出总功率，再按公式计算电流，最后选择导线截面并校验电压损失。").repeated(6)});
    ASSERT_TRUE(build({3, 2, 1, 1}));
    auto w = open();
    // Available rooms: a panel at the bottom takes 30 pixels of the screen.
    const struct {
        QRect available;
        bool large;
    } screens[] = {{QRect(0, 0, 1366, 738), false},
                   {QRect(0, 0, 1024, 738), false},
                   {QRect(0, 30, 1024, 738), false},
                   {QRect(1920, 0, 1920, 1050), true}};
    const auto expectFits = [&](const char* mode) {
        qreal laptopText = 0;
        for (const auto& s : screens) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(s.available.width()));
            fit(*w, s.available);
            if (s.large) {
                EXPECT_GE(w->width(), s.available.width() * 8 / 10);
                EXPECT_GT(w->textSize(), laptopText);
            } else {
                laptopText = w->textSize();
            }
            // Every kind of item: each lays the window out anew.
            for (int i = 1; i <= w->itemCount(); ++i) {
                w->GoToItem(i);
                w->layout()->activate();
                const QRect outer = w->frameGeometry();
                EXPECT_TRUE(s.available.contains(outer))
                    << "item " << i << ": " << outer.x() << "," << outer.y() << " " << outer.width()
                    << "x" << outer.height();
                // Room to spare for a window manager's frame (title bar and borders).
                EXPECT_LE(w->minimumSizeHint().width(), s.available.width() - 16) << i;
                EXPECT_LE(w->minimumSizeHint().height(), s.available.height() - 40) << i;
                EXPECT_EQ(outside(*w), QStringList()) << "item " << i;
            }
        }
    };
    expectFits("test");
    // The review shows more: the right answers, the explanation and more buttons.
    env.dialogs.answers.enqueue(true);
    clickOn(button(*w, "dcButTiJiao"));
    resultWindow(*w)->close();
    expectFits("review");
}

TEST_F(KaoShiLayoutTest, ChoosingAnOptionMovesNothing) {
    ASSERT_TRUE(build({0, 2, 0, 0}));
    auto w = open();
    fit(*w, QRect(0, 0, 1366, 738));
    ASSERT_TRUE(question::IsMultiple(w->current()->type));
    const auto geometries = [&] {
        std::vector<QRect> out;
        for (const char* name : {"LabA", "LabB", "LabC", "LabD", "RichTextBox2", "RichTextBox3",
                                 "RichTextBox4", "RichTextBox5", "TextHuiDa", "ButHuiDa"}) {
            auto* c = w->findChild<QWidget*>(u8(name));
            out.push_back(QRect(c->mapTo(w.get(), QPoint(0, 0)), c->size()));
        }
        return out;
    };
    const std::vector<QRect> before = geometries();
    for (const QChar l : u8("BA")) {
        clickOn(letter(*w, l));
        w->layout()->activate();
        EXPECT_EQ(geometries(), before) << QString(l).toStdString();
    }
    clickOn(letter(*w, u'B'));
    w->layout()->activate();
    EXPECT_EQ(geometries(), before);
}

TEST_F(KaoShiLayoutTest, ColoursAreReadableOnLightAndDarkPalettes) {
    ASSERT_TRUE(build({3, 0, 0, 0}));
    auto w = open();
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Button, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::ButtonText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    dark.setColor(QPalette::ButtonText, Qt::white);
    // The desktop's palette is the application's.
    const QPalette before = QApplication::palette();
    for (const QPalette& p : {light, dark}) {
        SCOPED_TRACE(p.color(QPalette::Window).name().toStdString());
        QApplication::setPalette(p);
        QCoreApplication::processEvents();
        const QColor back = p.color(QPalette::Window);
        for (int c = ui::ItemGrid::Answered; c <= ui::ItemGrid::NoItem; ++c) {
            EXPECT_GE(ui::ContrastRatio(w->grid().textColour(c), w->grid().sampleColour(c)), 4.5)
                << c;
        }
        EXPECT_GE(ui::ContrastRatio(w->panel().markColour(), back), 4.5);
        EXPECT_GE(ui::ContrastRatio(w->rightAnswerColour(), back), 4.5);
        // The style sheets follow the palette.
        EXPECT_TRUE(child<QPushButton>(*w, "dcButColor1")
                        ->styleSheet()
                        .contains(w->grid().textColour(1).name()));
        EXPECT_TRUE(
            child<QLabel>(*w, "LabDaAn")->styleSheet().contains(w->rightAnswerColour().name()));
    }
    QApplication::setPalette(before);
}

TEST(Contrast, ReadableColoursReachTheRatioAndKeepAReadableOne) {
    const struct {
        QColor wanted, background;
        bool kept;
    } cases[] = {
        {QColor(0x1a, 0x7f, 0x37), QColor(Qt::white), true},          // green on white
        {QColor(0x1a, 0x7f, 0x37), QColor(0xef, 0xef, 0xef), false},  // 4.4 on light grey
        {QColor(0x1a, 0x7f, 0x37), QColor(0x2d, 0x2d, 0x2d), false},  // green on dark grey
        {QColor(0xc0, 0x39, 0x2b), QColor(0x35, 0x35, 0x35), false},
        {QColor(Qt::white), QColor(0x8e, 0xc5, 0xff), false},  // white on light blue
        {QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77), false},
        {QColor(Qt::black), QColor(Qt::white), true},
    };
    for (const auto& c : cases) {
        const QColor got = ui::ReadableOn(c.wanted, c.background);
        EXPECT_GE(ui::ContrastRatio(got, c.background), 4.5) << c.wanted.name().toStdString();
        EXPECT_EQ(got == c.wanted, c.kept) << c.wanted.name().toStdString();
    }
    EXPECT_NEAR(ui::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
}

}  // namespace
