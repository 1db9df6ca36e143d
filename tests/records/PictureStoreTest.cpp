/*
 * Exercises the store that moves picture files into and out of the 位图 and 位图2 columns of the 总题库
 * row with a given 发表号. As the asserts show, slot 1 is 位图, slot 2 is 位图2, and ClearPicture's 3
 * means both. Each test starts from a schema-only database holding one question row whose key
 * contains a quote and a percent sign. It creates files in the test folder, calls the store
 * functions, then checks the column by its length or a NULL test. Refusals are checked through the
 * dialogs captured in env.dialogs, which must stay empty on success.
 */
#include "records/PictureStore.h"

#include "support/TestEnv.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

// A refusal's dialog text is the file path with one of these appended, so each starts with a space
// that separates it from the path; the texts are compared exactly.
const QString kTooBig = u8(" 此文件大于20M，已限制使用此文件！");
const QString kTooSmall = u8(" 此文件太小了，可能无数据，已限制使用此文件！");
const QString kLimitTitle = u8("限制使用：");

class PictureStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts with this one row and no pictures, so storing under any other key
        // meets the unsaved-question refusal.
        env.exec(u8("Insert Into 总题库 (发表号, 试卷号) Values (?, ?)"), {id, u8("P1")});
    }

    // A file of `size` zero bytes, made without writing them.
    QString sizedFile(const QString& name, qint64 size) {
        const QString path = env.path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_TRUE(file.resize(size));
        return path;
    }

    QString fileWith(const QString& name, const QByteArray& bytes) {
        const QString path = env.path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    static QByteArray contentsOf(const QString& path) {
        QFile file(path);
        // A missing or unreadable file reads as an empty array, which never equals the non-empty
        // contents the tests expect.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qint64 storedSize(const char* column) {
        // The column name is spliced in with arg, so only fixed names are passed here, while the
        // key is bound; length() of a blob is its byte count.
        return env
            .scalar(u8("Select length(%1) From 总题库 Where 发表号 = ?").arg(u8(column)), {id})
            .toLongLong();
    }

    bool storedIsNull(const char* column) {
        return env.scalar(u8("Select %1 Is Null From 总题库 Where 发表号 = ?").arg(u8(column)),
                          {id})
                   .toLongLong() == 1;
    }

    TestEnv env{TestEnv::Data::SchemaOnly};
    // Quotes and percent in an id must stay part of the value.
    const QString id = u8("单机用户K26C3N'%01");
};

TEST_F(PictureStoreTest, StoresAndLoadsBackTheExactBytes) {
    QByteArray bytes;
    // Multiplying by 7, which shares no factor with 256, cycles through every byte value, so the
    // round trip covers zero and high bytes.
    for (int i = 0; i < 1000; ++i) {
        bytes.append(static_cast<char>(i * 7 % 256));
    }
    const QString source = fileWith(u8("图.png"), bytes);
    ASSERT_TRUE(editing::StorePictureFile(env.ctx, id, source, 2));
    EXPECT_TRUE(storedIsNull("位图")) << "picture 2 must not touch picture 1";

    const QString target = env.path(u8("MyTempTu02.png"));
    ASSERT_TRUE(editing::LoadPictureFile(env.ctx, id, target, 2));
    EXPECT_EQ(contentsOf(target), bytes);
    EXPECT_TRUE(env.dialogs.shown.isEmpty());
}

TEST_F(PictureStoreTest, SizeLimitsAreInclusive) {
    // Cases sit on both sides of each limit: 9 bytes is refused as too small and 10 is stored,
    // kMaxPictureBytes is stored and one byte more is refused as too big, so both limits are
    // inclusive.
    const struct {
        qint64 size;
        bool stored;
        QString message;
    } cases[] = {
        {9, false, kTooSmall},
        {10, true, {}},
        {editing::kMaxPictureBytes, true, {}},
        {editing::kMaxPictureBytes + 1, false, kTooBig},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        env.dialogs.shown.clear();
        // Clearing the column each round means a NULL after a refusal proves this round stored
        // nothing.
        env.exec(u8("Update 总题库 Set 位图 = Null"));
        const QString path = sizedFile(u8("p%1.jpg").arg(c.size), c.size);

        EXPECT_EQ(editing::StorePictureFile(env.ctx, id, path, 1), c.stored);

        if (c.stored) {
            EXPECT_EQ(storedSize("位图"), c.size);
            EXPECT_TRUE(env.dialogs.shown.isEmpty());
        } else {
            EXPECT_TRUE(storedIsNull("位图"));
            ASSERT_EQ(env.dialogs.shown.size(), 1);
            EXPECT_EQ(env.dialogs.shown[0].text, path + c.message);
            EXPECT_EQ(env.dialogs.shown[0].title, kLimitTitle);
        }
        QFile::remove(path);
    }
}

TEST_F(PictureStoreTest, RefusedFileKeepsTheStoredPicture) {
    // The 64-byte picture must survive two refused stores: the 3-byte file is refused with a
    // dialog and the missing file without one, hence a single dialog in all.
    ASSERT_TRUE(editing::StorePictureFile(env.ctx, id, sizedFile(u8("ok.gif"), 64), 1));
    EXPECT_FALSE(editing::StorePictureFile(env.ctx, id, sizedFile(u8("tiny.gif"), 3), 1));
    EXPECT_FALSE(editing::StorePictureFile(env.ctx, id, env.path(u8("missing.gif")), 1));
    EXPECT_EQ(storedSize("位图"), 64);
    EXPECT_EQ(env.dialogs.shown.size(), 1) << "a missing file is refused silently";
}

