// Text to number and number to text, the same on every platform and C runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace stakecalc {

// Leading white space, then the longest prefix of the form
// [sign] digits [. digits] [(e|E) [sign] digits] (at least one digit before the
// exponent), correctly rounded to a double and then to the nearest float.
// Anything else gives 0; a value beyond the float range gives an infinity.
float ParseDividendText(std::string_view text) noexcept;

// How many characters of `text` ParseDividendText reads, its leading white
// space included; 0 when they hold no number.
std::size_t DividendTextLength(std::string_view text) noexcept;

// Leading white space, an optional sign, then the digits up to the first
// non-digit. No digits gives 0; values beyond 32 bits saturate.
std::int32_t ParseAmountText(std::string_view text) noexcept;

// "$%d": the dollar sign, then the number, minus sign after the dollar sign.
std::string FormatMoney(std::int32_t dollars);

}  // namespace stakecalc
