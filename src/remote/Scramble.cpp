/*
 * Reversibly masks text by XOR with a key stream from a keyed generator, then escapes any
 * apostrophe, double quote or NUL in the masked output into fixed markers so the result can be
 * stored as text. Scramble masks then escapes; Unscramble restores the markers first and then
 * applies the same XOR, which undoes itself because the same key replays the same stream.
 */
#include "remote/Scramble.h"

#include <cstdint>

namespace remote {

namespace {

const QString apostropheMarker = QStringLiteral("жΞD∮yж");
const QString quoteMarker = QStringLiteral("жΞS∮yж");
const QString nulMarker = QStringLiteral("жΞN∮yж");

// A 24-bit linear congruential generator seeded by the (negated) key: deterministic on
// every platform, which is all the scrambling needs.
class KeyedGenerator {
public:
    explicit KeyedGenerator(int key)
        : state_(static_cast<std::uint32_t>(-static_cast<std::int64_t>(key)) & mask) {}
    double next() {
        state_ = (state_ * 1140671485u + 12820163u) & mask;
        return static_cast<double>(state_) / 16777216.0;
    }

private:
    static constexpr std::uint32_t mask = 0xFFFFFF;
    std::uint32_t state_;
};

}  // namespace

QString scrambleXor(const QString& text, int key) {
    KeyedGenerator generator(key);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // next() lies in [0,1), so each mask is 30 to 99. Example: key 1 starts the state at
        // 0xFFFFFF, giving 12999366 and a first mask of 84.
        const auto k = static_cast<char16_t>(static_cast<int>(generator.next() * 70) + 30);
        out += QChar(static_cast<char16_t>(c.unicode() ^ k));
    }
    return out;
}

QString Unscramble(const QString& text, int key) {
    QString unmarked = text;
    // Markers are turned back into characters before the XOR, the reverse of Scramble's order.
    unmarked.replace(apostropheMarker, QStringLiteral("'"));
    unmarked.replace(quoteMarker, QStringLiteral("\""));
    unmarked.replace(nulMarker, QString(QChar(u'\0')));
    return scrambleXor(unmarked, key);
}

QString Scramble(const QString& text, int key) {
    const QString mixed = scrambleXor(text, key);
    QString out;
    out.reserve(mixed.size());
    for (const QChar c : mixed) {
        if (c == u'\'') {
            out += apostropheMarker;
        } else if (c == u'"') {
            out += quoteMarker;
        } else if (c == u'\0') {
            out += nulMarker;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace remote
