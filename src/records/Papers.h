#pragma once

#include "app/Context.h"
#include "app/Outcome.h"
#include "db/Connection.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Papers (试卷库): their owner and review date, the paper list of the program state, the
// counters of each paper and the order of its questions.
namespace records {

// "" when there is no row or on a database error.
QString PaperOwner(app::Context& ctx, const QString& paperId);
// 2000-01-01 when there is no row or no date.
QDateTime PaperReviewDate(app::Context& ctx, const QString& paperId);

// Reads every paper's id, name and total into the program state's paper list, after the
// placeholder entry; a list that cannot be read shows no papers rather than stale ones.
void LoadPaperList(app::Context& ctx);

// Recounts the nine counters of one paper, or of every paper, from its questions.
app::Outcome RecountPaper(app::Context& ctx, const QString& paperId);
app::Outcome RecountAllPapers(app::Context& ctx);
// The same on a connection at hand (a database being made); throws db::Error.
void RecountAllPapersOn(db::Connection& connection);
void RecountPaperOn(db::Connection& connection, const QString& paperId);

// Gives the paper's questions the order values 10, 20, 30, … by their order then key, in
// one statement; the number of questions renumbered, or nothing when the database refused
// the update (then no question changed).
std::optional<long> RenumberPaper(app::Context& ctx, const QString& paperId);

}  // namespace records
