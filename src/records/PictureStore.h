#pragma once

#include "app/Context.h"
#include "db/Connection.h"
#include "records/EditSet.h"

#include <QByteArray>
#include <QString>

// Moving picture bytes between files and the picture columns of a question (位图 / 位图2).
// `which` 1 is the first picture, 2 the second; clearing also takes 3 for both.
namespace editing {

using app::Context;

constexpr qint64 kMinPictureBytes = 10;
constexpr qint64 kMaxPictureBytes = 20971520;  // 20 MiB: a picture is held whole in memory

// The whole file, unchanged. A missing file is false without a message; a file outside the
// size limits is refused with a message.
bool ReadPictureFile(Context& ctx, const QString& path, QByteArray& bytes);

// Stores the file into the question's picture column. The question must be saved first
// (message otherwise); a refused file leaves the stored picture as it was. The editor sets
// 图片/图片2 itself.
bool StorePictureFile(Context& ctx, const QString& id, const QString& path, int which);

// Empties 位图 (1), 位图2 (2) or both (3); any other number changes nothing. False when the
// question has no row.
bool ClearPicture(Context& ctx, const QString& id, int which);

// Writes the stored picture to `target` (replacing it atomically). Without a question row
// the target is deleted, so no stale picture is shown; without stored bytes, or on an error,
// it stays as it was.
bool LoadPictureFile(Context& ctx, const QString& id, const QString& target, int which);
// The same from the server (the networked exam's pictures).
bool LoadRemotePictureFile(Context& ctx, const QString& id, const QString& target, int which);
// The same on a connection the caller opened; throws db::Error.
bool LoadPictureFileFrom(db::Connection& connection, const QString& id, const QString& target,
                         int which);

// ---- the editor's upload rules ----------------------------------------------------------------

// An uploaded file is at most this large (the message says 500K).
constexpr qint64 kMaxUploadBytes = 512000;

// The question's column that names the type of picture `which` (1 图片, 2 图片2).
QString PictureTypeColumn(int which);
// The file the editor shows picture `which` of type `type` from.
QString PictureViewFile(const app::ProgramState& state, int which, const QString& type);
// The file dialog's filter of the picture types.
QString PictureFileFilter();

// The refusal of an upload to the question `key` before a file is chosen: a question needs
// its key first. Empty when the upload may go on.
QString UploadKeyRefusal(const QString& key);

// The verdict on a chosen file. Refused without a message when no file was chosen.
struct PictureUpload {
    bool accepted = false;
    QString path;
    // The stored type: the last three letters of the name, lower case.
    QString type;
    QString message;
    QString title;
};
// At most kMaxUploadBytes, and one of .jpg .gif .png .swf.
PictureUpload CheckPictureUpload(const QString& path);

// The same rules for picture bytes taken from a document (its name gives the type, "jpeg"
// counts as jpg): the stored type, or "" with the reason in `message` when refused.
QString AcceptedPictureType(const QString& name, qint64 size, QString& message);

// Stores an accepted upload into picture `which` of the saved question `row` and names its
// type in the row's type column; the caller saves the row. The message when the database
// refused the bytes (the row is left unchanged), empty when stored.
QString StoreUploadedPicture(Context& ctx, Record& row, const PictureUpload& upload, int which);

// Whether the row names a type for picture `which`.
bool HasPicture(const Record& row, int which);
// Empties the type column of picture `which` in the row; the caller saves the row and then
// clears the bytes with ClearPicture.
void ForgetPicture(Record& row, int which);

}  // namespace editing
