/*
 * Checks the upload path for pictures. CheckPictureUpload looks at a chosen file and returns a
 * PictureUpload whose accepted flag, type, message and title describe the outcome.
 * StoreUploadedPicture then stores an accepted upload for the row's 发表号 and records its type in
 * the row's 图片 or 图片2 field. Small helpers map slots 1 and 2 to those field names and to temp view
 * files, and refuse blank keys.
 */
#include "records/PictureStore.h"

#include "support/TestEnv.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(PictureUpload, FilesAreCheckedForSizeAndType) {
    TestEnv env{TestEnv::Data::SchemaOnly};
    // At exactly 512000 bytes a file is accepted, while at 512001 it is refused with an empty type
    // and a message under a title. An extension outside jpg, gif, png and swf is refused with its
    // type still reported, and b.GIF shows the type comes back lowercased.
    const struct {
        const char* name;
        qint64 size;
        bool accepted;
        const char* type;
        const char* message;
        const char* title;
    } cases[] = {
        {"a.jpg", 512000, true, "jpg", "", ""},
        {"b.GIF", 100, true, "gif", "", ""},
        {"c.png", 1, true, "png", "", ""},
        {"d.swf", 20, true, "swf", "", ""},
        {"big.jpg", 512001, false, "",
         "图片文件不要大于500K，宽高比最好4:3附近，宽度像素最好在1600点以下。", "图片说明"},
        {"e.bmp", 100, false, "bmp", "文件类型有误，系统仅可上传 .jpg .gif .png .swf 型图型文件！",
         ""},
    };
    for (const auto& c : cases) {
        const QString path = env.path(u8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize gives each file its size without writing any data.
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        const editing::PictureUpload upload = editing::CheckPictureUpload(path);
        EXPECT_EQ(upload.accepted, c.accepted) << c.name;
        EXPECT_EQ(upload.type, u8(c.type)) << c.name;
        EXPECT_EQ(upload.message, u8(c.message)) << c.name;
        EXPECT_EQ(upload.title, u8(c.title)) << c.name;
    }
    // No file chosen, or a folder: refused without a message.
    for (const QString& path : {QString(), env.path(u8("missing.jpg")), env.path(QString())}) {
        const editing::PictureUpload upload = editing::CheckPictureUpload(path);
        EXPECT_FALSE(upload.accepted) << path.toStdString();
        EXPECT_TRUE(upload.message.isEmpty()) << path.toStdString();
    }
}

TEST(PictureUpload, SlotsKeysAndRows) {
    EXPECT_EQ(editing::PictureTypeColumn(1), u8("图片"));
    EXPECT_EQ(editing::PictureTypeColumn(2), u8("图片2"));
    EXPECT_EQ(editing::UploadKeyRefusal(QString()), u8("试题的发表ID号不能为空！请修改ID号！"));
    // A key starting with a space is refused like an empty one.
    EXPECT_EQ(editing::UploadKeyRefusal(u8(" K1")), u8("试题的发表ID号不能为空！请修改ID号！"));
    EXPECT_EQ(editing::UploadKeyRefusal(u8("单机用户K1")), QString());

    app::ProgramState state;
    state.TempPictureFile1 = u8("/t/one");
    state.TempPictureFile2 = u8("/t/two");
    // The type goes after a dot on the slot's temp file path.
    EXPECT_EQ(editing::PictureViewFile(state, 1, u8("png")), u8("/t/one.png"));
    EXPECT_EQ(editing::PictureViewFile(state, 2, u8("gif")), u8("/t/two.gif"));

    // A type of one space counts as no picture.
    editing::Record row{{u8("图片"), u8("jpg")}, {u8("图片2"), u8(" ")}};
    EXPECT_TRUE(editing::HasPicture(row, 1));
    EXPECT_FALSE(editing::HasPicture(row, 2));
    editing::ForgetPicture(row, 1);
    EXPECT_FALSE(editing::HasPicture(row, 1));
    EXPECT_EQ(row.value(u8("图片")), QString());
}

TEST(PictureUpload, StoringNamesTheTypeInTheRowOrSaysWhyNot) {
    TestEnv env{TestEnv::Data::SchemaOnly};
    const QString id = u8("单机用户K1");
    env.exec(u8("Insert Into 总题库 (发表号, 试卷号) Values (?, ?)"), {id, u8("P1")});
    const QString path = env.path(u8("p.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(100));
    file.close();
    const editing::PictureUpload upload = editing::CheckPictureUpload(path);
    ASSERT_TRUE(upload.accepted);

    editing::Record row{{u8("发表号"), id}};
    // An empty result means success; the slot 2 type lands in 图片2 and 位图2 holds all 100 bytes.
    EXPECT_EQ(editing::StoreUploadedPicture(env.ctx, row, upload, 2), QString());
    EXPECT_EQ(row.value(u8("图片2")), u8("png"));
    EXPECT_EQ(
        env.scalar(u8("Select length(位图2) From 总题库 Where 发表号 = ?"), {id}).toLongLong(),
        100);

    editing::Record missing{{u8("发表号"), u8("单机用户K2")}};
    // For a key without a 总题库 row the refusal text comes back and the row gains no type field.
    EXPECT_EQ(editing::StoreUploadedPicture(env.ctx, missing, upload, 1),
              u8("无法将当前图片文件存入数据库！或你取消了存储操作？"));
    EXPECT_FALSE(missing.contains(u8("图片")));
}

}  // namespace
