// Profit mode's search, giving exactly what the plain upward scan gives while
// stepping only through the lead stakes whose nominal profit can fall in the
// window. Each step taken is the scan's own; only the skipped ones are argued.
//
// Notation: L the lead stake, m the lowest dividend, q = fl(L / n) per row
// taking part, total(L) the step total, N(L) = fl(fl(L * m) - total) the
// nominal profit, u = 2^-53.
//
// Total bracket: total lies between the sum of floor(q) and the sum of ceil(q).
// By induction over the rows: the running total t is an integer below 2^53 and
// floor(q) + t <= q + t <= ceil(q) + t with both ends exact doubles, so
// rounding and truncation keep the new total between them. A row with n = 1
// has q = L exactly. A row with n > 4 * last has q <= 1/4 on every lead stake
// searched, so q + t <= t + 1/2 rounds below t + 1 and the row adds nothing.
//
// Window: the integer low is a double, so N > low needs fl(L * m) - total > low;
// likewise N < high needs fl(L * m) - total < high. With c rows of n = 1, k other
// rows that add something and C the sum of their 1 / n:
//   total >= c * L + sum(q - 1) >= c * L + L * C * (1 - u) - k,
//   total <= c * L + sum(q + 1) <= c * L + L * C * (1 + u) + k,
//   L * m * (1 - u) <= fl(L * m) <= L * m * (1 + u),
// so a chosen lead stake has L * up > low - k and L * down < high + k, for any
// up >= m * (1 + u) - c - C * (1 - u) and down <= m * (1 - u) - c - C * (1 + u).
//
// Exact period: every float is an odd integer times a power of two, so L / n
// has a fixed denominator D (the odd part of n, times n's power of two when
// that is above 1). When each row that adds something has D <= 1024, the
// fraction of L / n is a multiple of 1 / D, at least 2^-10 from the next whole
// dollar, while fl(L / n) is within 2^-23 of it and the running sum below 2^35
// rounds by at most 2^-18: no rounding crosses a dollar, and
// total(L) = sum of floor(L / n) exactly. With P the least common multiple of
// the D, each P / n is a whole number, so total(L + P) = total(L) + E with E
// their sum. When the lowest dividend m has few enough bits that L * m and
// L * m - total are exact doubles, N(L) = L * m - total(L) exactly, and so
// N(L + P) = N(L) + P * m - E: along each residue of L modulo P the nominal
// profit is an exact arithmetic progression: it crosses into the window at
// most once, and a search along the chain finds where.
#include <cmath>
#include <numeric>

#include "lead_steps.h"

