#include "wide_rate.h"

namespace stakecalc::detail::bet {

namespace {

struct Halves {
    double high;
    double low;
};

// Dekker's split: each half has at most 26 significant bits.
Halves Split(double value) noexcept {
    const double scaled = value * 134217729.0;  // 2^27 + 1
    const double high = scaled - (scaled - value);
    return {high, value - high};
}

// Knuth's TwoSum: high + low is a + b exactly.
WideRate TwoSum(double a, double b) noexcept {
    const double sum = a + b;
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

}  // namespace

WideRate WideReciprocal(double n) noexcept {
    const double r = 1.0 / n;
    const Halves halves = Split(r);
    const double remainder = (1.0 - n * halves.high) - n * halves.low;
    return {r, remainder * r};
}

WideRate TimesFloat(const WideRate& a, double d) noexcept {
    const Halves halves = Split(a.high);
    const WideRate exact = TwoSum(d * halves.high, d * halves.low);
    return {exact.high, exact.low + d * a.low};
}

WideRate Add(const WideRate& a, const WideRate& b) noexcept {
    const WideRate highs = TwoSum(a.high, b.high);
    return {highs.high, highs.low + (a.low + b.low)};
}

}  // namespace stakecalc::detail::bet
