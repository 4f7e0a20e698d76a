#include "tied_fractions.h"

#include <algorithm>
#include <cmath>

#include "wide_rate.h"

namespace stakecalc::detail::bet {

namespace {

// Rows are followed as tied when their alphas differ by at most this; in a
// block, when L * drift stays within LARGEST_DRIFT_AT_TOP in size (so that
// it rounds by less than 2^-45) and moves by at most LARGEST_DRIFT_IN_BLOCK
// (so that w, counted from the drift's nearest integer at the top, takes at
// most four values: the fractions' limits are at most 1 + 2^-23 wide).
constexpr double LARGEST_TIE_DRIFT = 0x1p-10;
constexpr double LARGEST_DRIFT_AT_TOP = 0x1p8;
constexpr double LARGEST_DRIFT_IN_BLOCK = 1.0;
// Every value combined is below 2^20 in size (d <= 2^16 for a boxed book,
// drifts from the shift and w within 6, shortfalls below 2^9), so a dozen
// roundings and the drifts' own (2^-45 each, times d) move a bound by less
// than 2^-24 after a division by |k| >= 1/4. Widening each bound by 2^-20
// keeps it on its safe side.
constexpr double TIE_SLACK = 0x1p-20;
// The box takes dividends up to 2^16, so n up to that.
constexpr double LARGEST_TIED_NORMALISED = 0x1p16;
// A bound divides by k only when |k| is at least this.
constexpr double LEAST_DIVISOR = 0.25;
// d' = d * (1 + u): |d' - d| * |f| <= d * 2^-53 for |f| <= 1.
constexpr double DIVIDEND_ROUNDING = 0x1p-53;

// The pivot's near-tied partners in one block, the pivot first.
struct Tie {
    int count = 0;
    std::array<int, RUNNER_COUNT> row{};
    std::array<int, RUNNER_COUNT> place{};  // each row's place in the group, -1 outside it
    // L * (alpha_j - alpha_p) less an integer shift, at the block's ends.
    std::array<double, RUNNER_COUNT> atBottom{};
    std::array<double, RUNNER_COUNT> atTop{};
    std::array<std::int64_t, RUNNER_COUNT> wLow{};
    std::array<std::int64_t, RUNNER_COUNT> wHigh{};

