// What Bet mode's shortcuts share: the counted step, the search they narrow
// and the failing step each is offered. Notation and the two facts every
// proof uses (docs/bet-search.md, "Notation"): for a step at lead stake L, per
// row taking part s = trunc(fl(L / n)) and R = trunc(fl(s * d)); T(L) is the
// sum of the s and u = 2^-53. A step is taken when R >= T + 1 on every row.
//
// Monotone: correctly rounded division and multiplication by a positive
// constant and truncation never decrease, so every s, every R and T never
// decrease as L grows.
//
// Ceiling: a truncated value is at most the value, so R <= s * d * (1 + u) at
// any stake.
#pragma once

#include <cstdint>

#include "lead_steps.h"
#include "step_count.h"

namespace stakecalc::detail::bet {

inline BetStep CountedStep(const LeadRows& rows, std::int64_t leadStake) noexcept {
    CountStep();
    return EvaluateBetStep(rows, leadStake);
}

inline BetRowFigures CountedRows(const LeadRows& rows, std::int64_t leadStake) noexcept {
    CountStep();
    return EvaluateBetRows(rows, leadStake);
}

inline std::int64_t CountedTotal(const LeadRows& rows, std::int64_t leadStake) noexcept {
    CountStep();
    return BetTotal(rows, leadStake);
}

// C: stake per dollar of lead stake, the sum of 1 / n over the rows.
inline double StakeRate(const LeadRows& rows) noexcept {
    double rate = 0.0;
    for (int i = 0; i < rows.count; ++i) rate += 1.0 / rows.normalised[i];
    return rate;
}

// P_r = d'_r / n_r - C, a row's profit per lead dollar, and the fraction
// bound's Q are each within 100u * (largest + C) of their exact values, the u
// of d' included (every 1 / d is below 1 where they are used; largest is the
// largest d / n); this is 512u of the same.
inline constexpr double PER_DOLLAR_MARGIN = 0x1p-44;

// How far below 0 a stake's fraction f = L / n - s can lie: fl(L / n) rounds
// up to the next integer only within half an ulp of it, 2^-23 below 2^31.
inline constexpr double FRACTION_BELOW = 0x1p-23;

// The search the shortcuts narrow: only lead stakes in [least, top] may
// profit, and the scan takes the highest that does.
struct BetSearch {
    const LeadRows& rows;
    std::int64_t top = 0;    // the highest lead stake whose total is within the amount
    std::int64_t least = 1;  // raised by the fraction bound
};

// A failing step, offered to each shortcut in turn.
struct BetFailure {
    std::int64_t leadStake = 0;
    BetStep step;
    std::int64_t count = 0;  // failing steps so far, this one included
    std::int64_t work = 0;   // steps evaluated so far, the period shift's included
};

// Every shortcut answers Next(search, failure): the next lead stake below the
// failing one that may profit, every one between failing (below search.least
// when none is left), or failure.leadStake itself when it rules out nothing
// and the next shortcut is asked. A shortcut is asked only when those before
// it ruled out nothing, so one that waits for N failures prepares on the first
// failure it is asked about from the N-th on, not on the N-th alone.

}  // namespace stakecalc::detail::bet
