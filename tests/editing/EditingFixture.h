/*
 * Fixture for the editing tests: before each test it resets the program state, loads the list
 * tables and loads the standalone user into the TestEnv context. It then offers helpers to insert
 * a paper with questions, switch the current paper, read one column of a question, count a paper's
 * questions, add a practice item and create files of a given size. Every helper goes through the
 * single env member, whose ctx is the context the windows under test are built with.
 */
#pragma once

#include "records/ListTables.h"
#include "shell/Startup.h"
#include "records/UserState.h"
#include "records/EditSet.h"
#include "support/TestEnv.h"
#include "support/WindowEvents.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

// The standalone user over a new database (with the sample paper of Qor).
class EditingFixture : public ::testing::Test {
protected:
    // The state is reset first, so the list tables and the user load into a clean context.
    void SetUp() override {
        app::resetProgramState(env.ctx);
        records::LoadListTables(env.ctx);
        app::LoadUser(env.ctx, user());
    }

    static QString user() { return u8("单机用户"); }
    // The number is zero-padded to at least four digits: paper "P" with n = 7 gives "P0007".
    // Numbers of 10000 or more simply get more digits.
    static QString questionKey(const QString& paper, int n) {
        return paper + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
    }

    // A paper of `owner` with one question of type `type` per order value, keys paper & 0001…
    void makePaper(const QString& id, const QString& owner, const QList<int>& orders,
                   const QString& type = QStringLiteral("2")) {
        // An empty orders list leaves a paper with no questions. Question i gets key i + 1 and 排序
        // orders[i]; for example, {10} makes one question, ending in 0001, with order 10.
        env.exec(u8("Insert Into 试卷库 (编号, 名称, 用户号, 性质, 位置) Values (?, ?, ?, ?, ?)"),
                 {id, u8("测试试卷 ") + id, owner, type, u8("1")});
        for (int i = 0; i < orders.size(); ++i) {
            env.exec(u8("Insert Into 总题库 (发表号, 试卷号, 排序, 用户号, 性质, 问题, 选A, 选B, "
                        "答案, 答题秒数, 修改日期) Values (?, ?, ?, ?, ?, ?, ?, ?, ?, 60, "
                        "'2020-01-01')"),
                     {questionKey(id, i + 1), id, orders.at(i), owner, type,
                      u8("第%1题").arg(i + 1), u8("甲"), u8("乙"), u8("A")});
        }
    }

    // The state's paper id is set before LoadCurrentPaper runs.
    void usePaper(const QString& id) {
        env.ctx.state.CurrentUser.PaperId = id;
        app::LoadCurrentPaper(env.ctx, id);
    }

    // The column name is spliced into the SQL; only the key is bound.
    QVariant column(const char* name, const QString& key) {
        return env.scalar(u8("Select ") + u8(name) + u8(" From 总题库 Where 发表号 = ?"), {key});
    }

    qint64 questionsOf(const QString& paper) {
        return env.scalar(u8("Select count(*) From 总题库 Where 试卷号 = ?"), {paper}).toLongLong();
    }

    // One practice-test item of the current user.
    void practiceItem() {
        env.exec(u8("Insert Into 考题库 (考类, 考试人, 发表号) Values ('无', ?, ?)"),
                 {user(), questionKey(samplePaperId(), 1)});
    }

    // A file of `size` bytes.
    QString sizedFile(const QString& name, qint64 size) {
        const QString path = env.path(name);
        QFile file(path);
        // These are EXPECTs, so the path is still returned even if the file could not be opened or
        // resized.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path;
    }

    // The env member is built before SetUp runs and lives as long as the fixture.
    TestEnv env;
};
