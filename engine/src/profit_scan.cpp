/*
 * Searches upward, one unit at a time, for the smallest lead stake whose nominal profit falls
 * inside the search window. Each candidate is priced by summing the stakes it implies across the
 * runners, and the first match is handed on to fill in the result.
 */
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
        // The running total returns to a whole number after each row, so fractions never carry
        // into the next runner.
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

    const detail::ProfitSearch search = detail::FindProfitSearch(sheet, basis, lowest);

    for (std::int64_t leadStake = search.start; leadStake <= search.last; ++leadStake) {
        const std::int64_t total = ProfitStepTotal(sheet, normalised, leadStake);
        const double nominalProfit =
            static_cast<double>(leadStake) * lowest - static_cast<double>(total);
        // Both bounds are exclusive: a profit equal to either one keeps the scan going.
        if (nominalProfit > search.low && nominalProfit < search.high) {
            detail::CompleteFromStep(sheet, normalised, leadStake, result);
            return;
        }
    }
    // Also reached when start exceeds last, as the loop then tries nothing.
    result.succeeded = false;
}

}  // namespace stakecalc
