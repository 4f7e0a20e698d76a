// Joint walk (docs/bet-search.md, "Joint walk"): the lead stakes of a block
// inside several rows' residue windows at once, listed a stretch at a time
// through the window lattice (window_lattice.h), so that two windows which
// each let a third of the lead stakes through do not make the walk go row by
// row.
#pragma once

#include "bet_search.h"
#include "number_theory.h"
#include "window_lattice.h"

namespace stakecalc::detail::bet {

// Only speed depends on it: a stretch with more candidates than
// JOINT_LISTED_HITS is halved: the search mostly leaves a stretch after its
// first candidate, and listing a thousand (books of small whole dividends,
// whose windows line up) was three quarters of one sheet's 60 ms.
inline constexpr int JOINT_LISTED_HITS = 32;

// The fraction box's walk over a block's windows jointly, kept while the
// search stays inside the block.
class JointWalk {
public:
    // How much the two tightest windows may let through and the walk still
    // be taken: up to JOINT_DENSEST on books whose rows the box does not tie,
    // TIED_JOINT_DENSEST on those it does, or any share, after a row-by-row
    // walk that went a long way without a candidate.
    enum class Densest { UNTIED, TIED, ANY };

    // Puts the two tightest windows first; false when the walk does not pay
    // there (see JOINT_DENSEST) or is switched off.
    bool Prepare(Windows& windows, WindowIds& ids, int count, Densest densest) noexcept;

    // The highest lead stake in [bottom, from] inside every window, or
    // bottom - 1, for the windows Prepare accepted; or, once it has listed
    // stretches stretches, the lead stake it has reached, every one above
    // which (up to from) lies outside a window.
    std::int64_t Down(const Windows& windows, int count, std::int64_t bottom, std::int64_t from,
                      std::int64_t& stretches) noexcept;

private:
    std::int64_t listBottom_ = 1;
    std::int64_t listTop_ = 0;  // hits_ lists [listBottom_, listTop_]
    std::int64_t stretch_ = 0;
    // The lattice for stretches of latticeLength_ (-1: none since Prepare):
    // the stretches of a block ask for the same lengths again and again.
    std::int64_t latticeLength_ = -1;
    const WindowLattice* lattice_ = nullptr;
    WindowLattices lattices_;
    int hitCount_ = 0;
    JointHits hits_;  // filled up to hitCount_
};

}  // namespace stakecalc::detail::bet
