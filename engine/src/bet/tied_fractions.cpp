#include "tied_fractions.h"

#include <algorithm>
#include <cmath>

#include "number_theory.h"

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

// 1 / n as r + r * e, r = fl(1 / n), e = 1 - n * r exactly: within 2^-105.
struct Alpha {
    double rounded = 0.0;
    double rest = 0.0;
};

Alpha AlphaOf(double normalised) noexcept {
    const double rounded = 1.0 / normalised;
    return {rounded, rounded * ReciprocalRemainder(normalised, rounded)};
}

// The pivot's near-tied partners in one block, with their drifts' ranges.
struct Tie {
    int count = 0;  // rows in the group, the pivot first
    std::array<int, RUNNER_COUNT> row{};
    // L * (alpha_j - alpha_p) less an integer shift, at the block's ends.
    std::array<double, RUNNER_COUNT> atBottom{};
    std::array<double, RUNNER_COUNT> atTop{};
    std::array<double, RUNNER_COUNT> driftLow{};
    std::array<double, RUNNER_COUNT> driftHigh{};
    std::array<std::int64_t, RUNNER_COUNT> wLow{};
    std::array<std::int64_t, RUNNER_COUNT> wHigh{};
};

struct Interval {
    double low;
    double high;
};

// The interval of f_p that one case (one w per partner) leaves, low > high
// when it leaves none. Proof (docs/search-bound.md, "Tied fractions"): with
// f_j = f_p + drift_j(L) - w_j for the group G (m rows), the row condition
// of r reads k * f_p + D(L) - W + (the others' terms) >= shortfall_r, with
//   r in G:     k = m - d_r, D = sum of drift_j - d_r * drift_r,
//               W = sum of w_j - d_r * w_r,
//   r not in G: k = m,       D = sum of drift_j, W = sum of w_j,
// D linear in L, the others' terms at most the sum of the ceilings of the
// rows outside G (and, for r outside G, -(d_r - 1) * floor_r in place of its
// own), d'_r in place of d_r moving them by at most d_r * u.
Interval CaseInterval(const LeadRows& rows, const Tie& tie,
                      const std::array<std::int64_t, RUNNER_COUNT>& w,
                      const BlockShortfalls& shortfalls,
                      const std::array<double, RUNNER_COUNT>& floor,
                      const std::array<double, RUNNER_COUNT>& ceiling) noexcept {
    const int p = tie.row[0];
    Interval f{floor[p], ceiling[p]};
    std::array<bool, RUNNER_COUNT> inGroup{};
    double bottomSum = 0.0;
    double topSum = 0.0;
    double wSum = 0.0;
    for (int g = 0; g < tie.count; ++g) {
        const int j = tie.row[g];
        inGroup[j] = true;
        bottomSum += tie.atBottom[g];
        topSum += tie.atTop[g];
        wSum += static_cast<double>(w[g]);
        if (g == 0) continue;
        f.low =
            std::max(f.low, floor[j] - tie.driftHigh[g] + static_cast<double>(w[g]) - TIE_SLACK);
        f.high =
            std::min(f.high, ceiling[j] - tie.driftLow[g] + static_cast<double>(w[g]) + TIE_SLACK);
    }
    const double m = static_cast<double>(tie.count);
    for (int r = 0; r < rows.count && f.low <= f.high; ++r) {
        if (!shortfalls.binds[r]) continue;
        const double d = rows.dividend[r];
        double k = m;
        double atBottom = bottomSum;
        double atTop = topSum;
        double wTerm = wSum;
        double others = d * DIVIDEND_ROUNDING;
        for (int i = 0; i < rows.count; ++i) {
            if (!inGroup[i] && i != r) others += ceiling[i];
        }
        if (inGroup[r]) {
            int g = 0;
            while (tie.row[g] != r) ++g;
            k -= d;
            atBottom -= d * tie.atBottom[g];
            atTop -= d * tie.atTop[g];
            wTerm -= d * static_cast<double>(w[g]);
        } else {
            others -= (d - 1.0) * floor[r];
        }
        // The drifts' terms are linear in L: their largest value is at an end.
        const double need = shortfalls.shortfall[r] - (std::max(atBottom, atTop) - wTerm + others);
        if (k >= LEAST_DIVISOR) {
            f.low = std::max(f.low, need / k - TIE_SLACK);
        } else if (k <= -LEAST_DIVISOR) {
            f.high = std::min(f.high, need / k + TIE_SLACK);
        } else if (std::max(k * f.low, k * f.high) < need - TIE_SLACK) {
            f.high = f.low - 1.0;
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
            std::ceil(floor[p] + tie.driftLow[g] - ceiling[j] - TIE_SLACK));
        tie.wHigh[g] = static_cast<std::int64_t>(
            std::floor(ceiling[p] + tie.driftHigh[g] - floor[j] + TIE_SLACK));
        if (tie.wLow[g] > tie.wHigh[g]) return false;
    }
    return true;
}

}  // namespace

