// Rates of lead stakes carried as the unevaluated sum of two doubles, for the
// relaxation's certificates: a book a hair off even has row rates d / n - A
// of 1e-16 beside terms of size 1, and over 2^31 lead stakes a rate rounded
// to one double is off by more than the certificate's margin. Internal.
#pragma once

namespace stakecalc::detail::bet {

// The value high + low, exact unless said otherwise.
struct WideRate {
    double high = 0.0;
    double low = 0.0;
};

// Precondition: n a float in [1, 2^34]. Postcondition: within 2^-104 / n of 1 / n.
// Proof: for r = fl(1 / n), e = 1 - n * r is exact (ReciprocalRemainder) and
// below 2^-52; 1 / n = r + e / n, and e * r is within 2^-105 of e / n.
WideRate WideReciprocal(double n) noexcept;

// Precondition: d a float, |a.high| <= 2^995 (SplitHalves). Postcondition: within 2^-104 * |d * a|
// + 2^-1000 of d * a (the two products of d with the halves of a.high are exact; d * a.low is
// rounded once).
WideRate TimesFloat(const WideRate& a, double d) noexcept;

// Postcondition: within 2^-104 * (|a| + |b|) of a + b (the highs are added
// without loss, the lows rounded twice).
WideRate Add(const WideRate& a, const WideRate& b) noexcept;

inline WideRate Negated(const WideRate& a) noexcept { return {-a.high, -a.low}; }

}  // namespace stakecalc::detail::bet