    double DriftLow(int g) const noexcept { return std::min(atBottom[g], atTop[g]) - TIE_SLACK; }
    double DriftHigh(int g) const noexcept { return std::max(atBottom[g], atTop[g]) + TIE_SLACK; }
};

// Empty when low > high; joining the empty one leaves the other.
struct Interval {
    double low = INFINITY;
    double high = -INFINITY;
};

Interval Joined(const Interval& a, const Interval& b) noexcept {
    return {std::min(a.low, b.low), std::max(a.high, b.high)};
}

// Row r's condition for a group G (m rows) with f_j = f_p + drift_j(L) - w_j
// (docs/search-bound.md, "Tied fractions"):
//   k * f_p + D(L) - W + (the others' terms) >= shortfall_r, with
//   r in G:     k = m - d_r, D = sum of drift_j - d_r * drift_r,
//               W = sum of w_j - d_r * w_r,
//   r not in G: k = m,       D = sum of drift_j, W = sum of w_j,
// D linear in L, the others' terms at most the sum of the ceilings of the
// rows outside G (and, for r outside G, -(d_r - 1) * floor_r in place of its
// own), d'_r in place of d_r moving them by at most d_r * u. All but W are
// the same in every case of the group.
struct RowTerms {
    double k = 0.0;
    double atBottom = 0.0;  // D at the block's ends
    double atTop = 0.0;
    double others = 0.0;
};

std::array<RowTerms, RUNNER_COUNT> TermsOf(
    const LeadRows& rows, const Tie& tie, const std::array<double, RUNNER_COUNT>& floor,
    const std::array<double, RUNNER_COUNT>& ceiling) noexcept {
    double bottomSum = 0.0;
    double topSum = 0.0;
    for (int g = 0; g < tie.count; ++g) {
        bottomSum += tie.atBottom[g];
        topSum += tie.atTop[g];
    }
    std::array<RowTerms, RUNNER_COUNT> terms{};
    for (int r = 0; r < rows.count; ++r) {
        const double d = rows.dividend[r];
        RowTerms& term = terms[r];
        term = {static_cast<double>(tie.count), bottomSum, topSum, d * DIVIDEND_ROUNDING};
        for (int i = 0; i < rows.count; ++i) {
            if (tie.place[i] < 0 && i != r) term.others += ceiling[i];
        }
        if (const int g = tie.place[r]; g >= 0) {
            term.k -= d;
            term.atBottom -= d * tie.atBottom[g];
            term.atTop -= d * tie.atTop[g];
        } else {
            term.others -= (d - 1.0) * floor[r];
        }
    }
    return terms;
}

// The interval of f_p that one case (one w per partner) leaves, empty when
// it leaves none: the partners' limits less their drifts, then each binding
// row's condition.
Interval CaseInterval(const LeadRows& rows, const Tie& tie,
                      const std::array<std::int64_t, RUNNER_COUNT>& w,
                      const std::array<RowTerms, RUNNER_COUNT>& terms,
                      const BlockShortfalls& shortfalls,
                      const std::array<double, RUNNER_COUNT>& floor,
                      const std::array<double, RUNNER_COUNT>& ceiling) noexcept {
    const int p = tie.row[0];
    Interval f{floor[p], ceiling[p]};
    double wSum = 0.0;
    for (int g = 0; g < tie.count; ++g) {
        wSum += static_cast<double>(w[g]);
        if (g == 0) continue;
        const int j = tie.row[g];
        f.low =
            std::max(f.low, floor[j] - tie.DriftHigh(g) + static_cast<double>(w[g]) - TIE_SLACK);
        f.high =
            std::min(f.high, ceiling[j] - tie.DriftLow(g) + static_cast<double>(w[g]) + TIE_SLACK);
    }
    for (int r = 0; r < rows.count && f.low <= f.high; ++r) {
        if (!shortfalls.binds[r]) continue;
        const RowTerms& term = terms[r];
        const int g = tie.place[r];
        const double wTerm = g >= 0 ? wSum - rows.dividend[r] * static_cast<double>(w[g]) : wSum;
        // The drifts' terms are linear in L: their largest value is at an end.
        const double need =
            shortfalls.shortfall[r] - (std::max(term.atBottom, term.atTop) - wTerm + term.others);
        const double k = term.k;
        if (k >= LEAST_DIVISOR) {
            f.low = std::max(f.low, need / k - TIE_SLACK);
        } else if (k <= -LEAST_DIVISOR) {
            f.high = std::min(f.high, need / k + TIE_SLACK);
        } else if (std::max(k * f.low, k * f.high) < need - TIE_SLACK) {
            f = Interval{};
        }
    }
    return f;
}

// The cases' w per partner: w_j = f_p + L * drift_j - f_j, an integer (the
// stakes' difference), so within the limits less the drift's range. Rows
// with equal n have equal stakes: w = 0. False when a partner has none.
bool BoundRelations(const LeadRows& rows, Tie& tie, const std::array<double, RUNNER_COUNT>& floor,
                    const std::array<double, RUNNER_COUNT>& ceiling) noexcept {
    const int p = tie.row[0];
    for (int g = 1; g < tie.count; ++g) {
        const int j = tie.row[g];
        if (rows.normalised[j] == rows.normalised[p]) {
            tie.wLow[g] = tie.wHigh[g] = 0;
            continue;
        }
        tie.wLow[g] = static_cast<std::int64_t>(
            std::ceil(floor[p] + tie.DriftLow(g) - ceiling[j] - TIE_SLACK));
        tie.wHigh[g] = static_cast<std::int64_t>(
            std::floor(ceiling[p] + tie.DriftHigh(g) - floor[j] + TIE_SLACK));
        if (tie.wLow[g] > tie.wHigh[g]) return false;
    }
    return true;
}

// Every case, as an odometer over the partners' w: the hull of f_p's
// intervals and, through f_j = f_p + drift_j - w_j, of each partner's.
// Returns the pivot's hull; partner[g] the partners'.
Interval HullOverCases(const LeadRows& rows, const Tie& tie, const BlockShortfalls& shortfalls,
                       const std::array<double, RUNNER_COUNT>& floor,
                       const std::array<double, RUNNER_COUNT>& ceiling,
                       std::array<Interval, RUNNER_COUNT>& partner) noexcept {
    const std::array<RowTerms, RUNNER_COUNT> terms = TermsOf(rows, tie, floor, ceiling);
    Interval hull;
    std::array<std::int64_t, RUNNER_COUNT> w = tie.wLow;
    w[0] = 0;
    for (bool more = true; more;) {
        const Interval f = CaseInterval(rows, tie, w, terms, shortfalls, floor, ceiling);
        if (f.low <= f.high) {
            hull = Joined(hull, f);
            for (int g = 1; g < tie.count; ++g) {
                const double shift = static_cast<double>(w[g]);
                partner[g] = Joined(partner[g], {f.low + tie.DriftLow(g) - shift - TIE_SLACK,
                                                 f.high + tie.DriftHigh(g) - shift + TIE_SLACK});
            }
        }
        more = false;
        for (int g = 1; g < tie.count && !more; ++g) {
            more = w[g] < tie.wHigh[g];
            w[g] = more ? w[g] + 1 : tie.wLow[g];
        }
    }
    return hull;
}

// The pivot p's partners over [bottom, top]: the rows tied to it whose
// drift stays small enough there.
Tie TieOf(int rowCount, int p, const std::array<bool, RUNNER_COUNT>& tied,
          const std::array<double, RUNNER_COUNT>& drifts, std::int64_t bottom,
          std::int64_t top) noexcept {
    Tie tie;
    tie.place.fill(-1);
    tie.place[p] = 0;
    tie.row[tie.count++] = p;
    for (int j = 0; j < rowCount; ++j) {
        if (!tied[j]) continue;
        const double drift = drifts[j];
        const double atTop = drift * static_cast<double>(top);
        if (!(std::fabs(atTop) <= LARGEST_DRIFT_AT_TOP)) continue;
        // w is counted from the drift's nearest integer at the top.
        const double shift = std::nearbyint(atTop);
        const double atBottom = drift * static_cast<double>(bottom) - shift;
        if (!(std::fabs(atTop - shift - atBottom) <= LARGEST_DRIFT_IN_BLOCK)) continue;
        const int g = tie.count++;
        tie.row[g] = j;
        tie.place[j] = g;
        tie.atBottom[g] = atBottom;
        tie.atTop[g] = atTop - shift;
    }
    return tie;
}

}  // namespace

TiedFractions::TiedFractions(const LeadRows& rows) noexcept : rows_(rows) {
    std::array<WideRate, RUNNER_COUNT> alpha{};  // 1 / n within 2^-104
    std::array<bool, RUNNER_COUNT> followed{};
    for (int i = 0; i < rows.count; ++i) {
        // A row with n = 1 has f = 0; one past a boxed book's range is left out.
        followed[i] = rows.normalised[i] > 1.0 && rows.normalised[i] <= LARGEST_TIED_NORMALISED;
        if (followed[i]) alpha[i] = WideReciprocal(rows.normalised[i]);
    }
    for (int p = 0; p < rows.count; ++p) {
        for (int j = 0; j < rows.count; ++j) {
            if (j == p || !followed[p] || !followed[j]) continue;
            // Within a factor of two, so that the difference of the rounded
            // alphas is exact (Sterbenz).
            const double apart = alpha[j].high - alpha[p].high;
            if (!(std::fabs(apart) <= alpha[p].high / 2)) continue;
            const double drift = apart + (alpha[j].low - alpha[p].low);
            if (!(std::fabs(drift) <= LARGEST_TIE_DRIFT)) continue;
            drift_[p][j] = drift;
            tied_[p][j] = true;
            applies_ = true;
        }
    }
}

bool TiedFractions::Tighten(std::int64_t bottom, std::int64_t top,
                            const BlockShortfalls& shortfalls,
                            std::array<double, RUNNER_COUNT>& floor,
                            std::array<double, RUNNER_COUNT>& ceiling) const noexcept {
    for (int p = 0; p < rows_.count; ++p) {
        Tie tie = TieOf(rows_.count, p, tied_[p], drift_[p], bottom, top);
        if (tie.count < 2) continue;
        if (!BoundRelations(rows_, tie, floor, ceiling)) return false;
        std::array<Interval, RUNNER_COUNT> partner{};
        const Interval hull = HullOverCases(rows_, tie, shortfalls, floor, ceiling, partner);
        if (hull.low > hull.high) return false;
        floor[p] = std::max(floor[p], hull.low);
        ceiling[p] = std::min(ceiling[p], hull.high);
        for (int g = 1; g < tie.count; ++g) {
            const int j = tie.row[g];
            floor[j] = std::max(floor[j], partner[g].low);
            ceiling[j] = std::min(ceiling[j], partner[g].high);
            if (floor[j] > ceiling[j]) return false;
        }
    }
    return true;
}

}  // namespace stakecalc::detail::bet
