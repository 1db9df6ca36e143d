#pragma once

// The review schedule of the wrong-question book: the SM-2 algorithm as P. A. Wozniak
// published it (1990). SM-2 rather than FSRS because its whole state is three numbers that
// follow from the answers alone, with fixed published constants: FSRS needs weights fitted
// to a large review log and a four-button rating that our single right/wrong click does not
// give; a fresh local bank has neither.
namespace records::sm2 {

struct State {
    int repetitions = 0;    // n: reviews in a row that were answered right
    int intervalDays = 0;   // I(n): days until the next review
    double easiness = 2.5;  // EF, never below 1.3
};

// The easiness every item starts with and the floor SM-2 keeps it above.
constexpr double kStartEasiness = 2.5;
constexpr double kMinEasiness = 1.3;

// One review with response quality q (0..5; below 3 is a failure). A failure starts the
// repetitions again (next interval 1 day) and leaves EF as it was; a success changes EF by
// 0.1 - (5 - q) * (0.08 + (5 - q) * 0.02) and sets I(1) = 1, I(2) = 6, I(n) = I(n-1) * EF,
// rounded up to whole days.
State review(State state, int quality);

// The quality of one answer: wrong 1; right within half the seconds allowed 5 (perfect),
// within the seconds allowed 4, slower 3 (recalled with serious difficulty). No time
// allowed counts as within it.
int qualityOf(bool right, int secondsTaken, int secondsAllowed);

}  // namespace records::sm2
