#include "exact_rate.h"

#include <cmath>

#include "number_theory.h"
#include "shortcut_switch.h"

namespace stakecalc::detail::profit {

namespace {

// What is lost besides the final rounding: the e / n (at most 2^-105 each) and
// the sum of the small parts (at most 2^-99 * (T + 1), T = m + c + C), far
// inside this times T + 1.
constexpr double RATE_MARGIN = 0x1p-96;
// The final rounding of value, relative.
constexpr double FINAL_ROUNDING = 0x1p-52;

}  // namespace

// Proof (docs/profit-search.md, "Exact rate"): 1 / n = r + e / n with e
// exact; the running sum of m, -c and the -r is carried without loss by
// TwoSum; what is lost is covered by RATE_MARGIN, plus the final rounding,
// inside FINAL_ROUNDING * |value|.
Rate ExactBaseRate(const LeadRows& rows, const Stretch& stretch, float lowestDividend) noexcept {
    double whole = 0.0;
    double size = static_cast<double>(lowestDividend);  // T
    for (int i = 0; i < rows.count; ++i) whole += IsWhole(stretch, i) ? 1.0 : 0.0;
    DoubleSum running = TwoSum(static_cast<double>(lowestDividend), -whole);
    double small = running.error;
    bool exact = running.error == 0.0;
    size += whole;
    for (int i = 0; i < rows.count; ++i) {
        if (!Varies(stretch, i)) continue;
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
    return {value, std::fabs(value) * FINAL_ROUNDING + (size + 1.0) * RATE_MARGIN};
}

Rate BaseRate(const LeadRows& rows, const Stretch& stretch, float lowestDividend) noexcept {
    return Uses(Shortcut::ProfitExactRate) ? ExactBaseRate(rows, stretch, lowestDividend)
                                           : PlainBaseRate(stretch, lowestDividend);
}

}  // namespace stakecalc::detail::profit
