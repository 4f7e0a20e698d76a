#include "stakecalc/cli.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <istream>
#include <ostream>
#include <system_error>

#include "stakecalc/stake_form.h"
#include "stakecalc/text_conversion.h"

namespace stakecalc {

namespace {

constexpr const char* PROGRAM_NAME = "stakecalc-cli";
constexpr const char* USAGE_LINE =
    "usage: stakecalc-cli MODE AMOUNT [DIVIDEND]... | --batch | --help";

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool IsFieldSpace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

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

// A negative number such as -3.0 is a dividend, not an option.
bool IsOption(std::string_view arg) noexcept {
    return arg.size() >= 2 && arg[0] == '-' && !IsDigit(arg[1]) && arg[1] != '.';
}

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    quoted.append(text);
    quoted += '\'';
    return quoted;
}

const char* ModeName(StakeMode mode) noexcept {
    switch (mode) {
        case StakeMode::Bet:
            return "Bet";
        case StakeMode::Return:
            return "Return";
        case StakeMode::Profit:
            return "Profit";
    }
    return "?";
}

void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsFieldSpace(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !IsFieldSpace(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
}

void WriteHelp(std::ostream& out) {
    std::string failure = FAILURE_MESSAGE;
    for (std::size_t at = failure.find('\n'); at != std::string::npos;
         at = failure.find('\n', at + 1)) {
        failure.insert(at + 1, "    ");
    }
    out << "Usage: stakecalc-cli MODE AMOUNT [DIVIDEND]...\n"
           "       stakecalc-cli --batch\n"
           "       stakecalc-cli --help\n"
           "\n"
           "Works out the stakes on up to five runners in one race at tote odds, as the\n"
           "calculator window does.\n"
           "\n"
           "  MODE      what AMOUNT means (upper or lower case):\n"
           "              bet     the most to stake on all runners together\n"
           "              return  the return wanted from whichever runner wins\n"
           "              profit  the profit wanted from whichever runner wins\n"
           "  AMOUNT    whole dollars: an optional sign and digits, from -2147483648\n"
           "            to 2147483647\n"
           "  DIVIDEND  what a one-dollar stake pays back if the runner wins, for rows\n"
           "            1 to 5 in order; at most five, rows not given are 0. A decimal\n"
           "            number such as 2.5, 3, .5 or 1e1; a runner takes part when its\n"
           "            dividend is greater than 0.\n"
           "\n"
           "AMOUNT and each DIVIDEND must be a number from its first character to\n"
           "its last (unlike the window, which reads 2.5x as 2.5); hexadecimal, inf\n"
           "and nan are refused.\n"
           "\n"
           "Prints the outlay, return and profit of all five rows and the total\n"
           "outlay in whole dollars, exit status 0. When no spread of stakes shows a\n"
           "profit on every runner taking part, prints\n"
           "    "
        << failure
        << "\n"
           "and exits with status 1. A malformed argument is reported on standard\n"
           "error with a usage line, exit status 2.\n"
           "\n"
           "  --batch   reads one sheet per line from standard input: MODE AMOUNT and\n"
           "            up to five DIVIDENDs separated by white space. Blank lines and\n"
           "            lines starting with # are skipped. Writes one line per sheet:\n"
           "              ok O1 O2 O3 O4 O5 R1 R2 R3 R4 R5 P1 P2 P3 P4 P5 TOTAL\n"
           "              fail\n"
           "              error: line N: REASON\n"
           "            (outlays, returns and profits of rows 1 to 5, then the total\n"
           "            outlay). Exit status 0, or 2 when a line was malformed.\n"
           "  --help    shows this text, whatever else is given.\n"
           "\n"
           "Example: stakecalc-cli bet 100 2.5 4.0 6.0\n";
}

int Malformed(std::ostream& err, const std::string& reason) {
    err << PROGRAM_NAME << ": " << reason << '\n' << USAGE_LINE << '\n';
    return STATUS_MALFORMED;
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

// The mode and amount, then rows 1 to 5 (all of them) and the total outlay.
void WriteSheetTable(std::ostream& out, const SheetFields& fields, const StakeResult& result) {
    constexpr std::size_t columnCount = 5;
    constexpr const char* separator = "  ";
    const std::array<std::string, columnCount> header{"Row", "Dividend", "Outlay", "Return",
                                                      "Profit"};
    std::array<std::array<std::string, columnCount>, RUNNER_COUNT> cells;
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        cells[row] = {std::to_string(row + 1), fields.dividendText[row],
                      FormatMoney(result.outlay[row]), FormatMoney(result.returns[row]),
                      FormatMoney(result.profit[row])};
    }
    std::array<std::size_t, columnCount> width{};
    for (std::size_t column = 0; column < columnCount; ++column) {
        width[column] = header[column].size();
        for (const auto& cellsOfRow : cells) {
            width[column] = std::max(width[column], cellsOfRow[column].size());
        }
    }
    const std::string total = FormatMoney(result.totalOutlay);
    width[2] = std::max(width[2], total.size());

    const auto writeRight = [&out](const std::string& text, std::size_t columnWidth) {
        out << std::string(columnWidth - text.size(), ' ') << text;
    };
    const auto writeLine = [&](const std::array<std::string, columnCount>& line) {
        for (std::size_t column = 0; column < columnCount; ++column) {
            if (column > 0) out << separator;
            writeRight(line[column], width[column]);
        }
        out << '\n';
    };

    out << ModeName(fields.sheet.mode) << ", amount " << FormatMoney(fields.sheet.amount) << '\n';
    writeLine(header);
    for (const auto& cellsOfRow : cells) writeLine(cellsOfRow);
    // The total stands under the outlays, its label across the first two columns.
    const std::string label = "Total Outlay";
    const std::size_t labelWidth = width[0] + std::string_view(separator).size() + width[1];
    out << label << std::string(labelWidth - std::min(labelWidth, label.size()), ' ') << separator;
    writeRight(total, width[2]);
    out << '\n';
}

// "ok" and the sixteen money texts in the window's order, or "fail".
std::string FormatBatchResult(const StakeResult& result) {
    if (!result.succeeded) return "fail";
    std::string line = "ok";
    const auto append = [&line](std::int32_t dollars) {
        line += ' ';
        line += FormatMoney(dollars);
    };
    for (const std::int32_t dollars : result.outlay) append(dollars);
    for (const std::int32_t dollars : result.returns) append(dollars);
    for (const std::int32_t dollars : result.profit) append(dollars);
    append(result.totalOutlay);
    return line;
}

// One result line per sheet line of `in`; a malformed line gives an
// "error: line N: ..." line and the batch goes on.
int RunBatch(std::istream& in, std::ostream& out) {
    // A stream tied to `in` would be flushed before every line read.
    std::ostream* const tied = in.tie(nullptr);
    int status = STATUS_CALCULATED;
    std::string line;
    std::vector<std::string_view> fields;
    unsigned long long lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        SplitFields(line, fields);
        if (fields.empty() || fields.front().front() == '#') continue;
        const SheetFields parsed = ParseSheetFields(fields);
        if (!parsed.error.empty()) {
            out << "error: line " << lineNumber << ": " << parsed.error << '\n';
            status = STATUS_MALFORMED;
            continue;
        }
        out << FormatBatchResult(CalculateStakes(parsed.sheet)) << '\n';
    }
    out.flush();
    in.tie(tied);
    return status;
}

}  // namespace

