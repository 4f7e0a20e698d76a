// Near period (docs/profit-search.md, "Near period"): a book a hair off one
// with an exact period, where along each residue the nominal profit still
// moves one way per link over runs of links whose fractions stay regular.
#pragma once

#include "exact_period.h"
#include "profit_search.h"
#include "shortcut_switch.h"

namespace stakecalc::detail::profit {

// The range's first lead stake in the window, by a near period: decided when
// the stretch has one and the range is long enough for it.
bool SearchByNearPeriodOverLongRange(WindowSearch& search, const Stretch& stretch, LeadRange range,
                                     std::int64_t& found) noexcept;

inline constexpr RangeSearch SearchByNearPeriod =
    SearchByPeriodOverLongRange<Shortcut::ProfitNearPeriod, SearchByNearPeriodOverLongRange>;

}  // namespace stakecalc::detail::profit
