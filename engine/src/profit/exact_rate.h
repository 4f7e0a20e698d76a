// Exact rate (docs/profit-search.md, "Exact rate"): base = m - c - C, the
// profit per lead dollar of the whole and varying rows (c of them whole, C the
// sum of 1 / n over the varying ones), as a double within a proven margin
// that is 0 when the double is base exactly, so that a book whose rate is nil
// or a hair off it is bracketed and boxed as tightly as its fractions allow.
#pragma once

#include "profit_search.h"

namespace stakecalc::detail::profit {

struct Rate {
    double value = 0.0;
    double margin = 0.0;  // |base - value| <= margin
};

// Postcondition: |base - value| <= margin, and margin = 0 only when value is
// base exactly.
Rate ExactBaseRate(const LeadRows& rows, const Stretch& stretch, float lowestDividend) noexcept;

// The plain sum m - c - C with C the stretch's inverseSum, its sum of
// fl(1 / n): each of its at most eleven roundings (the five reciprocals, u of
// 1 / n each, and the six sums, u of at most T = m + c + C each) is within
// u * T, all of them below 2^-49 * T; twice that is the margin.
inline constexpr double PLAIN_RATE_MARGIN = 0x1p-48;

inline Rate PlainBaseRate(const Stretch& stretch, float lowestDividend) noexcept {
    const double m = static_cast<double>(lowestDividend);
    const double whole = static_cast<double>(stretch.whole);
    const double value = (m - whole) - stretch.inverseSum;
    const double size = (m + whole) + stretch.inverseSum;  // T
    return {value, (size + 1.0) * PLAIN_RATE_MARGIN};
}

// The exact rate where the shortcut is on, else the plain one.
Rate BaseRate(const LeadRows& rows, const Stretch& stretch, float lowestDividend) noexcept;

}  // namespace stakecalc::detail::profit
