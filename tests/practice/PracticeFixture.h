#pragma once

#include "app/Startup.h"
#include "app/UserState.h"
#include "practice/PracticeBuild.h"
#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The events of a user's click or key.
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

template <typename T>
T* child(const QWidget& w, const char* name) {
    T* found = w.findChild<T*>(u8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// The standalone user with the sample paper (45 questions of every type) as current paper.
class PracticeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetProgramState(env.ctx);
        app::loadListTables(env.ctx);
        app::LoadUser(env.ctx, user());
    }

    static QString user() { return u8("单机用户"); }

    // A new test of the given group counts with the standard points 1, 2, 2, 5.
    bool build(std::array<long, 4> counts,
               practice::PointsSource source = practice::PointsSource::Standard) {
        practice::PracticePlan plan;
        plan.counts = counts;
        plan.source = source;
        return practice::BuildPracticeTest(env.ctx, plan);
    }

    long items(const QString& where = QString()) {
        return env.scalar(u8("Select count(*) From 考题库 Where 考试人 = ? ") + where, {user()})
            .toLongLong();
    }

    QVariant userColumn(const char* column) {
        return env.scalar(u8("Select ") + u8(column) + u8(" From 用户表 Where 用户号 = ?"),
                          {user()});
    }

    TestEnv env;
};
