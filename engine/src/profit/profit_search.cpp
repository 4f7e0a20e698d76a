// Profit mode's search, giving exactly what the plain upward scan gives while
// stepping only through the lead stakes whose nominal profit can fall in the
// window. Each step taken is the scan's own; only the skipped ones are argued,
// each by a shortcut of this folder with its claim and proof.
#include "profit_search.h"

#include "exact_period.h"
#include "fraction_box.h"
#include "near_period.h"
#include "steady_stretches.h"
#include "window_bracket.h"

namespace stakecalc {

namespace detail::profit {
namespace {

// The searches of a bracketed range, in the order they are tried; the first
// that decides it gives the answer, and the plain scan always does.
bool SearchByScan(WindowSearch& search, const Stretch&, LeadRange range,
                  std::int64_t& found) noexcept {
    found = ScanForWindow(search, range);
    return true;
}

template <RangeSearch... searches>
bool FirstThatDecides(WindowSearch& search, const Stretch& stretch, LeadRange range,
                      std::int64_t& found) noexcept {
    return (searches(search, stretch, range, found) || ...);
}

// The first lead stake of the stretch in the window, or one past its end.
std::int64_t SearchStretch(WindowSearch& search, const Stretch& stretch) noexcept {
    const LeadRange range = WindowBracket(search, stretch);
    std::int64_t found = range.last + 1;
    if (range.first <= range.last) {
        FirstThatDecides<SearchByExactPeriod, SearchByNearPeriod, SearchByFractionBox,
                         SearchByScan>(search, stretch, range, found);
    }
    return found > range.last ? stretch.leads.last + 1 : found;
}

// The first lead stake of [first, last] in the window, or last + 1: stretch
// by stretch (SteadyStretches), each unsteady run scanned.
std::int64_t FirstInWindow(WindowSearch& search, LeadRange leads) noexcept {
    const SteadyStretches stretches(search.rows, leads);
    for (std::int64_t from = leads.first; from <= leads.last;) {
        const SteadyStretches::Piece piece = stretches.From(from);
        const std::int64_t found = piece.unsteady ? ScanForWindow(search, piece.stretch.leads)
                                                  : SearchStretch(search, piece.stretch);
        if (found <= piece.stretch.leads.last) return found;
        from = piece.stretch.leads.last + 1;
    }
    return leads.last + 1;
}

}  // namespace
}  // namespace detail::profit

void CalculateProfitStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                           StakeResult& result) noexcept {
    using namespace detail;
    if (!StartMode(sheet, result)) return;
    const float lowestDividend = FindLowestDividend(sheet);
    const auto normalised = NormaliseDividends(sheet, lowestDividend);
    const LeadRows rows = CollectLeadRows(sheet, normalised);
    const ProfitSearch bounds = FindProfitSearch(sheet, basis, lowestDividend);
    profit::WindowSearch search{rows, lowestDividend, {bounds.low, bounds.high}, bounds.last};
    const std::int64_t leadStake = profit::FirstInWindow(search, {bounds.start, bounds.last});
    if (leadStake > bounds.last) {
        result.succeeded = false;
        return;
    }
    CompleteFromStep(sheet, normalised, leadStake, result);
}

}  // namespace stakecalc
