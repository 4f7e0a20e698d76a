// The engine's pieces below the one entry, for its own files and its tests:
// the shared preparation of a sheet and each mode on its own. Callers use
// stakecalc/stakes.h.
#pragma once

#include <array>
#include <cstdint>

#include "stakecalc/stakes.h"

namespace stakecalc {

struct StakeBasis {
    std::int32_t baseTotal = 0;  // Return mode's stakes added up (saturated to 32 bits)
    float dividendSum = 0.0f;    // dividends taking part, added up; Profit mode's bound
};

StakeBasis PrepareStakeBasis(const RunnerSheet& sheet) noexcept;
float FindLowestDividend(const RunnerSheet& sheet) noexcept;
std::array<float, RUNNER_COUNT> NormaliseDividends(const RunnerSheet& sheet,
                                                   float lowestDividend) noexcept;

// Drops the fraction toward zero. Values beyond the 32-bit range saturate and
// NaN gives 0, so no input is undefined behaviour; the modes never show a
// saturated figure (they fail instead).
std::int32_t TruncateToInt(double value) noexcept;

// Each mode completes a result that the dispatch initialised: every figure 0,
// totalOutlay = basis.baseTotal, succeeded true.
void CalculateReturnStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                           StakeResult& result) noexcept;
void CalculateBetStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                        StakeResult& result) noexcept;
void CalculateProfitStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                           StakeResult& result) noexcept;

// The plain one-dollar-at-a-time searches, which CalculateStakesByScan
// dispatches to.
void ScanBetStakes(const RunnerSheet& sheet, const StakeBasis& basis, StakeResult& result) noexcept;
void ScanProfitStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                      StakeResult& result) noexcept;

namespace detail {

// The lead stakes Profit mode tries, from the lowest dividend's share of the
// amount up to its bound, and the open window (low, high) its nominal profit
// must fall in.
struct ProfitSearch {
    std::int64_t start;
    std::int64_t last;
    std::int64_t low;
    std::int64_t high;
};

ProfitSearch FindProfitSearch(const RunnerSheet& sheet, const StakeBasis& basis,
                              float lowest) noexcept;

}  // namespace detail

}  // namespace stakecalc
