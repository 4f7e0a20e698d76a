/*
 * Each operation puts the rounding error of its high part into low, so little is lost.
 */
#include "wide_rate.h"

#include "number_theory.h"

namespace stakecalc::detail::bet {

WideRate WideReciprocal(double n) noexcept {
    const double r = 1.0 / n;
    return {r, ReciprocalRemainder(n, r) * r};
}

WideRate TimesFloat(const WideRate& a, double d) noexcept {
    // A float's 24 bits times half a double's 53 fit one double.
    const Halves halves = SplitHalves(a.high);
    const DoubleSum exact = TwoSum(d * halves.high, d * halves.low);
    return {exact.sum, exact.error + d * a.low};
}

WideRate Add(const WideRate& a, const WideRate& b) noexcept {
    const DoubleSum highs = TwoSum(a.high, b.high);
    // Where the highs cancel, the lows carry the result.
    return {highs.sum, highs.error + (a.low + b.low)};
}

}  // namespace stakecalc::detail::bet
