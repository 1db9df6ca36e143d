/*
 * Tests the SQL console window, which reads one field, writes a taken-over value into a field, or
 * runs one typed statement on the local or remote connection. Each test sets the current user and
 * credibility, then opens a window. It fills the widgets by object name and calls read, write or
 * execute. The result line, the dialog recorder and the motto table show the outcome. Writing and
 * running need the right role and the write password. The tests expect refusals, a No answer,
 * engine errors and an unreachable server to leave the table unchanged.
 */
#include "maint/FrmZurSQL.h"

#include "db/SqliteConnection.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// The confirmation question and its title come before each write or statement. The typing line is
// shown while a statement has been typed but not run.
const QString kConfirm = u8("确定要执行此语句吗？");
const QString kConfirmTitle = u8("确认操作");
const QString kTyping = u8("正输入命令，等待执行......");

class FrmZurSQLTest : public ::testing::Test {
protected:
    // Every test starts as the author account at credibility 9, the only role whose write and
    // statement buttons are enabled.
    void SetUp() override { as(u8("Zur"), 9); }

    void as(const QString& user, int credibility) {
        env.ctx.state.CurrentUser.UserId = user;
        env.ctx.state.CurrentUser.Credibility = credibility;
    }

    std::unique_ptr<maint::FrmZurSQL> open() { return std::make_unique<maint::FrmZurSQL>(env.ctx); }

