/*
 * Moves picture bytes between files on disk and the 位图/位图2 columns of 总题库, both locally and from
 * the server, and applies the editor's upload checks. Storing runs StoreUploadedPicture, then
 * StorePictureFile, then ReadPictureFile; a refusal at any step ends the chain with false or a
 * message. Loading reads one row and hands its bytes to WriteWhole, so the target is replaced only
 * by a complete file. Each database call runs on a connection given the 20-second timeout. A
 * db::Error is logged and turned into false, except in LoadPictureFileFrom, which leaves it to its
 * caller.
 */
#include "records/PictureStore.h"

#include "app/Log.h"

#include "db/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <optional>
#include <utility>

namespace editing {

namespace {

// Set on each connection this file opens, so a stalled database ends in a db::Error that is caught
// below rather than a hang.
constexpr int kCommandTimeoutSeconds = 20;

// The two columns of one picture: type holds the picture's file type, bytes holds its data.
struct PictureColumns {
    QString type;
    QString bytes;
};

// 1 gives 图片/位图 and 2 gives 图片2/位图2. Any other number, 3 included, gives nothing, so the store and
// load functions refuse it before touching the database.
std::optional<PictureColumns> ColumnsOf(int which) {
    switch (which) {
        case 1:
            return PictureColumns{QStringLiteral("图片"), QStringLiteral("位图")};
        case 2:
            return PictureColumns{QStringLiteral("图片2"), QStringLiteral("位图2")};
        default:
            return std::nullopt;
    }
}

// Returns the same connection it was given, so it can wrap ctx.openLocal() or ctx.openRemote()
// inline.
db::ConnectionPtr OpenWithTimeout(db::ConnectionPtr connection) {
    connection->setTimeoutSeconds(kCommandTimeoutSeconds);
    return connection;
}

// Top 1 keeps the result to at most one row; any row at all means the key exists.
bool QuestionExists(db::Connection& connection, const QString& id) {
    return !connection
                .query(QStringLiteral("Select Top 1 发表号 From 总题库 Where( 发表号 = ? )"), {id})
                .isEmpty();
}

// A reader of the target never sees half a picture: the bytes land in a temporary file
// that replaces the target only when complete.
bool WriteWhole(const QString& target, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file next to target, and nothing replaces target until
    // commit.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // On a short write the temporary file is discarded, so the old target survives intact.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The path comes first, so the reason text reads directly after the file name.
void LimitMessage(Context& ctx, const QString& path, const QString& reason) {
    ctx.dialogs.message(path + reason, QStringLiteral("限制使用："));
}

}  // namespace

bool ReadPictureFile(Context& ctx, const QString& path, QByteArray& bytes) {
    const QFileInfo info(path);
    // An empty path, a directory or a missing file is refused silently; only the size refusals
    // below show a message.
    if (path.isEmpty() || !info.isFile()) {
        return false;
    }
    const qint64 size = info.size();
    // A file over kMaxPictureBytes or under kMinPictureBytes is refused: a 9-byte or a 25 MB file
    // fails, while a 10-byte file passes.
    if (size > kMaxPictureBytes) {
        LimitMessage(ctx, path, QStringLiteral(" 此文件大于20M，已限制使用此文件！"));
        return false;
    }
    if (size < kMinPictureBytes) {
        LimitMessage(ctx, path, QStringLiteral(" 此文件太小了，可能无数据，已限制使用此文件！"));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray data = file.readAll();
    // A file that changed size since it was measured is not the file that was checked.
    if (data.size() != size) {
        return false;
    }
    // Moved in only on success, so the caller's bytes are untouched on every false path.
    bytes = std::move(data);
    return true;
}

bool StorePictureFile(Context& ctx, const QString& id, const QString& path, int which) {
    // which is checked before any connection is opened, so a bad number costs no database work.
    const std::optional<PictureColumns> columns = ColumnsOf(which);
    if (!columns) {
        return false;
    }
    try {
        const db::ConnectionPtr connection = OpenWithTimeout(ctx.openLocal());
        // An Update on a missing key would change nothing; checking first lets the user be told to
        // save the question before storing its picture.
        if (!QuestionExists(*connection, id)) {
            ctx.dialogs.message(
                QStringLiteral("数据库中没有 [") + id +
                QStringLiteral("] 当前ID记录？必须先添加并保存记录，之后再保存图片数据！"));
            return false;
        }
        QByteArray bytes;
        // The file is read only after the row check, and inside the try, so a failed connection
        // still ends in false.
        if (!ReadPictureFile(ctx, path, bytes)) {
            return false;
        }
        // Only the bytes column is written; StoreUploadedPicture sets the type column. The result
        // is true when at least one row changed.
        return connection->exec(QStringLiteral("Update 总题库 Set ") + columns->bytes +
                                    QStringLiteral(" = ? Where( 发表号 = ? )"),
                                {bytes, id}) > 0;
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "StorePictureFile", error);
        return false;
    }
}

bool ClearPicture(Context& ctx, const QString& id, int which) {
    // Builds the Set list from which: 1 gives 位图, 2 gives 位图2, and 3 gives "位图 = NULL, 位图2 =
    // NULL".
    QStringList cleared;
    if (which == 1 || which == 3) {
        cleared << QStringLiteral("位图 = NULL");
    }
    if (which == 2 || which == 3) {
        cleared << QStringLiteral("位图2 = NULL");
    }
    try {
        const db::ConnectionPtr connection = OpenWithTimeout(ctx.openLocal());
        // With nothing to clear, the result only reports whether the question row exists, and
        // nothing is changed.
        if (cleared.isEmpty()) {
            return QuestionExists(*connection, id);
        }
        // Only the bytes columns are set to NULL; the 图片/图片2 type columns are left as they are.
        return connection->exec(QStringLiteral("Update 总题库 Set ") +
                                    cleared.join(QStringLiteral(", ")) +
                                    QStringLiteral(" Where( 发表号 = ? )"),
                                {id}) > 0;
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "ClearPicture", error);
        return false;
    }
}

bool LoadPictureFileFrom(db::Connection& connection, const QString& id, const QString& target,
                         int which) {
    const std::optional<PictureColumns> columns = ColumnsOf(which);
    if (!columns) {
        return false;
    }
    // Selects the key, type and bytes of at most one row; only the bytes column is read
    // afterwards.
    const db::Rows rows =
        connection.query(QStringLiteral("Select Top 1  发表号,") + columns->type + u',' +
                             columns->bytes + QStringLiteral("  From 总题库 Where( 发表号 = ? )"),
                         {id});
    // When there is no row for the key, an existing target is deleted so an earlier question's
    // picture is not shown for this one.
    if (rows.size() != 1) {
        if (QFileInfo::exists(target)) {
            QFile::remove(target);
        }
        return false;
    }
    const QVariant stored = rows.value(0, columns->bytes);
    // A NULL column and an empty blob both become an empty array, which returns false and leaves
    // target as it was.
    const QByteArray bytes = stored.isNull() ? QByteArray() : stored.toByteArray();
    return !bytes.isEmpty() && WriteWhole(target, bytes);
}

bool LoadPictureFile(Context& ctx, const QString& id, const QString& target, int which) {
    try {
        // Opens the local connection with the timeout and turns a db::Error into a logged false.
        return LoadPictureFileFrom(*OpenWithTimeout(ctx.openLocal()), id, target, which);
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "LoadPictureFile", error);
        return false;
    }
}

