#include "exact_period.h"

#include <cmath>
#include <numeric>

#include "shortcut_switch.h"

namespace stakecalc::detail::profit {

namespace {

// L * m, L * m - total and P * m - E are multiples of m's last bit below
// 2^52 of them when m has fewer bits than this.
constexpr int EXACT_DIVIDEND_BITS = 22;

// Postcondition: when length != 0, N(L + P) = N(L) + drift exactly for every L
// and L + P in the stretch.
// Proof: each varying row has D <= 1024, so the fraction of L / n is at least
// 2^-10 from the next dollar while fl(L / n) is within 2^-23 of L / n (half
// the spacing of doubles below 2^31) and the running sum, below 2^34, rounds
// by at most 2^-20 (half theirs there): the row adds floor(L / n), and
// floor((L + P) / n) = floor(L / n) + P / n, P / n whole. Whole rows add L,
// steady ones the same J, so total(L + P) = total(L) + E. NominalIsExact
// keeps L * m, L * m - total and P * m - E exact, so N is their exact
// difference.
Progression FindExactPeriod(const WindowSearch& search, const Stretch& stretch) noexcept {
    const LeadRows& rows = search.rows;
    std::int64_t length = 1;
    for (int i = 0; i < rows.count; ++i) {
        if (!Varies(stretch, i)) continue;
        const OddPower split = SplitOdd(rows.normalised[i]);
        if (split.exponent > PERIOD_BITS) return {};
        const std::int64_t denominator = FractionDenominator(split);
        if (denominator > LONGEST_EXACT_PERIOD) return {};
        length = std::lcm(length, denominator);
        if (length > LONGEST_EXACT_PERIOD) return {};
    }
    double drop = 0.0;  // E
    for (int i = 0; i < rows.count; ++i) {
        if (IsWhole(stretch, i)) drop += static_cast<double>(length);
        if (Varies(stretch, i)) drop += static_cast<double>(length) / rows.normalised[i];
    }
    if (!NominalIsExact(search.lowestDividend, stretch.leads.last)) return {};
    return {static_cast<double>(length) * search.lowestDividend - drop, length};
}

}  // namespace

// Proof: L * m needs fewer than 53 bits, and so do L * m - total and P * m -
// E, multiples of 2^min(e, 0) below max(last, P) * max(m, 5) (the total is at
// most five stakes).
bool NominalIsExact(float lowestDividend, std::int64_t last) noexcept {
    const OddPower m = SplitOdd(lowestDividend);
    if (m.odd >= std::int64_t{1} << EXACT_DIVIDEND_BITS) return false;
    const double largest =
        std::max(static_cast<double>(last), static_cast<double>(LONGEST_EXACT_PERIOD)) *
        std::max(static_cast<double>(lowestDividend), 5.0);
    return std::ldexp(largest, -std::min(m.exponent, 0)) < 0x1p52;
}

bool HasExactPeriod(const WindowSearch& search, const Stretch& stretch) noexcept {
    return FindExactPeriod(search, stretch).length != 0;
}

// Proof: a rising progression enters the window where it first passes low, a
// falling one where it first drops below high; past that link it is in the
// window or has jumped over it for good. A constant one is in the window at
// every link or at none.
std::int64_t EntryAlong(const WindowSearch& search, const Progression& progression,
                        std::int64_t base, double start, std::int64_t links) noexcept {
    const Window window = search.window;
    const bool rising = progression.drift > 0.0;
    const auto beforeWindow = [&](double value) {
        return rising ? value <= static_cast<double>(window.low)
                      : value >= static_cast<double>(window.high);
    };
    if (progression.drift == 0.0 || !beforeWindow(start)) return window.Contains(start) ? base : -1;
    const auto stillBefore = [&](std::int64_t link) {
        return beforeWindow(NominalAt(search, base + link * progression.length));
    };
    const double guess = std::floor((rising ? window.low - start : start - window.high) /
                                    std::fabs(progression.drift));
    const std::int64_t lastBefore =
        LastWhere(stillBefore, 0, links, ClampEstimate(guess, 0, links));
    if (lastBefore == links) return -1;
    const std::int64_t entry = base + (lastBefore + 1) * progression.length;
    return window.Contains(NominalAt(search, entry)) ? entry : -1;
}

// Proof: along each residue of L modulo P the nominal profit is an exact
// arithmetic progression (FindExactPeriod), whose entry EntryAlong finds; the
// first over the residues is the first of the range.
bool SearchByExactPeriodOverLongRange(WindowSearch& search, const Stretch& stretch, LeadRange range,
                                      std::int64_t& found) noexcept {
    const Progression period = FindExactPeriod(search, stretch);
    if (period.length == 0 || range.last - range.first < LEAST_PERIODS_IN_RANGE * period.length)
        return false;
    found = range.last + 1;
    for (std::int64_t base = range.first; base < range.first + period.length && base <= range.last;
         ++base) {
        const std::int64_t links = (range.last - base) / period.length;
        const std::int64_t entry = EntryAlong(search, period, base, NominalAt(search, base), links);
        if (entry >= 0) found = std::min(found, entry);
    }
    return true;
}

}  // namespace stakecalc::detail::profit