    // Fails the current test, without stopping it, when no widget has that name.
    template <typename T>
    T* child(maint::FrmZurSQL& window, const char* name) {
        T* found = window.findChild<T*>(u8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void typePassword(maint::FrmZurSQL& w, const QString& password) {
        child<QLineEdit>(w, "TextMm")->setText(password);
    }
    void typeWrite(maint::FrmZurSQL& w, const char* table, const char* field,
                   const QString& condition) {
        child<QComboBox>(w, "ComboBiao2")->setCurrentText(u8(table));
        child<QLineEdit>(w, "TextZiDuan2")->setText(u8(field));
        child<QLineEdit>(w, "TextTiaoJian2")->setText(condition);
    }
    void typeRead(maint::FrmZurSQL& w, const char* table, const char* field,
                  const char* condition) {
        child<QComboBox>(w, "ComboBiao")->setCurrentText(u8(table));
        child<QLineEdit>(w, "TextZiDuan")->setText(u8(field));
        child<QLineEdit>(w, "TextTiaoJian")->setText(u8(condition));
    }
    void typeStatement(maint::FrmZurSQL& w, const char* sql) {
        child<QPlainTextEdit>(w, "TextZur")->setPlainText(u8(sql));
    }
    // The edited text, taken over as the value to write.
    void takeOver(maint::FrmZurSQL& w, const QString& value) {
        // takeOverText copies the edited text into the value that write stores. Editing the box
        // without taking it over leaves that value as it was.
        child<QPlainTextEdit>(w, "TextStrA")->setPlainText(value);
        w.takeOverText();
    }
    QString resultLine(maint::FrmZurSQL& w) { return child<QLineEdit>(w, "TextJieLun")->text(); }

    QString motto(int number) {
        // The number is bound as a parameter rather than spliced into the SQL text.
        return env.scalar(u8("Select 格言 From 格言表 Where ( 编号 = ? )"), {number}).toString();
    }
    // Every motto in order, to see that nothing changed.
    QString allMottos() {
        // Joining the ordered mottos into one string makes any changed, added, removed or
        // reordered motto show up as a difference.
        return env
            .scalar(u8("Select group_concat(格言, '|') From (Select 格言 From 格言表 Order By "
                       "编号)"))
            .toString();
    }

    TestEnv env;
};

// One role per case: user id, credibility, and whether the write and statement buttons are
// enabled.
struct Role {
    const char* user;
    int credibility;
    bool mayWrite;
};

TEST_F(FrmZurSQLTest, OpensOnTheLocalDatabaseWithWritingOnlyForTheAuthorAtNine) {
    // Only the exact author id at 9 may write. Credibility 8, the lower-case spelling of that id,
    // another user and the single-user account are all refused. Read stays enabled for every role.
    for (const Role& r : {Role{"Zur", 9, true}, Role{"Zur", 8, false}, Role{"zur", 9, false},
                          Role{"Qor", 9, false}, Role{"单机用户", 1, false}}) {
        SCOPED_TRACE(r.user + std::to_string(r.credibility));
        as(u8(r.user), r.credibility);
        const auto w = open();
        EXPECT_EQ(child<QPushButton>(*w, "CommandWrite")->isEnabled(), r.mayWrite);
        EXPECT_EQ(child<QPushButton>(*w, "CommandZur")->isEnabled(), r.mayWrite);
        EXPECT_TRUE(child<QPushButton>(*w, "CommandRead")->isEnabled());
        for (const char* combo : {"ComboCnn", "ComboBiao", "ComboBiao2"}) {
            EXPECT_EQ(child<QComboBox>(*w, combo)->currentIndex(), 0) << combo;
        }
        // The window opens on the local connection, with index 0 in each combo and no value taken
        // over.
        EXPECT_EQ(w->connectionText(), env.ctx.state.LocalConnectionString);
        EXPECT_EQ(w->valueText(), QString());
    }
}

TEST_F(FrmZurSQLTest, ShowsTheWholeConnectionOnlyToTheAuthorWithTheWritePassword) {
    // A 300-character tail makes the remote string longer than the 200 characters the author may
    // see.
    env.ctx.state.RemoteConnectionString =
        u8("Provider=sqloledb;Server=127.0.0.1\\LANVIK,1;database=QorTiKu100;Uid=qor;Pwd=") +
        QString(300, u'x');
    const QString remote = env.ctx.state.RemoteConnectionString;
    struct Case {
        const char* user;
        const char* password;
        int shown;
    };
    // The author with the exact password sees 200 characters and every other case sees 40, so a
    // password with a different case counts as wrong. In every case connectionText returns the
    // whole string, and only the display box is cut.
    for (const Case& c :
         {Case{"Zur", "Pkd418", 200}, Case{"Zur", "pkd418", 40}, Case{"Qor", "Pkd418", 40}}) {
        SCOPED_TRACE(std::string(c.user) + " " + c.password);
        as(u8(c.user), 9);
        const auto w = open();
        typePassword(*w, u8(c.password));
        // Index 1 picks the remote connection, and index 0 switches back to the local one. The
        // display box follows each switch.
        child<QComboBox>(*w, "ComboCnn")->setCurrentIndex(1);
        EXPECT_EQ(w->connectionText(), remote);
        EXPECT_EQ(child<QLineEdit>(*w, "TextShowCnn")->text(), remote.left(c.shown));
        child<QComboBox>(*w, "ComboCnn")->setCurrentIndex(0);
        EXPECT_EQ(child<QLineEdit>(*w, "TextShowCnn")->text(),
                  env.ctx.state.LocalConnectionString.left(c.shown));
    }
}

TEST_F(FrmZurSQLTest, WriteThatSelectsNoRowReportsZeroRows) {
    const QString before = allMottos();
    const auto w = open();
    typePassword(*w, u8("Pkd418"));
    takeOver(*w, u8("不会写入"));
    // The condition matches no row. The write still asks for confirmation and then reports 0 rows.
    typeWrite(*w, "格言表", "格言", u8("Where ( 编号 = -1 )"));

    w->write();

    EXPECT_EQ(resultLine(*w), u8("顺利完成写入替换命令。影响了 0 行数据！"));
    EXPECT_EQ(env.dialogs.last(), kConfirm);
    EXPECT_EQ(env.dialogs.shown.last().title, kConfirmTitle);
    EXPECT_EQ(allMottos(), before);
}

TEST_F(FrmZurSQLTest, WriteReplacesTheFieldOfEverySelectedRowWithTheTakenOverText) {
    const QString fourth = motto(4);
    // The quote, percent sign, markup and newline check that write stores the taken-over text
    // exactly as typed.
    const QString value = u8("O'Neil 说：100% <b>掌握</b>\n第二行");
    const auto w = open();
    typePassword(*w, u8("Pkd418"));
    takeOver(*w, value);
    // Taking over shows a notice about using the value only after editing the text by hand.
    EXPECT_EQ(env.dialogs.last(), u8("仅在手工修改左侧文本后，使用此修改QorRtfA的数据。"));
    EXPECT_EQ(w->valueText(), value);
    // The condition selects numbers 1 to 3. The doubled quote is SQL escaping for a text no motto
    // has, so exactly 3 rows change and motto 4 stays.
    typeWrite(*w, "格言表", "格言", u8("Where ( 编号 <= 3 Or 格言 = 'it''s' )"));

    w->write();

    EXPECT_EQ(resultLine(*w), u8("顺利完成写入替换命令。影响了 3 行数据！"));
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(motto(n), value) << n;
    }
    EXPECT_EQ(motto(4), fourth);
}

// A refused case: the role, the password typed and the result line expected for both write and
// execute.
struct Refusal {
    const char* user;
    int credibility;
    const char* password;
    const char* line;
};

// The role and the password are checked before anything is asked or opened.
TEST_F(FrmZurSQLTest, RefusedWritesAndStatementsLeaveTheDatabaseAlone) {
    const QString before = allMottos();
    // The author at 9 with a wrong-case or empty password gets one refusal line. A wrong role gets
    // the other, even with the right password.
    for (const Refusal& r :
         {Refusal{"Zur", 9, "pkd418", "权力不足！"}, Refusal{"Zur", 9, "", "权力不足！"},
          Refusal{"Zur", 8, "Pkd418", "身份Err！"}, Refusal{"Qor", 9, "Pkd418", "身份Err！"}}) {
        SCOPED_TRACE(std::string(r.user) + " " + r.password);
        as(u8(r.user), r.credibility);
        const auto w = open();
        typePassword(*w, u8(r.password));
        // Cleared after opening, so the check below sees only what write and execute showed.
        env.dialogs.shown.clear();
        typeWrite(*w, "格言表", "格言", QString());
        w->write();
        EXPECT_EQ(resultLine(*w), u8(r.line));
        typeStatement(*w, "Delete From 格言表");
        w->execute();
        EXPECT_EQ(resultLine(*w), u8(r.line));
        EXPECT_TRUE(env.dialogs.shown.isEmpty());
        EXPECT_EQ(allMottos(), before);
    }
}

TEST_F(FrmZurSQLTest, AnsweringNoRunsNothing) {
    const QString before = allMottos();
    // The recorder answers No to the confirmation, so both operations stop after asking and the
    // result line stays on the typing text.
    env.dialogs.defaultAnswer = false;
    const auto w = open();
    typePassword(*w, u8("Pkd418"));
    typeStatement(*w, "Delete From 格言表");
    EXPECT_EQ(resultLine(*w), kTyping);

    w->execute();
    typeWrite(*w, "格言表", "格言", QString());
    w->write();

    EXPECT_EQ(resultLine(*w), kTyping);
    EXPECT_EQ(allMottos(), before);
}

TEST_F(FrmZurSQLTest, ExecuteReportsTheRowsTheStatementChanged) {
    const auto w = open();
    typePassword(*w, u8("Pkd418"));

    // Deletes numbers 51 to 60: 10 rows, leaving 50 of the 60 mottos.
    typeStatement(*w, "Delete From 格言表 Where ( 编号 > 50 )");
    EXPECT_EQ(resultLine(*w), kTyping);
    w->execute();
    EXPECT_EQ(resultLine(*w), u8("顺利完成该操作命令。影响了 10 行数据！"));
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 格言表")).toInt(), 50);

    // A statement that changes nothing must not report the rows of the one before.
    typeStatement(*w, "Select * From 格言表");
    w->execute();
    EXPECT_EQ(resultLine(*w), u8("顺利完成该操作命令。影响了 0 行数据！"));

    // The engine refuses: the operation ends without a message and with an empty line.
    env.dialogs.shown.clear();
    // The confirmation is shown, then the engine's error on the unknown table ends the operation
    // and clears the result line.
    typeStatement(*w, "Delete From 无此表");
    w->execute();
    EXPECT_EQ(resultLine(*w), QString());
    EXPECT_EQ(env.dialogs.texts_shown(), QStringList{kConfirm});
}

// The engine would run only the first statement and report it as the whole text: a second
// statement is refused before anything is asked or run.
TEST_F(FrmZurSQLTest, TextWithASecondStatementIsRefusedAndRunsNothing) {
    const QString before = allMottos();
    const QString refused = u8("一次只能执行一条命令，请删去第二条命令后再执行。");
    const auto w = open();
    typePassword(*w, u8("Pkd418"));
    // Each text holds a second statement: after a ';' on the same line, after a comment line, or
    // after a BEGIN.
    for (const char* sql : {"Delete From 格言表 Where ( 编号 > 50 ); Delete From 格言表",
                            "Delete From 格言表 Where ( 编号 > 50 );\n-- 再删\nDelete From 格言表;",
                            "BEGIN; Delete From 格言表"}) {
        SCOPED_TRACE(sql);
        env.dialogs.shown.clear();
        typeStatement(*w, sql);
        w->execute();
        EXPECT_EQ(resultLine(*w), refused);
        EXPECT_TRUE(env.dialogs.shown.isEmpty());
        EXPECT_EQ(allMottos(), before);
    }

    // One statement with its ';' and a comment after it, or a ';' inside a literal, runs.
    typeStatement(*w, "Delete From 格言表 Where ( 编号 > 50 Or 格言 = 'a;b' ); -- 删去后十条");
    w->execute();
    EXPECT_EQ(resultLine(*w), u8("顺利完成该操作命令。影响了 10 行数据！"));
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 格言表")).toInt(), 50);
}

// A trigger's rows are not the statement's: the line counts the deleted mottos only. A
// trigger's body holds ';' of its own and is still one statement.
TEST_F(FrmZurSQLTest, ExecuteCountsTheStatementsRowsNotItsTriggers) {
    env.exec(u8("Create Table 删除记录 (编号 Integer)"));
    const auto w = open();
    typePassword(*w, u8("Pkd418"));
    typeStatement(*w,
                  "Create Trigger 记下删除 After Delete On 格言表 Begin "
                  "Insert Into 删除记录 Values (old.编号); Insert Into 删除记录 Values "
                  "(-old.编号); End;");
    // Creating the trigger changes no rows, so 0 is reported. Each of the 10 deletes below then
    // inserts two rows into the log table, 20 in all, yet the line still says 10.
    w->execute();
    EXPECT_EQ(resultLine(*w), u8("顺利完成该操作命令。影响了 0 行数据！"));

    typeStatement(*w, "Delete From 格言表 Where ( 编号 > 50 )");
    w->execute();
    EXPECT_EQ(resultLine(*w), u8("顺利完成该操作命令。影响了 10 行数据！"));
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 删除记录")).toInt(), 20);
}

// A typed BEGIN must not leave the pooled connection in a transaction that swallows the
// program's later writes: they reach the file, as another connection sees.
TEST_F(FrmZurSQLTest, TypedBeginLeavesNoTransactionBehind) {
    const auto w = open();
    typePassword(*w, u8("Pkd418"));
    typeStatement(*w, "BEGIN");
    // BEGIN on its own is one statement and runs. What matters is whether it keeps a transaction
    // open on the pooled connection.
    w->execute();
    EXPECT_EQ(resultLine(*w), u8("顺利完成该操作命令。影响了 0 行数据！"));
    typeStatement(*w, "Delete From 格言表 Where ( 编号 > 50 )");
    w->execute();
    EXPECT_EQ(resultLine(*w), u8("顺利完成该操作命令。影响了 10 行数据！"));
    // A delete through the program's own path after the typed BEGIN. The separate connection
    // counts 60 - 10 - 5 = 45 only if both deletes reached the file.
    env.exec(u8("Delete From 格言表 Where ( 编号 <= 5 )"));

    EXPECT_FALSE(env.db()->engineInTransaction());
    db::SqliteConnection other(env.path(u8("Marnel.mdb")),
                               db::SqliteConnection::OpenMode::ExistingOnly);
    EXPECT_EQ(other.scalar(u8("Select Count(*) From 格言表")).toInt(), 45);
}

TEST_F(FrmZurSQLTest, ReadShowsTheFieldOfTheFirstSelectedRow) {
    // Reading works at credibility 8, which cannot write.
    as(u8("Zur"), 8);
    const auto w = open();
    auto* shown = child<QPlainTextEdit>(*w, "TextStrA");

    typeRead(*w, "格言表", "格言", "Where ( 编号 = 2 )");
    w->read();
    EXPECT_EQ(shown->toPlainText(), motto(2));
    EXPECT_EQ(w->valueText(), motto(2));

    // Several rows match. The first in the given order is shown, which here is number 60.
    typeRead(*w, "格言表", "格言", "Order By 编号 Desc");
    w->read();
    EXPECT_EQ(w->valueText(), motto(60));

    // No row: the value stays and is shown again over an edit that was not taken over.
    shown->setPlainText(u8("改了一半"));
    typeRead(*w, "格言表", "格言", "Where ( 编号 = -1 )");
    w->read();
    EXPECT_EQ(w->valueText(), motto(60));
    EXPECT_EQ(shown->toPlainText(), motto(60));

    // A statement the engine refuses ends the read: nothing changes, no message.
    shown->setPlainText(u8("改了一半"));
    typeRead(*w, "格言表", "无此字段", "");
    w->read();
    EXPECT_EQ(w->valueText(), motto(60));
    EXPECT_EQ(shown->toPlainText(), u8("改了一半"));
    // The recorder is not cleared in this test, so nothing was shown at any step since opening.
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

// The server is chosen but does not answer: each operation ends quietly.
TEST_F(FrmZurSQLTest, UnreachableServerEndsTheOperationsWithoutAMessage) {
    // A server on port 1 of the loopback address, which this test expects not to answer.
    env.ctx.state.RemoteConnectionString =
        u8("Provider=sqloledb;Server=127.0.0.1\\LANVIK,1;database=QorTiKu100;Uid=qor;Pwd=x;");
    const auto w = open();
    child<QComboBox>(*w, "ComboCnn")->setCurrentIndex(1);
    typePassword(*w, u8("Pkd418"));
    // The value taken over before the remote calls must survive the failed read.
    takeOver(*w, u8("值"));
    env.dialogs.shown.clear();

    typeRead(*w, "格言表", "格言", "");
    w->read();
    EXPECT_EQ(w->valueText(), u8("值"));
    typeWrite(*w, "格言表", "格言", QString());
    w->write();
    EXPECT_EQ(resultLine(*w), QString());
    typeStatement(*w, "Delete From 格言表");
    w->execute();
    EXPECT_EQ(resultLine(*w), QString());

    // Write and execute each asked for confirmation once before failing. Read asks nothing, and
    // the local table keeps its 60 mottos.
    EXPECT_EQ(env.dialogs.texts_shown(), (QStringList{kConfirm, kConfirm}));
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 格言表")).toInt(), 60);
}

}  // namespace
