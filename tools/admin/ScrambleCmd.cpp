/*
 * Runs scramble: prints TEXT scrambled, or unscrambled with --unscramble, using the key from the
 * settings.
 */
#include "Commands.h"

#include "app/Settings.h"
#include "remote/Scramble.h"

namespace admin {

int scramble(const QStringList& args) {
    QStringList rest = args;
    // removeAll drops every copy of the flag, so repeating it does no harm.
    const bool reverse = rest.removeAll(QStringLiteral("--unscramble")) > 0;
    if (rest.size() != 1) {
        err(QStringLiteral("usage: lanvik-admin scramble TEXT [--unscramble]"));
        return 2;
    }
    const int key = app::Settings::load().scrambleKey;
    out(reverse ? remote::Unscramble(rest.first(), key) : remote::Scramble(rest.first(), key));
    return 0;
}

}  // namespace admin
