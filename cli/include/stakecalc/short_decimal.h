// A shortcut for the dividend texts a bettor types: 2.5, 12.40, 3.
//
// Claim: for a text [sign] digits [. digits] with no exponent, at least one
// digit and at most MOST_SHORT_DIGITS digits in all, ShortDecimalValue gives
// ParseDividendText's float, and for any other text nothing.
//
// Proof: the digits without the point form an integer m < 10^15 < 2^53, and
// with k digits after the point the value is m / 10^k, k <= 15 < 23, so m and
// 10^k are doubles exactly and one IEEE division rounds m / 10^k correctly:
// it is the double that ParseDividendText's correctly rounded reading gives.
// Its magnitude is below 10^15, far inside the float range, so both then
// round that double to the nearest float the same way, and both put the sign
// on afterwards (so "-0" is -0.0 in both). The text is a whole number in the
// strict grammar of the command line, so it is accepted there too.
#pragma once

#include <optional>
#include <string_view>

namespace stakecalc {

inline constexpr int MOST_SHORT_DIGITS = 15;

std::optional<float> ShortDecimalValue(std::string_view text) noexcept;

}  // namespace stakecalc
