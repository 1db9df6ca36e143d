/*
 * Decides each right from two values fixed at construction: the user id, compared exactly against
 * three fixed ids, and the credibility, compared against two thresholds (8 and 9). Each right
 * combines these role tests with a threshold. Nothing reads the database, so a Roles built from a
 * CurrentUserRecord or from the state's current user can be asked any number of times.
 */
#include "app/Roles.h"

#include "app/Text.h"

#include <utility>

namespace app {

namespace {

const QString kMaker = QStringLiteral("Qor");
const QString kAuthor = QStringLiteral("Zur");
const QString kExamAdministrator = QStringLiteral("Gly");
constexpr int kReviewerCredibility = 8;
constexpr int kConsoleWriterCredibility = 9;

}  // namespace

Roles::Roles(QString userId, int credibility)
    : userId_(std::move(userId)), credibility_(credibility) {}

Roles Roles::of(const CurrentUserRecord& user) {
    return Roles(user.UserId, user.Credibility);
}

Roles Roles::of(const ProgramState& state) {
    return of(state.CurrentUser);
}

bool Roles::mayModify(const QString& owner) const {
    // Only the owner is trimmed, and both sides are upper-cased, so owner "  abc " matches user id
    // "ABC"; the role tests below compare the user id exactly, case included.
    return text::trimSpaces(owner).toUpper() == userId_.toUpper() || isMakerOrAuthor() ||
           isReviewer();
}

bool Roles::isReviewer() const {
    // Credibility 8 passes and 7 does not.
    return credibility_ >= kReviewerCredibility;
}

bool Roles::isAuthor() const {
    return userId_ == kAuthor;
}

bool Roles::isMakerOrAuthor() const {
    return userId_ == kMaker || isAuthor();
}

bool Roles::isTechnicalUser() const {
    return isMakerOrAuthor() || isReviewer();
}

bool Roles::mayUseSqlConsole() const {
    // Opening needs only credibility 8, but writing (next method) needs 9, so an author at 8 may
    // read but not write.
    return isAuthor() && isReviewer();
}

bool Roles::mayWriteWithSqlConsole() const {
    return isAuthor() && credibility_ >= kConsoleWriterCredibility;
}

bool Roles::mayResetPasswords() const {
    return isMakerOrAuthor() && isReviewer();
}

bool Roles::isProfileAdmin() const {
    return isMakerOrAuthor() && credibility_ >= kConsoleWriterCredibility;
}

bool Roles::mayPublishVersion() const {
    return isAuthor() && credibility_ >= kConsoleWriterCredibility;
}

bool Roles::mayNormalisePapers() const {
    return isAuthor() || isReviewer();
}

bool Roles::mayOpenConsoleFromExamLogin() const {
    return isAuthor() && credibility_ >= kConsoleWriterCredibility;
}

bool Roles::mayManageExamCategories() const {
    return isMakerOrAuthor() && isReviewer();
}

bool Roles::mayManageExaminees() const {
    // The parentheses make reviewer credibility required for all three ids; without them the
    // administrator id alone would pass.
    return (isMakerOrAuthor() || userId_ == kExamAdministrator) && isReviewer();
}

}  // namespace app
