// Fraction bound (docs/bet-search.md, "Fraction limits" and "The certificates
// of the fraction bound"): how far below its share L / n each row's stake can
// lie, and the lead stakes outside which those limits leave no profiting step.
#pragma once

#include "bet_search.h"

namespace stakecalc::detail::bet {

// How far below its share L / n a row's stake can lie: f = L / n - s.
struct FractionLimit {
    double gap = 0.0;    // f <= 1 - gap
    double below = 0.0;  // f >= -below
};

// Postcondition: for every lead stake 1 <= L < 2^31, -below <= f <= 1 - gap.
FractionLimit LimitFraction(double normalised) noexcept;

class FractionBound {
public:
    // On the first failure: raises search.least past the lead stakes the bound
    // rules out from below and skips those it rules out from above.
    std::int64_t Next(BetSearch& search, const BetFailure& failure) const noexcept;
};

}  // namespace stakecalc::detail::bet
