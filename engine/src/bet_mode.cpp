// Bet mode's search, giving exactly what the plain downward scan gives without
// visiting every lead stake. For a step at lead stake L, per row taking part
// s = trunc(fl(L / n)) and R = trunc(fl(s * d)); T(L) is the sum of the s and
// u = 2^-53. A step is taken when R >= T + 1 on every row. Each shortcut below
// opens with what it claims and why; docs/bet-search.md has the longer
// derivations. Two facts serve them all:
//
// Monotone: correctly rounded division and multiplication by a positive
// constant and truncation never decrease, so every s, every R and T never
// decrease as L grows.
//
// Ceiling: a truncated value is at most the value, so R <= s * d * (1 + u) at
// any stake.
#include <cmath>

#include "lead_steps.h"
#include "step_count.h"

namespace stakecalc {

using detail::BetRowFigures;
using detail::BetStep;
using detail::LeadRows;

namespace {

BetStep CountedStep(const LeadRows& rows, std::int64_t leadStake) noexcept {
    detail::CountStep();
    return detail::EvaluateBetStep(rows, leadStake);
}

BetRowFigures CountedRows(const LeadRows& rows, std::int64_t leadStake) noexcept {
    detail::CountStep();
    return detail::EvaluateBetRows(rows, leadStake);
}

std::int64_t CountedTotal(const LeadRows& rows, std::int64_t leadStake) noexcept {
    detail::CountStep();
    return detail::BetTotal(rows, leadStake);
}

// The sum of the five or fewer 1 / d is within 10 roundings (10u relative) of
// B; shrinking by 32u more than covers them and the product's own rounding.
constexpr double INVERSE_SUM_SHRINK = 1.0 - 0x1p-48;
// 8u: more than the one or two roundings (u each) of a quotient and the
// product that moves it, so a bound moved by it still lies on its safe side.
constexpr double QUOTIENT_ROOM = 0x1p-50;

// Total bound. Postcondition: every step whose total lies below the result
// fails; +inf when every step fails.
// Proof: a profiting step has s_r * d_r * (1 + u) >= R_r >= T + 1 on each row
// (ceiling), so summing s_r >= (T + 1) / (d_r * (1 + u)) gives
// T >= (T + 1) * B / (1 + u) with B the sum of 1 / d. T stays below 2^35, so
// (1 + u) * T < T + 1: nothing profits when B >= 1, and otherwise a profiting
// step needs T >= B / (1 + u - B). Below, b <= B (INVERSE_SUM_SHRINK), the
// denominator is at least 1 + u - b (1 - b loses at most u, QUOTIENT_ROOM
// gives it back with room) and the last factor covers the quotient's rounding,
// so the result is at most B / (1 + u - B).
double LeastProfitableTotal(const LeadRows& rows) noexcept {
    double sum = 0.0;
    for (int i = 0; i < rows.count; ++i) sum += 1.0 / rows.dividend[i];
    const double b = sum * INVERSE_SUM_SHRINK;
    if (b >= 1.0) return std::numeric_limits<double>::infinity();
    const double denominator = (1.0 - b) + QUOTIENT_ROOM;
    return b / denominator * (1.0 - QUOTIENT_ROOM);
}

// C: stake per dollar of lead stake, the sum of 1 / n over the rows.
double StakeRate(const LeadRows& rows) noexcept {
    double rate = 0.0;
    for (int i = 0; i < rows.count; ++i) rate += 1.0 / rows.normalised[i];
    return rate;
}

// How far below its share L / n a row's stake can lie: f = L / n - s.
struct FractionLimit {
    double gap = 0.0;    // f <= 1 - gap
    double below = 0.0;  // f >= -below
};

// Half an ulp of any double below 2^31, which every L / n is.
constexpr double HALF_ULP_BELOW_2_31 = 0x1p-23;
// 1 - 2u: fl(fl(1 / M) * GAP_SHRINK) < 1 / M, since (1 + u)^2 * (1 - 2u) < 1.
constexpr double GAP_SHRINK = 1.0 - 0x1p-52;
// Beyond this exponent the gap is too small to matter; taking it as 0 keeps
// every scaling below exact.
constexpr int LARGEST_GAP_EXPONENT = 60;

// Postcondition: for every lead stake 1 <= L < 2^31, -below <= f <= 1 - gap.
// Proof: write n = M * 2^e with M odd. L / n is then a multiple of 1 / D with
// D = M * 2^max(e, 0), so its fraction is 0 or in [1 / D, 1 - 1 / D]. Integers
// below 2^53 are doubles and rounding is monotone, so fl(L / n) lies between
// floor(L / n) and ceil(L / n), and so does s. s = ceil(L / n) > L / n only when
// fl(L / n) reaches it, within half an ulp: then -2^-23 <= f <= -1 / D, which
// cannot happen when 1 / D > 2^-23. Otherwise s = floor(L / n) and
// 0 <= f <= 1 - 1 / D. gap is at most 1 / D (GAP_SHRINK).
FractionLimit LimitFraction(double normalised) noexcept {
    if (normalised == 1.0) return {1.0, 0.0};                       // s = L exactly
    if (!(normalised < 0x1p31)) return {0.0, HALF_ULP_BELOW_2_31};  // holds for any fraction
    int exponent = 0;
    double odd = std::frexp(normalised, &exponent);  // n = odd * 2^exponent
    while (odd != std::floor(odd)) {
        odd *= 2.0;
        --exponent;
    }
    while (std::fmod(odd, 2.0) == 0.0) {
        odd /= 2.0;
        ++exponent;
    }
    const int scale = std::max(exponent, 0);
    if (scale > LARGEST_GAP_EXPONENT) return {0.0, HALF_ULP_BELOW_2_31};
    const double gap = std::ldexp(1.0 / odd * GAP_SHRINK, -scale);  // D = odd * 2^scale
    // 1 / D > 2^-23 exactly when D < 2^23: D is an integer.
    const bool neverRoundsUp = std::ldexp(odd, scale) < 0x1p23;
    return {gap, neverRoundsUp ? 0.0 : HALF_ULP_BELOW_2_31};
}

struct CandidateLeads {
    std::int64_t lowest = 1;
    std::int64_t highest = 0;  // empty when lowest > highest
};

// Each P_r and Q below is within 100u * (largest + C) of its exact value, the
// u of d' included (every 1 / d is below 1 here); this is 512u of the same.
constexpr double PER_DOLLAR_MARGIN = 0x1p-44;
// need adds up at most a dozen terms of size at most 6: each rounding is below
// 6u, all of them below 2^-46.
constexpr double NEED_ROOM = 0x1p-45;

// Fraction bound. Postcondition: every lead stake in [1, top] outside the
// result fails.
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
    const double rate = StakeRate(rows);
    std::array<double, RUNNER_COUNT> perDollar{};  // P_r, without the u of d'
    std::array<FractionLimit, RUNNER_COUNT> limit{};
    double largest = 0.0;
    int looseRows = 0;  // bit i: row i has a fraction f
    for (int i = 0; i < rows.count; ++i) {
        const double returnRate = rows.dividend[i] / rows.normalised[i];
        perDollar[i] = returnRate - rate;
        largest = std::max(largest, returnRate);
        limit[i] = LimitFraction(rows.normalised[i]);
        if (rows.normalised[i] != 1.0) looseRows |= 1 << i;
    }
    const double margin = (largest + rate) * PER_DOLLAR_MARGIN;
    // Over every subset: 1 - S_V, the sum of P / d' over V, and the sum of
    // 1 - gap over U, built up by subsets.
    constexpr int SPLITS = 1 << RUNNER_COUNT;
    std::array<double, SPLITS> outsideV{};
    std::array<double, SPLITS> fromV{};
    std::array<double, SPLITS> fractionsU{};
    outsideV[0] = 1.0;
    for (int set = 1; set < SPLITS; ++set) {
        const int rest = set & (set - 1);  // set without its lowest row j
        int j = 0;
        while ((set >> j & 1) == 0) ++j;
        if (j >= rows.count) continue;
        outsideV[set] = outsideV[rest] - 1.0 / rows.dividend[j];
        fromV[set] = fromV[rest] + perDollar[j] / rows.dividend[j];
        fractionsU[set] = fractionsU[rest] + (1.0 - limit[j].gap);
    }
    const double topLead = static_cast<double>(top);
    CandidateLeads range{1, top};
    for (int a = 0; a < rows.count; ++a) {
        // d'_a * below_a * (1 - S_V) <= 2 * d_a * below_a.
        const double own = 2.0 * rows.dividend[a] * limit[a].below;
        for (int split = looseRows;; split = (split - 1) & looseRows) {  // every U
            const int inV = looseRows & ~split;
            const double up = perDollar[a] * outsideV[inV] + fromV[inV] + margin;  // >= Q
            const double need = 1.0 - fractionsU[split] - own - NEED_ROOM;         // <= need
            if (need > 0.0) {
                if (up <= 0.0) return none;
                // L >= need / Q >= need / up; the factor covers the rounding.
                const double lowest = need / up * (1.0 - QUOTIENT_ROOM);
                if (lowest > topLead) return none;
                range.lowest = std::max(range.lowest, static_cast<std::int64_t>(lowest));
            } else if (up < 0.0) {
                // L <= need / Q <= need / up, rounded outward.
                const double highest = need / up * (1.0 + QUOTIENT_ROOM) + 1.0;
                if (highest < topLead) {
                    range.highest = std::min(range.highest, static_cast<std::int64_t>(highest));
                }
            }
            if (split == 0) break;
        }
    }
    return range;
}

// The longest period the shift tries. It evaluates a whole period of steps
// before it skips, so it is tried only once per that many failures.
constexpr std::int64_t LONGEST_PERIOD = 4096;
constexpr std::int64_t PERIOD_ATTEMPT_INTERVAL = 32;
// A period whose drops lie further than this from whole dollars breaks too
// soon to pay for its attempts.
constexpr double LARGEST_OFF_WHOLE = 1e-3;
constexpr double LARGEST_SHIFTED_RETURN = 0x1p50;  // keeps returns in binades of p <= 51

struct Period {
    std::int64_t length = 0;  // 0 when the book has no period worth shifting by
    std::array<std::int64_t, RUNNER_COUNT> stakeDrop{};
    std::array<std::int64_t, RUNNER_COUNT> returnDrop{};  // -1 where too large to shift
    std::int64_t totalDrop = 0;
    std::array<double, RUNNER_COUNT> stakeOffWhole{};   // P / n - e, about
    std::array<double, RUNNER_COUNT> returnOffWhole{};  // e * d - w, about
    // The rows by how near their return drop lies to a whole dollar: a failing
    // row is sought in this order, since its shift breaks least often.
    std::array<int, RUNNER_COUNT> byReturnOffWhole{};
};

// The period up to LONGEST_PERIOD whose drops lie nearest to whole dollars
// (the shortest of the nearest), so that the shifts break as seldom as
// possible; an exact one for the small denominators of round books (3.75 and
// 6.25 need 15 and 25). Every stake drop counts, but only the best return
// drop, since only one failing row's return needs to shift. Only speed depends
// on the choice.
Period FindPeriod(const LeadRows& rows) noexcept {
    Period best;
    double bestOffWhole = LARGEST_OFF_WHOLE;
    for (std::int64_t length = 1; length <= LONGEST_PERIOD; ++length) {
        Period period;
        period.length = length;
        double stakeOffWhole = 0.0;  // the largest distance of a stake drop from a whole dollar
        std::array<double, RUNNER_COUNT> returnOffWhole{};
        for (int i = 0; i < rows.count && stakeOffWhole < bestOffWhole; ++i) {
            const double stakeDrop = static_cast<double>(length) / rows.normalised[i];
            const double e = std::nearbyint(stakeDrop);
            const double returnDrop = e * rows.dividend[i];
            const double w = std::nearbyint(returnDrop);
            stakeOffWhole = std::max(stakeOffWhole, std::fabs(stakeDrop - e));
            returnOffWhole[i] = std::fabs(returnDrop - w);
            period.stakeOffWhole[i] = stakeDrop - e;
            period.returnOffWhole[i] = returnDrop - w;
            period.stakeDrop[i] = static_cast<std::int64_t>(e);
            period.returnDrop[i] = w < LARGEST_SHIFTED_RETURN ? static_cast<std::int64_t>(w) : -1;
            period.totalDrop += period.stakeDrop[i];
        }
        if (stakeOffWhole >= bestOffWhole) continue;
        auto& order = period.byReturnOffWhole;
        for (int i = 0; i < rows.count; ++i) {  // insertion sort of at most five rows
            int at = i;
            for (; at > 0 && returnOffWhole[order[at - 1]] > returnOffWhole[i]; --at) {
                order[at] = order[at - 1];
            }
            order[at] = i;
        }
        const double offWhole = std::max(stakeOffWhole, returnOffWhole[period.byReturnOffWhole[0]]);
        if (offWhole < bestOffWhole) {
            best = period;
            bestOffWhole = offWhole;
            if (offWhole == 0.0) break;
        }
    }
    return best;
}

// Keeps computed values, within u of the real ones, off a binade's ends.
constexpr double BINADE_EDGE = 0x1p-50;

// True when every real within the rounding of [low, high] lies in one binade
// [2^p, 2^(p+1)) with p <= 51.
bool WithinOneBinade(double low, double high) noexcept {
    if (!(low > 0.0)) return false;
    int exponent = 0;
    std::frexp(low, &exponent);  // low in [2^(exponent - 1), 2^exponent)
    return exponent - 1 <= 51 && low >= std::ldexp(1.0 + BINADE_EDGE, exponent - 1) &&
           high <= std::ldexp(1.0 - BINADE_EDGE, exponent);
}

// Postcondition: true only when, from lead stake top down to
// top - periods * P, every row's stake drops by exactly its e each period and
// row r's return by exactly its w.
// Proof: in a binade [2^p, 2^(p+1)) with p <= 51 the doubles are at most 1/2
// apart and each integer is one with an even last digit, so a real v there has
// trunc(fl(v)) = floor(v + 2^(p-53)). Within one binade a stake therefore
// drops by floor(P / n) or ceil(P / n) from L to L - P, and a return by
// floor(e * d) or ceil(e * d) from stake s to s - e: each drop is one of two
// neighbours, e (or w) one of them, and every drop is >= 0 (monotone). If the
// drops add up to periods * e, every one of them is e.
bool ShiftsByPeriod(const LeadRows& rows, const Period& period, std::int64_t top,
                    std::int64_t periods, int r) noexcept {
    detail::CountStep();
    const std::int64_t bottom = top - periods * period.length;
    for (int i = 0; i < rows.count; ++i) {
        const double n = rows.normalised[i];
        if (n == 1.0) continue;  // stakes the lead stake exactly; e = P
        const double high = static_cast<double>(top) / n;
        const double low = static_cast<double>(bottom) / n;
        const std::int64_t drop = detail::TruncateWide(high) - detail::TruncateWide(low);
        if (drop != periods * period.stakeDrop[i]) return false;
        if (drop != 0 && !WithinOneBinade(low, high)) return false;
    }
    const double d = rows.dividend[r];
    const double highStake = static_cast<double>(detail::RowStake(top, rows.normalised[r]));
    const double lowStake = static_cast<double>(detail::RowStake(bottom, rows.normalised[r]));
    const double high = highStake * d;
    const double low = lowStake * d;
    const std::int64_t drop = detail::TruncateWide(high) - detail::TruncateWide(low);
    if (drop != periods * period.returnDrop[r]) return false;
    return drop == 0 || (high < LARGEST_SHIFTED_RETURN && WithinOneBinade(low, high));
}

// How many periods down from the block at top every fraction the shift needs
// stays on one side of a whole dollar, each moving by its drop's distance from
// a whole dollar per period. Only an estimate: the shift checks it.
std::int64_t EstimatePeriodsBeforeBreak(const LeadRows& rows, const Period& period,
                                        std::int64_t top,
                                        const std::array<int, LONGEST_PERIOD>& failing) noexcept {
    double periods = 0x1p40;  // beyond any run: at most 2^31 lead stakes are searched
    const auto keep = [&periods](double fraction, double offWhole) {
        if (offWhole > 0.0) periods = std::min(periods, fraction / offWhole);
        if (offWhole < 0.0) periods = std::min(periods, (1.0 - fraction) / -offWhole);
    };
    for (std::int64_t i = 0; i < period.length; ++i) {
        const double lead = static_cast<double>(top - i);
        for (int j = 0; j < rows.count; ++j) {
            if (rows.normalised[j] == 1.0) continue;
            const double share = lead / rows.normalised[j];
            keep(share - std::floor(share), period.stakeOffWhole[j]);
        }
        const int r = failing[static_cast<std::size_t>(i)];
        const double returned = std::floor(lead / rows.normalised[r]) * rows.dividend[r];
        keep(returned - std::floor(returned), period.returnOffWhole[r]);
    }
    return static_cast<std::int64_t>(periods);
}

// Period shift. Postcondition: given that lead stake top fails, every lead
// stake above the result up to top fails (the result is top when the shift
// rules out nothing); lead stakes below lowest are never looked at.
// Proof: each lead stake of the top period fails on some row r with w_r >= E.
// While ShiftsByPeriod holds, the step at L - k * P is the one at L with every
// stake moved by its e, the total by E and row r's return by w_r, so r's
// profit R_r - T changes by E - w_r <= 0 each period: it keeps failing. Once a
// drop differs it differs in every longer run, so whether the shift holds for
// a number of periods changes only once and the last run that holds is a
// search.
std::int64_t SkipByPeriod(const LeadRows& rows, const Period& period, std::int64_t top,
                          std::int64_t lowest) noexcept {
    const std::int64_t length = period.length;
    const std::int64_t blockBottom = top - length + 1;
    if (blockBottom - length < lowest) return top;
    std::array<int, LONGEST_PERIOD> failing{};  // a failing row with w >= E per lead stake
    for (std::int64_t i = 0; i < length; ++i) {
        const BetRowFigures figures = CountedRows(rows, top - i);
        int chosen = -1;
        for (int k = 0; k < rows.count && chosen < 0; ++k) {
            const int r = period.byReturnOffWhole[static_cast<std::size_t>(k)];
            if (figures.returns[r] <= figures.total && period.returnDrop[r] >= period.totalDrop) {
                chosen = r;
            }
        }
        if (chosen < 0) return top;
        failing[static_cast<std::size_t>(i)] = chosen;
    }
    const auto shifts = [&](std::int64_t periods) {
        if (periods == 0) return true;
        for (std::int64_t i = 0; i < length; ++i) {
            if (!ShiftsByPeriod(rows, period, top - i, periods,
                                failing[static_cast<std::size_t>(i)])) {
                return false;
            }
        }
        return true;
    };
    const std::int64_t most = (blockBottom - lowest) / length;
    // Any number of periods for which the shift holds will do. The estimate
    // usually holds; when it does not, a little less or halving finds one.
    std::int64_t good = std::min(most, EstimatePeriodsBeforeBreak(rows, period, top, failing));
    if (good > 0 && !shifts(good)) {
        good -= good / 64 + 1;
        while (good > 0 && !shifts(good)) good /= 2;
    }
    // Every lead stake from blockBottom - good * P up to top fails.
    return good == 0 ? top : blockBottom - good * length - 1;
}

}  // namespace

