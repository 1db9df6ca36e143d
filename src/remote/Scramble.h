#pragma once

#include <QString>

// The reversible scrambling of stored connection strings and the server password. The XOR
// step is its own inverse; the markers keep quote characters (and NUL, which the server's
// text type cannot hold) out of the stored text.
namespace remote {

QString Unscramble(const QString& text, int key);
QString Scramble(const QString& text, int key);

// The XOR step alone.
QString scrambleXor(const QString& text, int key);

}  // namespace remote
