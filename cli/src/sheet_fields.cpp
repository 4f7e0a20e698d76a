#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "quoted.h"
#include "stakecalc/cli.h"
#include "stakecalc/short_decimal.h"
#include "stakecalc/stake_form.h"
#include "stakecalc/text_conversion.h"

namespace stakecalc {

namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

char LowerAscii(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerName) noexcept {
    if (text.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (LowerAscii(text[i]) != lowerName[i]) return false;
    }
    return true;
}

bool IsWholeNumber(std::string_view text) noexcept {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    return std::all_of(text.begin() + i, text.end(), IsDigit);
}

// [sign] digits [. digits] [e [sign] digits], nothing before or after: the
// window's number, starting at the first character and ending at the last.
bool IsDecimalNumber(std::string_view text) noexcept {
    if (text.empty()) return false;
    const char first = text.front();
    const bool startsTheNumber = IsDigit(first) || first == '+' || first == '-' || first == '.';
    return startsTheNumber && DividendTextLength(text) == text.size();
}

// The value of a whole number, or nothing when it lies outside 32 bits.
std::optional<std::int32_t> WholeDollars(std::string_view wholeNumber) noexcept {
    if (wholeNumber.front() == '+') wholeNumber.remove_prefix(1);
    std::int32_t value = 0;
    const std::from_chars_result read =
        std::from_chars(wholeNumber.data(), wholeNumber.data() + wholeNumber.size(), value);
    if (read.ec != std::errc()) return std::nullopt;
    return value;
}

constexpr std::string_view MODE_ARGUMENTS[] = {"bet", "return", "profit"};
constexpr StakeMode MODES[] = {StakeMode::Bet, StakeMode::Return, StakeMode::Profit};

}  // namespace

std::optional<StakeMode> ParseModeName(std::string_view text) noexcept {
    for (std::size_t i = 0; i < std::size(MODES); ++i) {
        if (EqualsIgnoringCase(text, MODE_ARGUMENTS[i])) return MODES[i];
    }
    return std::nullopt;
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
    if (!IsWholeNumber(fields[1])) {
        parsed.error = Message({"amount ", Quoted(fields[1]), " is not a whole number of dollars"});
        return parsed;
    }
    const std::optional<std::int32_t> amount = WholeDollars(fields[1]);
    if (!amount) {
        parsed.error =
            Message({"amount ", Quoted(fields[1]), " lies outside -2147483648 to 2147483647"});
        return parsed;
    }
    parsed.sheet.amount = *amount;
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
