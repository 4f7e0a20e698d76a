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

// A long run of failures, LONG_RUN_FAILURES of them or LONG_RUN_WORK steps
// evaluated, the period shift's included: the shortcuts that cost more than
// a few steps to start (the relaxation, the fraction box, the class shift)
// wait for it, and the period shift times the rest of the search again once
// it has begun. Most sheets take one of their first steps, and a slice of
// the relaxation's programs costs more than the few thousand steps the other
// shortcuts settle most books in. By the steps: near ties of equal rows and
// a closing row (period 643) gave the shift 98 lead stakes a step against 4
// a failure for the rest before the relaxation, so it went on, 200,000 of its
// steps before the 4096th failure, where the relaxation ends the sheet within
// 14,000 (`bet 1625864345 0x1.d087a2p+2 0x1.d087a4p+2 0x1.d087a2p+2
// 0x1.b45ac6p+0`: 66 to 7 million instructions); at LONG_RUN_FAILURES steps
// tied books near 4 and even books of small whole dividends, whose shift
// pays, took up to 28 % more, at four times it 11 % at most. Started by the
// failures alone, the box and the class shift waited while a period shift
// that paid, one failure an attempt, passed some 900 lead stakes a step where
// the box passes thousands (even books whose shares are whole parts of one
// small total, period 31: `bet 1875772109 0x1.58p+5 0x1.6318bep+0
// 0x1.57ffe4p+5 0x1.31c73cp+2 0x1.57ffecp+5`, 109,624 steps and 72.3 million
// instructions; 25,679 and 44.9 so). Only speed depends on them.
inline constexpr std::int64_t LONG_RUN_FAILURES = 4096;
inline constexpr std::int64_t LONG_RUN_WORK = 4 * LONG_RUN_FAILURES;

inline bool LongRunBegun(const BetFailure& failure) noexcept {
    return failure.count >= LONG_RUN_FAILURES || failure.work >= LONG_RUN_WORK;
}

// Every shortcut answers Next(search, failure): the next lead stake below the
// failing one that may profit, every one between failing (below search.least
// when none is left), or failure.leadStake itself when it rules out nothing
// and the next shortcut is asked. A shortcut is asked only when those before
// it ruled out nothing, so one that waits for N failures prepares on the first
// failure it is asked about from the N-th on, not on the N-th alone.

}  // namespace stakecalc::detail::bet
