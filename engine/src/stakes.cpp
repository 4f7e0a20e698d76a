#include "stakecalc/stakes.h"

#include <algorithm>

#include "stake_rules.h"

namespace stakecalc {

using detail::FitsInt32;
using detail::TakesPart;
using detail::TruncateWide;

std::int32_t TruncateToInt(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

StakeBasis PrepareStakeBasis(const RunnerSheet& sheet) noexcept {
    double accumulator = 0.0;
    std::int32_t baseTotal = 0;
    for (float dividend : sheet.dividend) {
        if (!TakesPart(dividend)) continue;
        accumulator = accumulator + dividend;
        baseTotal = TruncateToInt(sheet.amount / static_cast<double>(dividend) + baseTotal);
    }
    return StakeBasis{baseTotal, static_cast<float>(accumulator)};
}

float FindLowestDividend(const RunnerSheet& sheet) noexcept {
    float lowest = LOWEST_DIVIDEND_START;
    for (float dividend : sheet.dividend) {
        if (TakesPart(dividend) && dividend < lowest) lowest = dividend;
    }
    return lowest;
}

std::array<float, RUNNER_COUNT> NormaliseDividends(const RunnerSheet& sheet,
                                                   float lowestDividend) noexcept {
    std::array<float, RUNNER_COUNT> normalised{};
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        const float dividend = sheet.dividend[row];
        if (TakesPart(dividend)) {
            normalised[row] = static_cast<float>(static_cast<double>(dividend) / lowestDividend);
        }
    }
    return normalised;
}

void CalculateReturnStakes(const RunnerSheet& sheet, const StakeBasis&,
                           StakeResult& result) noexcept {
    if (!detail::StartMode(sheet, result)) return;
    std::array<std::int64_t, RUNNER_COUNT> stakes;  // every place written once
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        const float dividend = sheet.dividend[row];
        stakes[row] =
            TakesPart(dividend) ? TruncateWide(sheet.amount / static_cast<double>(dividend)) : 0;
    }
    detail::CompleteFromStakes(sheet, stakes, result);
}

namespace detail {

// The total shown is the sum of the stakes shown, not the running double sum a
// search may have decided with: near 2^31 that sum can round up past a whole
// dollar, and a total that is not its column's sum is a plainly wrong figure.
void CompleteFromStakes(const RunnerSheet& sheet,
                        const std::array<std::int64_t, RUNNER_COUNT>& stakes,
                        StakeResult& result) noexcept {
    // Each stake lies in [0, WIDE_LIMIT] (saturated), 0 on a row not taking
    // part: two saturated stakes would pass 2^63. Capped at 2^40 first, the
    // five add up without overflow, and a total that met the cap is no figure
    // that can be shown, nor is any profit taken from it (a return that can be
    // shown lies below it): the outcome is the full sum's.
    constexpr std::int64_t STAKE_CAP = std::int64_t{1} << 40;
    std::int64_t total = 0;
    for (const std::int64_t stake : stakes) total += std::min(stake, STAKE_CAP);
    bool shown = FitsInt32(total);
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        const float dividend = sheet.dividend[row];
        if (!TakesPart(dividend)) continue;
        const std::int64_t stake = stakes[row];
        const std::int64_t returned = TruncateWide(static_cast<double>(stake) * dividend);
        const std::int64_t profit = returned - total;
        if (profit <= 0 || !FitsInt32(stake) || !FitsInt32(returned) || !FitsInt32(profit)) {
            shown = false;
            continue;
        }
        result.outlay[row] = static_cast<std::int32_t>(stake);
        result.returns[row] = static_cast<std::int32_t>(returned);
        result.profit[row] = static_cast<std::int32_t>(profit);
    }
    result.totalOutlay = shown ? static_cast<std::int32_t>(total) : 0;
    result.succeeded = shown;
}

void CompleteFromStep(const RunnerSheet& sheet, const std::array<float, RUNNER_COUNT>& normalised,
                      std::int64_t leadStake, StakeResult& result) noexcept {
    std::array<std::int64_t, RUNNER_COUNT> stakes;  // every place written once
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        stakes[row] = TakesPart(sheet.dividend[row])
                          ? TruncateWide(leadStake / static_cast<double>(normalised[row]))
                          : 0;
    }
    CompleteFromStakes(sheet, stakes, result);
}

ProfitSearch FindProfitSearch(const RunnerSheet& sheet, const StakeBasis& basis,
                              float lowest) noexcept {
    const float bound = static_cast<float>(static_cast<double>(static_cast<float>(sheet.amount)) *
                                           basis.dividendSum * PROFIT_SEARCH_FACTOR);
    // A lead stake beyond 32 bits could not be shown, so the search ends there.
    const std::int64_t last =
        bound >= 2147483647.0f ? std::numeric_limits<std::int32_t>::max() : TruncateWide(bound);
    return {TruncateWide(sheet.amount / static_cast<double>(lowest)), last,
            std::int64_t{sheet.amount} - PROFIT_TOLERANCE,
            std::int64_t{sheet.amount} + PROFIT_TOLERANCE};
}

bool StartMode(const RunnerSheet& sheet, StakeResult& result) noexcept {
    if (!HasRunners(sheet)) return false;
    if (!CanStake(sheet)) {
        result.succeeded = false;
        return false;
    }
    return true;
}

}  // namespace detail

namespace {

using ModeOperation = void (*)(const RunnerSheet&, const StakeBasis&, StakeResult&) noexcept;

StakeResult Dispatch(const RunnerSheet& sheet, ModeOperation bet, ModeOperation profit) noexcept {
    const StakeBasis basis = PrepareStakeBasis(sheet);
    StakeResult result;
    result.totalOutlay = basis.baseTotal;
    switch (sheet.mode) {
        case StakeMode::Bet:
            bet(sheet, basis, result);
            break;
        case StakeMode::Return:
            CalculateReturnStakes(sheet, basis, result);
            break;
        case StakeMode::Profit:
            profit(sheet, basis, result);
            break;
        default:  // a mode outside the three can only come from a cast
            result.succeeded = false;
            break;
    }
    return result;
}

}  // namespace

StakeResult CalculateStakes(const RunnerSheet& sheet) noexcept {
    return Dispatch(sheet, CalculateBetStakes, CalculateProfitStakes);
}

StakeResult CalculateStakesByScan(const RunnerSheet& sheet) noexcept {
    return Dispatch(sheet, ScanBetStakes, ScanProfitStakes);
}

}  // namespace stakecalc
