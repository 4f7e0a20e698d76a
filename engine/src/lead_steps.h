// One step of the Bet and Profit searches at a given lead stake, over the rows
// taking part only. Every operation is the plain scans' own, in their order, so
// a step decided here gives their figures to the last dollar. Internal.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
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

// Bet mode's step total, the plain sum of the row stakes: whole numbers, so
// unlike Profit's running double sum it never rounds past the stakes' sum.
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
// truncation. Precondition: 0 <= leadStake < 2^31. Then every quotient lies
// in [0, 2^31] (n >= 1, or +inf, never NaN) and the running total below 2^34,
// so each sum converts as TruncateWide would, without its checks: the scan's
// figure, at a fraction of the cost of the common sheet's steps.
inline std::int64_t ProfitTotal(const LeadRows& rows, std::int64_t leadStake) noexcept {
    assert(leadStake >= 0 && leadStake < (std::int64_t{1} << 31));
    std::int64_t total = 0;
    for (int i = 0; i < rows.count; ++i) {
        total = static_cast<std::int64_t>(static_cast<double>(leadStake) / rows.normalised[i] +
                                          static_cast<double>(total));
    }
    return total;
}

inline double NominalProfit(float lowestDividend, std::int64_t leadStake,
                            std::int64_t total) noexcept {
    return static_cast<double>(leadStake) * lowestDividend - static_cast<double>(total);
}

// 8u: more than the one or two roundings (u each) of a quotient or product
// and of what moves it, so a bound moved by this share of itself (or a sum of
// five or fewer such values shrunk by it) still lies on its safe side.
inline constexpr double QUOTIENT_ROOM = 0x1p-50;

}  // namespace stakecalc::detail
