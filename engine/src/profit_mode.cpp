// Profit mode's search, giving exactly what the plain upward scan gives while
// stepping only through the lead stakes whose nominal profit can fall in the
// window. Each step taken is the scan's own; only the skipped ones are argued,
// each by one shortcut below. Longer derivations: docs/profit-search.md.
//
// Notation: L the lead stake, m the lowest dividend, n a row's normalised
// dividend, q = L / n (real), total(L) the step total, N(L) the nominal profit
// fl(fl(L * m) - total), (low, high) the window, u = 2^-53.
//
// Row bounds (used by every shortcut): the running total t stays below 2^34
// (five stakes of at most L + 1 < 2^31 + 1), so t + k is exact for every whole
// k involved, rounding is monotone, and a row adds floor(q) or ceil(q): a row
// with n = 1 adds exactly L, and one with n > 4 * last adds nothing (q <= 1/4
// rounds below t + 1). The fraction of q is a multiple of 1 / D, D the
// denominator of n (the odd part of n, times n's power of two when that is
// above 1), so floor(q) >= q - (1 - 1/D) and ceil(q) <= q + (1 - 1/D).
//
// Window: low and high are whole, so N > low needs L * m > low + total (real)
// and N < high needs L * m < high + total: if L * m <= low + total, a double,
// then fl(L * m) <= low + total and N <= low.
#include <cmath>
#include <numeric>

#include "lead_steps.h"
#include "shortcut_switch.h"
#include "step_count.h"

