/*
 * Exercises the remote module's account and profile rules as plain functions, then drives the
 * login window through TestEnv, whose dialog recorder shows which messages a user would see. The
 * rule functions return an empty QString when input passes and the first failed rule's message
 * otherwise. Each case therefore pins both the rule that fires and the earlier rules that passed.
 * CheckPasswordChange also rewrites its argument, and the last block of the first test checks that
 * field by field.
 */
#include "app/Text.h"
#include "remote/RemoteAccount.h"
#include "remote/FrmYcZhuCe.h"
#include "remote/FrmYcUser1.h"
#include "app/AppInfo.h"
#include "support/TestEnv.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using remote::PasswordChange;

TEST(PasswordChangeRules, EachRuleIsCheckedBeforeTheServerIsAsked) {
    const QString userRule = QStringLiteral("要求用户名由3-8位汉字、数字或字母组成，请重新输入。");
    const QString oldRule =
        QStringLiteral("必须输入原始密码！要求密码由5-20位字符组成，严格区分大小写。");
    const QString differ = QStringLiteral("两次输入的新密码不同，请重新输入密码！");
    const QString newRule =
        QStringLiteral("必须输入新密码！要求新密码由5-12位汉字、数字或字母组成，严格区分大小写。");
    // Each case pairs the typed user, old password and both new passwords with the expected
    // message, or with an empty QString when everything passes.
    struct Case {
        PasswordChange typed;
        QString problem;
    } cases[] = {
        {{QStringLiteral("ab"), QStringLiteral("oldpw1"), QStringLiteral("newpw1"),
          QStringLiteral("newpw1")},
         userRule},
        {{QStringLiteral("abcdefghi"), QStringLiteral("oldpw1"), QStringLiteral("newpw1"),
          QStringLiteral("newpw1")},
         userRule},
        {{QStringLiteral(" 张三丰 "), QStringLiteral("old"), QStringLiteral("newpw1"),
          QStringLiteral("newpw1")},
         oldRule},
        {{QStringLiteral("user1"), QStringLiteral("oldpw1"), QStringLiteral("newpw1"),
          QStringLiteral("newpw2")},
         differ},
        {{QStringLiteral("user1"), QStringLiteral("oldpw1"), QStringLiteral("abcdefghijklm"),
          QStringLiteral("abcdefghijklm")},
         newRule},
        {{QStringLiteral("user1"), QStringLiteral("oldpw1"), QStringLiteral("a b'c"),
          QStringLiteral("abc")},
         newRule},
        {{QStringLiteral("user1"), QStringLiteral("oldpw1"), QStringLiteral("abcdefghijkl"),
          QStringLiteral("abcdefghijkl")},
         QString()},
    };
    // The cases walk the rules in order. Users of 2 and 9 characters fail the user rule. The
    // trimmed " 张三丰 " passes it, so "old" is the first problem. "a b'c" is cleaned to "abc" before
    // the comparison, so it matches the repeat but is then too short. Thirteen characters fail the
    // new-password rule and twelve pass.
    for (Case& c : cases) {
        EXPECT_EQ(remote::CheckPasswordChange(c.typed), c.problem) << c.typed.user.toStdString();
    }
    // CheckPasswordChange takes the struct by reference and stores what it checked. The user is
    // trimmed. The old password is only trimmed, so its inner space stays. The new password loses
    // its space, quote and ideographic space.
    PasswordChange cleaned{QStringLiteral(" user1 "), QStringLiteral(" old pw1 "),
                           QStringLiteral("ne w'pw　1"), QStringLiteral("newpw1")};
    EXPECT_EQ(remote::CheckPasswordChange(cleaned), QString());
    EXPECT_EQ(cleaned.user, QStringLiteral("user1"));
    EXPECT_EQ(cleaned.oldPassword, QStringLiteral("old pw1"));
    EXPECT_EQ(cleaned.new1, QStringLiteral("newpw1"));
}

TEST(InputCleaner, KeepsLettersDigitsAndWideCharactersOnly) {
    EXPECT_EQ(text::cleanInput(QString()), QString());
    // Space, apostrophe, ideographic space, hyphen and semicolon are all dropped, while the ASCII
    // letters, the digit and the CJK character stay.
    EXPECT_EQ(text::cleanInput(QStringLiteral(" a'b　c-1;密 ")), QStringLiteral("abc1密"));
}