namespace stakecalc {

using detail::LeadRows;

namespace {

// A row with n > 4 * last adds nothing to any step's total (see above).
bool AddsToTotal(double normalised, double lastLead) noexcept {
    return normalised <= 4.0 * lastLead;
}

struct LeadRange {
    std::int64_t first = 0;
    std::int64_t last = 0;  // empty when first > last
};

// The lead stakes in [0, last] outside which no nominal profit lies strictly
// between low and high.
LeadRange WindowLeadStakes(const LeadRows& rows, float lowest, std::int64_t low, std::int64_t high,
                           std::int64_t last) noexcept {
    constexpr LeadRange none{1, 0};
    const double lastLead = static_cast<double>(last);
    int whole = 0;
    int partial = 0;
    double rate = 0.0;
    for (int i = 0; i < rows.count; ++i) {
        const double normalised = rows.normalised[i];
        if (normalised == 1.0) {
            ++whole;
        } else if (AddsToTotal(normalised, lastLead)) {
            ++partial;
            rate += 1.0 / normalised;
        }
    }
    const double m = lowest;
    if (partial == 0 && m == whole) {
        // total = c * L and fl(L * m) = c * L exactly: N is 0 at every lead stake.
        return low < 0 && high > 0 ? LeadRange{0, last} : none;
    }

    // rate is C to within 6u * C and base is m - c - C to within 8u * (m + c + C);
    // the margin of 2^-44 = 512u * (m + c + C) covers that and the u terms.
    const double base = (m - whole) - rate;
    const double margin = (m + whole + rate) * 0x1p-44;
    const double up = base + margin;
    const double down = base - margin;
    const double lower = static_cast<double>(low - partial);
    const double upper = static_cast<double>(high + partial);

    // The quotients below are off by at most u relative; the extra 2^-50 and
    // the whole dollar keep each limit on the safe side of the true one.
    LeadRange range{0, last};
    if (up > 0.0) {
        if (lower > 0.0) {
            const double x = lower / up;
            const double first = x - x * 0x1p-50 - 1.0;  // below every L with L * up > lower
            if (first > lastLead) return none;
            range.first = static_cast<std::int64_t>(first);
        }
    } else {
        if (lower >= 0.0) return none;  // L * up <= 0 <= lower at every L
        if (up < 0.0) {
            const double x = lower / up;
            const double ceiling = x + x * 0x1p-50 + 1.0;  // above every L with L * up > lower
            if (ceiling < lastLead) range.last = static_cast<std::int64_t>(ceiling);
        }
    }
    if (down > 0.0) {
        const double x = upper / down;
        const double ceiling = x + x * 0x1p-50 + 1.0;  // above every L with L * down < upper
        if (ceiling < lastLead) {
            range.last = std::min(range.last, static_cast<std::int64_t>(ceiling));
        }
    }
    return range;
}

constexpr std::int64_t LONGEST_EXACT_PERIOD = 1024;
constexpr std::int64_t PERIODIC_SEARCH_FROM = 2048;  // lead stakes to scan before it pays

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

// The exact period of a sheet, 0 when it has none short enough (exact period).
struct ExactPeriod {
    std::int64_t length = 0;
    double drift = 0.0;  // P * m - E, exact
};

ExactPeriod FindExactPeriod(const LeadRows& rows, float lowest, std::int64_t last) noexcept {
    std::int64_t length = 1;
    const double lastLead = static_cast<double>(last);
    for (int i = 0; i < rows.count; ++i) {
        const double n = rows.normalised[i];
        if (!AddsToTotal(n, lastLead)) continue;
        const Binary binary = Decompose(n);
        if (binary.exponent > 10) return {};
        const std::int64_t denominator = binary.odd << std::max(binary.exponent, 0);
        if (denominator > LONGEST_EXACT_PERIOD) return {};
        length = std::lcm(length, denominator);
        if (length > LONGEST_EXACT_PERIOD) return {};
    }
    double drop = 0.0;  // E
    for (int i = 0; i < rows.count; ++i) {
        const double n = rows.normalised[i];
        if (AddsToTotal(n, lastLead)) drop += static_cast<double>(length) / n;  // whole, exactly
    }
    // L * m needs fewer than 53 bits, and so do L * m - total and P * m - E,
    // multiples of 2^min(e, 0) below max(last, P) * max(m, 5) (the total is at
    // most five stakes).
    const Binary m = Decompose(lowest);
    if (m.odd >= std::int64_t{1} << 22) return {};
    const double largest = std::max(lastLead, static_cast<double>(LONGEST_EXACT_PERIOD)) *
                           std::max(static_cast<double>(lowest), 5.0);
    if (std::ldexp(largest, -std::min(m.exponent, 0)) >= 0x1p52) return {};
    return {length, static_cast<double>(length) * lowest - drop};
}

// The first lead stake in [from, to] whose nominal profit lies strictly between
// low and high, or to + 1 when there is none, for a sheet with an exact period.
std::int64_t FirstInWindowByPeriod(const LeadRows& rows, float lowest, const ExactPeriod& period,
                                   std::int64_t low, std::int64_t high, std::int64_t from,
                                   std::int64_t to) noexcept {
    const auto nominal = [&](std::int64_t leadStake) {
        return detail::NominalProfit(lowest, leadStake, detail::ProfitTotal(rows, leadStake));
    };
    const auto inWindow = [&](double value) {
        return value > static_cast<double>(low) && value < static_cast<double>(high);
    };
    const std::int64_t length = period.length;
    // A rising progression enters the window where it first passes low, a
    // falling one where it first drops below high; past that link it is in
    // the window or has jumped over it for good.
    const bool rising = period.drift > 0.0;
    const auto beforeWindow = [&](double value) {
        return rising ? value <= static_cast<double>(low) : value >= static_cast<double>(high);
    };
    std::int64_t first = to + 1;
    for (std::int64_t base = from; base < from + length && base <= to; ++base) {
        const double start = nominal(base);
        if (period.drift == 0.0 || !beforeWindow(start)) {
            if (inWindow(start)) first = std::min(first, base);
            continue;
        }
        // Links still before the window count 0, later ones 1: a total that
        // never decreases, so the last link before the window is a search.
        const std::int64_t links = (to - base) / length;
        const auto passed = [&](std::int64_t link) {
            return beforeWindow(nominal(base + link * length)) ? std::int64_t{0} : std::int64_t{1};
        };
        const double guess =
            std::floor((rising ? low - start : start - high) / std::fabs(period.drift));
        const std::int64_t lastBefore = detail::LargestLeadWithTotalAtMost(
            passed, 0, 0, links, detail::LeadEstimate(guess, 0, links));
        if (lastBefore == links) continue;
        const std::int64_t entry = base + (lastBefore + 1) * length;
        if (inWindow(nominal(entry))) first = std::min(first, entry);
    }
    return first;
}

}  // namespace

void CalculateProfitStakes(const RunnerSheet& sheet, const StakeBasis& basis,
                           StakeResult& result) noexcept {
    if (!detail::StartMode(sheet, result)) return;
    const float lowest = FindLowestDividend(sheet);
    const auto normalised = NormaliseDividends(sheet, lowest);
    const LeadRows rows = detail::CollectLeadRows(sheet, normalised);

    const auto [start, last, low, high] = detail::FindProfitSearch(sheet, basis, lowest);

    const LeadRange range = WindowLeadStakes(rows, lowest, low, high, last);
    std::int64_t searchStart = std::max(start, range.first);
    const std::int64_t searchEnd = std::min(last, range.last);
    if (searchEnd - searchStart >= PERIODIC_SEARCH_FROM) {
        const ExactPeriod period = FindExactPeriod(rows, lowest, last);
        if (period.length != 0 && searchEnd - searchStart >= 4 * period.length) {
            searchStart =
                FirstInWindowByPeriod(rows, lowest, period, low, high, searchStart, searchEnd);
        }
    }
    for (std::int64_t leadStake = searchStart; leadStake <= searchEnd; ++leadStake) {
        const std::int64_t total = detail::ProfitTotal(rows, leadStake);
        const double nominalProfit = detail::NominalProfit(lowest, leadStake, total);
        if (nominalProfit > low && nominalProfit < high) {
            detail::CompleteFromStep(sheet, normalised, leadStake, total, result);
            return;
        }
    }
    result.succeeded = false;
}

}  // namespace stakecalc
