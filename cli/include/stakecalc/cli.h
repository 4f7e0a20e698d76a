// The command-line front end: one sheet from the arguments, or one sheet per
// line of the batch's input, through the same CalculateStakes as the window.
#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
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

// MODE as the command line names it: bet, return, profit, in any case.
std::optional<StakeMode> ParseModeName(std::string_view text) noexcept;
std::string_view ModeName(StakeMode mode) noexcept;  // in lower case

// One sheet as "MODE AMOUNT [DIVIDEND]...", at most RUNNER_COUNT dividends.
// Unlike the window, which reads the longest numeric prefix and ignores the
// rest, a field must be a number from its first character to its last; a
// dividend so given has the window's value, and one whose value is infinite
// (a text past the float range) is refused as inf is.
struct SheetFields {
    RunnerSheet sheet;
    // As given (views of the fields), "0.0" for rows not given.
    std::array<std::string_view, RUNNER_COUNT> dividendText;
    std::string error;  // why the fields were refused; empty if not
};
// `count` fields in all, of which the first min(count, MOST_SHEET_FIELDS) are
// at `fields`: more than that are too many whatever they hold.
inline constexpr std::size_t MOST_SHEET_FIELDS = 2 + RUNNER_COUNT + 1;
SheetFields ParseSheetFields(const std::string_view* fields, std::size_t count);
inline SheetFields ParseSheetFields(const std::vector<std::string_view>& fields) {
    return ParseSheetFields(fields.data(), fields.size());
}

// Where a run's bytes come from. The program hands in the process's standard
// input and the files named after --batch; the tests hand in their own.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    // Reads at most `capacity` bytes: how many, 0 at the end of the input, or
    // -1 on an error with its errno in `error`.
    virtual std::ptrdiff_t Read(char* buffer, std::size_t capacity, int& error) = 0;
    // Whether a Read now might wait for bytes that have not arrived yet; the
    // batch hands on every finished answer first.
    virtual bool MightWait() = 0;
};

// Where a run's bytes go: standard output or standard error.
class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    // Writes all of `data`: 0, or the errno of the failure.
    virtual int Write(const char* data, std::size_t size) = 0;
    // Whether a write that failed with errno `cause` failed because the reader
    // has gone, which is no error worth a word.
    virtual bool ReaderHasGone(int cause) { return cause == EPIPE; }
};

// What a run reads and writes.
class CliSystem {
public:
    virtual ~CliSystem() = default;
    virtual ByteInput& StandardInput() = 0;
    virtual ByteOutput& StandardOutput() = 0;
    virtual ByteOutput& StandardError() = 0;
    // A FILE given to --batch, or nullptr with the errno in `error`.
    virtual std::unique_ptr<ByteInput> Open(const char* path, int& error) = 0;
};

// How a run calculates a sheet: CalculateStakes, or in the benchmark of the
// command line's own share a fixed answer.
using StakeCalculation = StakeResult (*)(const RunnerSheet& sheet);

// `args` are the arguments after the program's name. Returns the exit status.
int RunCli(const std::vector<std::string>& args, CliSystem& system,
           StakeCalculation calculate = CalculateStakes);

}  // namespace stakecalc
