// Rules shared by the three modes. Internal to the engine.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "stakecalc/detail/stakes_internal.h"

namespace stakecalc::detail {

inline bool TakesPart(float dividend) noexcept { return dividend > 0.0f; }  // NaN: false

inline bool HasRunners(const RunnerSheet& sheet) noexcept {
    for (float dividend : sheet.dividend) {
        if (TakesPart(dividend)) return true;
    }
    return false;
}

// A sheet with runners can only profit on a positive amount, and no whole-dollar
// stake on an infinite dividend returns a figure that can be shown.
inline bool CanStake(const RunnerSheet& sheet) noexcept {
    if (sheet.amount <= 0) return false;
    for (float dividend : sheet.dividend) {
        if (TakesPart(dividend) && std::isinf(dividend)) return false;
    }
    return true;
}

// The searches work in 64 bits so that nothing wraps. Every value they compare
// stays far below 2^62 unless it is so large that the comparison is decided
// anyway, so saturating there keeps comparisons exact and conversions defined.
inline constexpr std::int64_t WIDE_LIMIT = std::int64_t{1} << 62;

inline std::int64_t TruncateWide(double value) noexcept {
    if (std::isnan(value)) return 0;
    if (value >= 0x1p62) return WIDE_LIMIT;
    if (value <= -0x1p62) return -WIDE_LIMIT;
    return static_cast<std::int64_t>(value);
}

inline bool FitsInt32(std::int64_t value) noexcept {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// Writes the chosen stakes into the result, with the total their sum and each
// profit the row's return less it; a row not taking part has stake 0. The
// outcome fails when a row taking part shows no profit or when any figure
// cannot be shown in 32 bits.
void CompleteFromStakes(const RunnerSheet& sheet,
                        const std::array<std::int64_t, RUNNER_COUNT>& stakes,
                        StakeResult& result) noexcept;

// The same for the stakes a chosen lead stake places.
void CompleteFromStep(const RunnerSheet& sheet, const std::array<float, RUNNER_COUNT>& normalised,
                      std::int64_t leadStake, StakeResult& result) noexcept;

// Every mode's common start, on the result as the dispatch initialised it:
// false when the outcome is already decided (no runners: that result, a success
// with every figure 0, since baseTotal is then 0; no sound stake: failure).
bool StartMode(const RunnerSheet& sheet, StakeResult& result) noexcept;

}  // namespace stakecalc::detail
