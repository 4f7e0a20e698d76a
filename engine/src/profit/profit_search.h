// What Profit mode's shortcuts share. Longer derivations: docs/profit-search.md.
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
#pragma once

#include <algorithm>
#include <cstdint>

#include "lead_steps.h"
#include "number_theory.h"
#include "step_count.h"

namespace stakecalc::detail::profit {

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

inline constexpr LeadRange NO_LEADS{1, 0};

// One search for the first lead stake whose nominal profit lies in the window.
struct WindowSearch {
    const LeadRows& rows;
    float lowestDividend;
    Window window;
    std::int64_t last;         // the last lead stake searched
    std::int64_t scanned = 0;  // lead stakes the fraction box left to the plain scan
};

// The scan's nominal profit at one lead stake, counted as one step.
inline double NominalAt(const WindowSearch& search, std::int64_t leadStake) noexcept {
    CountStep();
    return NominalProfit(search.lowestDividend, leadStake, ProfitTotal(search.rows, leadStake));
}

// The first lead stake of range whose nominal profit lies in the window, or
// range.last + 1 when there is none, one lead stake at a time.
inline std::int64_t ScanForWindow(const WindowSearch& search, LeadRange range) noexcept {
    for (std::int64_t leadStake = range.first; leadStake <= range.last; ++leadStake) {
        if (search.window.Contains(NominalAt(search, leadStake))) return leadStake;
    }
    return range.last + 1;
}

// Over a stretch of lead stakes each row taking part is whole (n = 1, adds
// L), steady (adds the same whole number at every lead stake of the stretch:
// nothing when n > 4 * last, or a huge row's constant stake, see
// steady_stretches.h), or varying (adds floor(q) or ceil(q)).
enum class RowKind : std::uint8_t { Whole, Steady, Varying };

struct Stretch {
    LeadRange leads;
    std::int64_t steadyTotal = 0;              // what the steady rows add, at every lead stake
    std::array<RowKind, RUNNER_COUNT> kind{};  // by packed row
    int varying = 0;                           // how many rows vary
    int whole = 0;                             // c, how many rows are whole
    double inverseSum = 0.0;  // the sum of fl(1 / n) over the varying rows, in row order
};

inline bool AddsToTotal(double normalised, std::int64_t last) noexcept {
    return normalised <= 4.0 * static_cast<double>(last);
}

inline bool IsWhole(const Stretch& stretch, int i) noexcept {
    return stretch.kind[i] == RowKind::Whole;
}

inline bool Varies(const Stretch& stretch, int i) noexcept {
    return stretch.kind[i] == RowKind::Varying;
}

// A varying row as L / n = L * scale / denominator in whole numbers.
struct RowFraction {
    std::int64_t scale = 1;        // 2^max(-e, 0), at most 2^23
    std::int64_t denominator = 1;  // D, below 2^34 for a row that adds to a total
};

inline RowFraction FractionOf(double normalised) noexcept {
    const OddPower split = SplitOdd(normalised);
    return {std::int64_t{1} << std::max(-split.exponent, 0), FractionDenominator(split)};
}

// Each search of a stretch's range after the bracket answers whether it
// decided the range: found is then its first lead stake in the window, or
// range.last + 1.
using RangeSearch = bool (*)(WindowSearch& search, const Stretch& stretch, LeadRange range,
                             std::int64_t& found) noexcept;

}  // namespace stakecalc::detail::profit
