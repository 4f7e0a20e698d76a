#include "stakecalc/short_decimal.h"

#include <cstdint>

namespace stakecalc {

namespace {

// 10^0 to 10^15, each a double exactly.
constexpr double POWERS_OF_TEN[MOST_SHORT_DIGITS + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

// The digits before the point and those after it, each in a loop of its
// own: a dividend is read once per sheet line.
std::optional<float> ShortDecimalValue(std::string_view text) noexcept {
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
    const double magnitude = static_cast<double>(digits) / POWERS_OF_TEN[afterPoint];
    const auto value = static_cast<float>(magnitude);
    return negative ? -value : value;
}

}  // namespace stakecalc
