#pragma once

#include "app/Startup.h"
#include "app/UserState.h"
#include "study/FrmKuanPing.h"
#include "study/StudySet.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

// Clicks and keys without the Qt test library: the events a user's click or key makes.
inline void clickOn(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->click();
        return;
    }
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

inline void pressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(widget, &press);
}

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The sample paper (45 questions, every type) studied by the standalone user.
class StudyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetProgramState(env.ctx);
        app::loadListTables(env.ctx);
        app::LoadUser(env.ctx, u8("单机用户"));
        env.ctx.state.CurrentUser.PaperId = samplePaperId();
    }

    std::unique_ptr<study::FrmKuanPing> openStudy(int seconds = 60) {
        EXPECT_TRUE(study::prepareStudy(env.ctx, study::StudyMode::Sequential).ready);
        auto view = std::make_unique<study::FrmKuanPing>(env.ctx, seconds, QSize(1024, 768));
        view->show();
        return view;
    }

    // The sample questions are numbered 1..45 in paper order.
    static QString questionId(int number) {
        return samplePaperId() + QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
    }

    struct Stats {
        long right;
        long attempts;
    };
    Stats stats(const QString& id) {
        auto rows = env.db()->query(u8("Select 答对数, 答题数 From 总题库 Where 发表号 = ?"), {id});
        return {static_cast<long>(rows.integer(0, u8("答对数"))),
                static_cast<long>(rows.integer(0, u8("答题数")))};
    }

    template <typename T>
    static T* child(QWidget& w, const char* name) {
        T* found = w.findChild<T*>(u8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static void goTo(study::FrmKuanPing& view, int number) {
        child<QLineEdit>(view, "TextJiLu")->setText(QString::number(number));
        view.NextQuestion();
    }

    TestEnv env;
};
