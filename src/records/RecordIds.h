#pragma once

#include "app/Context.h"
#include "app/Outcome.h"

#include <QString>

// Keys of papers and questions: the owner's id, a compressed time stamp and a sequence
// number, readable to a person and unique in the local database.
namespace records {

// "0"/"00" -> "0", "1".."9" (or "01".."09") -> the digit, 10..23 -> A..N, 24..33 -> P..Y
// (no O), anything else "Z".
QString CompressDigit(const QString& number);
// Left(Trim(userId), 8) & century & year & month & day & hour, e.g. "单机用户K26C3N".
QString StampPrefix(const QString& userId, const QDateTime& now);

// "" (after a message) when the user has used up the 99 keys of this hour.
QString NewPaperId(app::Context& ctx, const QString& userId);
// "" (after a message) when the paper holds 9999 questions.
QString NewQuestionId(app::Context& ctx, const QString& userId, const QString& paperId);
QString NewFallbackQuestionId(app::Context& ctx, const QString& userId);
// The key a new question of `paperId` gets: a paper key, else a fallback key, until one is
// free in 总题库. "" only when no free key turns up for a few seconds (the clock stands).
QString ObtainQuestionKey(app::Context& ctx, const QString& paperId);

// Gives the question `oldId` the key `newId`, with everything that points at it (the users'
// current question, exam items, the export table), in one transaction. NotFound when the
// question has no row (then nothing changed).
app::Outcome RenameQuestionKey(app::Context& ctx, const QString& oldId, const QString& newId);

}  // namespace records
