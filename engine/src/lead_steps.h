// One step of the Bet and Profit searches at a given lead stake, over the rows
// taking part only. Every operation is the plain scans' own, in their order, so
// a step decided here gives their figures to the last dollar. Internal.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "stake_rules.h"

namespace stakecalc::detail {

// The rows taking part, packed in row order (the Profit total's running sum
// depends on that order), the places past count 0. Floats widen to double
// exactly.
struct LeadRows {
    int count;
    std::array<double, RUNNER_COUNT> normalised;
    std::array<double, RUNNER_COUNT> dividend;
};

// Every member is written once here: clearing the struct first costs a
// common sheet's search a tenth of its time.
inline LeadRows CollectLeadRows(const RunnerSheet& sheet,
                                const std::array<float, RUNNER_COUNT>& normalised) noexcept {
    LeadRows rows;
    rows.count = 0;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        if (!TakesPart(sheet.dividend[row])) continue;
        rows.normalised[rows.count] = normalised[row];
        rows.dividend[rows.count] = sheet.dividend[row];
        ++rows.count;
    }
    for (int place = rows.count; place < RUNNER_COUNT; ++place) {
        rows.normalised[place] = 0.0;
        rows.dividend[place] = 0.0;
    }
    return rows;
}

inline std::int64_t RowStake(std::int64_t leadStake, double normalised) noexcept {
    return TruncateWide(static_cast<double>(leadStake) / normalised);
}

// Bet mode's step total, the plain sum of the row stakes.
inline std::int64_t BetTotal(const LeadRows& rows, std::int64_t leadStake) noexcept {
    std::int64_t total = 0;
    for (int i = 0; i < rows.count; ++i) total += RowStake(leadStake, rows.normalised[i]);
    return total;
}

// Every row's return of one Bet step and the step total, with the scan's
// operations.
struct BetRowFigures {
    std::array<std::int64_t, RUNNER_COUNT> returns{};
    std::int64_t total = 0;
};

inline BetRowFigures EvaluateBetRows(const LeadRows& rows, std::int64_t leadStake) noexcept {
    BetRowFigures figures;
    for (int i = 0; i < rows.count; ++i) {
        const std::int64_t stake = RowStake(leadStake, rows.normalised[i]);
        figures.returns[i] = TruncateWide(static_cast<double>(stake) * rows.dividend[i]);
        figures.total += stake;
    }
    return figures;
}

struct BetStep {
    std::int64_t total = 0;
    std::int64_t lowestReturn = WIDE_LIMIT;  // every runner profits iff this exceeds total
};

inline BetStep EvaluateBetStep(const LeadRows& rows, std::int64_t leadStake) noexcept {
    const BetRowFigures figures = EvaluateBetRows(rows, leadStake);
    BetStep step;
    step.total = figures.total;
    for (int i = 0; i < rows.count; ++i) {
        step.lowestReturn = std::min(step.lowestReturn, figures.returns[i]);
    }
    return step;
}

// Profit mode's step total: each quotient added to the running total before
// truncation.
inline std::int64_t ProfitTotal(const LeadRows& rows, std::int64_t leadStake) noexcept {
    std::int64_t total = 0;
    for (int i = 0; i < rows.count; ++i) {
        total = TruncateWide(static_cast<double>(leadStake) / rows.normalised[i] +
                             static_cast<double>(total));
    }
    return total;
}

inline double NominalProfit(float lowest, std::int64_t leadStake, std::int64_t total) noexcept {
    return static_cast<double>(leadStake) * lowest - static_cast<double>(total);
}

// The largest lead stake in [lo, hi] whose total is at most limit, or lo - 1
// when there is none, for a total that never decreases as the lead stake
// grows. The guess only decides how fast the answer is reached: the search
// gallops from it and then halves a bracket.
template <typename Total>
std::int64_t LargestLeadWithTotalAtMost(const Total& total, std::int64_t limit, std::int64_t lo,
                                        std::int64_t hi, std::int64_t guess) noexcept {
    if (lo > hi) return lo - 1;
    guess = std::clamp(guess, lo, hi);
    std::int64_t good;  // total(good) <= limit
    std::int64_t bad;   // total(bad) > limit
    if (total(guess) <= limit) {
        good = guess;
        for (std::int64_t stride = 1;; stride *= 2) {
            if (good == hi) return hi;
            const std::int64_t probe = hi - good > stride ? good + stride : hi;
            if (total(probe) > limit) {
                bad = probe;
                break;
            }
            good = probe;
        }
    } else {
        bad = guess;
        for (std::int64_t stride = 1;; stride *= 2) {
            if (bad == lo) return lo - 1;
            const std::int64_t probe = bad - lo > stride ? bad - stride : lo;
            if (total(probe) <= limit) {
                good = probe;
                break;
            }
            bad = probe;
        }
    }
    while (bad - good > 1) {
        const std::int64_t middle = good + (bad - good) / 2;
        if (total(middle) <= limit) {
            good = middle;
        } else {
            bad = middle;
        }
    }
    return good;
}

// Postcondition: the least x >= 0 with l <= (a * x) mod m <= r, or -1 when
// there is none, for 0 <= a < m, 0 < l <= r < m and a * m below 2^62. Both
// searches walk a row's stake fraction as the residue (L * a) mod m with it.
// Proof: if some multiple of a lies in [l, r] the least is ceil(l / a) * a.
// Otherwise r - l < a, each y = floor(a * x / m) allows at most one x, namely
// ceil((l + m * y) / a), which grows with y; so the least x comes from the
// least y for which [l + m * y, r + m * y] holds a multiple of a, that is
// (-m * y) mod a lies in [l mod a, r mod a] (a run without a multiple of a),
// or (m mod a) * y mod a lies in [a - r mod a, a - l mod a]: the same problem
// with (m mod a, a) for (a, m), so the recursion is Euclid's and ends. Sizes:
// below the top every value is below a; at the top a * x <= r + a < 2m, and
// m * y < m * a, so nothing passes 2^63.
inline std::int64_t LeastMultipleInWindow(std::int64_t a, std::int64_t m, std::int64_t l,
                                          std::int64_t r) noexcept {
    if (a == 0) return -1;
    const std::int64_t k = (l + a - 1) / a;
    if (a * k <= r) return k;
    const std::int64_t y = LeastMultipleInWindow(m % a, a, a - r % a, a - l % a);
    if (y < 0) return -1;
    return (m * y + l + a - 1) / a;
}

// Clamps a double estimate of a lead stake into [lo, hi]; NaN gives lo.
inline std::int64_t LeadEstimate(double estimate, std::int64_t lo, std::int64_t hi) noexcept {
    if (!(estimate > static_cast<double>(lo))) return lo;
    if (estimate >= static_cast<double>(hi)) return hi;
    return static_cast<std::int64_t>(estimate);
}

}  // namespace stakecalc::detail
