// Tied fractions (docs/search-bound.md, "Tied fractions"): the fraction of a
// row whose alpha lies near a small multiple q of another's differs from q
// times that one's by a drift that barely moves across a block of lead
// stakes (near ties, q = 1; even books of small whole dividends, q = 2 or
// 4), so the box's row conditions, with those rows' fractions written
// through one of them, leave one interval for that row's fraction. The box
// tightens each block's limits with it before it fits the residue windows.
#pragma once

#include <array>

#include "bet_search.h"

namespace stakecalc::detail::bet {

// The box's lower bounds on the row conditions' right-hand sides over a block
// (BoxFractions derives them): row r profits only if
//   sum over j != r of f_j - (d'_r - 1) * f_r >= shortfall[r],
// asked only of the rows that bind.
struct BlockShortfalls {
    std::array<double, RUNNER_COUNT> shortfall{};
    std::array<bool, RUNNER_COUNT> binds{};
};

// alpha_j - q * alpha_p as apart + low, |low| <= 2^-50, for a whole q.
struct TieDrift {
    double apart = 0.0;
    double low = 0.0;
    double multiple = 1.0;  // q
};

class TiedFractions {
public:
    explicit TiedFractions(const LeadRows& rows) noexcept;

    // Whether some row has a near-tied partner; else Tighten changes nothing.
    bool Applies() const noexcept { return applies_; }
    // Whether some row is tied to a multiple q >= 2 of another's alpha.
    bool FollowsMultiples() const noexcept { return followsMultiples_; }

    // Postcondition: every lead stake in [bottom, top] whose step profits and
    // whose fractions lie within [floor, ceiling] before the call has them
    // within [floor, ceiling] after it; false when no such lead stake can
    // profit. When true, tiedRows says whether some row was followed through
    // a partner over the block (a near tie whose drift moves by more than 1
    // across it ties nothing). Preconditions: shortfalls hold over the block,
    // every limit lies within [-2^-23, 1], top < 2^31.
    bool Tighten(std::int64_t bottom, std::int64_t top, const BlockShortfalls& shortfalls,
                 std::array<double, RUNNER_COUNT>& floor, std::array<double, RUNNER_COUNT>& ceiling,
                 bool& tiedRows) const noexcept;

private:
    const LeadRows& rows_;
    bool applies_ = false;
    bool followsMultiples_ = false;
    // drift[p][j]: alpha_j - q * alpha_p, for the pairs that are near-tied, else 0
    // with tied[p][j] false.
    std::array<std::array<TieDrift, RUNNER_COUNT>, RUNNER_COUNT> drift_{};
    std::array<std::array<bool, RUNNER_COUNT>, RUNNER_COUNT> tied_{};
};

}  // namespace stakecalc::detail::bet
