#include "window_bracket.h"

#include <cmath>

#include "shortcut_switch.h"

namespace stakecalc::detail::profit {

namespace {

// The plain rate's bracket leaves most sheets a few lead stakes; only a longer
// range pays for the exact rate and the denominators. Only speed depends on it.
constexpr std::int64_t EXACT_BRACKET_FROM = 64;

// Proof: with k varying rows, J the steady total and g the sum of their 1 / D,
// the row bounds give c * L + J + L * C - (k - g) <= total <= c * L + J + L * C
// + (k - g). A chosen L has low + total < L * m < high + total (see Window), so
// L * base > low - k + J + g and L * base < high + k + J - g; the rate turns
// base into value +- margin, any spare in [0, g] may stand for g, and the two
// floors are rounded outward (a few roundings of u each, inside QUOTIENT_ROOM).
LeadRange BracketByRate(const Rate& rate, double spare, const Stretch& stretch, Window window,
                        LeadRange range) noexcept {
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

}  // namespace

// First with the plain rate and no spare; a range still long is bracketed
// again with the exact rate and g (shrunk by QUOTIENT_ROOM for its five
// roundings, so that it stays at most g).
LeadRange WindowBracket(const WindowSearch& search, const Stretch& stretch) noexcept {
    if (!Uses(Shortcut::ProfitWindowBracket)) return stretch.leads;
    const LeadRows& rows = search.rows;
    const Rate rate = PlainBaseRate(rows, stretch, search.lowestDividend);
    const LeadRange plain = BracketByRate(rate, 0.0, stretch, search.window, stretch.leads);
    if (plain.last - plain.first < EXACT_BRACKET_FROM || !Uses(Shortcut::ProfitExactRate))
        return plain;
    double spare = 0.0;
    for (int i = 0; i < rows.count; ++i) {
        if (Varies(stretch, i))
            spare += 1.0 / static_cast<double>(FractionOf(rows.normalised[i]).denominator);
    }
    spare *= 1.0 - QUOTIENT_ROOM;
    return BracketByRate(ExactBaseRate(rows, stretch, search.lowestDividend), spare, stretch,
                         search.window, plain);
}

}  // namespace stakecalc::detail::profit
