// A dense simplex for the tiny linear programs of the lead-stake relaxation
// (docs/search-bound.md, Certificates). It only proposes multipliers: nothing
// it returns is trusted until CertifiesEmpty (relaxation.h) has checked
// it, so its rounding decides speed, never figures. Internal.
#pragma once

#include <array>

namespace stakecalc::detail::bet {

inline constexpr int MOST_LP_ROWS = 20;
inline constexpr int MOST_LP_COLUMNS = 6;
// Bland's rule cannot cycle, and these programs need a dozen pivots or so;
// past this many the answer is "no multipliers", which is always sound.
inline constexpr int MOST_PIVOTS = 32;

enum class LpOutcome { Optimal, Infeasible, GaveUp };

// maximise objective . x subject to rows . x <= bound, x >= 0.
struct SmallLp {
    int rowCount = 0;
    int columnCount = 0;
    std::array<std::array<double, MOST_LP_COLUMNS>, MOST_LP_ROWS> rows{};
    std::array<double, MOST_LP_ROWS> bound{};
    std::array<double, MOST_LP_COLUMNS> objective{};
};

struct LpAnswer {
    LpOutcome outcome = LpOutcome::GaveUp;
    double value = 0.0;                       // Optimal: the objective's maximum
    std::array<double, MOST_LP_COLUMNS> x{};  // Optimal: a maximiser
    // Optimal: dual multipliers (>= 0, multipliers . rows >= objective).
    // Infeasible: Farkas multipliers (>= 0, multipliers . rows >= 0 and
    // multipliers . bound < 0).
    std::array<double, MOST_LP_ROWS> multipliers{};
};

// Precondition: 1 <= rowCount <= MOST_LP_ROWS, 1 <= columnCount <=
// MOST_LP_COLUMNS, every entry finite. Ends after at most 2 * MOST_PIVOTS + 2
// pivots.
LpAnswer SolveSmallLp(const SmallLp& lp) noexcept;

}  // namespace stakecalc::detail::bet
