#pragma once

#include "app/Context.h"
#include "db/Connection.h"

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

}  // namespace editing
