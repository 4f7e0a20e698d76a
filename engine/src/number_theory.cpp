/*
 * Reduces a float's value to an odd integer and a power of two, from which a stake fraction's
 * denominator follows.
 */
#include "number_theory.h"

#include <cmath>

namespace stakecalc::detail {

OddPower SplitOdd(double value) noexcept {
    assert(value > 0.0 && std::isfinite(value) &&
           static_cast<double>(static_cast<float>(value)) == value);
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);  // in [1/2, 1), 24 bits
    OddPower split{static_cast<std::int64_t>(std::ldexp(fraction, 24)), exponent - 24};
    // Ends because odd starts nonzero: 6.0 enters as 3 * 2^22 with exponent -21 and leaves as 3
    // and 1.
    while (split.odd % 2 == 0) {
        split.odd /= 2;
        ++split.exponent;
    }
    return split;
}

std::int64_t FractionDenominator(const OddPower& n) noexcept {
    assert(n.exponent <= 39);
    // A negative exponent only scales the numerator: 4.5 = 9 * 2^-1 gives L / 4.5 = 2L / 9,
    // denominator 9.
    return n.odd << std::max(n.exponent, 0);
}

}  // namespace stakecalc::detail
