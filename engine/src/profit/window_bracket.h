// Window bracket (docs/profit-search.md, "Window bracket"): the lead stakes of
// a stretch outside which the nominal profit cannot lie in the window, from
// the rate of profit per lead dollar and the row bounds.
#pragma once

#include "exact_rate.h"

namespace stakecalc::detail::profit {

// Postcondition: the returned range holds every L of range with
// L * slope > floor (real, L >= 0).
LeadRange WhereAbove(double slope, double floor, LeadRange range) noexcept;

// Postcondition: every lead stake of the stretch outside the returned range
// has a nominal profit outside the window.
LeadRange WindowBracket(const WindowSearch& search, const Stretch& stretch) noexcept;

}  // namespace stakecalc::detail::profit
