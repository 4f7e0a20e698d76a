#include "stakecalc/text_conversion.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>
#include <version>

#if !defined(__cpp_lib_to_chars)
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#endif

namespace stakecalc {

namespace {

// Enough significant digits to decide the rounding of any double: a halfway
// point between two doubles has at most 767 of them.
constexpr std::size_t KEPT_DIGITS = 800;

// The correctly rounded double of a decimal text as this function's caller
// builds it (digits, a point, an exponent). Some standard libraries, the
// WebAssembly build's among them, have from_chars for integers only; their C
// library's strtod rounds correctly too, and sees only that plain text.
std::from_chars_result ReadDecimal(const char* first, const char* last, double& value) noexcept {
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    char text[KEPT_DIGITS + 1 + 1 + 8 + 1];
    const auto length = std::min(static_cast<std::size_t>(last - first), sizeof text - 1);
    std::memcpy(text, first, length);
    text[length] = '\0';
    char* stop = nullptr;
    errno = 0;
    const double read = std::strtod(text, &stop);
    const char* const used = first + (stop - text);
    if (stop == text) return {first, std::errc::invalid_argument};
    if (errno == ERANGE && std::isinf(read)) return {used, std::errc::result_out_of_range};
    value = read;
    return {used, std::errc{}};
#endif
}

// Past this many decimal places above or below 1 a text overflows or
// underflows a double whatever its digits; capping the counts there keeps the
// exponent arithmetic far from the limits of 64 bits.
constexpr std::int64_t DECIMAL_EXPONENT_LIMIT = 400;
constexpr std::int64_t COUNT_CAP = 1'000'000'000'000'000;

// The double halfway between FLT_MAX and 2^128: from here on a float rounds
// to infinity, since FLT_MAX is odd.
constexpr double FLOAT_ROUNDS_TO_INFINITY = 0x1.ffffffp127;

// The C locale's white space, compared as values so that no byte reaches a
// locale-dependent function.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    return i;
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i;
}

std::int64_t CappedCount(std::size_t count) {
    return count < static_cast<std::size_t>(COUNT_CAP) ? static_cast<std::int64_t>(count)
                                                       : COUNT_CAP;
}

float Signed(bool negative, float magnitude) { return negative ? -magnitude : magnitude; }

// Rounds a non-negative double to the nearest float without leaving the range
// in which the conversion is defined.
float NearestFloat(double magnitude) {
    if (magnitude >= FLOAT_ROUNDS_TO_INFINITY) return std::numeric_limits<float>::infinity();
    if (magnitude > static_cast<double>(std::numeric_limits<float>::max())) {
        return std::numeric_limits<float>::max();
    }
    return static_cast<float>(magnitude);
}

// Where the parts of a dividend text lie: [intBegin, intEnd) the digits before
// the point, [fracBegin, fracEnd) those after it, `end` just past the number.
struct DividendParts {
    bool negative = false;
    std::size_t intBegin = 0;
    std::size_t intEnd = 0;
    std::size_t fracBegin = 0;
    std::size_t fracEnd = 0;
    std::int64_t exponent = 0;  // capped at COUNT_CAP either way
    std::size_t end = 0;        // 0: no number
};

DividendParts ScanDividend(std::string_view text) {
    DividendParts parts;
    std::size_t i = SkipSpace(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        parts.negative = text[i] == '-';
        ++i;
    }
    parts.intBegin = i;
    parts.intEnd = SkipDigits(text, parts.intBegin);
    parts.fracBegin = parts.intEnd;
    parts.fracEnd = parts.intEnd;
    if (parts.intEnd < text.size() && text[parts.intEnd] == '.') {
        parts.fracBegin = parts.intEnd + 1;
        parts.fracEnd = SkipDigits(text, parts.fracBegin);
    }
    if (parts.intEnd == parts.intBegin && parts.fracEnd == parts.fracBegin) return parts;
    parts.end = parts.fracEnd;

    // An 'e' without a digit after it (and its sign) is not part of the number.
    std::size_t e = parts.fracEnd;
    if (e < text.size() && (text[e] == 'e' || text[e] == 'E')) {
        ++e;
        bool negativeExponent = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            negativeExponent = text[e] == '-';
            ++e;
        }
        const std::size_t digitsBegin = e;
        for (; e < text.size() && IsDigit(text[e]); ++e) {
            if (parts.exponent < COUNT_CAP) parts.exponent = parts.exponent * 10 + (text[e] - '0');
        }
        if (negativeExponent) parts.exponent = -parts.exponent;
        if (e > digitsBegin) parts.end = e;
    }
    return parts;
}

}  // namespace

std::size_t DividendTextLength(std::string_view text) noexcept { return ScanDividend(text).end; }

float ParseDividendText(std::string_view text) noexcept {
    const auto [negative, intBegin, intEnd, fracBegin, fracEnd, exponent, numberEnd] =
        ScanDividend(text);
    if (numberEnd == 0) return 0.0f;

    // Write the value as 0.d1d2d3... x 10^decimalExponent with d1 not zero.
    std::size_t first = intBegin;
    while (first < intEnd && text[first] == '0') ++first;
    std::int64_t decimalExponent = 0;
    if (first < intEnd) {
        decimalExponent = CappedCount(intEnd - first);
    } else {
        first = fracBegin;
        while (first < fracEnd && text[first] == '0') ++first;
        if (first == fracEnd) return Signed(negative, 0.0f);
        decimalExponent = -CappedCount(first - fracBegin);
    }
    decimalExponent += exponent;
    if (decimalExponent > DECIMAL_EXPONENT_LIMIT) {
        return Signed(negative, std::numeric_limits<float>::infinity());
    }
    if (decimalExponent < -DECIMAL_EXPONENT_LIMIT) return Signed(negative, 0.0f);

    // The leading digits in a bounded buffer, a '1' standing in for any
    // non-zero digit dropped after them, so that from_chars sees neither the
    // text's length nor its exponent's.
    char buffer[KEPT_DIGITS + 1 + 1 + 8];
    std::size_t kept = 0;
    bool droppedNonZero = false;
    for (std::size_t d = first; d < fracEnd; ++d) {
        if (d == intEnd) continue;  // the decimal point
        if (kept < KEPT_DIGITS) {
            buffer[kept++] = text[d];
        } else if (text[d] != '0') {
            droppedNonZero = true;
            break;
        }
    }
    if (droppedNonZero) buffer[kept++] = '1';
    char* end = buffer + kept;
    *end++ = 'e';
    end = std::to_chars(end, buffer + sizeof buffer,
                        decimalExponent - static_cast<std::int64_t>(kept))
              .ptr;

    double magnitude = 0.0;
    const std::from_chars_result read = ReadDecimal(buffer, end, magnitude);
    if (read.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone when it is beyond a double.
        magnitude = decimalExponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    // Rounded twice, to a double and then to a float, as atof's result is
    // when it is stored as a float.
    return Signed(negative, NearestFloat(magnitude));
}

std::int32_t ParseAmountText(std::string_view text) noexcept {
    std::size_t i = SkipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    std::int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude >= limit) {
            magnitude = limit;  // more digits only make it larger
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

std::string FormatMoney(std::int32_t dollars) {
    char buffer[1 + 11];  // "$-2147483648"
    buffer[0] = '$';
    char* end = std::to_chars(buffer + 1, buffer + sizeof buffer, dollars).ptr;
    return std::string(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace stakecalc
