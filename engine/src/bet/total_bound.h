// Total bound (docs/bet-search.md, "Where each shortcut applies"): no step
// whose total lies below B / (1 + u - B), B the sum of 1 / d, profits.
#pragma once

#include "bet_search.h"

namespace stakecalc::detail::bet {

class TotalBound {
public:
    explicit TotalBound(const LeadRows& rows) noexcept;

    // Whether a step of this total may profit.
    bool Allows(double total) const noexcept { return !(total < leastTotal_); }

    // Monotone: every lower lead stake has a total at most this step's.
    std::int64_t Next(const BetSearch& search, const BetFailure& failure) const noexcept {
        const bool allows = Allows(static_cast<double>(failure.step.total));
        return allows ? failure.leadStake : search.least - 1;
    }

private:
    double leastTotal_;  // +inf when no step profits
};

}  // namespace stakecalc::detail::bet
