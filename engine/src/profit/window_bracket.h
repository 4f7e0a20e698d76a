// Window bracket (docs/profit-search.md, "Window bracket"): the lead stakes of
// a stretch outside which the nominal profit cannot lie in the window, from
// the rate of profit per lead dollar and the row bounds.
#pragma once

#include <cmath>

#include "exact_rate.h"
#include "shortcut_switch.h"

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

// The plain rate's bracket leaves most sheets a few lead stakes; only a longer
// range pays for the exact rate and the denominators. Only speed depends on it.
inline constexpr std::int64_t EXACT_BRACKET_FROM = 64;

// Proof: with k varying rows, J the steady total and g the sum of their 1 / D,
// the row bounds give c * L + J + L * C - (k - g) <= total <= c * L + J + L * C
// + (k - g). A chosen L has low + total < L * m < high + total (see Window), so
// L * base > low - k + J + g and L * base < high + k + J - g; the rate turns
// base into value +- margin, any spare in [0, g] may stand for g, and the two
// floors are rounded outward (a few roundings of u each, inside QUOTIENT_ROOM).
inline LeadRange BracketByRate(const Rate& rate, double spare, const Stretch& stretch,
                               Window window, LeadRange range) noexcept {
    const std::int64_t varying = stretch.varying;
    const double lowerWhole = static_cast<double>(window.low - varying + stretch.steadyTotal);
    const double upperWhole = static_cast<double>(window.high + varying + stretch.steadyTotal);
    double lower = lowerWhole + spare;
    lower -= std::fabs(lower) * QUOTIENT_ROOM;
    double upper = upperWhole - spare;
    upper += std::fabs(upper) * QUOTIENT_ROOM;
    range = WhereAbove(rate.value + rate.margin, lower, range);
    if (range.first > range.last) return NO_LEADS;
    return WhereAbove(-(rate.value - rate.margin), -upper, range);
}

// The bracket again with the exact rate and g, within plain.
LeadRange ExactWindowBracket(const WindowSearch& search, const Stretch& stretch,
                             LeadRange plain) noexcept;

// Postcondition: every lead stake of the stretch outside the returned range
// has a nominal profit outside the window.
// First with the plain rate and no spare; a range still long is bracketed
// again with the exact rate and g.
inline LeadRange WindowBracket(const WindowSearch& search, const Stretch& stretch) noexcept {
    if (!Uses(Shortcut::ProfitWindowBracket)) return stretch.leads;
    const Rate rate = PlainBaseRate(stretch, search.lowestDividend);
    const LeadRange plain = BracketByRate(rate, 0.0, stretch, search.window, stretch.leads);
    if (plain.last - plain.first < EXACT_BRACKET_FROM || !Uses(Shortcut::ProfitExactRate))
        return plain;
    return ExactWindowBracket(search, stretch, plain);
}

}  // namespace stakecalc::detail::profit
