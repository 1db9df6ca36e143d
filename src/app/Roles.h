#pragma once

#include "app/ProgramState.h"

#include <QString>

namespace app {

// What the current user may do, decided by the user id (the roles of the maker "Qor", the
// author "Zur" and the examinee administrator "Gly") and the credibility (reviewers have 8 or
// more). The only place that knows the role names and the credibility levels of the rights; no
// database access.
class Roles {
public:
    Roles(QString userId, int credibility);
    static Roles of(const CurrentUserRecord& user);
    static Roles of(const ProgramState& state);

    // Own records (the owner compared without surrounding spaces and case), the maker, the
    // author and reviewers.
    bool mayModify(const QString& owner) const;
    // Credibility 8 or more: reviews papers and questions, sets their review fields and gold.
    bool isReviewer() const;
    // The author ("Zur").
    bool isAuthor() const;
    // The maker ("Qor") or the author ("Zur").
    bool isMakerOrAuthor() const;
    // Sees the technical fields of a question: the maker, the author and reviewers.
    bool isTechnicalUser() const;
    // Opens the SQL console: the author with reviewer credibility.
    bool mayUseSqlConsole() const;
    // Writes with the SQL console: the author with credibility 9 or more.
    bool mayWriteWithSqlConsole() const;
    // Sets any user's server password without the old one: the maker or the author with
    // reviewer credibility (the server checks it again from the session).
    bool mayResetPasswords() const;
    // Maintains other users' server profiles: the maker or the author with credibility 9.
    bool isProfileAdmin() const;
    // Writes the version row on the server and resets the local one: the author with
    // credibility 9.
    bool mayPublishVersion() const;
    // Sets a paper's codes on all its questions: the author and reviewers.
    bool mayNormalisePapers() const;
    // Opens the SQL console from the examinee login: the author with credibility 9.
    bool mayOpenConsoleFromExamLogin() const;
    // Maintains the exam categories: the maker or the author with reviewer credibility.
    bool mayManageExamCategories() const;
    // Maintains the examinees: the maker, the author or an exam administrator ("Gly") with
    // reviewer credibility.
    bool mayManageExaminees() const;

private:
    QString userId_;
    int credibility_ = 0;
};

}  // namespace app
