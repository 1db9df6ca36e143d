#pragma once

#include "app/Context.h"
#include "db/Connection.h"
#include "records/Sm2.h"

#include <QDate>
#include <QString>

// The wrong-question book (错题本): every question a user answered wrong, with its SM-2
// review state and the day it is due. A wrong answer puts a question in (or back to the
// start of its repetitions), due the next day; a right answer on or after the due day moves
// it further out; after kMasteredAfter right reviews in a row it leaves the book. Right
// answers before the due day change nothing, so that cramming does not push a question out.
namespace records {

constexpr int kMasteredAfter = 3;

struct BookEntry {
    bool present = false;
    sm2::State state;
    QDate due;
};

// The user's entry for a question; present false when the question is not in the book.
BookEntry ReadBookEntryOn(db::Connection& connection, const QString& userId,
                          const QString& questionId);
// Puts the entry back as it was read: removed when it was not present. Throws db::Error.
void RestoreBookEntryOn(db::Connection& connection, const QString& userId,
                        const QString& questionId, const BookEntry& entry);
// Applies one answer to the book (see above). Throws db::Error.
void ApplyAnswerToBookOn(db::Connection& connection, const QString& userId,
                         const QString& questionId, const QDate& day, int quality);

// Questions of the user due on or before `day`; 0 on a database error.
long DueCount(app::Context& ctx, const QString& userId, const QDate& day);
// Questions in the user's book; 0 on a database error.
long BookSize(app::Context& ctx, const QString& userId);
// The condition (without WHERE) that selects the user's due questions from 总题库.
QString DueCondition(const QString& userId, const QDate& day);

}  // namespace records
