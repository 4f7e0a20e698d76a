// The stake calculation: five dividends, an amount and a mode in; stakes,
// returns, profits and a total out, or a failure. Pure arithmetic with no
// state and no window system.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace stakecalc {

// Every figure depends on IEEE single and double precision, one rounding per
// operation; a platform without them would give other dollars.
static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<float>::digits == 24,
              "float must be IEEE 754 binary32");
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "double must be IEEE 754 binary64");

inline constexpr int RUNNER_COUNT = 5;

enum class StakeMode : std::int32_t { Bet = 0, Return = 1, Profit = 2 };

struct RunnerSheet {
    std::array<float, RUNNER_COUNT> dividend{};  // a row takes part when its dividend is > 0
    std::int32_t amount = 0;                     // whole dollars; meaning depends on mode
    StakeMode mode = StakeMode::Bet;
};

struct StakeResult {
    std::array<std::int32_t, RUNNER_COUNT> outlay{};
    std::array<std::int32_t, RUNNER_COUNT> returns{};
    std::array<std::int32_t, RUNNER_COUNT> profit{};
    std::int32_t totalOutlay = 0;
    bool succeeded = true;  // when false the figures mean nothing and are not shown
};

inline constexpr float LOWEST_DIVIDEND_START = 9999.999f;
inline constexpr std::int32_t PROFIT_TOLERANCE = 3;
inline constexpr float PROFIT_SEARCH_FACTOR = 10.0f;

// The one entry: accepts every sheet, throws nothing, always ends.
StakeResult CalculateStakes(const RunnerSheet& sheet) noexcept;

// The dispatch with the plain one-dollar-at-a-time searches in place of the
// fast ones: what Bet and Profit modes are defined to answer, which
// CalculateStakes gives faster. For tests and benchmarks, not for the window.
StakeResult CalculateStakesByScan(const RunnerSheet& sheet) noexcept;

}  // namespace stakecalc
