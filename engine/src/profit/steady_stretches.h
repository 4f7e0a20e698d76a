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
    Piece From(std::int64_t from) const noexcept {
        if (hugeRows_ != 0) return HugeRowsFrom(from);
        Piece piece;
        piece.stretch.leads = {from, search_.last};
        Classify(piece.stretch, 0);
        return piece;
    }

private:
    Piece HugeRowsFrom(std::int64_t from) const noexcept;

    // Each row's kind over the stretch, given the huge rows steady over it.
    void Classify(Stretch& stretch, int steadyRows) const noexcept {
        const double reach = 4.0 * static_cast<double>(stretch.leads.last);  // see AddsToTotal
        for (int i = 0; i < rows_.count; ++i) {
            const double n = rows_.normalised[i];
            const bool adds = (steadyRows >> i & 1) == 0 && n <= reach;
            const RowKind kind = n == 1.0 ? RowKind::Whole
                                 : adds   ? RowKind::Varying
                                          : RowKind::Steady;
            stretch.kind[i] = kind;
            stretch.whole += kind == RowKind::Whole ? 1 : 0;
            if (kind == RowKind::Varying) {
                ++stretch.varying;
                stretch.inverseSum += 1.0 / n;
            }
        }
    }

    const LeadRows& rows_;
    LeadRange search_;
    int hugeRows_ = 0;  // bit i: row i is huge
};

}  // namespace stakecalc::detail::profit
