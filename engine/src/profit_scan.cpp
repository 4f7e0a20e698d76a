#include "stake_rules.h"

namespace stakecalc {

using detail::TakesPart;
using detail::TruncateWide;

namespace {

std::int64_t ProfitStepTotal(const RunnerSheet& sheet,
                             const std::array<float, RUNNER_COUNT>& normalised,
                             std::int64_t leadStake) noexcept {
    std::int64_t total = 0;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        if (!TakesPart(sheet.dividend[row])) continue;
        total = TruncateWide(leadStake / static_cast<double>(normalised[row]) +
                             static_cast<double>(total));
    }
    return total;
}

}  // namespace

void ScanProfitStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                      StakeResult& result) noexcept {
    if (!detail::StartMode(sheet, result)) return;
    const float lowest = FindLowestDividend(sheet);
    const auto normalised = NormaliseDividends(sheet, lowest);

    const std::int64_t start = TruncateWide(sheet.amount / static_cast<double>(lowest));
    const float bound = static_cast<float>(static_cast<double>(static_cast<float>(sheet.amount)) *
                                           basis.dividendSum * PROFIT_SEARCH_FACTOR);
    // A lead stake beyond 32 bits could not be shown, so the search ends there.
    const std::int64_t last =
        bound >= 2147483647.0f ? std::numeric_limits<std::int32_t>::max() : TruncateWide(bound);
    const std::int64_t low = std::int64_t{sheet.amount} - PROFIT_TOLERANCE;
    const std::int64_t high = std::int64_t{sheet.amount} + PROFIT_TOLERANCE;

    for (std::int64_t leadStake = start; leadStake <= last; ++leadStake) {
        const std::int64_t total = ProfitStepTotal(sheet, normalised, leadStake);
        const double nominalProfit =
            static_cast<double>(leadStake) * lowest - static_cast<double>(total);
        if (nominalProfit > low && nominalProfit < high) {
            detail::CompleteFromStep(sheet, normalised, leadStake, total, result);
            return;
        }
    }
    result.succeeded = false;
}

}  // namespace stakecalc
