// Window bracket (docs/profit-search.md, "Window bracket"): the lead stakes of
// a stretch outside which the nominal profit cannot lie in the window, from
// the rate of profit per lead dollar and the row bounds.
#pragma once

#include "exact_rate.h"

namespace stakecalc::detail::profit {

// Postcondition: the returned range holds every L of range with
// L * slope > floor (real, L >= 0).
// Proof: for slope > 0 that is L > floor / slope, for slope < 0 it is L <
// floor / slope, and for slope = 0 it holds everywhere or nowhere. The
// quotients are off by at most u relative; QUOTIENT_ROOM and the whole dollar
// keep each limit on the safe side of the true one.
inline LeadRange WhereAbove(double slope, double floor, LeadRange range) noexcept {
    if (slope > 0.0) {
        if (floor < 0.0) return range;
        const double x = floor / slope;
        const double below = x - x * QUOTIENT_ROOM - 1.0;  // below every L with L * slope > floor
        if (below > static_cast<double>(range.last)) return NO_LEADS;
        if (below > static_cast<double>(range.first))
            range.first = static_cast<std::int64_t>(below);
        return range;
    }
    if (floor >= 0.0) return NO_LEADS;  // L * slope <= 0 <= floor
    if (slope == 0.0) return range;
    const double x = floor / slope;
    const double above = x + x * QUOTIENT_ROOM + 1.0;  // above every L with L * slope > floor
    if (above < static_cast<double>(range.first)) return NO_LEADS;
    if (above < static_cast<double>(range.last)) range.last = static_cast<std::int64_t>(above);
    return range;
}

// Postcondition: every lead stake of the stretch outside the returned range
// has a nominal profit outside the window.
LeadRange WindowBracket(const WindowSearch& search, const Stretch& stretch) noexcept;

}  // namespace stakecalc::detail::profit