TiedFractions::TiedFractions(const LeadRows& rows) noexcept : rows_(rows) {
    std::array<Alpha, RUNNER_COUNT> alpha{};
    std::array<bool, RUNNER_COUNT> followed{};
    for (int i = 0; i < rows.count; ++i) {
        // A row with n = 1 has f = 0; one past a boxed book's range is left out.
        followed[i] = rows.normalised[i] > 1.0 && rows.normalised[i] <= LARGEST_TIED_NORMALISED;
        if (followed[i]) alpha[i] = AlphaOf(rows.normalised[i]);
    }
    for (int p = 0; p < rows.count; ++p) {
        for (int j = 0; j < rows.count; ++j) {
            if (j == p || !followed[p] || !followed[j]) continue;
            // Within a factor of two, so that the difference of the rounded
            // alphas is exact (Sterbenz).
            const double apart = alpha[j].rounded - alpha[p].rounded;
            if (!(std::fabs(apart) <= alpha[p].rounded / 2)) continue;
            const double drift = apart + (alpha[j].rest - alpha[p].rest);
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
        Tie tie;
        tie.row[tie.count++] = p;
        for (int j = 0; j < rows_.count; ++j) {
            if (!tied_[p][j]) continue;
            const double drift = drift_[p][j];
            const double atTop = drift * static_cast<double>(top);
            if (!(std::fabs(atTop) <= LARGEST_DRIFT_AT_TOP)) continue;
            // w is counted from the drift's nearest integer at the top.
            const double shift = std::nearbyint(atTop);
            const double atBottom = drift * static_cast<double>(bottom) - shift;
            if (!(std::fabs(atTop - shift - atBottom) <= LARGEST_DRIFT_IN_BLOCK)) continue;
            const int g = tie.count++;
            tie.row[g] = j;
            tie.atBottom[g] = atBottom;
            tie.atTop[g] = atTop - shift;
            tie.driftLow[g] = std::min(atBottom, atTop - shift) - TIE_SLACK;
            tie.driftHigh[g] = std::max(atBottom, atTop - shift) + TIE_SLACK;
        }
        if (tie.count < 2) continue;
        if (!BoundRelations(rows_, tie, floor, ceiling)) return false;

        // Every case, as an odometer over the partners' w.
        Interval hull{1.0, -1.0};
        std::array<Interval, RUNNER_COUNT> partnerHull{};
        std::array<std::int64_t, RUNNER_COUNT> w = tie.wLow;
        w[0] = 0;
        for (bool more = true; more;) {
            const Interval f = CaseInterval(rows_, tie, w, shortfalls, floor, ceiling);
            if (f.low <= f.high) {
                const bool first = hull.low > hull.high;
                hull = first ? f : Interval{std::min(hull.low, f.low), std::max(hull.high, f.high)};
                for (int g = 1; g < tie.count; ++g) {
                    const Interval partner{
                        f.low + tie.driftLow[g] - static_cast<double>(w[g]) - TIE_SLACK,
                        f.high + tie.driftHigh[g] - static_cast<double>(w[g]) + TIE_SLACK};
                    partnerHull[g] = first ? partner
                                           : Interval{std::min(partnerHull[g].low, partner.low),
                                                      std::max(partnerHull[g].high, partner.high)};
                }
            }
            more = false;
            for (int g = 1; g < tie.count && !more; ++g) {
                if (w[g] < tie.wHigh[g]) {
                    ++w[g];
                    more = true;
                } else {
                    w[g] = tie.wLow[g];
                }
            }
        }
        if (hull.low > hull.high) return false;
        floor[p] = std::max(floor[p], hull.low);
        ceiling[p] = std::min(ceiling[p], hull.high);
        for (int g = 1; g < tie.count; ++g) {
            const int j = tie.row[g];
            floor[j] = std::max(floor[j], partnerHull[g].low);
            ceiling[j] = std::min(ceiling[j], partnerHull[g].high);
            if (floor[j] > ceiling[j]) return false;
        }
    }
    return true;
}

}  // namespace stakecalc::detail::bet
