/*
 * Tests the server's functions and table rights as seen from the client role on the throw-away
 * server: login, refused table access, result codes without a session, a picture fetched through
 * an examinee session, and the admin tool. The fixture reads the client and owner connection
 * strings from the environment. SetUp opens db_ with the client string; it is the connection under
 * test. The owner string opens separate connections to seed and remove data and to read stored
 * hashes.
 */
#include "db/Error.h"
#include "db/PostgresConnection.h"
#include "records/PictureStore.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The server's functions and rights, seen from the client role. Needs the throw-away server
// with its test accounts (scripts/pg-local.sh); skipped without it.
namespace {

class ServerFunctions : public ::testing::Test {
protected:
    // A skip from SetUp stops before db_ is built, and the test body then does not run.
    void SetUp() override {
        client_ = qEnvironmentVariable("LANVIK_TEST_SERVER");
        owner_ = qEnvironmentVariable("LANVIK_TEST_SERVER_OWNER");
        if (client_.isEmpty() || owner_.isEmpty()) {
            GTEST_SKIP() << "no test server";
        }
        db_ = std::make_unique<db::PostgresConnection>(client_);
    }

    QString client_;
    QString owner_;
    std::unique_ptr<db::PostgresConnection> db_;
};

}  // namespace

// A wrong password and an unknown user both give no rows. The lowercase id "zur" is accepted for
// the account Zur. The row holds no 密码 column, and its 32-character session token is ended by
// logout, which returns 1.
TEST_F(ServerFunctions, LoginChecksThePasswordAndNeverReturnsTheHash) {
    EXPECT_EQ(db_->callFunction(QStringLiteral("lanvik_login"),
                                {QStringLiteral("Zur"), QStringLiteral("wrong")})
                  .size(),
              0);
    EXPECT_EQ(db_->callFunction(QStringLiteral("lanvik_login"),
                                {QStringLiteral("nobody"), QStringLiteral("ZurTest9")})
                  .size(),
              0);
    const db::Rows row = db_->callFunction(QStringLiteral("lanvik_login"),
                                           {QStringLiteral("zur"), QStringLiteral("ZurTest9")});
    ASSERT_EQ(row.size(), 1);
    EXPECT_FALSE(row.hasColumn(QStringLiteral("密码")));
    EXPECT_EQ(row.integer(0, QStringLiteral("信誉度")), 9);
    const QString session = row.value(0, QStringLiteral("会话")).toString();
    EXPECT_EQ(session.size(), 32);
    EXPECT_EQ(db_->callFunction(QStringLiteral("lanvik_logout"), {session}).value(0, 0).toInt(), 1);
}

// Each statement must throw db::Error. isUsable afterwards shows the connection survives the
// refusals. The one query allowed here reads 列性质 and expects 16 rows in use.
TEST_F(ServerFunctions, ClientCannotReadHashesNorChangeTables) {
    EXPECT_THROW(db_->query(QStringLiteral("SELECT 密码 FROM 用户表")), db::Error);
    EXPECT_THROW(db_->query(QStringLiteral("SELECT * FROM 用户表")), db::Error);
    EXPECT_THROW(db_->exec(QStringLiteral("ALTER TABLE 用户表 ADD COLUMN x integer")), db::Error);
    EXPECT_THROW(db_->exec(QStringLiteral("DROP TABLE 考题库")), db::Error);
    EXPECT_THROW(db_->query(QStringLiteral("SELECT 用户号, 信誉度 FROM 用户表")), db::Error);
    EXPECT_THROW(db_->exec(QStringLiteral("Update 版本表 Set 备注 = 备注")), db::Error);
    EXPECT_THROW(db_->exec(QStringLiteral("LOCK TABLE 考生表")), db::Error);
    EXPECT_TRUE(db_->isUsable());
    EXPECT_EQ(db_->query(QStringLiteral("SELECT 编号 FROM 列性质 WHERE 用否 = true")).size(), 16);
}

TEST_F(ServerFunctions, ResultCodesWithoutASession) {
    // Returns the first cell of the first row as an int.
    const auto code = [this](const char* function, const db::Params& args) {
        return db_->callFunction(QString::fromLatin1(function), args).value(0, 0).toInt();
    };
    const QString none;
    EXPECT_EQ(code("tongji_shijuan", {none, QStringLiteral("no-such-paper")}), -1);
    EXPECT_EQ(code("lanvik_change_password", {none, QStringLiteral("nobody"), QStringLiteral("x"),
                                              QStringLiteral("newpass1")}),
              0);
    EXPECT_EQ(code("lanvik_examinee_login",
                   {QStringLiteral("无此考类"), QStringLiteral("nobody"), QStringLiteral("x")}),
              0);
    // Without a session nothing is uploaded.
    db::Params upload{QStringLiteral("forged"), QStringLiteral("ceshi3K26C3N01"),
                      QStringLiteral("名称"), QStringLiteral("ceshi3")};
    for (int i = 0; i < 8; ++i) {
        upload << QString();
    }
    for (int i = 0; i < 9; ++i) {
        upload << 30;
    }
    upload << true << 1 << 0 << 0 << 0;
    EXPECT_EQ(code("shangchuan_shijuan", upload), -1);
    EXPECT_EQ(
        db_->callFunction(QStringLiteral("lanvik_paper"), {none, QStringLiteral("ceshi3K26C3N01")})
            .size(),
        0);
    // With a forged session this function throws instead of returning a code.
    EXPECT_THROW(db_->callFunction(QStringLiteral("xiazai_shijuan"),
                                   {QStringLiteral("forged"), QStringLiteral("x"), 0}),
                 db::Error);
}

