#include "stakecalc/short_decimal.h"

#include <cstdint>

namespace stakecalc {

namespace {

// 10^0 to 10^15, each a double exactly.
constexpr double POWERS_OF_TEN[MOST_SHORT_DIGITS + 1] = {
    1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

std::optional<float> ShortDecimalValue(std::string_view text) noexcept {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    std::uint64_t digits = 0;
    int digitCount = 0;
    int afterPoint = -1;  // digits after the point; -1 before it
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (++digitCount > MOST_SHORT_DIGITS) return std::nullopt;
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            if (afterPoint >= 0) ++afterPoint;
        } else if (c == '.' && afterPoint < 0) {
            afterPoint = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digitCount == 0) return std::nullopt;
    const double magnitude =
        static_cast<double>(digits) / POWERS_OF_TEN[afterPoint > 0 ? afterPoint : 0];
    const auto value = static_cast<float>(magnitude);
    return negative ? -value : value;
}

}  // namespace stakecalc