std::optional<StakeMode> ParseModeName(std::string_view text) noexcept {
    if (EqualsIgnoringCase(text, "bet")) return StakeMode::Bet;
    if (EqualsIgnoringCase(text, "return")) return StakeMode::Return;
    if (EqualsIgnoringCase(text, "profit")) return StakeMode::Profit;
    return std::nullopt;
}

SheetFields ParseSheetFields(const std::vector<std::string_view>& fields) {
    SheetFields parsed;
    parsed.dividendText.fill(START_DIVIDEND_TEXT);  // as the window's rows start
    if (fields.empty()) {
        parsed.error = "missing MODE (bet, return or profit)";
        return parsed;
    }
    const std::optional<StakeMode> mode = ParseModeName(fields[0]);
    if (!mode) {
        parsed.error = "unknown mode " + Quoted(fields[0]) + " (expected bet, return or profit)";
        return parsed;
    }
    parsed.sheet.mode = *mode;
    if (fields.size() < 2) {
        parsed.error = "missing AMOUNT (whole dollars)";
        return parsed;
    }
    if (!IsWholeNumber(fields[1])) {
        parsed.error = "amount " + Quoted(fields[1]) + " is not a whole number of dollars";
        return parsed;
    }
    const std::optional<std::int32_t> amount = WholeDollars(fields[1]);
    if (!amount) {
        parsed.error = "amount " + Quoted(fields[1]) + " lies outside -2147483648 to 2147483647";
        return parsed;
    }
    parsed.sheet.amount = *amount;
    const std::size_t given = fields.size() - 2;
    if (given > static_cast<std::size_t>(RUNNER_COUNT)) {
        parsed.error =
            std::to_string(given) + " dividends given, at most " + std::to_string(RUNNER_COUNT);
        return parsed;
    }
    for (std::size_t row = 0; row < given; ++row) {
        const std::string_view text = fields[row + 2];
        if (!IsDecimalNumber(text)) {
            parsed.error = "dividend " + Quoted(text) + " of row " + std::to_string(row + 1) +
                           " is not a decimal number";
            return parsed;
        }
        parsed.sheet.dividend[row] = ParseDividendText(text);
        parsed.dividendText[row] = std::string(text);
    }
    return parsed;
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err) {
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& arg) { return arg == "--help" || arg == "-h"; })) {
        WriteHelp(out);
        return STATUS_CALCULATED;
    }
    bool batch = false;
    std::vector<std::string_view> fields;
    for (const std::string& arg : args) {
        if (arg == "--batch") {
            batch = true;
        } else if (IsOption(arg)) {
            return Malformed(err, "unknown option " + Quoted(arg));
        } else {
            fields.push_back(arg);
        }
    }
    if (batch) {
        if (!fields.empty()) {
            return Malformed(err, "--batch reads its sheets from standard input; unexpected " +
                                      Quoted(fields.front()));
        }
        return RunBatch(in, out);
    }
    const SheetFields parsed = ParseSheetFields(fields);
    if (!parsed.error.empty()) return Malformed(err, parsed.error);
    const StakeResult result = CalculateStakes(parsed.sheet);
    if (!result.succeeded) {
        out << FAILURE_MESSAGE << '\n';
        out.flush();
        return STATUS_NO_SOLUTION;
    }
    WriteSheetTable(out, parsed, result);
    out.flush();
    return STATUS_CALCULATED;
}

}  // namespace stakecalc