TEST(ProfileRules, IdentityNeedsNameIdCardAndQq) {
    const QString id18 = QStringLiteral("110101199001011234");
    // The name is trimmed to one character before its length is checked, so the padding does not
    // count toward the limit.
    EXPECT_EQ(remote::IdentityFixProblem(QStringLiteral(" 李 "), id18, QStringLiteral("123456")),
              QStringLiteral("姓名字段必须超过2个字母！"));
    EXPECT_EQ(
        remote::IdentityFixProblem(QStringLiteral("李四"), id18.left(17), QStringLiteral("123456")),
        QStringLiteral("身份证字段必须超过18个字母！"));
    EXPECT_EQ(remote::IdentityFixProblem(QStringLiteral("李四"), id18, QStringLiteral("12345")),
              QStringLiteral("QQ号字段必须超过6个字母！"));
    EXPECT_EQ(remote::IdentityFixProblem(QStringLiteral("李四"), id18, QStringLiteral("123456")),
              QString());
}

TEST(ProfileRules, DatesAndNumbersMustBeStorable) {
    // Keys are column names; ProfileParams turns them into a positional parameter list and returns
    // no value when any text cannot be stored.
    QHash<QString, QString> values{{QStringLiteral("信誉度"), QStringLiteral("3")},
                                   {QStringLiteral("加入日期"), QStringLiteral("2024-2-29")},
                                   {QStringLiteral("虚拟金"), QStringLiteral("10.5")},
                                   {QStringLiteral("姓名"), QStringLiteral("李四")}};
    const auto params = remote::ProfileParams(values);
    ASSERT_TRUE(params.has_value());
    EXPECT_EQ(params->at(0).toInt(), 3);
    EXPECT_EQ(params->at(5).toString(), QStringLiteral("李四"));
    // 2024 is a leap year, so February 29 parses; the 2023 date in the loop below must not.
    EXPECT_EQ(params->at(18).toDateTime().date(), QDate(2024, 2, 29));
    EXPECT_TRUE(params->at(23).isNull()) << "an empty number keeps the server's value";
    for (const auto& [column, bad] :
         {std::pair{QStringLiteral("加入日期"), QStringLiteral("2023-2-29")},
          std::pair{QStringLiteral("积分数"), QStringLiteral("12a")},
          std::pair{QStringLiteral("信誉度"), QStringLiteral("3.5")}}) {
        QHash<QString, QString> wrong = values;
        wrong.insert(column, bad);
        EXPECT_FALSE(remote::ProfileParams(wrong).has_value()) << bad.toStdString();
    }
}

TEST(LoginWindow, AnEmptyUserNameIsRefusedBeforeThePasswordIsLookedAt) {
    TestEnv env;
    env.ctx.state.CurrentUser.UserId = app::standaloneUser();
    remote::FrmYcZhuCe window(env.ctx);
    // With the standalone user no account is fixed yet, so the user field stays editable.
    EXPECT_TRUE(window.findChild<QLineEdit*>(QStringLiteral("Text用户"))->isEnabled());
    window.findChild<QLineEdit*>(QStringLiteral("Text用户"))->setText(QStringLiteral("   "));
    window.login();
    // The first login stops at the empty user. The second writes the trimmed user name back into
    // the field and only then reaches the empty password.
    window.findChild<QLineEdit*>(QStringLiteral("Text用户"))->setText(QStringLiteral(" ceshi3 "));
    window.login();
    EXPECT_EQ(env.dialogs.texts_shown(),
              QStringList({QStringLiteral("用户名不能为空！"), QStringLiteral("密码不能为空！")}));
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("Text用户"))->text(),
              QStringLiteral("ceshi3"));
}

TEST(LoginWindow, AUserWithoutAPasswordInThisRunIsAskedForIt) {
    TestEnv env;
    env.ctx.state.CurrentUser.UserId = QStringLiteral("ceshi3");
    remote::FrmYcZhuCe window(env.ctx);
    // A user already chosen in this run locks the user field. Since the password starts empty and
    // no dialog appears, constructing the window alone asks no server.
    EXPECT_FALSE(window.findChild<QLineEdit*>(QStringLiteral("Text用户"))->isEnabled());
    EXPECT_TRUE(window.findChild<QLineEdit*>(QStringLiteral("Text密码"))->text().isEmpty());
    EXPECT_TRUE(env.dialogs.shown.isEmpty()) << "no server was asked";
}

}  // namespace
