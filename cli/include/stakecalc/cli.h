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
inline constexpr int STATUS_IO_FAILED = 3;    // reading the input or writing the output failed

std::optional<StakeMode> ParseModeName(std::string_view text) noexcept;  // bet, return, profit

// One sheet as "MODE AMOUNT [DIVIDEND]...", at most RUNNER_COUNT dividends.
// Unlike the window, which reads the longest numeric prefix and ignores the
// rest, a field must be a number from its first character to its last; a
// dividend so given has the window's value.
struct SheetFields {
    RunnerSheet sheet;
    std::array<std::string, RUNNER_COUNT> dividendText;  // as given, "0.0" for rows not given
    std::string error;  // why the fields were refused; empty if not
};
SheetFields ParseSheetFields(const std::vector<std::string_view>& fields);

// Whether a write that failed with errno `cause` failed because the reader of
// the output has gone; EPIPE counts in any case.
using ReaderGoneCheck = bool (*)(int cause);

// `args` are the arguments after the program's name; `in` and `out` stand for
// standard input and output. A batch answers what it has read whenever `in`
// has nothing more waiting (its buffer's in_avail()), so a person or a program
// talking to it line by line gets each answer at once; a write error of `out`
// and a read error of `in` (badbit, the cause in errno) end it with
// STATUS_IO_FAILED, quietly when the reader of `out` has gone.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, ReaderGoneCheck readerGone = nullptr);

}  // namespace stakecalc
