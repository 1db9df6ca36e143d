/*
 * Implements the SM-2 step for one review and maps a right/wrong answer and its timing to a
 * quality. The scheduler feeds qualityOf's result into review.
 */
#include "records/Sm2.h"

#include <algorithm>
#include <cmath>

namespace records::sm2 {

namespace {

constexpr int kPassQuality = 3;
constexpr int kBestQuality = 5;

}  // namespace

State review(State state, int quality) {
    // Out-of-range qualities are clamped: 7 counts as 5 and -2 counts as 0.
    quality = std::clamp(quality, 0, kBestQuality);
    if (quality < kPassQuality) {
        state.repetitions = 0;
        state.intervalDays = 1;
        return state;
    }
    // EF change by quality: q=5 adds 0.1, q=4 adds 0.1 - 1 * (0.08 + 0.02) = 0, q=3 adds 0.1 - 2 *
    // (0.08 + 0.04) = -0.14.
    const double miss = kBestQuality - quality;
    state.easiness = std::max(kMinEasiness, state.easiness + (0.1 - miss * (0.08 + miss * 0.02)));
    state.repetitions += 1;
    if (state.repetitions == 1) {
        state.intervalDays = 1;
    } else if (state.repetitions == 2) {
        state.intervalDays = 6;
    } else {
        // A small tolerance keeps 6 * 2.5 at 15 days rather than letting a last bit round it
        // up to 16.
        state.intervalDays =
            static_cast<int>(std::ceil(state.intervalDays * state.easiness - 1e-9));
    }
    return state;
}

int qualityOf(bool right, int secondsTaken, int secondsAllowed) {
    if (!right) {
        return 1;
    }
    // With 60 seconds allowed: 30 s gives 5, 45 s gives 4, 70 s gives 3. With 0 allowed, any right
    // answer gives 4.
    if (secondsAllowed <= 0 || secondsTaken * 2 <= secondsAllowed) {
        return secondsAllowed <= 0 ? 4 : 5;
    }
    return secondsTaken <= secondsAllowed ? 4 : 3;
}

}  // namespace records::sm2
