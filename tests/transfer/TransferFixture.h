#pragma once

#include "records/ListTables.h"
#include "shell/Startup.h"
#include "records/UserState.h"
#include "support/TestEnv.h"
#include "support/WindowEvents.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

// The standalone user with an empty paper of his own as current paper; the sample paper
// (owned by Qor) stays in the database beside it.
class TransferFixture : public ::testing::Test {
protected:
    void SetUp() override {
        app::resetProgramState(env.ctx);
        records::LoadListTables(env.ctx);
        app::LoadUser(env.ctx, u8("单机用户"));
        env.exec(u8("Insert Into 试卷库 (编号, 名称, 用户号, 位置, 阶段, 类别, 性质, 难度) "
                    "Values (?, '导入试卷', '单机用户', '1101', '23', '1102', '2', '3')"),
                 {ownPaper()});
        env.ctx.state.CurrentUser.PaperId = ownPaper();
    }

    static QString ownPaper() { return u8("单机用户K26C3N01"); }

    // Writes `text` (LF line ends become CR LF) in `encoding`; returns the path.
    QString writeFile(const QString& name, QString text, const char* encoding = "UTF-8") {
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        QStringEncoder encoder(encoding);
        QFile file(env.path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(encoder(text));
        return file.fileName();
    }

    // A file with a header and `count` questions that cycle through the types.
    QString generatedFile(const QString& name, int count) {
        QString text = u8("试卷名：生成的试卷\n");
        for (int i = 1; i <= count; ++i) {
            text += u8("\n%1、第%1题的题干\nA.甲\nB.乙\nC.丙\nD.丁\n答案：%2\n解答：见P%1\n")
                        .arg(i)
                        .arg(i % 2 == 0 ? u8("AC") : u8("B"));
        }
        return writeFile(name, text);
    }

    long questions(const QString& paper) {
        return env.scalar(u8("Select count(*) From 总题库 Where 试卷号 = ?"), {paper}).toLongLong();
    }
    long allQuestions() { return env.scalar(u8("Select count(*) From 总题库")).toLongLong(); }

    TestEnv env;
};
