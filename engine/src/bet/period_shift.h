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

// The period up to LONGEST_PERIOD whose drops lie nearest to whole dollars,
// length 0 when none lies within a thousandth.
Period FindPeriod(const LeadRows& rows) noexcept;

// True only when every lead stake leadStake - j * P, 0 <= j <= periods,
// fails, given that the step at leadStake fails on row r by margin = R_r - T
// <= 0: the crossings of fractions over those periods cannot make up the
// shortfall. False costs only speed.
bool FailsByMargin(const LeadRows& rows, const Period& period, std::int64_t leadStake, int r,
                   std::int64_t margin, std::int64_t periods) noexcept;

class PeriodShift {
public:
    std::int64_t Next(const BetSearch& search, const BetFailure& failure) noexcept;
    // The steps its attempts have evaluated.
    std::int64_t Spent() const noexcept { return spent_; }

private:
    bool Pays(std::int64_t passed, std::int64_t steps, double pace) noexcept;
    void Wait(const BetFailure& failure, std::int64_t from) noexcept;
    // The pace of the rest of the search, lead stakes passed per failure over
    // the waits (0 before the first): the last wait's, and from the
    // retiming on that of every wait since.
    double OthersPace() const noexcept;
    // Whether the rest passed more than factor times an attempt's pace.
    bool Outpaces(double factor, double pace) const noexcept {
        return OthersPace() > factor * pace;
    }

    Period period_;
    std::int64_t spent_ = 0;
    bool sought_ = false;           // period_ is set
    std::int64_t nextAttempt_ = 0;  // the failure count of the next attempt
    bool waiting_ = false;
    bool retimed_ = false;       // timed the rest again once the relaxation and the box run
    std::int64_t waitFrom_ = 0;  // the lead stake and failure count the wait began at
    std::int64_t waitCount_ = 0;
    std::int64_t waitedLeads_ = 0;  // passed by the rest over the waits OthersPace is of
    std::int64_t waitedFailures_ = 0;
    std::int64_t pacedRetries_ = 0;
    std::int64_t highRetries_ = 0;
    std::int64_t idleAttempts_ = 0;  // attempts in a row that skipped nothing
};

}  // namespace stakecalc::detail::bet