TEST_F(ServerFunctions, RemotePictureComesBackByteForByteToTheExaminee) {
    // Byte i holds i*7 truncated to char. Because 7 and 256 share no factor, every byte value
    // appears, and byte 0 is NUL, so any text handling of the data would show.
    QByteArray picture(70000, '\0');
    for (int i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<char>(i * 7);
    }
    db::PostgresConnection owner(owner_);
    const QString id = QStringLiteral("ceshi3图片测试0001");
    // The id and the category contain ' and %, which must pass through unchanged.
    const QString category = QStringLiteral("图片考类'%");
    const auto cleanUp = [&] {
        owner.exec(QStringLiteral("DELETE FROM 总题库 WHERE 发表号 = ?"), {id});
        owner.exec(QStringLiteral("DELETE FROM 考题库 WHERE 考类 = ?"), {category});
        owner.exec(QStringLiteral("DELETE FROM 考生表 WHERE 考类 = ?"), {category});
    };
    // Removes rows left by an earlier run before seeding.
    cleanUp();
    owner.exec(
        QStringLiteral("INSERT INTO 总题库 (发表号, 试卷号, 图片, 位图) VALUES (?, 'x', 'png', ?)"),
        {id, picture});
    owner.exec(QStringLiteral("INSERT INTO 考生表 (考类, 考试人, 密码) VALUES (?, 'k1', '')"),
               {category});
    owner.exec(QStringLiteral("INSERT INTO 考题库 (考类, 考试人, 发表号) VALUES (?, 'k1', ?)"),
               {category, id});
    TestEnv env;
    env.ctx.state.RemoteConnectionString = client_;
    // Logs in the examinee k1 with an empty password and keeps the token in ExamSession, which
    // LoadRemotePictureFile uses, as the forged-token case below shows.
    env.ctx.state.ExamSession = db_->callFunction(QStringLiteral("lanvik_examinee_login"),
                                                  {category, QStringLiteral("k1"), QString()})
                                    .value(0, QStringLiteral("会话"))
                                    .toString();
    const QString target = env.path(QStringLiteral("MyTempTu01.png"));
    ASSERT_TRUE(editing::LoadRemotePictureFile(env.ctx, id, target, 1));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), picture);
    file.close();
    // An unknown id returns false, and the file written by the previous call is no longer at
    // target.
    EXPECT_FALSE(editing::LoadRemotePictureFile(env.ctx, QStringLiteral("none'%"), target, 1));
    EXPECT_FALSE(QFile::exists(target));
    // Another token sees nothing of this set.
    env.ctx.state.ExamSession = QStringLiteral("forged");
    EXPECT_FALSE(editing::LoadRemotePictureFile(env.ctx, id, target, 1));
    cleanUp();
}

// Runs the admin tool to add a user with credibility 3. The new password goes in
// LANVIK_NEW_USER_PASSWORD and the owner's password in LANVIK_SERVER_PASSWORD. The new account
// must then log in with level 3, and its stored 密码 must differ from the plain password.
TEST_F(ServerFunctions, AdminToolAddsAnAccountWithAHashedPassword) {
    QProcess admin;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANVIK_NEW_USER_PASSWORD"), QStringLiteral("it's 秘密"));
    // The owner's password through the environment, never on the command line.
    QStringList ownerParts = owner_.split(u';');
    // Finds the first ;-separated part that starts with pwd= (any case, leading spaces allowed).
    // takeAt removes it from the joined string, and section after the first '=' keeps any '='
    // inside the password.
    const qsizetype pwd = ownerParts.indexOf(QRegularExpression(
        QStringLiteral("^\\s*pwd=.*"), QRegularExpression::CaseInsensitiveOption));
    ASSERT_GE(pwd, 0);
    environment.insert(QStringLiteral("LANVIK_SERVER_PASSWORD"),
                       ownerParts.takeAt(pwd).section(u'=', 1));
    admin.setProcessEnvironment(environment);
    admin.start(QStringLiteral(LANVIK_ADMIN),
                {QStringLiteral("server"), QStringLiteral("add-user"), ownerParts.join(u';'),
                 QStringLiteral("新用户'%"), QStringLiteral("--credibility"), QStringLiteral("3")});
    // Waits up to 60 seconds for the tool to exit.
    ASSERT_TRUE(admin.waitForFinished(60000));
    ASSERT_EQ(admin.exitCode(), 0) << admin.readAllStandardError().toStdString();
    const db::Rows row = db_->callFunction(
        QStringLiteral("lanvik_login"), {QStringLiteral("新用户'%"), QStringLiteral("it's 秘密")});
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row.integer(0, QStringLiteral("信誉度")), 3);
    db::PostgresConnection owner(owner_);
    EXPECT_NE(owner
                  .scalar(QStringLiteral("SELECT 密码 FROM 用户表 WHERE 用户号 = ?"),
                          {QStringLiteral("新用户'%")})
                  .toString(),
              QStringLiteral("it's 秘密"));
}
