#include "db/Error.h"
#include "db/PostgresConnection.h"
#include "records/PictureStore.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

// The server's functions and rights, seen from the client role. Needs the throw-away server
// with its test accounts (scripts/pg-local.sh); skipped without it.
namespace {

class ServerFunctions : public ::testing::Test {
protected:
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
}

TEST_F(ServerFunctions, ClientCannotReadHashesNorChangeTables) {
    EXPECT_THROW(db_->query(QStringLiteral("SELECT 密码 FROM 用户表")), db::Error);
    EXPECT_THROW(db_->query(QStringLiteral("SELECT * FROM 用户表")), db::Error);
    EXPECT_THROW(db_->exec(QStringLiteral("ALTER TABLE 用户表 ADD COLUMN x integer")), db::Error);
    EXPECT_THROW(db_->exec(QStringLiteral("DROP TABLE 考题库")), db::Error);
    EXPECT_TRUE(db_->isUsable());
    EXPECT_GE(db_->query(QStringLiteral("SELECT 用户号, 信誉度 FROM 用户表")).size(), 1);
}

TEST_F(ServerFunctions, ResultCodes) {
    const auto code = [this](const char* function, const db::Params& args) {
        return db_->callFunction(QString::fromLatin1(function), args).value(0, 0).toInt();
    };
    EXPECT_EQ(code("tongji_shijuan", {QStringLiteral("no-such-paper")}), -1);
    EXPECT_EQ(code("lanvik_change_password",
                   {QStringLiteral("nobody"), QStringLiteral("x"), QStringLiteral("newpass1")}),
              0);
    EXPECT_EQ(code("lanvik_change_password",
                   {QStringLiteral("ceshi6"), QStringLiteral("wrong"), QStringLiteral("newpass1")}),
              1);
    EXPECT_EQ(code("lanvik_examinee_login",
                   {QStringLiteral("无此考类"), QStringLiteral("nobody"), QStringLiteral("x")}),
              0);
    // A wrong password uploads nothing.
    db::Params upload{QStringLiteral("ceshi3"), QStringLiteral("wrong"),
                      QStringLiteral("ceshi3K26C3N01"), QStringLiteral("名称"),
                      QStringLiteral("ceshi3")};
    for (int i = 0; i < 8; ++i) {
        upload << QString();
    }
    for (int i = 0; i < 9; ++i) {
        upload << 30;
    }
    upload << 1 << 1 << 0 << 0 << 0;
    EXPECT_EQ(code("shangchuan_shijuan", upload), -1);
    EXPECT_EQ(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM 试卷库 WHERE 编号 = ?"),
                          {QStringLiteral("ceshi3K26C3N01")})
                  .toInt(),
              0);
    EXPECT_THROW(db_->callFunction(
                     QStringLiteral("xiazai_shijuan"),
                     {QStringLiteral("ceshi3"), QStringLiteral("wrong"), QStringLiteral("x"), 0}),
                 db::Error);
}

TEST_F(ServerFunctions, RemotePictureComesBackByteForByte) {
    QByteArray picture(70000, '\0');
    for (int i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<char>(i * 7);
    }
    db::PostgresConnection owner(owner_);
    const QString id = QStringLiteral("ceshi3图片测试0001");
    owner.exec(QStringLiteral("DELETE FROM 总题库 WHERE 发表号 = ?"), {id});
    owner.exec(
        QStringLiteral("INSERT INTO 总题库 (发表号, 试卷号, 图片, 位图) VALUES (?, 'x', 'png', ?)"),
        {id, picture});
    TestEnv env;
    env.ctx.state.RemoteConnectionString = client_;
    const QString target = env.path(QStringLiteral("MyTempTu01.png"));
    ASSERT_TRUE(editing::LoadRemotePictureFile(env.ctx, id, target, 1));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), picture);
    EXPECT_FALSE(editing::LoadRemotePictureFile(env.ctx, QStringLiteral("none'%"), target, 1));
    EXPECT_FALSE(QFile::exists(target));
    owner.exec(QStringLiteral("DELETE FROM 总题库 WHERE 发表号 = ?"), {id});
}

TEST_F(ServerFunctions, AdminToolAddsAnAccountWithAHashedPassword) {
    QProcess admin;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANVIK_NEW_USER_PASSWORD"), QStringLiteral("it's 秘密"));
    admin.setProcessEnvironment(environment);
    admin.start(QStringLiteral(LANVIK_ADMIN),
                {QStringLiteral("server"), QStringLiteral("add-user"), owner_,
                 QStringLiteral("新用户'%"), QStringLiteral("--credibility"), QStringLiteral("3")});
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
