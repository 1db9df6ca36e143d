/*
 * Shared setup for the study window tests: the standalone user studies the sample paper of 45
 * questions. `openStudy` prepares a sequential study set and opens `FrmKuanPing` at 1024×768 with
 * a given countdown. `goTo` jumps the way a user does, by typing a number and asking for the next
 * question. `stats` reads a question's right and attempt counters from the question table.
 */
#pragma once

#include "records/ListTables.h"
#include "shell/Startup.h"
#include "records/UserState.h"
#include "study/FrmKuanPing.h"
#include "records/StudySet.h"
#include "support/TestEnv.h"
#include "support/WindowEvents.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

// The sample paper (45 questions, every type) studied by the standalone user.
class StudyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetProgramState(env.ctx);
        records::LoadListTables(env.ctx);
        app::LoadUser(env.ctx, u8("单机用户"));
        env.ctx.state.CurrentUser.PaperId = samplePaperId();
    }

    // The setup check uses EXPECT rather than ASSERT, so a failed preparation is reported and the
    // view is still opened; each call prepares the set again.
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
        // Reads the first row only, so the id must name an existing question.
        auto rows = env.db()->query(u8("Select 答对数, 答题数 From 总题库 Where 发表号 = ?"), {id});
        return {static_cast<long>(rows.integer(0, u8("答对数"))),
                static_cast<long>(rows.integer(0, u8("答题数")))};
    }

    static void goTo(study::FrmKuanPing& view, int number) {
        // Typing the number and calling `NextQuestion` follows the same route as the jump box,
        // clamping included.
        child<QLineEdit>(view, "TextJiLu")->setText(QString::number(number));
        view.NextQuestion();
    }

    TestEnv env;
};
