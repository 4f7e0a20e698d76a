// The skip every failing step allows, last in Bet's list, and the gallop it
// and the search's start share.
#pragma once

#include <cstdint>

#include "bet_search.h"
#include "lead_steps.h"
#include "number_theory.h"

namespace stakecalc::detail::bet {

// The largest lead stake in [1, below] whose total is at most limit, or 0,
// guessed from the stake rate. Monotone: those lead stakes form one run from 1.
inline std::int64_t HighestWithTotalAtMost(const LeadRows& rows, double rate, std::int64_t limit,
                                           std::int64_t below) noexcept {
    if (below < 1) return 0;
    const auto within = [&rows, limit](std::int64_t leadStake) {
        return CountedTotal(rows, leadStake) <= limit;
    };
    const double estimate = (static_cast<double>(limit) + 0.5) / rate;
    return LastWhere(within, 1, below, ClampEstimate(estimate, 1, below));
}

// Claim: every lead stake between Next's answer and the failing one fails.
// Proof: below the failing lead stake the row with the lowest return returns
// at most lowestReturn (returns rise with the lead stake), so it profits only
// where T <= lowestReturn - 1, and T too rises with the lead stake.
class ReturnJump {
public:
    explicit ReturnJump(const LeadRows& rows) noexcept : rate_(StakeRate(rows)) {}
    std::int64_t Next(const BetSearch& search, const BetFailure& failure) const noexcept {
        return HighestWithTotalAtMost(search.rows, rate_, failure.step.lowestReturn - 1,
                                      failure.leadStake - 1);
    }
    double Rate() const noexcept { return rate_; }

private:
    double rate_;
};

}  // namespace stakecalc::detail::bet