TEST_F(PictureStoreTest, UnsavedQuestionIsToldAndNothingStored) {
    // The quote in the key must come back unchanged inside the brackets of the message.
    const QString unsaved = u8("新题'01");
    EXPECT_FALSE(editing::StorePictureFile(env.ctx, unsaved, sizedFile(u8("a.jpg"), 100), 1));
    ASSERT_EQ(env.dialogs.shown.size(), 1);
    EXPECT_EQ(env.dialogs.shown[0].text,
              u8("数据库中没有 [新题'01] 当前ID记录？必须先添加并保存记录，之后再保存图片数据！"));
    EXPECT_TRUE(env.dialogs.shown[0].title.isEmpty());
    // Counting over every row catches a store into any row, not only one under the unsaved key.
    EXPECT_EQ(env.scalar(u8("Select Count(*) From 总题库 Where 位图 Is Not Null")).toLongLong(), 0);
}

TEST_F(PictureStoreTest, ReadPictureFileGivesTheBytesOrNothing) {
    QByteArray bytes("unchanged");
    // Each failed read, whether of a missing file, an empty path or a folder, leaves the output
    // array as it was and shows no dialog.
    EXPECT_FALSE(editing::ReadPictureFile(env.ctx, env.path(u8("none.png")), bytes));
    EXPECT_FALSE(editing::ReadPictureFile(env.ctx, QString(), bytes));
    EXPECT_FALSE(editing::ReadPictureFile(env.ctx, env.dir.path(), bytes)) << "a folder";
    EXPECT_EQ(bytes, QByteArray("unchanged"));
    EXPECT_TRUE(env.dialogs.shown.isEmpty());

    // The explicit length keeps the leading zero byte, where a plain C string would end.
    const QByteArray data("\x00\x01\r\n\x1a\xff picture", 14);
    ASSERT_TRUE(editing::ReadPictureFile(env.ctx, fileWith(u8("raw.bin"), data), bytes));
    EXPECT_EQ(bytes, data) << "bytes are read raw, no text conversion";
}

TEST_F(PictureStoreTest, LoadingAMissingQuestionDeletesTheStaleTarget) {
    const QString target = fileWith(u8("MyTempTu01.jpg"), QByteArray("old picture"));
    // For a key with no row the call returns false and also deletes the old target file.
    EXPECT_FALSE(editing::LoadPictureFile(env.ctx, u8("不存在"), target, 1));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(PictureStoreTest, LoadingAnEmptyPictureLeavesTheTarget) {
    const QString target = fileWith(u8("MyTempTu01.jpg"), QByteArray("old picture"));
    // Unlike a missing row, a NULL column, an empty column or slot 7 returns false and leaves the
    // old target byte for byte.
    EXPECT_FALSE(editing::LoadPictureFile(env.ctx, id, target, 1)) << "NULL column";
    env.exec(u8("Update 总题库 Set 位图 = ? Where 发表号 = ?"), {QByteArray(""), id});
    EXPECT_FALSE(editing::LoadPictureFile(env.ctx, id, target, 1)) << "empty column";
    EXPECT_FALSE(editing::LoadPictureFile(env.ctx, id, target, 7)) << "no such picture";
    EXPECT_EQ(contentsOf(target), QByteArray("old picture"));
}

TEST_F(PictureStoreTest, LoadingReplacesAnExistingTarget) {
    ASSERT_TRUE(editing::StorePictureFile(env.ctx, id, fileWith(u8("n.png"), "new picture"), 1));
    // The target starts longer than the stored picture, so equal contents show it was replaced
    // whole rather than overwritten in part.
    const QString target = fileWith(u8("MyTempTu01.png"), QByteArray("an older and longer file"));
    ASSERT_TRUE(editing::LoadPictureFile(env.ctx, id, target, 1));
    EXPECT_EQ(contentsOf(target), QByteArray("new picture"));
}

TEST_F(PictureStoreTest, ClearPictureEmptiesTheChosenColumns) {
    const QString source = sizedFile(u8("c.jpg"), 32);
    const struct {
        int which;
        bool firstCleared;
        bool secondCleared;
    } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}, {4, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.which);
        ASSERT_TRUE(editing::StorePictureFile(env.ctx, id, source, 1));
        ASSERT_TRUE(editing::StorePictureFile(env.ctx, id, source, 2));
        EXPECT_TRUE(editing::ClearPicture(env.ctx, id, c.which));
        EXPECT_EQ(storedIsNull("位图"), c.firstCleared);
        EXPECT_EQ(storedIsNull("位图2"), c.secondCleared);
    }
    // For a missing key ClearPicture returns false with 3 and with 4 alike.
    EXPECT_FALSE(editing::ClearPicture(env.ctx, u8("不存在"), 3));
    EXPECT_FALSE(editing::ClearPicture(env.ctx, u8("不存在"), 4));
}

TEST_F(PictureStoreTest, RemoteLoadWithoutAServerFailsAndKeepsTheTarget) {
    // With no remote connection string the remote load fails and the target keeps its old bytes.
    env.ctx.state.RemoteConnectionString.clear();
    const QString target = fileWith(u8("KsTu.jpg"), QByteArray("old picture"));
    EXPECT_FALSE(editing::LoadRemotePictureFile(env.ctx, id, target, 1));
    EXPECT_EQ(contentsOf(target), QByteArray("old picture"));
}

}  // namespace
