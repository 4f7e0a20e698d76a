#include "fraction_bound.h"

#include <algorithm>
#include <cmath>

#include "number_theory.h"
#include "shortcut_switch.h"

namespace stakecalc::detail::bet {

namespace {

// 1 - 2u: fl(fl(1 / M) * GAP_SHRINK) < 1 / M, since (1 + u)^2 * (1 - 2u) < 1.
constexpr double GAP_SHRINK = 1.0 - 0x1p-52;

// need adds up at most a dozen terms of size at most 6: each rounding is below
// 6u, all of them below 2^-46.
constexpr double NEED_ROOM = 0x1p-45;

struct CandidateLeads {
    std::int64_t least = 1;
    std::int64_t most = 0;  // empty when least > most
};

// What the bound needs of each row: P_r (without the u of d') and its limits.
struct RowTerms {
    std::array<double, RUNNER_COUNT> perDollar{};
    std::array<FractionLimit, RUNNER_COUNT> limit{};
    double margin = 0.0;  // covers the roundings of every P and Q
    int looseRows = 0;    // bit i: row i has a fraction f (n != 1)
};

RowTerms CollectRowTerms(const LeadRows& rows) noexcept {
    RowTerms terms;
    const double rate = StakeRate(rows);
    double largest = 0.0;
    for (int i = 0; i < rows.count; ++i) {
        const double returnRate = rows.dividend[i] / rows.normalised[i];
        terms.perDollar[i] = returnRate - rate;
        largest = std::max(largest, returnRate);
        terms.limit[i] = LimitFraction(rows.normalised[i]);
        if (rows.normalised[i] != 1.0) terms.looseRows |= 1 << i;
    }
    terms.margin = (largest + rate) * PER_DOLLAR_MARGIN;
    return terms;
}

// Over every subset V (or U) of rows: 1 - S_V, the sum of P / d' over V, and
// the sum of 1 - gap over U, built up by subsets.
constexpr int SPLITS = 1 << RUNNER_COUNT;
struct SplitSums {
    std::array<double, SPLITS> outsideV{};
    std::array<double, SPLITS> fromV{};
    std::array<double, SPLITS> fractionsU{};
};

SplitSums SumOverSplits(const LeadRows& rows, const RowTerms& terms) noexcept {
    SplitSums sums;
    sums.outsideV[0] = 1.0;
    for (int set = 1; set < SPLITS; ++set) {
        const int rest = set & (set - 1);  // set without its lowest row j
        int j = 0;
        while ((set >> j & 1) == 0) ++j;
        if (j >= rows.count) continue;
        sums.outsideV[set] = sums.outsideV[rest] - 1.0 / rows.dividend[j];
        sums.fromV[set] = sums.fromV[rest] + terms.perDollar[j] / rows.dividend[j];
        sums.fractionsU[set] = sums.fractionsU[rest] + (1.0 - terms.limit[j].gap);
    }
    return sums;
}

// Postcondition: every lead stake in [1, top] outside the result fails.
// Proof: with s_j = L / n_j - f_j, T = L * C - F exactly (F the sum of the f),
// and R_r >= T + 1 with the ceiling becomes
//   F - d'_r * f_r >= c_r = 1 - L * P_r,  d' = d * (1 + u), P_r = d'_r / n_r - C.
// LimitFraction bounds each f. Pick a row a and split the rows with n != 1
// into U and V. Row a gives F >= c_a - d'_a * below_a, each row j of V gives
// f_j <= (F - c_j) / d'_j and each row of U f_j <= 1 - gap_j. Adding up over the
// rows with n != 1, and using S_V = sum over V of 1 / d'_j < 1 (V never holds
// the lowest dividend's row, and B < 1 + 2^-47 here), leaves L * Q >= need:
//   Q = P_a * (1 - S_V) + sum over V of P_j / d'_j,
//   need = 1 - sum over U of (1 - gap_j) - d'_a * below_a * (1 - S_V).
// A profiting L meets this for every a and U: when need > 0 it needs Q > 0 and
// L >= need / Q, and when need <= 0 and Q < 0, L <= need / Q. With V = {a}
// this is one row against the rest (a row with P <= 0 and small denominators
// elsewhere never profits); with V every row it is the total bound again.
CandidateLeads ProfitableLeadStakes(const LeadRows& rows, std::int64_t top) noexcept {
    constexpr CandidateLeads none{1, 0};
    const RowTerms terms = CollectRowTerms(rows);
    const SplitSums sums = SumOverSplits(rows, terms);
    const double topLead = static_cast<double>(top);
    CandidateLeads range{1, top};
    for (int a = 0; a < rows.count; ++a) {
        // d'_a * below_a * (1 - S_V) <= 2 * d_a * below_a.
        const double own = 2.0 * rows.dividend[a] * terms.limit[a].below;
        for (int split = terms.looseRows;; split = (split - 1) & terms.looseRows) {  // every U
            const int inV = terms.looseRows & ~split;
            const double up =
                terms.perDollar[a] * sums.outsideV[inV] + sums.fromV[inV] + terms.margin;  // >= Q
            const double need = 1.0 - sums.fractionsU[split] - own - NEED_ROOM;  // <= need
            if (need > 0.0) {
                if (up <= 0.0) return none;
                // L >= need / Q >= need / up; the factor covers the rounding.
                const double least = need / up * (1.0 - QUOTIENT_ROOM);
                if (least > topLead) return none;
                range.least = std::max(range.least, static_cast<std::int64_t>(least));
            } else if (up < 0.0) {
                // L <= need / Q <= need / up, rounded outward.
                const double most = need / up * (1.0 + QUOTIENT_ROOM) + 1.0;
                if (most < topLead)
                    range.most = std::min(range.most, static_cast<std::int64_t>(most));
            }
            if (split == 0) break;
        }
    }
    return range;
}

}  // namespace

// Proof: write n = M * 2^e with M odd. L / n is then a multiple of 1 / D with
// D = M * 2^max(e, 0), so its fraction is 0 or in [1 / D, 1 - 1 / D]. Integers
// below 2^53 are doubles and rounding is monotone, so fl(L / n) lies between
// floor(L / n) and ceil(L / n), and so does s. s = ceil(L / n) > L / n only when
// fl(L / n) reaches it, within half an ulp: then -2^-23 <= f <= -1 / D, which
// cannot happen when 1 / D > 2^-23. Otherwise s = floor(L / n) and
// 0 <= f <= 1 - 1 / D. gap is at most 1 / D (GAP_SHRINK).
FractionLimit LimitFraction(double normalised) noexcept {
    if (normalised == 1.0) return {1.0, 0.0};                  // s = L exactly
    if (!(normalised < 0x1p31)) return {0.0, FRACTION_BELOW};  // holds for any fraction
    const OddPower split = SplitOdd(normalised);
    const int scale = std::max(split.exponent, 0);  // below 31
    const double odd = static_cast<double>(split.odd);
    const double gap = std::ldexp(1.0 / odd * GAP_SHRINK, -scale);  // D = odd * 2^scale
    // 1 / D > 2^-23 exactly when D < 2^23: D is an integer.
    const bool neverRoundsUp = std::ldexp(odd, scale) < 0x1p23;
    return {gap, neverRoundsUp ? 0.0 : FRACTION_BELOW};
}

// Most sheets take their top; the bound waits for the first failure.
std::int64_t FractionBound::Next(BetSearch& search, const BetFailure& failure) const noexcept {
    if (failure.count != 1 || !Uses(Shortcut::BetFractionBound)) return failure.leadStake;
    const CandidateLeads range = ProfitableLeadStakes(search.rows, search.top);
    search.least = range.least;
    return std::min(range.most, failure.leadStake);
}

}  // namespace stakecalc::detail::bet
