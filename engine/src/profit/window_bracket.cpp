#include "window_bracket.h"

#include <cmath>

#include "shortcut_switch.h"

namespace stakecalc::detail::profit {

// The spare g, shrunk by QUOTIENT_ROOM for its five roundings so that it
// stays at most g, and the exact rate.
LeadRange ExactWindowBracket(const WindowSearch& search, const Stretch& stretch,
                             LeadRange plain) noexcept {
    const LeadRows& rows = search.rows;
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
