#include "stakecalc/text_conversion.h"

// Placeholder until the conversions land.
namespace stakecalc {
float ParseDividendText(std::string_view) noexcept { return 0.0f; }
std::int32_t ParseAmountText(std::string_view) noexcept { return 0; }
std::string FormatMoney(std::int32_t dollars) { return "$" + std::to_string(dollars); }
}  // namespace stakecalc