// Any which other than 1, 3 included, maps to 图片2.
QString PictureTypeColumn(int which) {
    return which == 1 ? QStringLiteral("图片") : QStringLiteral("图片2");
}

// Appends the type as the extension: which 1 with type "png" gives TempPictureFile1 + ".png".
QString PictureViewFile(const app::ProgramState& state, int which, const QString& type) {
    return (which == 1 ? state.TempPictureFile1 : state.TempPictureFile2) + QStringLiteral(".") +
           type;
}

QString PictureFileFilter() {
    return QStringLiteral("图片 (*.jpg *.gif *.png *.swf);;所有文件 (*)");
}

// A plain string comparison: any key that sorts before "0", the empty key among them, gets the
// refusal. A key such as "A12" passes with an empty result.
QString UploadKeyRefusal(const QString& key) {
    return key < QStringLiteral("0") ? QStringLiteral("试题的发表ID号不能为空！请修改ID号！")
                                     : QString();
}

PictureUpload CheckPictureUpload(const QString& path) {
    PictureUpload upload;
    // The path goes into the verdict before any check, so the caller has it whichever way the
    // checks end.
    upload.path = path;
    const QFileInfo file(path);
    // With no file, accepted stays false and message stays empty; the caller can tell this apart
    // from a refusal.
    if (path.isEmpty() || !file.isFile()) {
        return upload;
    }
    // Size is checked before type, and only this refusal sets a title.
    if (file.size() > kMaxUploadBytes) {
        upload.message =
            QStringLiteral("图片文件不要大于500K，宽高比最好4:3附近，宽度像素最好在1600点以下。");
        upload.title = QStringLiteral("图片说明");
        return upload;
    }
    // Takes the last three characters lower-cased: "photo.JPG" gives "jpg", while "photo.jpeg"
    // gives "peg" and is refused below.
    upload.type = path.right(3).toLower();
    if (!QStringList{QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("png"),
                     QStringLiteral("swf")}
             .contains(upload.type)) {
        upload.message =
            QStringLiteral("文件类型有误，系统仅可上传 .jpg .gif .png .swf 型图型文件！");
        return upload;
    }
    upload.accepted = true;
    return upload;
}

