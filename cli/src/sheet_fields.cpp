#include <algorithm>
#include <cmath>

#include "quoted.h"
#include "stakecalc/cli.h"
#include "stakecalc/short_decimal.h"
#include "stakecalc/stake_form.h"
#include "stakecalc/text_conversion.h"

namespace stakecalc {

namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// `lowerName` is lower-case letters only, and a byte with the case bit set
// equals such a letter only when it is that letter in either case.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerName) noexcept {
    if (text.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((text[i] | 0x20) != lowerName[i]) return false;
    }
    return true;
}

enum class WholeNumber { NotOne, OutsideInt32, Read };

// [sign] digits and their value, read in one pass; outside 32 bits once the
// digits pass 2^31 (the limit for a negative number, 2^31 - 1 otherwise).
WholeNumber ReadWholeNumber(std::string_view text, std::int32_t& value) noexcept {
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    if (at != end && (*at == '+' || *at == '-')) ++at;
    if (at == end) return WholeNumber::NotOne;
    constexpr std::uint64_t limit = std::uint64_t{1} << 31;
    std::uint64_t magnitude = 0;
    for (; at != end; ++at) {
        const auto digit = static_cast<unsigned char>(*at - '0');
        if (digit >= 10) return WholeNumber::NotOne;
        // Held at limit + 1 once past it, so that it cannot wrap.
        magnitude = std::min(magnitude * 10 + digit, limit + 1);
    }
    if (magnitude > (negative ? limit : limit - 1)) return WholeNumber::OutsideInt32;
    value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                               : static_cast<std::int64_t>(magnitude));
    return WholeNumber::Read;
}

// [sign] digits [. digits] [e [sign] digits], nothing before or after: the
// window's number, starting at the first character and ending at the last.
bool IsDecimalNumber(std::string_view text) noexcept {
    if (text.empty()) return false;
    const char first = text.front();
    const bool startsTheNumber = IsDigit(first) || first == '+' || first == '-' || first == '.';
    return startsTheNumber && DividendTextLength(text) == text.size();
}

// In StakeMode's order.
constexpr std::string_view MODE_NAMES[] = {"bet", "return", "profit"};

}  // namespace

std::optional<StakeMode> ParseModeName(std::string_view text) noexcept {
    for (std::size_t i = 0; i < std::size(MODE_NAMES); ++i) {
        if (EqualsIgnoringCase(text, MODE_NAMES[i])) return static_cast<StakeMode>(i);
    }
    return std::nullopt;
}

std::string_view ModeName(StakeMode mode) noexcept {
    const auto index = static_cast<std::size_t>(mode);
    return index < std::size(MODE_NAMES) ? MODE_NAMES[index] : MODE_NAMES[0];
}

SheetFields ParseSheetFields(const std::string_view* fields, std::size_t count) {
    SheetFields parsed;
    parsed.dividendText.fill(START_DIVIDEND_TEXT);  // as the window's rows start
    if (count == 0) {
        parsed.error = "missing MODE (bet, return or profit)";
        return parsed;
    }
    const std::optional<StakeMode> mode = ParseModeName(fields[0]);
    if (!mode) {
        parsed.error =
            Message({"unknown mode ", Quoted(fields[0]), " (expected bet, return or profit)"});
        return parsed;
    }
    parsed.sheet.mode = *mode;
    if (count < 2) {
        parsed.error = "missing AMOUNT (whole dollars)";
        return parsed;
    }
    switch (ReadWholeNumber(fields[1], parsed.sheet.amount)) {
        case WholeNumber::NotOne:
            parsed.error =
                Message({"amount ", Quoted(fields[1]), " is not a whole number of dollars"});
            return parsed;
        case WholeNumber::OutsideInt32:
            parsed.error =
                Message({"amount ", Quoted(fields[1]), " lies outside -2147483648 to 2147483647"});
            return parsed;
        case WholeNumber::Read:
            break;
    }
    const std::size_t given = count - 2;
    if (given > static_cast<std::size_t>(RUNNER_COUNT)) {
        parsed.error = Message(
            {std::to_string(given), " dividends given, at most ", std::to_string(RUNNER_COUNT)});
        return parsed;
    }
    for (std::size_t row = 0; row < given; ++row) {
        const std::string_view text = fields[row + 2];
        const auto refuse = [&](const char* why) {
            parsed.error =
                Message({"dividend ", Quoted(text), " of row ", std::to_string(row + 1), why});
        };
        float dividend = 0.0f;
        if (const std::optional<float> shortValue = ShortDecimalValue(text)) {
            dividend = *shortValue;
        } else if (IsDecimalNumber(text)) {
            dividend = ParseDividendText(text);
        } else {
            refuse(" is not a decimal number");
            return parsed;
        }
        // A text whose float is infinite would only ever give the failure;
        // it says the text is wrong, as inf does.
        if (std::isinf(dividend)) {
            refuse(" lies outside the float range (about 3.4e38)");
            return parsed;
        }
        parsed.sheet.dividend[row] = dividend;
        parsed.dividendText[row] = text;
    }
    return parsed;
}

}  // namespace stakecalc
