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

// 1 - n * r exactly, for r = fl(1 / n) and n a float in [1, 2^34].
double ReciprocalRemainder(double n, double r) noexcept;

// Postcondition: |base - value| <= margin, and margin = 0 only when value is
// base exactly.
Rate ExactBaseRate(const LeadRows& rows, const Stretch& stretch, float lowestDividend) noexcept;

// The plain double sum, with a margin proportional to its size.
Rate PlainBaseRate(const LeadRows& rows, const Stretch& stretch, float lowestDividend) noexcept;

// The exact rate where the shortcut is on, else the plain one.
Rate BaseRate(const LeadRows& rows, const Stretch& stretch, float lowestDividend) noexcept;

}  // namespace stakecalc::detail::profit