namespace stakecalc {

using detail::LeadRows;

namespace {

// The scan's nominal profit at one lead stake, counted as one step.
struct ProfitStep {
    std::int64_t total = 0;
    double nominal = 0.0;
};

ProfitStep EvaluateProfitStep(const LeadRows& rows, float lowest, std::int64_t leadStake) noexcept {
    detail::CountStep();
    const std::int64_t total = detail::ProfitTotal(rows, leadStake);
    return {total, detail::NominalProfit(lowest, leadStake, total)};
}

struct Window {
    std::int64_t low = 0;
    std::int64_t high = 0;
    bool Contains(double nominal) const noexcept {
        return nominal > static_cast<double>(low) && nominal < static_cast<double>(high);
    }
};

// Lead stakes first..last; empty when first > last.
struct LeadRange {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

constexpr LeadRange NO_LEADS{1, 0};

// The largest x in [lo, hi] where holds(x), or lo - 1 when there is none, for a
// predicate that holds up to some point and fails beyond it. The guess only
// decides how fast: the search gallops from it, then halves a bracket.
template <typename Predicate>
std::int64_t LastWhere(const Predicate& holds, std::int64_t lo, std::int64_t hi,
                       std::int64_t guess) noexcept {
    if (lo > hi) return lo - 1;
    guess = std::clamp(guess, lo, hi);
    std::int64_t good;  // holds(good)
    std::int64_t bad;   // !holds(bad)
    if (holds(guess)) {
        good = guess;
        for (std::int64_t stride = 1;; stride *= 2) {
            if (good == hi) return hi;
            const std::int64_t probe = hi - good > stride ? good + stride : hi;
            if (!holds(probe)) {
                bad = probe;
                break;
            }
            good = probe;
        }
    } else {
        bad = guess;
        for (std::int64_t stride = 1;; stride *= 2) {
            if (bad == lo) return lo - 1;
            const std::int64_t probe = bad - lo > stride ? bad - stride : lo;
            if (holds(probe)) {
                good = probe;
                break;
            }
            bad = probe;
        }
    }
    while (bad - good > 1) {
        const std::int64_t middle = good + (bad - good) / 2;
        (holds(middle) ? good : bad) = middle;
    }
    return good;
}

// A double estimate of a lead stake clamped into [lo, hi]; NaN gives lo.
std::int64_t ClampEstimate(double estimate, std::int64_t lo, std::int64_t hi) noexcept {
    if (!(estimate > static_cast<double>(lo))) return lo;
    if (estimate >= static_cast<double>(hi)) return hi;
    return static_cast<std::int64_t>(estimate);
}

// value = odd * 2^exponent, for a positive finite float widened to double.
struct Binary {
    std::int64_t odd = 1;
    int exponent = 0;
};

Binary Decompose(double value) noexcept {
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);  // in [1/2, 1), 24 bits
    Binary binary{static_cast<std::int64_t>(std::ldexp(fraction, 24)), exponent - 24};
    while (binary.odd % 2 == 0) {
        binary.odd /= 2;
        ++binary.exponent;
    }
    return binary;
}

// D of the row bounds: the fraction of L / n is a multiple of 1 / D. Exact for
// n <= 2^34, the only rows that add to a total.
double Denominator(double normalised) noexcept {
    const Binary binary = Decompose(normalised);
    return binary.exponent >= 0 ? normalised : static_cast<double>(binary.odd);
}

// ---------------------------------------------------------------------------
// Stretches. Over a stretch of lead stakes each row taking part is whole
// (n = 1, adds L), steady (adds the same whole number at every lead stake of
// the stretch), or varying (adds floor(q) or ceil(q)). A row is steady when it
// adds nothing (n > 4 * last) or when it is huge: see SteadyStretch.

struct Stretch {
    LeadRange leads;
    std::int64_t steadyTotal = 0;             // what the steady rows add, at every lead stake
    std::array<bool, RUNNER_COUNT> steady{};  // by packed row
};

bool AddsToTotal(double normalised, std::int64_t last) noexcept {
    return normalised <= 4.0 * static_cast<double>(last);
}

bool Varies(const LeadRows& rows, const Stretch& stretch, int i) noexcept {
    const double n = rows.normalised[i];
    return n != 1.0 && !stretch.steady[i] && AddsToTotal(n, stretch.leads.last);
}

// Huge rows: a row with at most this many whole values of L / n over the
// search is handled in stretches where its stake is constant. Each stretch
// costs a bracket and a box, some microseconds; a row of n around 10^6 to
// 10^7 left varying instead moves so slowly that it widens the other rows'
// fraction boxes wherever its own fraction is high.
constexpr double MOST_STEADY_STAKES = 1024.0;
constexpr double LEAST_STEADY_DIVIDEND = 1024.0;  // smaller rows are left to the period

bool IsHuge(double normalised, std::int64_t first, std::int64_t last) noexcept {
    if (!(normalised >= LEAST_STEADY_DIVIDEND) || !AddsToTotal(normalised, last)) return false;
    return static_cast<double>(last) / normalised - static_cast<double>(first) / normalised <=
           MOST_STEADY_STAKES;
}

// A quotient at most STEADY_MARGIN below the next whole number may round up to
// it inside the running sum; below that it cannot. fl(L / n) <= j + 1 - 2^-19
// leaves fl(L / n) + t at least 2^-19 below t + j + 1 < 2^34, where doubles are
// 2^-19 apart, so it rounds to at most t + j + 1 - 2^-19.
constexpr double STEADY_MARGIN = 0x1p-19;

// Postcondition: with j = floor(fl(from / n)), either the row adds exactly j at
// every lead stake of the returned range (steady = true), which starts at from
// and is the longest such run found by this rule, or fl(from / n) lies within
// STEADY_MARGIN of j + 1 and the range runs to the last lead stake before
// fl(L / n) reaches j + 1 (steady = false: the row may add j or j + 1 there).
// Proof: fl(L / n) never decreases as L grows. Where j <= fl(L / n) <= j + 1 -
// STEADY_MARGIN, the sum fl(L / n) + t lies in [t + j, t + j + 1 - 2^-19] (both
// ends doubles, rounding monotone; see STEADY_MARGIN) and truncates to t + j.
struct SteadyRun {
    LeadRange leads;
    std::int64_t stake = 0;
    bool steady = false;
};

SteadyRun SteadyStretch(double normalised, std::int64_t from, std::int64_t last) noexcept {
    const auto quotient = [normalised](std::int64_t leadStake) {
        return static_cast<double>(leadStake) / normalised;
    };
    const double whole = std::floor(quotient(from));  // below 2^31
    const double ceiling = whole + 1.0 - STEADY_MARGIN;
    const bool steady = quotient(from) <= ceiling;
    const double limit = steady ? ceiling : whole + 1.0;
    const auto inRun = [&](std::int64_t leadStake) {
        return steady ? quotient(leadStake) <= limit : quotient(leadStake) < limit;
    };
    const std::int64_t end =
        LastWhere(inRun, from, last, ClampEstimate(limit * normalised, from, last));
    return {{from, end}, static_cast<std::int64_t>(whole), steady};
}

// ---------------------------------------------------------------------------
// The exact rate: base = m - c - C, the profit per lead dollar of the whole and
// varying rows (c of them whole, C the sum of 1 / n over the varying ones), as
// a double within a proven margin, 0 when it is exact.

struct ExactRate {
    double value = 0.0;
    double margin = 0.0;  // |base - value| <= margin
};

// Two doubles whose exact sum is a + b (no overflow here).
struct DoubleSum {
    double sum;
    double error;
};

DoubleSum TwoSum(double a, double b) noexcept {
    const double sum = a + b;
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

// 1 - n * r exactly, for r = fl(1 / n) and n a float in [1, 2^34]: r splits into
// two halves of at most 26 bits, so each product with the 24-bit n is exact;
// 1 - n * rHigh is exact (n * rHigh lies in [1/2, 2]), and so is the last
// difference, whose value is a multiple of 2^-76 below 2^-51.
double ReciprocalRemainder(double n, double r) noexcept {
    const double split = r * 134217729.0;  // 2^27 + 1: Dekker's split
    const double rHigh = split - (split - r);
    const double rLow = r - rHigh;
    return (1.0 - n * rHigh) - n * rLow;
}

// Postcondition: |base - value| <= margin, and margin = 0 only when value is
// base exactly. Proof (docs/profit-search.md, "Exact rate"): 1 / n = r + e / n
// with e exact; the running sum of m, -c and the -r is carried without loss by
// TwoSum; what is lost is the rounding of the e / n (at most 2^-105 each) and of
// the sum of the small parts (at most 2^-99 * (T + 1), T = m + c + C), far
// inside RATE_MARGIN * (T + 1), plus the final rounding, inside 2^-52 * |value|.
constexpr double RATE_MARGIN = 0x1p-96;

ExactRate ExactBaseRate(const LeadRows& rows, const Stretch& stretch, float lowest) noexcept {
    double whole = 0.0;
    double size = static_cast<double>(lowest);  // T
    for (int i = 0; i < rows.count; ++i) {
        if (rows.normalised[i] == 1.0 && !stretch.steady[i]) whole += 1.0;
    }
    DoubleSum running = TwoSum(static_cast<double>(lowest), -whole);
    double small = running.error;
    bool exact = running.error == 0.0;
    size += whole;
    for (int i = 0; i < rows.count; ++i) {
        if (!Varies(rows, stretch, i)) continue;
        const double n = rows.normalised[i];
        const double r = 1.0 / n;
        const double remainder = ReciprocalRemainder(n, r);
        running = TwoSum(running.sum, -r);
        small += running.error - remainder / n;
        exact = exact && running.error == 0.0 && remainder == 0.0;
        size += r;
    }
    const double value = running.sum + small;
    if (exact) return {value, 0.0};
    return {value, std::fabs(value) * 0x1p-52 + (size + 1.0) * RATE_MARGIN};
}

// ---------------------------------------------------------------------------
// Window bracket.

// Postcondition: the returned range holds every L of range with L * slope >
// floor (real, L >= 0). Proof: for slope > 0 that is L > floor / slope, for
// slope < 0 it is L < floor / slope, and for slope = 0 it holds everywhere or
// nowhere; the limits below sit on the safe side of those quotients.
LeadRange WhereAbove(double slope, double floor, LeadRange range) noexcept {
    // The quotients are off by at most u relative; the extra 2^-50 and the
    // whole dollar keep each limit on the safe side of the true one.
    if (slope > 0.0) {
        if (floor < 0.0) return range;
        const double x = floor / slope;
        const double below = x - x * 0x1p-50 - 1.0;  // below every L with L * slope > floor
        if (below > static_cast<double>(range.last)) return NO_LEADS;
        if (below > static_cast<double>(range.first))
            range.first = static_cast<std::int64_t>(below);
        return range;
    }
    if (floor >= 0.0) return NO_LEADS;  // L * slope <= 0 <= floor
    if (slope == 0.0) return range;
    const double x = floor / slope;
    const double above = x + x * 0x1p-50 + 1.0;  // above every L with L * slope > floor
    if (above < static_cast<double>(range.first)) return NO_LEADS;
    if (above < static_cast<double>(range.last)) range.last = static_cast<std::int64_t>(above);
    return range;
}

// The rate as the plain double sum m - c - sum of fl(1 / n): each of its at
// most eleven roundings (the five reciprocals, u of 1 / n each, and the six
// sums, u of at most T each) is within u * T, all of them below 2^-49 * T;
// twice that is the margin.
constexpr double PLAIN_RATE_MARGIN = 0x1p-48;

ExactRate PlainBaseRate(const LeadRows& rows, const Stretch& stretch, float lowest) noexcept {
    double value = static_cast<double>(lowest);
    double size = value;  // T
    for (int i = 0; i < rows.count; ++i) {
        if (rows.normalised[i] == 1.0 && !stretch.steady[i]) {
            value -= 1.0;
            size += 1.0;
        } else if (Varies(rows, stretch, i)) {
            const double r = 1.0 / rows.normalised[i];
            value -= r;
            size += r;
        }
    }
    return {value, (size + 1.0) * PLAIN_RATE_MARGIN};
}

// Postcondition: every lead stake of the stretch outside the returned range
// has a nominal profit outside the window, for any rate within its margin of
// base and any spare in [0, g].
// Proof: with k varying rows, J the steady total and g the sum of their 1 / D,
// the row bounds give c * L + J + L * C - (k - g) <= total <= c * L + J + L * C
// + (k - g). A chosen L has low + total < L * m < high + total (see Window), so
// L * base > low - k + J + g and L * base < high + k + J - g; the rate turns
// base into value +- margin, and the two floors are rounded outward.
LeadRange BracketByRate(const ExactRate& rate, double spare, int varying, const Stretch& stretch,
                        Window window, LeadRange range) noexcept {
    const double lowerInt = static_cast<double>(window.low - varying + stretch.steadyTotal);
    const double upperInt = static_cast<double>(window.high + varying + stretch.steadyTotal);
    double lower = lowerInt + spare;
    lower -= std::fabs(lower) * 0x1p-50;
    double upper = upperInt - spare;
    upper += std::fabs(upper) * 0x1p-50;
    range = WhereAbove(rate.value + rate.margin, lower, range);
    if (range.first > range.last) return NO_LEADS;
    return WhereAbove(-(rate.value - rate.margin), -upper, range);
}

// The plain rate's bracket leaves most sheets a few lead stakes; only a longer
// range pays for the exact rate and the denominators. Only speed depends on it.
constexpr std::int64_t EXACT_BRACKET_FROM = 64;

LeadRange WindowBracket(const LeadRows& rows, float lowest, const Stretch& stretch,
                        Window window) noexcept {
    int varying = 0;
    for (int i = 0; i < rows.count; ++i) varying += Varies(rows, stretch, i) ? 1 : 0;
    const LeadRange plain = BracketByRate(PlainBaseRate(rows, stretch, lowest), 0.0, varying,
                                          stretch, window, stretch.leads);
    if (plain.last - plain.first < EXACT_BRACKET_FROM || !detail::Uses(Shortcut::ProfitExactRate))
        return plain;
    double spare = 0.0;  // g
    for (int i = 0; i < rows.count; ++i) {
        if (Varies(rows, stretch, i)) spare += 1.0 / Denominator(rows.normalised[i]);
    }
    spare *= 1.0 - 0x1p-50;  // five roundings of u each: now at most g
    return BracketByRate(ExactBaseRate(rows, stretch, lowest), spare, varying, stretch, window,
                         plain);
}

// The rate the fraction box works with.
ExactRate BaseRate(const LeadRows& rows, const Stretch& stretch, float lowest) noexcept {
    return detail::Uses(Shortcut::ProfitExactRate) ? ExactBaseRate(rows, stretch, lowest)
                                                   : PlainBaseRate(rows, stretch, lowest);
}

// ---------------------------------------------------------------------------
// Exact period.

// Denominators of the varying rows up to this give an exact period; it is
// 2^PERIOD_BITS, so a row whose power of two exceeds PERIOD_BITS cannot fit.
constexpr int PERIOD_BITS = 10;
constexpr std::int64_t LONGEST_EXACT_PERIOD = std::int64_t{1} << PERIOD_BITS;
constexpr std::int64_t PERIODIC_SEARCH_FROM = 2048;  // lead stakes to scan before it pays

// Whether N(L) = L * m - total(L) exactly for every L up to last, and P * m - E
// is exact for every period P up to LONGEST_EXACT_PERIOD: L * m needs fewer
// than 53 bits, and so do L * m - total and P * m - E, multiples of 2^min(e, 0)
// below max(last, P) * max(m, 5) (the total is at most five stakes).
bool NominalIsExact(float lowest, std::int64_t last) noexcept {
    const Binary m = Decompose(lowest);
    if (m.odd >= std::int64_t{1} << 22) return false;
    const double largest =
        std::max(static_cast<double>(last), static_cast<double>(LONGEST_EXACT_PERIOD)) *
        std::max(static_cast<double>(lowest), 5.0);
    return std::ldexp(largest, -std::min(m.exponent, 0)) < 0x1p52;
}

struct ExactPeriod {
    std::int64_t length = 0;  // 0: none
    double drift = 0.0;       // P * m - E, exact
};

// Postcondition: when length != 0, N(L + P) = N(L) + drift exactly for every L
// and L + P in the stretch.
// Proof (docs/profit-search.md, "Exact period"): each varying row has D <=
// 1024, so the fraction of L / n is at least 2^-10 from the next dollar while
// fl(L / n) is within 2^-23 of L / n and the running sum below 2^35 rounds by
// at most 2^-18: the row adds floor(L / n), and floor((L + P) / n) = floor(L /
// n) + P / n, P / n whole. Whole rows add L, steady ones the same J, so
// total(L + P) = total(L) + E. The bit limits on m keep L * m, L * m - total
// and P * m - E exact, so N is their exact difference.
ExactPeriod FindExactPeriod(const LeadRows& rows, float lowest, const Stretch& stretch) noexcept {
    std::int64_t length = 1;
    for (int i = 0; i < rows.count; ++i) {
        if (!Varies(rows, stretch, i)) continue;
        const Binary binary = Decompose(rows.normalised[i]);
        if (binary.exponent > PERIOD_BITS) return {};
        const std::int64_t denominator = binary.odd << std::max(binary.exponent, 0);
        if (denominator > LONGEST_EXACT_PERIOD) return {};
        length = std::lcm(length, denominator);
        if (length > LONGEST_EXACT_PERIOD) return {};
    }
    double drop = 0.0;  // E
    for (int i = 0; i < rows.count; ++i) {
        const double n = rows.normalised[i];
        if (n == 1.0 && !stretch.steady[i]) drop += static_cast<double>(length);
        if (Varies(rows, stretch, i)) drop += static_cast<double>(length) / n;  // whole, exactly
    }
    if (!NominalIsExact(lowest, stretch.leads.last)) return {};
    return {length, static_cast<double>(length) * lowest - drop};
}

// Postcondition: the first lead stake of range whose nominal profit lies in
// the window, or range.last + 1 when there is none, for a stretch with an
// exact period.
// Proof: along each residue of L modulo P the nominal profit is an exact
// arithmetic progression (FindExactPeriod). A rising one enters the window
// where it first passes low, a falling one where it first drops below high;
// past that link it is in the window or has jumped over it for good. A
// constant one is in the window at every link or at none.
std::int64_t FirstInWindowByPeriod(const LeadRows& rows, float lowest, const ExactPeriod& period,
                                   Window window, LeadRange range) noexcept {
    const auto nominal = [&](std::int64_t leadStake) {
        return EvaluateProfitStep(rows, lowest, leadStake).nominal;
    };
    const std::int64_t length = period.length;
    const bool rising = period.drift > 0.0;
    const auto beforeWindow = [&](double value) {
        return rising ? value <= static_cast<double>(window.low)
                      : value >= static_cast<double>(window.high);
    };
    std::int64_t first = range.last + 1;
    for (std::int64_t base = range.first; base < range.first + length && base <= range.last;
         ++base) {
        const double start = nominal(base);
        if (period.drift == 0.0 || !beforeWindow(start)) {
            if (window.Contains(start)) first = std::min(first, base);
            continue;
        }
        const std::int64_t links = (range.last - base) / length;
        const auto stillBefore = [&](std::int64_t link) {
            return beforeWindow(nominal(base + link * length));
        };
        const double guess = std::floor((rising ? window.low - start : start - window.high) /
                                        std::fabs(period.drift));
        const std::int64_t lastBefore =
            LastWhere(stillBefore, 0, links, ClampEstimate(guess, 0, links));
        if (lastBefore == links) continue;
        const std::int64_t entry = base + (lastBefore + 1) * length;
        if (window.Contains(nominal(entry))) first = std::min(first, entry);
    }
    return first;
}

// ---------------------------------------------------------------------------
// Near period: a book a hair off one with an exact period. For a varying row
// L / n = L * scale / denominator in whole numbers; over a period P the
// quotient grows by perPeriod + slip / denominator, slip small.

struct RowFraction {
    std::int64_t scale = 1;
    std::int64_t denominator = 1;
    std::int64_t perPeriod = 0;
    std::int64_t slip = 0;
};

struct NearPeriod {
    std::int64_t length = 0;  // 0: none
    double drift = 0.0;       // P * m - E, exact
    int count = 0;
    std::array<RowFraction, RUNNER_COUNT> rows{};
};

// A period is near when each row's slip is at most 2^-NEAR_PERIOD_BITS of its
// denominator: then a run of links lasts at least that many links less the
// start's fraction, so a period that slips more saves little over the scan.
constexpr int NEAR_PERIOD_BITS = 12;

// Fractions at most 1 - 2^-18 keep a row's addition at floor(L / n): fl(L / n)
// <= L / n + 2^-22 (L / n < 2^31) stays at or below floor + 1 - STEADY_MARGIN.
constexpr int REGULAR_FRACTION_BITS = 18;

// Near periods are tried up to LONGEST_EXACT_PERIOD and, doubled to make the
// drift outgrow the rounding of L * m, up to this.
constexpr std::int64_t LONGEST_NEAR_PERIOD = 4096;

// Postcondition: when length != 0, every varying row has |slip| * 2^12 <=
// denominator, E = c * P + the sum of perPeriod, drift = fl(P * m) - E, and
// w(L) = fl(L * m) - total(L) grows by more than 0 per link wherever total grows
// by E per link: either N is exact (NominalIsExact, so w(L + P) - w(L) = drift
// exactly) or |drift| > 2^-51 * last * m, more than twice the largest rounding
// of L * m (at most 2^-53 * last * m) plus that of P * m. Proof: the integers
// are exact (scale <= 2^23, denominator <= 2^34, P <= 2^12).
NearPeriod FindNearPeriod(const LeadRows& rows, float lowest, const Stretch& stretch) noexcept {
    NearPeriod near;
    std::int64_t whole = 0;
    for (int i = 0; i < rows.count; ++i) {
        if (rows.normalised[i] == 1.0 && !stretch.steady[i]) ++whole;
        if (!Varies(rows, stretch, i)) continue;
        const Binary binary = Decompose(rows.normalised[i]);
        RowFraction& row = near.rows[near.count++];
        row.scale = std::int64_t{1} << std::max(-binary.exponent, 0);
        row.denominator = binary.odd << std::max(binary.exponent, 0);
    }
    const auto fits = [&](std::int64_t length) {
        std::int64_t drop = whole * length;  // E
        for (int i = 0; i < near.count; ++i) {
            RowFraction& row = near.rows[i];
            const std::int64_t numerator = length * row.scale;
            row.perPeriod = (numerator + row.denominator / 2) / row.denominator;
            row.slip = numerator - row.perPeriod * row.denominator;
            if (std::abs(row.slip) * (std::int64_t{1} << NEAR_PERIOD_BITS) > row.denominator) {
                return false;
            }
            drop += row.perPeriod;
        }
        near.length = length;
        near.drift = static_cast<double>(length) * lowest - static_cast<double>(drop);
        return true;
    };
    std::int64_t length = 1;
    while (length <= LONGEST_EXACT_PERIOD && !fits(length)) ++length;
    if (length > LONGEST_EXACT_PERIOD) return {};
    if (NominalIsExact(lowest, stretch.leads.last)) return near;
    const double rounding = 0x1p-51 * static_cast<double>(stretch.leads.last) * lowest;
    while (!(std::fabs(near.drift) > rounding)) {
        length *= 2;
        if (length > LONGEST_NEAR_PERIOD || !fits(length)) return {};
    }
    return near;
}

// Postcondition: the first lead stake of range whose nominal profit lies in
// the window, or range.last + 1 when there is none.
// Proof (docs/profit-search.md, "Near period"): along a residue of L modulo
// P, take a run of links k = 0..K over which every varying row's fraction
// numerator x + k * slip stays within [0, top], top = the largest whole number
// <= denominator * (1 - 2^-18). There each row adds floor(L / n) + k *
// perPeriod (REGULAR_FRACTION_BITS), so total(L + kP) = total(L) + k * E and
// w = fl(L * m) - total moves the way drift points at every link (FindNearPeriod),
// or not at all when drift = 0 (then N is exact); N = fl(w) follows, rounding
// being monotone: the run enters the window at most once, found as with the
// exact period. A lead
// stake whose fraction lies above top is evaluated on its own. Runs and single
// stakes cover the residue in order, so the first found is the first.
std::int64_t FirstInWindowByNearPeriod(const LeadRows& rows, float lowest, const NearPeriod& near,
                                       Window window, LeadRange range) noexcept {
    const auto nominal = [&](std::int64_t leadStake) {
        return EvaluateProfitStep(rows, lowest, leadStake).nominal;
    };
    const std::int64_t length = near.length;
    const bool rising = near.drift > 0.0;
    const auto beforeWindow = [&](double value) {
        return rising ? value <= static_cast<double>(window.low)
                      : value >= static_cast<double>(window.high);
    };
    constexpr std::int64_t regular = std::int64_t{1} << REGULAR_FRACTION_BITS;
    std::int64_t first = range.last + 1;
    for (std::int64_t base = range.first; base < range.first + length && base <= range.last;
         ++base) {
        for (std::int64_t lead = base; lead < first;) {
            std::int64_t links = (first - 1 - lead) / length;
            bool inRun = true;
            for (int i = 0; i < near.count && inRun; ++i) {
                const RowFraction& row = near.rows[i];
                const std::int64_t x = lead * row.scale % row.denominator;  // below 2^54
                const std::int64_t top = (regular - 1) * (row.denominator / regular) +
                                         (regular - 1) * (row.denominator % regular) / regular;
                inRun = x <= top;
                if (row.slip > 0) links = std::min(links, (top - x) / row.slip);
                if (row.slip < 0) links = std::min(links, x / -row.slip);
            }
            if (!inRun) {
                if (window.Contains(nominal(lead))) first = lead;
                lead += length;
                continue;
            }
            const double start = nominal(lead);
            if (near.drift == 0.0 || !beforeWindow(start)) {
                if (window.Contains(start)) first = lead;
            } else {
                const auto stillBefore = [&](std::int64_t link) {
                    return beforeWindow(nominal(lead + link * length));
                };
                const double guess = std::floor(
                    (rising ? window.low - start : start - window.high) / std::fabs(near.drift));
                const std::int64_t lastBefore =
                    LastWhere(stillBefore, 0, links, ClampEstimate(guess, 0, links));
                if (lastBefore < links) {
                    const std::int64_t entry = lead + (lastBefore + 1) * length;
                    if (window.Contains(nominal(entry))) first = entry;
                }
            }
            if (first <= lead + links * length) break;
            lead += (links + 1) * length;
        }
    }
    return first;
}

// ---------------------------------------------------------------------------

// The first lead stake of range whose nominal profit lies in the window, or
// range.last + 1 when there is none.
std::int64_t ScanForWindow(const LeadRows& rows, float lowest, Window window,
                           LeadRange range) noexcept {
    for (std::int64_t leadStake = range.first; leadStake <= range.last; ++leadStake) {
        if (window.Contains(EvaluateProfitStep(rows, lowest, leadStake).nominal)) return leadStake;
    }
    return range.last + 1;
}

// ---------------------------------------------------------------------------
// Fraction box: a book whose window lies at the top of what its rows'
// fractions can reach (near even, no period), where only lead stakes at which
// every varying row's fraction lies close to 1 can reach the window.

// A varying row as L / n = L * scale / denominator, and the least numerator
// of that fraction with which the window can still be reached.
struct BoxRow {
    std::int64_t scale = 1;
    std::int64_t denominator = 1;
    std::int64_t least = 0;
};

// The least lead stake in [from, last] whose fraction numerator for the row
// is at least row.least, or last + 1.
std::int64_t NextInBox(const BoxRow& row, std::int64_t from, std::int64_t last) noexcept {
    const std::int64_t at = from * row.scale % row.denominator;  // below 2^54
    if (at >= row.least) return from;
    // (at + scale * x) mod d >= least with at < least: scale * x mod d in
    // [least - at, d - 1 - at], a range that does not wrap.
    const std::int64_t x = detail::LeastMultipleInWindow(
        row.scale % row.denominator, row.denominator, row.least - at, row.denominator - 1 - at);
    if (x < 0 || x > last - from) return last + 1;
    return from + x;
}

// The numerators the window leaves each varying row over a block: at least
// least (0 for a row left unbounded), or none at all (empty).
struct FractionBox {
    bool empty = false;
    int count = 0;
    std::array<BoxRow, RUNNER_COUNT> rows{};
};

// Rounding of the box's bound, relative to its terms (below 2^-49 of them,
// some fifteen roundings of u each), taken eight times over.
constexpr double BOX_ROUNDING = 0x1p-46;

// Postcondition: every lead stake of block (inside the stretch) whose nominal
// profit lies in the window has each varying row's fraction numerator x at
// least that row's least; when empty, there is none.
// Proof: a varying row adds at least floor(q) = q - x / D, so total >= c * L +
// J + L * C - sum x_i / D_i, and a chosen L has L * m > low + total (see
// Window): sum x_i / D_i > low + J - L * base >= theta = low + J - max(A * rho,
// B * rho) over the block [A, B], rho >= base the exact rate's upper end. Each
// x_i is at most top_i, its largest value over the block (x_i(A) + (B - A) *
// scale while that stays below D_i, else D_i - 1), so row j needs x_j > D_j *
// (theta - sum over the other rows of top_i / D_i), a bound computed to within
// BOX_ROUNDING of its terms and lowered by that, so least never exceeds the
// whole x_j it admits; a bound of top_j or more admits none.
FractionBox BoxForWindow(const LeadRows& rows, const Stretch& stretch, const ExactRate& rate,
                         Window window, LeadRange block) noexcept {
    FractionBox box;
    for (int i = 0; i < rows.count; ++i) {
        if (!Varies(rows, stretch, i)) continue;
        const Binary binary = Decompose(rows.normalised[i]);
        BoxRow& row = box.rows[box.count++];
        row.scale = std::int64_t{1} << std::max(-binary.exponent, 0);
        row.denominator = binary.odd << std::max(binary.exponent, 0);
    }
    const double rho = rate.value + rate.margin;
    const double reach =
        std::max(static_cast<double>(block.first) * rho, static_cast<double>(block.last) * rho);
    const double theta = static_cast<double>(window.low + stretch.steadyTotal) - reach;
    const double size = std::fabs(static_cast<double>(window.low)) +
                        std::fabs(static_cast<double>(stretch.steadyTotal)) + std::fabs(reach) +
                        RUNNER_COUNT;
    std::array<std::int64_t, RUNNER_COUNT> top{};  // the largest numerator over the block
    for (int i = 0; i < box.count; ++i) {
        const BoxRow& row = box.rows[i];
        const std::int64_t first = block.first * row.scale % row.denominator;
        const std::int64_t rise = (block.last - block.first) * row.scale;  // below 2^55
        top[i] = rise <= row.denominator - 1 - first ? first + rise : row.denominator - 1;
    }
    for (int j = 0; j < box.count; ++j) {
        double others = 0.0;  // sum over the other rows of top / D
        for (int i = 0; i < box.count; ++i) {
            if (i != j) {
                others +=
                    static_cast<double>(top[i]) / static_cast<double>(box.rows[i].denominator);
            }
        }
        const double d = static_cast<double>(box.rows[j].denominator);
        const double bound = (theta - others) * d;
        const double least = bound - (d * size + std::fabs(bound)) * BOX_ROUNDING;
        if (!std::isfinite(least) || least < 1.0) continue;  // left unbounded
        if (least >= static_cast<double>(top[j])) {
            box.empty = true;
            return box;
        }
        box.rows[j].least = static_cast<std::int64_t>(least);
    }
    return box;
}

// One row's moves within its box [least, d - 1] (w = d - least numerators):
// the least g > 0 raising the numerator by less than w (forward, by up) and
// the least lowering it by less than w (backward, by down).
struct BoxGaps {
    std::int64_t forward = -1;
    std::int64_t backward = -1;
    std::int64_t up = 0;
    std::int64_t down = 0;
};

BoxGaps GapsOfBox(const BoxRow& row) noexcept {
    const std::int64_t d = row.denominator;
    const std::int64_t w = d - row.least;
    BoxGaps gaps;
    if (w < 2) return gaps;
    const std::int64_t a = row.scale % d;
    gaps.forward = detail::LeastMultipleInWindow(a, d, 1, w - 1);
    gaps.backward = detail::LeastMultipleInWindow(a, d, d - w + 1, d - 1);
    if (gaps.forward > 0) gaps.up = gaps.forward * row.scale % d;
    if (gaps.backward > 0) gaps.down = d - gaps.backward * row.scale % d;
    return gaps;
}

// Postcondition: from a lead stake whose numerator x lies in the box, the
// least g > 0 whose lead stake's numerator lies in it again is forward when x
// + up <= d - 1, backward when x - down >= least (the smaller when both), else
// forward + backward; the returned move says which.
// Proof: scale and d are coprime (a power of two and an odd d, or scale 1),
// so a move by g < d shifts x by some whole e != 0 with x + e in the box:
// e in [1, w - 1] (then g >= forward) or -e in [1, w - 1] (g >= backward); d -
// forward shifts by -up, so forward + backward <= d. If neither lands,
// forward + backward shifts by up - down and lands, as x + up > d - 1 and x -
// down < least; a landing g below it raising x by e has e < up (x + e <= d - 1
// < x + up), so g > forward and g - forward lowers by up - e < w: g >= forward
// + backward; one lowering x likewise. The same argument shows that when only
// one lands, no g of the other kind below it lands.
enum class BoxMove { Forward, Backward, Both };

BoxMove NextMoveInBox(const BoxRow& row, const BoxGaps& gaps, std::int64_t x) noexcept {
    const bool forward = x + gaps.up <= row.denominator - 1;
    const bool backward = x - gaps.down >= row.least;
    if (forward && (!backward || gaps.forward < gaps.backward)) return BoxMove::Forward;
    if (backward) return BoxMove::Backward;
    return BoxMove::Both;
}

// Whether every bounded row's numerator at the lead stake lies in its box.
bool InWholeBox(const FractionBox& box, std::int64_t lead) noexcept {
    for (int j = 0; j < box.count; ++j) {
        const BoxRow& row = box.rows[j];
        if (row.least > 0 && lead * row.scale % row.denominator < row.least) return false;
    }
    return true;
}

// The bounded row other than the walked one with the narrowest box, or the
// walked row when no other is bounded.
int SieveRow(const FractionBox& box, int walked) noexcept {
    int sieve = walked;
    double narrowest = 2.0;
    for (int j = 0; j < box.count; ++j) {
        const BoxRow& row = box.rows[j];
        const double width =
            static_cast<double>(row.denominator - row.least) / static_cast<double>(row.denominator);
        if (j != walked && row.least > 0 && width < narrowest) {
            narrowest = width;
            sieve = j;
        }
    }
    return sieve;
}

// Postcondition: the first lead stake of block whose nominal profit lies in
// the window, or block.last + 1 when there is none, given a box of the block
// (BoxForWindow) with at least one row bounded.
// Proof: the lead stakes whose numerators lie in the narrowest row's box are
// visited in order (NextInBox for the first, NextMoveInBox after it); the
// sieve row's numerator moves by each gap's own move mod its denominator; every
// one that lies in the whole box (the sieve's, then InWholeBox) is evaluated,
// and no other can be in the window (BoxForWindow).
std::int64_t FirstInWindowByFractionBox(const LeadRows& rows, float lowest, const FractionBox& box,
                                        Window window, LeadRange block,
                                        std::int64_t& visits) noexcept {
    int walked = -1;
    double narrowest = 2.0;
    for (int j = 0; j < box.count; ++j) {
        const BoxRow& row = box.rows[j];
        const double width =
            static_cast<double>(row.denominator - row.least) / static_cast<double>(row.denominator);
        if (row.least > 0 && width < narrowest) {
            narrowest = width;
            walked = j;
        }
    }
    const BoxRow& row = box.rows[walked];
    const BoxGaps gaps = GapsOfBox(row);
    std::int64_t lead = NextInBox(row, block.first, block.last);
    if (lead > block.last) return block.last + 1;
    if (gaps.forward < 0 || gaps.backward < 0) {  // a box one numerator wide
        for (; lead <= block.last; lead = NextInBox(row, lead + 1, block.last)) {
            if (window.Contains(EvaluateProfitStep(rows, lowest, lead).nominal)) return lead;
        }
        return block.last + 1;
    }
    // The loop runs once per lead stake in the walked row's box, so it carries
    // only one more row's numerator (the sieve, the narrowest of the others)
    // and is kept free of branches that depend on the walked row's numerator,
    // which do not predict; the sieve's rarely lets a lead stake through, and
    // only then are the remaining rows' numerators taken.
    const BoxRow& sieve = box.rows[SieveRow(box, walked)];
    const std::int64_t sieveForward = gaps.forward * sieve.scale % sieve.denominator;
    const std::int64_t sieveBackward = gaps.backward * sieve.scale % sieve.denominator;
    std::int64_t y = lead * sieve.scale % sieve.denominator;  // below 2^54
    // The walked row's numerator moves within its box, without wrapping.
    std::int64_t x = lead * row.scale % row.denominator;
    while (lead <= block.last) {
        ++visits;
        if (y >= sieve.least && InWholeBox(box, lead) &&
            window.Contains(EvaluateProfitStep(rows, lowest, lead).nominal))
            return lead;
        const BoxMove move = NextMoveInBox(row, gaps, x);
        const std::int64_t forward = move != BoxMove::Backward ? -1 : 0;  // masks
        const std::int64_t backward = move != BoxMove::Forward ? -1 : 0;
        lead += (forward & gaps.forward) + (backward & gaps.backward);
        x += (forward & gaps.up) - (backward & gaps.down);
        const std::int64_t d = sieve.denominator;
        std::int64_t moved = y + (forward & sieveForward) + (backward & sieveBackward);
        moved -= moved >= d ? d : 0;
        y = moved >= d ? moved - d : moved;  // below 2 * d after the first
    }
    return block.last + 1;
}

// The first lead stake of range whose nominal profit lies in the window, or
// range.last + 1: by the fraction box over consecutive blocks. A shorter
// block gives a tighter box (theta taken at its far end, the slow rows' tops),
// a longer one spreads the box's cost (about that of a thousand visits)
// over more lead stakes, so each block's length follows what the last one
// visited. The lengths decide only the cost.
constexpr std::int64_t FIRST_BOX_BLOCK = 4096;
constexpr std::int64_t SHORTEST_BOX_BLOCK = 1024;
constexpr std::int64_t LONGEST_BOX_BLOCK = std::int64_t{1} << 22;
constexpr std::int64_t FEWEST_BOX_VISITS = 1024;  // fewer: the next block is twice as long
constexpr std::int64_t MOST_BOX_VISITS = 4096;    // more: half as long
constexpr std::int64_t PROFIT_BOX_FROM = 64;

std::int64_t WalkForWindow(const LeadRows& rows, float lowest, const Stretch& stretch,
                           Window window, LeadRange range) noexcept {
    if (!detail::Uses(Shortcut::ProfitFractionBox))
        return ScanForWindow(rows, lowest, window, range);
    // Most ranges end within a few lead stakes; the box waits until a scan of
    // PROFIT_BOX_FROM has found nothing.
    const LeadRange scanned{range.first, std::min(range.last, range.first + PROFIT_BOX_FROM - 1)};
    const std::int64_t early = ScanForWindow(rows, lowest, window, scanned);
    if (early <= scanned.last || scanned.last == range.last) return early;
    const ExactRate rate = BaseRate(rows, stretch, lowest);
    std::int64_t length = FIRST_BOX_BLOCK;
    for (std::int64_t from = scanned.last + 1; from <= range.last;) {
        const LeadRange block{from, std::min(range.last, from + length - 1)};
        const FractionBox box = BoxForWindow(rows, stretch, rate, window, block);
        bool bounded = false;
        for (int j = 0; j < box.count; ++j) bounded = bounded || box.rows[j].least > 0;
        std::int64_t visits = 0;
        const std::int64_t found =
            box.empty ? block.last + 1
            : bounded ? FirstInWindowByFractionBox(rows, lowest, box, window, block, visits)
                      : ScanForWindow(rows, lowest, window, block);
        if (found <= block.last) return found;
        if (!bounded && !box.empty) visits = block.last - block.first + 1;
        from = block.last + 1;
        if (visits < FEWEST_BOX_VISITS) length = std::min(2 * length, LONGEST_BOX_BLOCK);
        if (visits > MOST_BOX_VISITS) length = std::max(length / 2, SHORTEST_BOX_BLOCK);
    }
    return range.last + 1;
}

// The same over one stretch, by its bracket and period.
std::int64_t SearchStretch(const LeadRows& rows, float lowest, Window window,
                           const Stretch& stretch) noexcept {
    const LeadRange range = detail::Uses(Shortcut::ProfitWindowBracket)
                                ? WindowBracket(rows, lowest, stretch, window)
                                : stretch.leads;
    const std::int64_t none = stretch.leads.last + 1;
    if (range.first > range.last) return none;
    std::int64_t from = range.first;
    if (range.last - from >= PERIODIC_SEARCH_FROM) {
        const ExactPeriod period = detail::Uses(Shortcut::ProfitExactPeriod)
                                       ? FindExactPeriod(rows, lowest, stretch)
                                       : ExactPeriod{};
        if (period.length != 0 && range.last - from >= 4 * period.length) {
            from = FirstInWindowByPeriod(rows, lowest, period, window, {from, range.last});
        } else if (period.length == 0 && detail::Uses(Shortcut::ProfitNearPeriod)) {
            const NearPeriod near = FindNearPeriod(rows, lowest, stretch);
            if (near.length != 0 && range.last - from >= 4 * near.length) {
                const std::int64_t found =
                    FirstInWindowByNearPeriod(rows, lowest, near, window, {from, range.last});
                return found > range.last ? none : found;
            }
        }
    }
    const std::int64_t found = WalkForWindow(rows, lowest, stretch, window, {from, range.last});
    return found > range.last ? none : found;
}

// The first lead stake of [first, last] whose nominal profit lies in the
// window, or last + 1: stretch by stretch, each as long as every huge row's
// stake stays constant; the short runs where a huge row's stake may be about
// to rise are scanned.
std::int64_t FirstInWindow(const LeadRows& rows, float lowest, Window window,
                           LeadRange search) noexcept {
    std::array<bool, RUNNER_COUNT> huge{};
    for (int i = 0; i < rows.count; ++i) {
        huge[i] = detail::Uses(Shortcut::ProfitSteadyStretches) &&
                  IsHuge(rows.normalised[i], search.first, search.last);
    }
    for (std::int64_t from = search.first; from <= search.last;) {
        Stretch stretch;
        stretch.leads = {from, search.last};
        bool unsteady = false;
        std::int64_t unsteadyEnd = from;
        for (int i = 0; i < rows.count; ++i) {
            if (!AddsToTotal(rows.normalised[i], search.last)) stretch.steady[i] = true;
            if (!huge[i]) continue;
            const SteadyRun run = SteadyStretch(rows.normalised[i], from, search.last);
            if (run.steady) {
                stretch.steady[i] = true;
                stretch.steadyTotal += run.stake;
                stretch.leads.last = std::min(stretch.leads.last, run.leads.last);
            } else {
                unsteady = true;
                unsteadyEnd = std::max(unsteadyEnd, run.leads.last);
            }
        }
        const std::int64_t found = unsteady
                                       ? ScanForWindow(rows, lowest, window, {from, unsteadyEnd})
                                       : SearchStretch(rows, lowest, window, stretch);
        const std::int64_t end = unsteady ? unsteadyEnd : stretch.leads.last;
        if (found <= end) return found;
        from = end + 1;
    }
    return search.last + 1;
}

}  // namespace

void CalculateProfitStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                           StakeResult& result) noexcept {
    if (!detail::StartMode(sheet, result)) return;
    const float lowest = FindLowestDividend(sheet);
    const auto normalised = NormaliseDividends(sheet, lowest);
    const LeadRows rows = detail::CollectLeadRows(sheet, normalised);

    const detail::ProfitSearch search = detail::FindProfitSearch(sheet, basis, lowest);
    const std::int64_t leadStake =
        FirstInWindow(rows, lowest, {search.low, search.high}, {search.start, search.last});
    if (leadStake > search.last) {
        result.succeeded = false;
        return;
    }
    detail::CompleteFromStep(sheet, normalised, leadStake, result);
}

}  // namespace stakecalc
