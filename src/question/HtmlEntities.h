#pragma once

// HTML character references: decoding them in text and attribute values, and escaping text
// for the stored form. An internal header of the rich text reader in question/.

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

namespace richtext::detail {

// Reads "&#NNN;" / "&#xHH;" / "&name;" at `at` (which holds '&'). Returns the decoded text and
// moves `at` past the reference, or nothing when there is no reference.
std::optional<QString> readEntity(QStringView text, qsizetype& at);

// The text with its references decoded; an '&' that starts none stays literal text.
QString decodeEntities(QStringView text);

// The text with &, < and > escaped as entities.
QString escapeText(QStringView text);

// An ASCII digit in base 10 or 16 (either case).
bool isAsciiDigit(QChar c, int base);

}  // namespace richtext::detail
