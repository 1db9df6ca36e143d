#pragma once

#include <QString>

// Which of the main window's hidden tools a user may open. The role is in the user id.
namespace study {

// The maker ("Qor") and the author ("Zur").
bool IsMakerOrAuthor(const QString& userId);
// Who sees the technical fields of a question: the maker, the author and reviewers
// (credibility 8 or more).
bool IsTechnicalUser(const QString& userId, int credibility);
// The SQL console: the author with reviewer credibility (8 or more).
bool MayOpenSqlConsole(const QString& userId, int credibility);
// A current paper exists when its id reaches two spaces.
bool HasCurrentPaper(const QString& paperId);

}  // namespace study