QString AcceptedPictureType(const QString& name, qint64 size, QString& message) {
    // Takes the text after the last dot: "scan.JPEG" gives "jpeg", which is mapped to "jpg". A
    // name without a dot yields the whole name, which the type check refuses.
    QString type = name.section(u'.', -1).toLower();
    if (type == QStringLiteral("jpeg")) {
        type = QStringLiteral("jpg");
    }
    // Unlike CheckPictureUpload, the lower limit applies here too: a 5-byte picture and one of
    // 600000 bytes both get the size message and an empty type.
    if (size < kMinPictureBytes || size > kMaxUploadBytes) {
        message =
            QStringLiteral("图片文件不要大于500K，宽高比最好4:3附近，宽度像素最好在1600点以下。");
        return {};
    }
    if (!QStringList{QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("png"),
                     QStringLiteral("swf")}
             .contains(type)) {
        message = QStringLiteral("文件类型有误，系统仅可上传 .jpg .gif .png .swf 型图型文件！");
        return {};
    }
    return type;
}

QString StoreUploadedPicture(Context& ctx, Record& row, const PictureUpload& upload, int which) {
    // A refused upload and a failed store share one message. The row is changed only after the
    // bytes are stored, so a failure leaves it as it was.
    if (!upload.accepted ||
        !StorePictureFile(ctx, row.value(QStringLiteral("发表号")), upload.path, which)) {
        return QStringLiteral("无法将当前图片文件存入数据库！或你取消了存储操作？");
    }
    // Records the type in the row's 图片/图片2 column; the database learns it only when the caller
    // saves the row.
    row.insert(PictureTypeColumn(which), upload.type);
    return QString();
}

bool HasPicture(const Record& row, int which) {
    // Compares as strings against one space: an empty or blank type counts as no picture, while
    // "jpg" counts as one.
    return row.value(PictureTypeColumn(which)) > QStringLiteral(" ");
}

void ForgetPicture(Record& row, int which) {
    row.insert(PictureTypeColumn(which), QString());
}

bool LoadRemotePictureFile(Context& ctx, const QString& id, const QString& target, int which) {
    // which is checked locally before the server is contacted.
    if (!ColumnsOf(which)) {
        return false;
    }
    try {
        // The server hands out pictures of the examinee's own set only.
        const db::Rows rows = OpenWithTimeout(ctx.openRemote())
                                  ->callFunction(QStringLiteral("lanvik_exam_picture"),
                                                 {ctx.state.ExamSession, id, which});
        // As in the local load, anything but exactly one row deletes the target so no stale
        // picture is shown.
        if (rows.size() != 1) {
            if (QFileInfo::exists(target)) {
                QFile::remove(target);
            }
            return false;
        }
        const QVariant stored = rows.value(0, 1);
        const QByteArray bytes = stored.isNull() ? QByteArray() : stored.toByteArray();
        return !bytes.isEmpty() && WriteWhole(target, bytes);
    } catch (const db::Error& error) {
        app::log::caught(app::log::records(), "LoadRemotePictureFile", error);
        return false;
    }
}

}  // namespace editing
