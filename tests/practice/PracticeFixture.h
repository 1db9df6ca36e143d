#pragma once

#include "records/ListTables.h"
#include "shell/Startup.h"
#include "records/UserState.h"
#include "practice/PracticeBuild.h"
#include "support/TestEnv.h"
#include "support/WindowEvents.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <array>

// The standalone user with the sample paper (45 questions of every type) as current paper.
class PracticeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetProgramState(env.ctx);
        records::LoadListTables(env.ctx);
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
