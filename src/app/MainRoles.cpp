/*
 * Decides from the user id and credibility which hidden tools may open; "Qor" and "Zur" are fixed
 * ids.
 */
#include "app/MainRoles.h"

#include "app/Text.h"

namespace study {

bool IsMakerOrAuthor(const QString& userId) {
    return userId == QStringLiteral("Qor") || userId == QStringLiteral("Zur");
}

bool IsTechnicalUser(const QString& userId, int credibility) {
    return IsMakerOrAuthor(userId) || credibility >= 8;
}

bool MayOpenSqlConsole(const QString& userId, int credibility) {
    return userId == QStringLiteral("Zur") && credibility >= 8;
}

bool HasCurrentPaper(const QString& paperId) {
    // This is a string comparison: "" and " " sort below two spaces and give false, while "P1"
    // gives true.
    return paperId >= QStringLiteral("  ");
}

}  // namespace study
