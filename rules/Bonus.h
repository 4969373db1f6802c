// The prices of the bonuses and the continues an advert may buy: plain rules the flow and the
// screens ask, so no view decides them.
#pragma once

#include <algorithm>
#include <climits>

namespace rules {

// A bonus costs its start price plus one step for each earlier use; never below 0 or past
// INT_MAX however high a saved level is.
constexpr int BonusPrice(int start, int level, int step) {
    const long long price = start + static_cast<long long>(level) * step;
    return static_cast<int>(std::clamp<long long>(price, 0, INT_MAX));
}

// An advert may buy a continue while fewer than `allowed` continues were taken in this game.
constexpr bool AdContinueAllowed(int continuesTaken, int allowed) {
    return continuesTaken < allowed;
}

}  // namespace rules
