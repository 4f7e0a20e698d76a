#include "tied_fractions.h"

#include <algorithm>
#include <cmath>

#include "number_theory.h"
#include "wide_rate.h"

namespace stakecalc::detail::bet {

namespace {

// Row j is followed as tied to a pivot p when alpha_j lies within this of a
// multiple q of alpha_p, q a whole number up to LARGEST_TIE_MULTIPLE; in a
// block, when L * drift moves by at most LARGEST_DRIFT_IN_BLOCK (so that w,
// counted from the drift's nearest integer at the top, takes at most q + 3
// values: the fractions' limits are at most 1 + 2^-23 wide, and a pivot has
// at most 7^3 cases).
constexpr double LARGEST_TIE_DRIFT = 0x1p-10;
constexpr double LARGEST_TIE_MULTIPLE = 4.0;
constexpr double LARGEST_DRIFT_IN_BLOCK = 1.0;
// Every value combined is below 2^20 in size (d <= 2^16 for a boxed book,
// drifts from the shift and w within 8, shortfalls below 2^9), so a dozen
// roundings and the drifts' own (DriftAt's, 2^-50 each, times d) move a bound
// by less than 2^-24 after a division by |k| >= 1/4. Widening each bound by
// 2^-20 keeps it on its safe side.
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
    std::array<int, RUNNER_COUNT> place{};        // each row's place in the group, -1 outside it
    std::array<double, RUNNER_COUNT> multiple{};  // q_j, 1 for the pivot
    // L * (alpha_j - q_j * alpha_p) less an integer shift, at the block's ends.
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

// Row r's condition for a group G with f_j = q_j * f_p + drift_j(L) - w_j
// (docs/search-bound.md, "Tied fractions"), m the sum of the q_j:
//   k * f_p + D(L) - W + (the others' terms) >= shortfall_r, with
//   r in G:     k = m - d_r * q_r, D = sum of drift_j - d_r * drift_r,
//               W = sum of w_j - d_r * w_r,
//   r not in G: k = m,             D = sum of drift_j, W = sum of w_j,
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
    double multiples = 0.0;
    for (int g = 0; g < tie.count; ++g) {
        bottomSum += tie.atBottom[g];
        topSum += tie.atTop[g];
        multiples += tie.multiple[g];
    }
    std::array<RowTerms, RUNNER_COUNT> terms{};
    for (int r = 0; r < rows.count; ++r) {
        const double d = rows.dividend[r];
        RowTerms& term = terms[r];
        term = {multiples, bottomSum, topSum, d * DIVIDEND_ROUNDING};
        for (int i = 0; i < rows.count; ++i) {
            if (tie.place[i] < 0 && i != r) term.others += ceiling[i];
        }
        if (const int g = tie.place[r]; g >= 0) {
            term.k -= d * tie.multiple[g];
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
        const double q = tie.multiple[g];
        f.low = std::max(f.low,
                         (floor[j] - tie.DriftHigh(g) + static_cast<double>(w[g])) / q - TIE_SLACK);
        f.high = std::min(
            f.high, (ceiling[j] - tie.DriftLow(g) + static_cast<double>(w[g])) / q + TIE_SLACK);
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

// The cases' w per partner: w_j = q_j * f_p + drift_j(L) - f_j, an integer
// (s_j - q_j * s_p less the shift), so within the limits less the drift's
// range. Rows with equal n have equal stakes: w = 0. False when a partner
// has none.
bool BoundRelations(const LeadRows& rows, Tie& tie, const std::array<double, RUNNER_COUNT>& floor,
                    const std::array<double, RUNNER_COUNT>& ceiling) noexcept {
    const int p = tie.row[0];
    for (int g = 1; g < tie.count; ++g) {
        const int j = tie.row[g];
        if (rows.normalised[j] == rows.normalised[p]) {
            tie.wLow[g] = tie.wHigh[g] = 0;
            continue;
        }
        const double q = tie.multiple[g];
        tie.wLow[g] = static_cast<std::int64_t>(
            std::ceil(q * floor[p] + tie.DriftLow(g) - ceiling[j] - TIE_SLACK));
        tie.wHigh[g] = static_cast<std::int64_t>(
            std::floor(q * ceiling[p] + tie.DriftHigh(g) - floor[j] + TIE_SLACK));
        if (tie.wLow[g] > tie.wHigh[g]) return false;
    }
    return true;
}

// Every case, as an odometer over the partners' w: the hull of f_p's
// intervals and, through f_j = q_j * f_p + drift_j - w_j, of each partner's.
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
                const double q = tie.multiple[g];
                partner[g] =
                    Joined(partner[g], {q * f.low + tie.DriftLow(g) - shift - TIE_SLACK,
                                        q * f.high + tie.DriftHigh(g) - shift + TIE_SLACK});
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

// Precondition: 0 <= leadStake < 2^31, drift one TiedFractions keeps, shift
// an integer within 2 of leadStake * drift. Postcondition: within 2^-50 of
// leadStake * (alpha_j - q * alpha_p) - shift.
// Proof: apart + low is within 2^-99 of alpha_j - q * alpha_p (the
// constructor's), so within 2^-68 at these lead stakes; leadStake * apart is
// exact as a TwoProduct. Its high part less shift lies below 3 in size and
// rounds by at most 2^-52; low * leadStake (below 2^-19) by 2^-72; the error
// (below 2^-32) plus it by 2^-72; the last sum (below 3) by 2^-52.
double DriftAt(const TieDrift& drift, std::int64_t leadStake, double shift) noexcept {
    const double lead = static_cast<double>(leadStake);
    const DoubleSum product = TwoProduct(drift.apart, lead);
    return (product.sum - shift) + (product.error + drift.low * lead);
}

// The pivot p's partners over [bottom, top]: the rows tied to it whose
// drift moves little enough there.
Tie TieOf(int rowCount, int p, const std::array<bool, RUNNER_COUNT>& tied,
          const std::array<TieDrift, RUNNER_COUNT>& drifts, std::int64_t bottom,
          std::int64_t top) noexcept {
    Tie tie;
    tie.place.fill(-1);
    tie.place[p] = 0;
    tie.multiple[0] = 1.0;
    tie.row[tie.count++] = p;
    for (int j = 0; j < rowCount; ++j) {
        if (!tied[j]) continue;
        const TieDrift& drift = drifts[j];
        // w is counted from the drift's nearest integer at the top.
        const double shift = std::nearbyint(drift.apart * static_cast<double>(top));
        const double atTop = DriftAt(drift, top, shift);
        const double atBottom = DriftAt(drift, bottom, shift);
        if (!(std::fabs(atTop - atBottom) <= LARGEST_DRIFT_IN_BLOCK)) continue;
        const int g = tie.count++;
        tie.row[g] = j;
        tie.place[j] = g;
        tie.multiple[g] = drift.multiple;
        tie.atBottom[g] = atBottom;
        tie.atTop[g] = atTop;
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
            const double q = std::nearbyint(alpha[j].high / alpha[p].high);
            if (!(q >= 1.0 && q <= LARGEST_TIE_MULTIPLE)) continue;
            // Within 2^-104 (1 + 2q + (1 + q)) <= 2^-99 of alpha_j - q * alpha_p
            // (WideReciprocal, TimesFloat, Add; each alpha at most 1).
            const WideRate apart = Add(alpha[j], Negated(TimesFloat(alpha[p], q)));
            if (!(std::fabs(apart.high) <= LARGEST_TIE_DRIFT)) continue;
            drift_[p][j] = {apart.high, apart.low, q};
            tied_[p][j] = true;
            applies_ = true;
            followsMultiples_ = followsMultiples_ || q >= 2.0;
        }
    }
}

bool TiedFractions::Tighten(std::int64_t bottom, std::int64_t top,
                            const BlockShortfalls& shortfalls,
                            std::array<double, RUNNER_COUNT>& floor,
                            std::array<double, RUNNER_COUNT>& ceiling,
                            bool& tiedRows) const noexcept {
    tiedRows = false;
    for (int p = 0; p < rows_.count; ++p) {
        Tie tie = TieOf(rows_.count, p, tied_[p], drift_[p], bottom, top);
        if (tie.count < 2) continue;
        tiedRows = true;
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
