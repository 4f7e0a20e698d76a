// Period shift (docs/bet-search.md, "Period shift"): across a period P over
// which every stake and one failing row's return drop by whole dollars, a
// failing step stays failing, so runs of failures are skipped a period at a
// time.
#pragma once

#include "bet_search.h"

namespace stakecalc::detail::bet {

// The longest period the shift tries. It evaluates a whole period of steps
// before it skips, so it is tried only once per that many failures.
inline constexpr std::int64_t LONGEST_PERIOD = 4096;

struct Period {
    std::int64_t length = 0;  // 0 when the book has no period worth shifting by
    std::array<std::int64_t, RUNNER_COUNT> stakeDrop{};
    std::array<std::int64_t, RUNNER_COUNT> returnDrop{};  // -1 where too large to shift
    std::int64_t totalDrop = 0;
    std::array<double, RUNNER_COUNT> stakeOffWhole{};   // P / n - e, about
    std::array<double, RUNNER_COUNT> returnOffWhole{};  // e * d - w, about
    // The rows by how near their return drop lies to a whole dollar: a failing
    // row is sought in this order, since its shift breaks least often.
    std::array<int, RUNNER_COUNT> byReturnOffWhole{};
};

class PeriodShift {
public:
    std::int64_t Next(const BetSearch& search, const BetFailure& failure) noexcept;

private:
    Period period_;
    bool sought_ = false;           // period_ is set
    std::int64_t nextAttempt_ = 0;  // the failure count of the next attempt
};

}  // namespace stakecalc::detail::bet
