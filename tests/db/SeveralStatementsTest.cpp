// db::holdsSeveralStatements: the SQL console refuses a text that holds a second statement,
// since the engine would run only the first.

#include "db/Dialect.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// One SQL text, paired with whether holdsSeveralStatements must report a second statement in it.
struct Case {
    const char* sql;
    bool several;
};

TEST(HoldsSeveralStatements, FindsAStatementEndOutsideQuotesAndComments) {
    // Trailing semicolons, whitespace and comments after the last statement do not count. A ';'
    // inside single quotes, double quotes, brackets or comments ends nothing. An unclosed comment
    // or quote runs to the end of the text. Text of any kind after an outside ';', even a lone
    // literal, makes a second statement.
    const Case cases[] = {
        {"", false},
        {"Delete From 格言表", false},
        {"Delete From 格言表;", false},
        {"Delete From 格言表 ;  \n\t", false},
        {"Delete From 格言表;;", false},
        {"Delete From 格言表; -- 删除全部", false},
        {"Delete From 格言表; /* 注释; 里的分号 */ ", false},
        {"Delete From 格言表 Where 格言 = 'a;b'", false},
        {"Delete From 格言表 Where 格言 = 'it''s; ok'", false},
        {"Select \"a;b\" From t", false},
        {"Select [a;b] From t", false},
        {"Select 1 -- ; Delete From t\n", false},
        {"Select 1 /* ; Delete From t */", false},
        {"Delete From 格言表; Delete From 用户表", true},
        {"Delete From 格言表;Delete From 用户表;", true},
        {"Update t Set a = 1;\n-- 下一条\nUpdate t Set a = 2", true},
        {"Select 1; 'x'", true},
        {"Select 1; [t]", true},
        {"BEGIN; Delete From 格言表", true},
        {"Select 1 /* 未闭合; Delete From t", false},
        {"Select 'unterminated; Delete From t", false},
        // A trigger's body ends with END; its own ';' end nothing before it.
        {"Create Trigger tr After Insert On t Begin Update u Set n = n + 1; Insert Into v "
         "Values (1); End;",
         false},
        {"CREATE TEMP TRIGGER tr AFTER DELETE ON t BEGIN DELETE FROM u; END", false},
        {"Create Trigger tr After Insert On t Begin Update u Set n = 1; End; Delete From t", true},
    };
    for (const Case& c : cases) {
        // fromUtf8 is needed because the literals hold Chinese text. A failing case prints its
        // SQL.
        EXPECT_EQ(db::holdsSeveralStatements(QString::fromUtf8(c.sql)), c.several) << c.sql;
    }
}

}  // namespace
