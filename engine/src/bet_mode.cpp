// Bet mode's search, giving exactly what the plain downward scan gives without
// visiting every lead stake. Each skip below rests on these facts about a step
// at lead stake L, with s = trunc(fl(L / n)) and R = trunc(fl(s * d)) per row
// taking part, T(L) the sum of the s, and u = 2^-53:
//
// Monotone: correctly rounded division and multiplication by a positive
// constant and truncation never decrease, so every s, every R and T never
// decrease as L grows.
//
// Ceilings: a truncated value is at most the value, so s <= L * (1 + u) / n and
// R <= s * d * (1 + u). A product rounded up across a whole dollar stays within
// that factor, so the bounds below hold at any stake. A step profits on every
// runner only when R >= T + 1 on every row.
//
// Total bound: summing s >= (T + 1) / (d * (1 + u)) over the rows gives
// T >= (T + 1) * B / (1 + u) with B the sum of 1 / d. T stays below 2^35, so
// (1 + u) * T < T + 1: nothing profits when B >= 1, and otherwise a profiting
// step needs T >= B / (1 + u - B).
//
// Fraction bound: write each stake as s_j = L / n_j - f_j. A row with n = 1
// has f = 0; for the others truncation gives -u*L <= f < 1 + u*L, below
// 1 + 2^-22 for L < 2^31. With C the sum of 1 / n_j and F the sum of the f,
// T = L * C - F exactly, and R_r >= T + 1 with the ceilings becomes
//   F - d'_r * f_r >= c_r(L) = 1 - L * P_r,  d' = d * (1 + u), P_r = d'_r / n_r - C.
// Treating the f as free gives a linear system whose solutions in L form one
// interval; its certificates of having none are these. Pick a row a and split
// the rows with f into U and V. Row a gives F >= c_a - d'_a * 2^-22 (less
// where f_a = 0), each row j of V gives f_j <= (F - c_j) / d'_j, and each row
// of U gives f_j < 1 + 2^-22. Adding up and using that the 1 / d'_j of V sum
// below 1 (B < 1 here) leaves L * Q >= 1 - |U| - slack, where
//   Q = P_a * (1 - sum over V of 1 / d'_j) + sum over V of P_j / d'_j.
// So every lead stake with L * Q < 1 - |U| - slack fails: below a bound when U
// is empty, above one otherwise. With V = {a} this is one row against the
// rest; with a the lead row and V all others it is the total bound again.
// The bound sees the rounding of the normalised dividends, which can leave a
// book that B calls under-round with no profit per lead dollar on some row.
//
// Period shift: on a book a hair off even, every step can fail by the same
// dollar for millions of lead stakes while the stakes' fractions drift by a
// ten-millionth a step. Take a period P and for each row the integers
// e = round(P / n) and w = round(e * d), and E the sum of the e. In a binade
// [2^p, 2^(p+1)) with p <= 51 the doubles are 2^(p-52) <= 1/2 apart and each
// integer is one with an even last digit, so a real v there has
// trunc(fl(v)) = floor(v + 2^(p-53)). Within one binade a row's stake
// therefore drops by floor(P / n) or ceil(P / n) from L to L - P, and its
// return by floor(e * d) or ceil(e * d) from stake s to s - e: each drop is one
// of two neighbours, and e (or w) is one of them. If the drops add up to I * e
// over I periods, every one of them is e. When that holds for every row along
// L, L - P, ..., L - I * P, each step is the one above moved by E in total and
// by w in row r's return, so a profit R_r - T changes by E - w; with w >= E a
// row that fails at L fails all the way down.
#include <cmath>

#include "lead_steps.h"

