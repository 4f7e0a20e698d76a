// Bet mode's search, giving exactly what the plain downward scan gives without
// visiting every lead stake: each step it takes is the scan's own, and each
// shortcut that skips lead stakes is a unit of this folder with its claim and
// proof (docs/bet-search.md has the longer derivations).
#include "bet_search.h"

#include "fraction_bound.h"
#include "fraction_box.h"
#include "number_theory.h"
#include "period_shift.h"
#include "relaxation.h"
#include "return_jump.h"
#include "total_bound.h"

namespace stakecalc {

namespace detail::bet {
namespace {

// The first answer below the failing lead stake among the shortcuts, asked in
// the order given.
template <typename... Shortcuts>
std::int64_t NextCandidate(BetSearch& search, const BetFailure& failure,
                           Shortcuts&... shortcuts) noexcept {
    std::int64_t next = failure.leadStake;
    ((next = next < failure.leadStake ? next : shortcuts.Next(search, failure)), ...);
    return next;
}

}  // namespace
}  // namespace detail::bet

void CalculateBetStakes(const RunnerSheet& sheet, const StakeBasis&, StakeResult& result) noexcept {
    using namespace detail;
    using namespace detail::bet;
    if (!StartMode(sheet, result)) return;
    const auto normalised = NormaliseDividends(sheet, FindLowestDividend(sheet));
    const LeadRows rows = CollectLeadRows(sheet, normalised);
    result.succeeded = false;

    const TotalBound totalBound(rows);
    // Every step the scan accepts has T <= amount.
    if (!totalBound.Allows(static_cast<double>(sheet.amount))) return;
    ReturnJump returnJump(rows);
    // The scan's first step within the amount is the top of that run.
    BetSearch search{rows,
                     HighestWithTotalAtMost(rows, returnJump.Rate(), sheet.amount, sheet.amount)};
    FractionBound fractionBound;
    Relaxation relaxation(rows);
    PeriodShift periodShift;
    FractionBox fractionBox(rows, returnJump);
    BetFailure failure;
    for (std::int64_t leadStake = search.top; leadStake >= search.least;) {
        const BetStep step = CountedStep(rows, leadStake);
        if (step.lowestReturn > step.total) {
            CompleteFromStep(sheet, normalised, leadStake, result);
            return;
        }
        failure = {leadStake, step, failure.count + 1, failure.count + 1 + periodShift.Spent()};
        leadStake = NextCandidate(search, failure, totalBound, fractionBound, relaxation,
                                  periodShift, fractionBox, returnJump);
    }
}

}  // namespace stakecalc
