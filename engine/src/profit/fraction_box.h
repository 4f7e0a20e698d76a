// Fraction box (docs/profit-search.md, "Fraction box"): a book whose window
// lies at the top of what its rows' fractions can reach (near even, no
// period), where only lead stakes at which every varying row's fraction lies
// close to 1 can reach the window; those are walked to one by one.
#pragma once

#include "exact_rate.h"

namespace stakecalc::detail::profit {

// A varying row's fraction numerator x = L * scale mod denominator, and the
// least with which the window can still be reached.
struct BoxRow {
    RowFraction fraction;
    std::int64_t least = 0;  // 0: left unbounded
};

// The least lead stake in [from, last] whose fraction numerator for the row
// is at least row.least, or last + 1.
std::int64_t NextInBox(const BoxRow& row, std::int64_t from, std::int64_t last) noexcept;

// One row's moves within its box [least, d - 1] (w = d - least numerators):
// the least g > 0 raising the numerator by less than w (forward, by up) and
// the least lowering it by less than w (backward, by down).
struct BoxGaps {
    std::int64_t forward = -1;
    std::int64_t backward = -1;
    std::int64_t up = 0;
    std::int64_t down = 0;
};

BoxGaps GapsOfBox(const BoxRow& row) noexcept;

enum class BoxMove { Forward, Backward, Both };

// Postcondition: from a lead stake whose numerator x lies in the box, the
// least g > 0 whose lead stake's numerator lies in it again is forward when x
// + up <= d - 1, backward when x - down >= least (the smaller when both), else
// forward + backward; the returned move says which.
BoxMove NextMoveInBox(const BoxRow& row, const BoxGaps& gaps, std::int64_t x) noexcept;

// The range's first lead stake in the window, by the fraction box after a
// short plain scan: decided always (it is the last shortcut before the scan).
bool SearchByFractionBox(WindowSearch& search, const Stretch& stretch, LeadRange range,
                         std::int64_t& found) noexcept;

}  // namespace stakecalc::detail::profit
