// Exact period (docs/profit-search.md, "Exact period"): where every varying
// row's denominator is small, the nominal profit along each residue of the
// lead stake modulo their common period is an exact arithmetic progression,
// which enters the window at most once.
#pragma once

#include "profit_search.h"
#include "shortcut_switch.h"

namespace stakecalc::detail::profit {

// Denominators of the varying rows up to this give an exact period; it is
// 2^PERIOD_BITS, so a row whose power of two exceeds PERIOD_BITS cannot fit.
inline constexpr int PERIOD_BITS = 10;
inline constexpr std::int64_t LONGEST_EXACT_PERIOD = std::int64_t{1} << PERIOD_BITS;
// A range shorter than this is scanned sooner than a period is found and
// followed; only speed depends on it.
inline constexpr std::int64_t PERIODIC_SEARCH_FROM = 2048;
// A period search evaluates a link or more on each of its P residues and a
// gallop along those that rise towards the window, about the cost of
// scanning a few periods: a range of fewer than this many periods is left to
// the box and the scan. Only speed depends on it.
inline constexpr std::int64_t LEAST_PERIODS_IN_RANGE = 4;

// Whether N(L) = L * m - total(L) exactly for every L up to last, and P * m -
// E is exact for every period P up to LONGEST_EXACT_PERIOD.
bool NominalIsExact(float lowestDividend, std::int64_t last) noexcept;

// How a progression of nominal profits along a residue meets the window.
struct Progression {
    double drift = 0.0;  // the exact move per link
    std::int64_t length = 0;
};

// Postcondition: the first link k in [0, links] at which the progression
// starting at base is in the window, as a lead stake base + k * P, or -1 when
// none is; start is the nominal profit at base. Precondition: along those
// links the nominal profit moves by drift's sign at every link, or not at all
// when drift is 0.
std::int64_t EntryAlong(const WindowSearch& search, const Progression& progression,
                        std::int64_t base, double start, std::int64_t links) noexcept;

// Whether the stretch has an exact period (such a stretch is left to it).
bool HasExactPeriod(const WindowSearch& search, const Stretch& stretch) noexcept;

// The range's first lead stake in the window, by the exact period: decided
// when the stretch has one and the range is long enough for it.
bool SearchByExactPeriodOverLongRange(WindowSearch& search, const Stretch& stretch, LeadRange range,
                                      std::int64_t& found) noexcept;

// A periodic search as a range search: tried where it is switched on and the
// range is long enough for it.
template <Shortcut shortcut, RangeSearch overLongRange>
bool SearchByPeriodOverLongRange(WindowSearch& search, const Stretch& stretch, LeadRange range,
                                 std::int64_t& found) noexcept {
    return range.last - range.first >= PERIODIC_SEARCH_FROM && Uses(shortcut) &&
           overLongRange(search, stretch, range, found);
}

inline constexpr RangeSearch SearchByExactPeriod =
    SearchByPeriodOverLongRange<Shortcut::ProfitExactPeriod, SearchByExactPeriodOverLongRange>;

}  // namespace stakecalc::detail::profit
