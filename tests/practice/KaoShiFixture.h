#pragma once

#include "practice/FrmChengJi.h"
#include "practice/FrmKaoShi.h"
#include "ui/ItemGrid.h"
#include "ui/ItemPanel.h"

#include "PracticeFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

// A generated test opened in the practice test window.
class KaoShiFixture : public PracticeFixture {
protected:
    using Window = practice::FrmKaoShi;

    // The user is read again, as the settings window does before opening the test.
    std::unique_ptr<Window> open() {
        app::LoadUser(env.ctx, user());
        auto w = std::make_unique<Window>(env.ctx);
        w->show();
        return w;
    }

    static QLabel* letter(const Window& w, QChar letter) {
        return child<QLabel>(w, (QStringLiteral("Lab") + letter).toUtf8().constData());
    }
    static void clickLetters(const Window& w, const QString& letters) {
        for (const QChar l : letters) {
            clickOn(letter(w, l));
        }
    }
    // A shown option that is not part of the item's answer.
    static QChar wrongLetter(const Window& w) {
        for (int i = 0; i < ui::ItemPanel::kOptions; ++i) {
            const QChar l(u'A' + i);
            if (w.panel().optionShown(i) && !w.current()->answer.contains(l)) {
                return l;
            }
        }
        ADD_FAILURE() << "no wrong option";
        return u'A';
    }
    // The result window over the test window, or nullptr.
    static practice::FrmChengJi* resultWindow(const Window& w) {
        return w.findChild<practice::FrmChengJi*>();
    }
    static QString text(const QWidget& w, const char* label) {
        return child<QLabel>(w, label)->text();
    }
    static QPushButton* button(const Window& w, const char* name) {
        return child<QPushButton>(w, name);
    }

    // The keys of the user's items in the window's order.
    QList<qint64> keys() {
        const auto rows = env.db()->query(
            u8("Select 考题库.主键 From 考题库 Left Join 总题库 On 考题库.发表号 = 总题库.发表号 "
               "Where 考试人 = ? Order By Abs(总题库.性质), 考题库.主键"),
            {user()});
        QList<qint64> out;
        for (int i = 0; i < rows.size(); ++i) {
            out << rows.value(i, 0).toLongLong();
        }
        return out;
    }
    QVariant itemColumn(int number, const char* column) {
        return env.scalar(u8("Select ") + u8(column) + u8(" From 考题库 Where 主键 = ?"),
                          {keys().value(number - 1)});
    }

    // The clock moves on and the window's one-second timer fires.
    void tick(Window& w, int seconds) {
        env.clock.advanceSeconds(seconds);
        w.Tick();
    }
};