void CalculateBetStakes(const RunnerSheet& sheet, const StakeBasis&, StakeResult& result) noexcept {
    if (!detail::StartMode(sheet, result)) return;
    const float lowest = FindLowestDividend(sheet);
    const auto normalised = NormaliseDividends(sheet, lowest);
    const LeadRows rows = detail::CollectLeadRows(sheet, normalised);
    const std::int64_t amount = sheet.amount;
    result.succeeded = false;

    // Every step the scan accepts has T <= amount, so a need above it fails all.
    const double need = LeastProfitableTotal(rows);
    if (static_cast<double>(amount) < need) return;

    const auto total = [&rows](std::int64_t leadStake) { return CountedTotal(rows, leadStake); };
    const double rate = StakeRate(rows);
    const auto guessFor = [rate](std::int64_t limit, std::int64_t lo, std::int64_t hi) {
        return detail::LeadEstimate((static_cast<double>(limit) + 0.5) / rate, lo, hi);
    };

    // Monotone: the lead stakes from 1 up whose total is at most the amount
    // form one run, so the scan's first step within the amount is its top.
    const std::int64_t top =
        detail::LargestLeadWithTotalAtMost(total, amount, 1, amount, guessFor(amount, 1, amount));
    if (top < 1) return;
    std::int64_t leadStake = top;
    CandidateLeads range{1, top};
    Period period;
    std::int64_t failures = 0;
    std::int64_t nextAttempt = PERIOD_ATTEMPT_INTERVAL;
    while (leadStake >= range.lowest) {
        const BetStep step = CountedStep(rows, leadStake);
        // Monotone: every lower lead stake has a total at most this one.
        if (static_cast<double>(step.total) < need) return;
        if (step.lowestReturn > step.total) {
            detail::CompleteFromStep(sheet, normalised, leadStake, step.total, result);
            return;
        }
        ++failures;
        if (failures == 1) {  // most sheets take their top; the bounds wait for a failure
            range = ProfitableLeadStakes(rows, top);
            if (range.highest < leadStake) {
                leadStake = range.highest;
                continue;
            }
        }
        // A long run of failures is where the period shift pays for itself. An
        // attempt costs a period of steps, so one that skips nothing waits that
        // many failures before the next; one that skips is tried again at once.
        if (failures == PERIOD_ATTEMPT_INTERVAL) period = FindPeriod(rows);
        if (period.length != 0 && failures >= nextAttempt) {
            const std::int64_t below = SkipByPeriod(rows, period, leadStake, range.lowest);
            const bool skipped = below < leadStake;
            nextAttempt =
                failures + (skipped ? 1 : std::max(PERIOD_ATTEMPT_INTERVAL, period.length));
            if (skipped) {
                leadStake = below;
                continue;
            }
        }
        // Monotone: below this lead stake the row with the lowest return
        // returns at most lowestReturn, so it profits only where
        // T <= lowestReturn - 1; every lead stake between fails on that row.
        const std::int64_t limit = step.lowestReturn - 1;
        leadStake = detail::LargestLeadWithTotalAtMost(total, limit, 1, leadStake - 1,
                                                       guessFor(limit, 1, leadStake - 1));
    }
}

}  // namespace stakecalc
