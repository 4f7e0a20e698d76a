/*
 * Walks lead stakes down from the whole amount and settles on the first, and so the highest, whose
 * stakes fit in the amount while each runner taking part returns more than the total staked. Each
 * step is worked out afresh from the normalised dividends.
 */
#include "stake_rules.h"

namespace stakecalc {

using detail::TakesPart;
using detail::TruncateWide;

namespace {

// What the scan needs of a step; the fast search keeps the lowest return instead.
struct ScanStep {
    std::int64_t total = 0;
    bool everyRunnerProfits = true;
};

ScanStep EvaluateScanStep(const RunnerSheet& sheet,
                          const std::array<float, RUNNER_COUNT>& normalised,
                          std::int64_t leadStake) noexcept {
    std::array<std::int64_t, RUNNER_COUNT> returns{};
    ScanStep step;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        const float dividend = sheet.dividend[row];
        if (!TakesPart(dividend)) continue;
        const std::int64_t stake = TruncateWide(leadStake / static_cast<double>(normalised[row]));
        returns[row] = TruncateWide(static_cast<double>(stake) * dividend);
        step.total += stake;
    }
    // The profit test needs its own loop, because a return can be set against the total only once
    // the stakes of all rows are in it. Breaking even fails: a return of 100 on a total of 100
    // leaves 0.
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        if (TakesPart(sheet.dividend[row]) && returns[row] - step.total <= 0) {
            step.everyRunnerProfits = false;
        }
    }
    return step;
}

}  // namespace

void ScanBetStakes(const RunnerSheet& sheet, const StakeBasis&, StakeResult& result) noexcept {
    if (!detail::StartMode(sheet, result)) return;
    const float lowest = FindLowestDividend(sheet);
    const auto normalised = NormaliseDividends(sheet, lowest);
    // An amount below 1 skips the loop and ends in failure.
    for (std::int64_t leadStake = sheet.amount; leadStake >= 1; --leadStake) {
        const ScanStep step = EvaluateScanStep(sheet, normalised, leadStake);
        if (step.total <= sheet.amount && step.everyRunnerProfits) {
            detail::CompleteFromStep(sheet, normalised, leadStake, result);
            return;
        }
    }
    result.succeeded = false;
}

}  // namespace stakecalc
