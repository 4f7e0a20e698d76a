// Steady stretches (docs/profit-search.md, "Steady stretches (huge rows)"): a
// row with few whole values of L / n over the search adds the same stake over
// long stretches of lead stakes, where it is a constant of the stretch rather
// than a varying row that widens every other shortcut's margins.
#pragma once

#include "profit_search.h"

namespace stakecalc::detail::profit {

// The stretches of a search in order: each either a Stretch over which every
// huge row is steady, or a short run where a huge row's stake may be about to
// rise, which is scanned.
class SteadyStretches {
public:
    SteadyStretches(const LeadRows& rows, LeadRange search) noexcept;

    struct Piece {
        Stretch stretch;
        bool unsteady = false;  // scan stretch.leads
    };
    // The piece that starts at from (within the search).
    Piece From(std::int64_t from) const noexcept;

private:
    const LeadRows& rows_;
    LeadRange search_;
    int hugeRows_ = 0;  // bit i: row i is huge
};

}  // namespace stakecalc::detail::profit
