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

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace stakecalc {

inline constexpr int MOST_SHORT_DIGITS = 15;

// 10^0 to 10^15, each a double exactly.
inline constexpr double SHORT_POWERS_OF_TEN[MOST_SHORT_DIGITS + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Inline, and the digits before the point and those after it each in a
// loop of its own: a batch reads a few dividends on every line.
inline std::optional<float> ShortDecimalValue(std::string_view text) noexcept {
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    if (at != end && (*at == '-' || *at == '+')) ++at;
    // Past MOST_SHORT_DIGITS the sum may wrap (unsigned, so defined); such a
    // text is refused below before the sum is used.
    std::uint64_t digits = 0;
    const auto readDigits = [&] {
        const char* const first = at;
        for (; at != end && static_cast<unsigned char>(*at - '0') < 10; ++at) {
            digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
        }
        return at - first;
    };
    const std::ptrdiff_t wholeDigits = readDigits();
    std::ptrdiff_t afterPoint = 0;
    if (at != end && *at == '.') {
        ++at;
        afterPoint = readDigits();
    }
    const std::ptrdiff_t digitCount = wholeDigits + afterPoint;
    if (at != end || digitCount == 0 || digitCount > MOST_SHORT_DIGITS) return std::nullopt;
    const double magnitude = static_cast<double>(digits) / SHORT_POWERS_OF_TEN[afterPoint];
    const auto value = static_cast<float>(magnitude);
    return negative ? -value : value;
}

}  // namespace stakecalc
