// The two-double rates against exact integer arithmetic: a certificate's
// margin on a book a hair off even is 1e-6 over 2^31 lead stakes, so a rate
// must be right to far below 2^-53 of its terms.
#include "bet/wide_rate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "sheets.h"

namespace stakecalc::detail::bet {
namespace {

// n * high - 1 + n * low for a float n, the first part exact in 128 bits.
double ReciprocalResidual(float n, const WideRate& r) {
    int nExponent = 0;
    const double nMantissa = std::frexp(static_cast<double>(n), &nExponent);
    const auto nWhole = static_cast<__int128>(std::ldexp(nMantissa, 24));  // n = nWhole 2^(e-24)
    int rExponent = 0;
    const double rMantissa = std::frexp(r.high, &rExponent);
    const auto rWhole = static_cast<__int128>(std::ldexp(rMantissa, 53));
    const int scale = (nExponent - 24) + (rExponent - 53);  // n * high = product 2^scale
    const __int128 product = nWhole * rWhole - (static_cast<__int128>(1) << -scale);
    return std::ldexp(static_cast<double>(product), scale) + static_cast<double>(n) * r.low;
}

TEST(WideRate, ReciprocalIsWithinTwoToTheMinus103) {
    const float table[] = {
        1.0f,    1.6f,       3.0f, 1.33333302f, 2.01221466f, 9999.999f, std::nextafter(1.0f, 2.0f),
        0x1p34f, 1.47537947f};
    differential::SheetSource random(61);
    for (int round = 0; round < 20000; ++round) {
        const float n = round < static_cast<int>(std::size(table))
                            ? table[round]
                            : static_cast<float>(std::ldexp(
                                  1.0 + random.Unit(), static_cast<int>(random.Between(0, 33))));
        const WideRate r = WideReciprocal(n);
        EXPECT_LE(std::fabs(ReciprocalResidual(n, r)), 0x1p-103) << n;
    }
}

// d * (1 / d) = 1 and a - a = 0: the products and sums keep what the
// reciprocal carries.
TEST(WideRate, ProductsAndSumsKeepTheLowPart) {
    differential::SheetSource random(67);
    for (int round = 0; round < 20000; ++round) {
        const auto d = static_cast<float>(
            std::ldexp(1.0 + random.Unit(), static_cast<int>(random.Between(0, 20))));
        const WideRate one = TimesFloat(WideReciprocal(d), d);
        EXPECT_LE(std::fabs((one.high - 1.0) + one.low), 0x1p-100) << d;
        const WideRate zero = Add(one, Negated(one));
        EXPECT_EQ(zero.high + zero.low, 0.0);
    }
}

}  // namespace
}  // namespace stakecalc::detail::bet