namespace stakecalc {

using detail::BetStep;
using detail::LeadRows;

namespace {

// A lower bound on the total a profiting step needs (total bound), +inf when
// none can profit.
double LeastProfitableTotal(const LeadRows& rows) noexcept {
    double sum = 0.0;
    for (int i = 0; i < rows.count; ++i) sum += 1.0 / rows.dividend[i];
    // At most 2 * 5 roundings of 2^-53 each separate sum from B; the factor
    // below removes more than that even after its own rounding, so b <= B.
    const double b = sum * (1.0 - 0x1p-48);
    if (b >= 1.0) return std::numeric_limits<double>::infinity();
    // denominator >= 1 + u - b (1 - b loses at most u; 2^-50 restores it with
    // room), and the final factor covers the quotient's rounding, so
    // need <= b / (1 + u - b) <= B / (1 + u - B).
    const double denominator = (1.0 - b) + 0x1p-50;
    return b / denominator * (1.0 - 0x1p-50);
}

// C: stake per dollar of lead stake, the sum of 1 / d' over the rows.
double StakeRate(const LeadRows& rows) noexcept {
    double rate = 0.0;
    for (int i = 0; i < rows.count; ++i) rate += 1.0 / rows.normalised[i];
    return rate;
}

struct LeadRange {
    std::int64_t lowest = 1;
    std::int64_t highest = 0;  // empty when lowest > highest
};

// The lead stakes in [1, top] outside which the fraction bound fails a step.
LeadRange ProfitableLeadStakes(const LeadRows& rows, std::int64_t top) noexcept {
    constexpr LeadRange none{1, 0};
    const double rate = StakeRate(rows);
    std::array<double, RUNNER_COUNT> perDollar{};  // P_r, without the u of d'
    double largest = 0.0;
    int looseRows = 0;  // bit i: row i has a fraction f
    for (int i = 0; i < rows.count; ++i) {
        const double returnRate = rows.dividend[i] / rows.normalised[i];
        perDollar[i] = returnRate - rate;
        largest = std::max(largest, returnRate);
        if (rows.normalised[i] != 1.0) looseRows |= 1 << i;
    }
    // Each P_r and Q is within 100u * (largest + C) of its exact value, the u
    // of d' included (all 1 / d below 1 here); 2^-44 is 512u of the same.
    const double margin = (largest + rate) * 0x1p-44;
    // Over every V: 1 - sum of 1 / d' and the sum of P / d', built up by subsets.
    constexpr int SPLITS = 1 << RUNNER_COUNT;
    std::array<double, SPLITS> outsideV{};
    std::array<double, SPLITS> fromV{};
    std::array<int, SPLITS> size{};
    outsideV[0] = 1.0;
    for (int set = 1; set < SPLITS; ++set) {
        const int rest = set & (set - 1);  // set without its lowest row j
        int j = 0;
        while ((set >> j & 1) == 0) ++j;
        size[set] = size[rest] + 1;
        if (j >= rows.count) continue;
        outsideV[set] = outsideV[rest] - 1.0 / rows.dividend[j];
        fromV[set] = fromV[rest] + perDollar[j] / rows.dividend[j];
    }
    const double topLead = static_cast<double>(top);
    LeadRange range{1, top};
    for (int a = 0; a < rows.count; ++a) {
        const double own = (looseRows >> a & 1) != 0 ? rows.dividend[a] : 0.0;
        for (int split = looseRows;; split = (split - 1) & looseRows) {  // every U
            const int inV = looseRows & ~split;
            const double up = perDollar[a] * outsideV[inV] + fromV[inV] + margin;  // >= Q
            const int inU = size[split];
            const double slack = (inU + own + 1.0) * 0x1p-21;
            const double need = 1.0 - inU - slack;  // fails where L * Q < need
            if (inU == 0 && need > 0.0) {
                if (up <= 0.0) return none;
                // L >= need / Q >= need / up; the factor covers the rounding.
                const double lowest = need / up * (1.0 - 0x1p-50);
                if (lowest > topLead) return none;
                range.lowest = std::max(range.lowest, static_cast<std::int64_t>(lowest));
            } else if (inU > 0 && up < 0.0) {
                // L <= need / Q <= need / up, rounded outward.
                const double highest = need / up * (1.0 + 0x1p-50) + 1.0;
                if (highest < topLead) {
                    range.highest = std::min(range.highest, static_cast<std::int64_t>(highest));
                }
            }
            if (split == 0) break;
        }
    }
    return range;
}

// Row figures of one step, with the same operations as every other step.
struct RowFigures {
    std::array<std::int64_t, RUNNER_COUNT> returns{};
    std::int64_t total = 0;
};

RowFigures EvaluateRows(const LeadRows& rows, std::int64_t leadStake) noexcept {
    RowFigures figures;
    for (int i = 0; i < rows.count; ++i) {
        const std::int64_t stake = detail::RowStake(leadStake, rows.normalised[i]);
        figures.returns[i] = detail::TruncateWide(static_cast<double>(stake) * rows.dividend[i]);
        figures.total += stake;
    }
    return figures;
}

constexpr std::int64_t LONGEST_PERIOD = 12;
constexpr int PERIOD_ATTEMPT_INTERVAL = 32;
constexpr double LARGEST_SHIFTED_RETURN = 0x1p50;  // keeps returns in binades of p <= 51

struct Period {
    std::int64_t length = 0;  // 0 when the book has no period worth shifting by
    std::array<std::int64_t, RUNNER_COUNT> stakeDrop{};
    std::array<std::int64_t, RUNNER_COUNT> returnDrop{};  // -1 where too large to shift
    std::int64_t totalDrop = 0;
};

// The period whose drops lie nearest to whole dollars, so that the shifts
// break as seldom as possible. Only speed depends on the choice.
Period FindPeriod(const LeadRows& rows) noexcept {
    Period best;
    double bestDrift = 1e-3;
    for (std::int64_t length = 1; length <= LONGEST_PERIOD; ++length) {
        Period period;
        period.length = length;
        double drift = 0.0;
        for (int i = 0; i < rows.count; ++i) {
            const double stakeDrop = static_cast<double>(length) / rows.normalised[i];
            const double e = std::nearbyint(stakeDrop);
            const double returnDrop = e * rows.dividend[i];
            const double w = std::nearbyint(returnDrop);
            drift = std::max({drift, std::fabs(stakeDrop - e), std::fabs(returnDrop - w)});
            period.stakeDrop[i] = static_cast<std::int64_t>(e);
            period.returnDrop[i] = w < LARGEST_SHIFTED_RETURN ? static_cast<std::int64_t>(w) : -1;
            period.totalDrop += period.stakeDrop[i];
        }
        if (drift < bestDrift) {
            best = period;
            bestDrift = drift;
        }
    }
    return best;
}

// True when every real within the rounding of [low, high] lies in one binade
// [2^p, 2^(p+1)) with p <= 51: computed values are within u of the real ones,
// and the 2^-50 margins keep the real ones off the binade's ends.
bool WithinOneBinade(double low, double high) noexcept {
    if (!(low > 0.0)) return false;
    int exponent = 0;
    std::frexp(low, &exponent);  // low in [2^(exponent - 1), 2^exponent)
    return exponent - 1 <= 51 && low >= std::ldexp(1.0 + 0x1p-50, exponent - 1) &&
           high <= std::ldexp(1.0 - 0x1p-50, exponent);
}

// Whether, from lead stake top down to top - periods * P, every row's stake
// drops by exactly its e each period and row r's return by exactly its w
// (period shift: each drop is one of two neighbours, so a total of
// periods * e pins every one).
bool ShiftsByPeriod(const LeadRows& rows, const Period& period, std::int64_t top,
                    std::int64_t periods, int r) noexcept {
    const std::int64_t bottom = top - periods * period.length;
    for (int i = 0; i < rows.count; ++i) {
        const double n = rows.normalised[i];
        if (n == 1.0) continue;  // stakes the lead stake exactly; e = P
        const double high = static_cast<double>(top) / n;
        const double low = static_cast<double>(bottom) / n;
        const std::int64_t drop = detail::TruncateWide(high) - detail::TruncateWide(low);
        if (drop != periods * period.stakeDrop[i]) return false;
        // Monotone: no drop at all needs no binade, each drop being >= 0.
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

// Given that lead stake top fails, the next lead stake below it that the
// period shift cannot rule out (top itself when it rules out nothing). Lead
// stakes below lowest are never looked at.
std::int64_t SkipByPeriod(const LeadRows& rows, const Period& period, std::int64_t top,
                          std::int64_t lowest) noexcept {
    const std::int64_t length = period.length;
    const std::int64_t blockBottom = top - length + 1;
    if (blockBottom - length < lowest) return top;
    // One row per lead stake of the top period that fails there and whose
    // profit does not grow downwards (w >= E).
    std::array<int, LONGEST_PERIOD> failing{};
    for (std::int64_t i = 0; i < length; ++i) {
        const RowFigures figures = EvaluateRows(rows, top - i);
        int chosen = -1;
        for (int r = 0; r < rows.count && chosen < 0; ++r) {
            if (figures.returns[r] <= figures.total && period.returnDrop[r] >= period.totalDrop) {
                chosen = r;
            }
        }
        if (chosen < 0) return top;
        failing[static_cast<std::size_t>(i)] = chosen;
    }
    const auto shifts = [&](std::int64_t periods) {
        for (std::int64_t i = 0; i < length; ++i) {
            if (!ShiftsByPeriod(rows, period, top - i, periods,
                                failing[static_cast<std::size_t>(i)])) {
                return false;
            }
        }
        return true;
    };
    // Once a drop differs it stays in every longer run, so whether the shift
    // holds for a number of periods only changes once: as a total of 0 while
    // it holds and 1 after, never decreasing.
    const std::int64_t most = (blockBottom - lowest) / length;
    const auto broken = [&shifts](std::int64_t periods) {
        return periods == 0 || shifts(periods) ? std::int64_t{0} : std::int64_t{1};
    };
    const std::int64_t good = detail::LargestLeadWithTotalAtMost(broken, 0, 0, most, 0);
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

    const auto total = [&rows](std::int64_t leadStake) {
        return detail::BetTotal(rows, leadStake);
    };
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
    LeadRange range{1, top};
    Period period;
    int failures = 0;
    while (leadStake >= range.lowest) {
        const BetStep step = detail::EvaluateBetStep(rows, leadStake);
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
        // A long run of failures is where the period shift pays for itself.
        if (failures % PERIOD_ATTEMPT_INTERVAL == 0) {
            if (failures == PERIOD_ATTEMPT_INTERVAL) period = FindPeriod(rows);
            if (period.length != 0) {
                const std::int64_t below = SkipByPeriod(rows, period, leadStake, range.lowest);
                if (below < leadStake) {
                    leadStake = below;
                    continue;
                }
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
