#include "total_bound.h"

#include <limits>

#include "shortcut_switch.h"

namespace stakecalc::detail::bet {

namespace {

// The sum of the five or fewer 1 / d is within 10 roundings (10u relative) of
// B; shrinking by 32u more than covers them and the product's own rounding.
constexpr double INVERSE_SUM_SHRINK = 1.0 - 0x1p-48;

// Postcondition: every step whose total lies below the result fails; +inf
// when every step fails.
// Proof: a profiting step has s_r * d_r * (1 + u) >= R_r >= T + 1 on each row
// (ceiling), so summing s_r >= (T + 1) / (d_r * (1 + u)) gives
// T >= (T + 1) * B / (1 + u) with B the sum of 1 / d. T stays below 2^35, so
// (1 + u) * T < T + 1: nothing profits when B >= 1, and otherwise a profiting
// step needs T >= B / (1 + u - B). Below, b <= B (INVERSE_SUM_SHRINK), the
// denominator is at least 1 + u - b (1 - b loses at most u, QUOTIENT_ROOM
// gives it back with room) and the last factor covers the quotient's rounding,
// so the result is at most B / (1 + u - B).
double LeastProfitableTotal(const LeadRows& rows) noexcept {
    double sum = 0.0;
    for (int i = 0; i < rows.count; ++i) sum += 1.0 / rows.dividend[i];
    const double b = sum * INVERSE_SUM_SHRINK;
    if (b >= 1.0) return std::numeric_limits<double>::infinity();
    const double denominator = (1.0 - b) + QUOTIENT_ROOM;
    return b / denominator * (1.0 - QUOTIENT_ROOM);
}

}  // namespace

TotalBound::TotalBound(const LeadRows& rows) noexcept
    : leastTotal_(Uses(Shortcut::BetTotalBound) ? LeastProfitableTotal(rows)
                                                : -std::numeric_limits<double>::infinity()) {}

}  // namespace stakecalc::detail::bet
