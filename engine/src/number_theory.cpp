#include "number_theory.h"

#include <cmath>

#include "step_count.h"

namespace stakecalc::detail {

std::int64_t LeastMultiplierInWindow(std::int64_t a, std::int64_t m, std::int64_t l,
                                     std::int64_t r) noexcept {
    assert(0 <= a && a < m && 0 < l && l <= r && r < m);
    assert(a == 0 || m <= (std::int64_t{1} << 62) / a);
    if (a == 0) return -1;
    const std::int64_t k = (l + a - 1) / a;
    if (a * k <= r) return k;
    const std::int64_t y = LeastMultiplierInWindow(m % a, a, a - r % a, a - l % a);
    if (y < 0) return -1;
    return (m * y + l + a - 1) / a;
}

OddPower SplitOdd(double value) noexcept {
    assert(value > 0.0 && std::isfinite(value) &&
           static_cast<double>(static_cast<float>(value)) == value);
    int exponent = 0;
    const double fraction = std::frexp(value, &exponent);  // in [1/2, 1), 24 bits
    OddPower split{static_cast<std::int64_t>(std::ldexp(fraction, 24)), exponent - 24};
    while (split.odd % 2 == 0) {
        split.odd /= 2;
        ++split.exponent;
    }
    return split;
}

std::int64_t FractionDenominator(const OddPower& n) noexcept {
    assert(n.exponent <= 39);
    return n.odd << std::max(n.exponent, 0);
}

int NarrowestRow(const std::array<double, RUNNER_COUNT>& share, int from, int count,
                 int except) noexcept {
    assert(0 <= from && count <= RUNNER_COUNT);
    int narrowest = -1;
    double least = 2.0;
    for (int i = from; i < count; ++i) {
        if (i != except && share[i] < least) {
            least = share[i];
            narrowest = i;
        }
    }
    return narrowest;
}

std::int64_t ResidueWindow::StepsInto(std::int64_t residue, std::int64_t step) const noexcept {
    assert(0 <= residue && residue < denominator && 0 <= step && step < denominator);
    if (Holds(residue)) return 0;
    CountWalkMove();
    // The window shifted by -residue leaves out 0, so it does not wrap.
    const auto shifted = [&](std::int64_t r) {
        return ((r - residue) % denominator + denominator) % denominator;
    };
    return LeastMultiplierInWindow(step, denominator, shifted(low), shifted(high));
}

}  // namespace stakecalc::detail
