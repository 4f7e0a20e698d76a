// The command-line front end: one sheet from the arguments, or one sheet per
// line of standard input, through the same CalculateStakes as the window.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stakecalc/stakes.h"

namespace stakecalc {

// Exit statuses of stakecalc-cli.
inline constexpr int STATUS_CALCULATED = 0;   // figures shown; in a batch, every line understood
inline constexpr int STATUS_NO_SOLUTION = 1;  // the failure message shown
inline constexpr int STATUS_MALFORMED = 2;    // an argument or a batch line not understood

// Unlike the window, which reads the longest numeric prefix and ignores the
// rest, a field must be a number from its first character to its last.
bool IsDecimalNumber(std::string_view text) noexcept;  // [sign] digits [. digits] [e [sign] digits]
std::optional<StakeMode> ParseModeName(std::string_view text) noexcept;  // bet, return, profit
std::optional<std::int32_t> ParseWholeDollars(std::string_view text) noexcept;  // [sign] digits
std::optional<float> ParseDividendField(std::string_view text) noexcept;  // the window's value

// One sheet as "MODE AMOUNT [DIVIDEND]...", at most RUNNER_COUNT dividends.
struct SheetFields {
    RunnerSheet sheet;
    std::array<std::string, RUNNER_COUNT> dividendText;  // as given, "0.0" for rows not given
    std::string error;  // why the fields were refused; empty if not
};
SheetFields ParseSheetFields(const std::vector<std::string_view>& fields);

// The mode and amount, then rows 1 to 5 (all of them) and the total outlay.
void WriteSheetTable(std::ostream& out, const SheetFields& fields, const StakeResult& result);

// "ok" and the sixteen money texts in the window's order, or "fail".
std::string FormatBatchResult(const StakeResult& result);

// One result line per sheet line of `in`; a malformed line gives an
// "error: line N: ..." line and the batch goes on.
int RunBatch(std::istream& in, std::ostream& out);

// `args` are the arguments after the program's name.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err);

}  // namespace stakecalc
