#include "stakecalc/cli.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <istream>
#include <ostream>
#include <streambuf>
#include <system_error>

#include "stakecalc/stake_form.h"
#include "stakecalc/text_conversion.h"
#include "stakecalc/version.h"

namespace stakecalc {

namespace {

constexpr const char* PROGRAM_NAME = "stakecalc-cli";
constexpr const char* USAGE_LINE =
    "usage: stakecalc-cli [--format=text|csv|json] [--] MODE AMOUNT [DIVIDEND]...\n"
    "       stakecalc-cli [--format=text|csv|json] --batch | --help | --version";

// An error line shows at most this much of the field it refuses.
constexpr std::size_t EXCERPT_BYTES = 32;

// What a UTF-8 editor may put before the first line.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

enum class OutputFormat { Text, Csv, Json };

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

// The field in quotes for an error line: its first EXCERPT_BYTES bytes, with
// control bytes, bytes outside ASCII, the quote and the backslash escaped so
// that nothing reaches the terminal but printable text; a longer field says
// how long it was.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    const std::string_view shown = text.substr(0, EXCERPT_BYTES);
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            quoted += c;
        } else {
            constexpr const char* hexDigits = "0123456789abcdef";
            quoted += "\\x";
            quoted += hexDigits[byte >> 4];
            quoted += hexDigits[byte & 0xF];
        }
    }
    quoted += '\'';
    if (shown.size() < text.size()) {
        quoted += "... (" + std::to_string(text.size()) + " bytes)";
    }
    return quoted;
}

// Each mode as MODE names it on the command line and as the table titles it.
struct ModeNames {
    StakeMode mode;
    const char* argument;
    const char* title;
};
constexpr ModeNames MODE_NAMES[] = {{StakeMode::Bet, "bet", "Bet"},
                                    {StakeMode::Return, "return", "Return"},
                                    {StakeMode::Profit, "profit", "Profit"}};

const ModeNames& NamesOf(StakeMode mode) noexcept {
    for (const ModeNames& names : MODE_NAMES) {
        if (names.mode == mode) return names;
    }
    return MODE_NAMES[0];  // every mode has its row
}

const char* ModeName(StakeMode mode) noexcept { return NamesOf(mode).title; }

const char* ModeArgument(StakeMode mode) noexcept { return NamesOf(mode).argument; }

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
    out << "Usage: stakecalc-cli [--format=FORMAT] [--] MODE AMOUNT [DIVIDEND]...\n"
           "       stakecalc-cli [--format=FORMAT] --batch\n"
           "       stakecalc-cli --help | --version\n"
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
           "            lines starting with # are skipped, and so is a UTF-8 byte-order\n"
           "            mark at the start. Writes one line per sheet:\n"
           "              ok O1 O2 O3 O4 O5 R1 R2 R3 R4 R5 P1 P2 P3 P4 P5 TOTAL\n"
           "              fail\n"
           "              error: line N: REASON\n"
           "            (outlays, returns and profits of rows 1 to 5, then the total\n"
           "            outlay). Exit status 0, or 2 when a line was malformed. Each\n"
           "            line is answered as soon as it is read when no more input is\n"
           "            waiting, so a person or a program can take turns with it.\n"
           "  --format=FORMAT, --format FORMAT\n"
           "            text  the table above, or the batch lines (the default);\n"
           "            csv   a header row, then one record per sheet;\n"
           "            json  one JSON object per sheet, one per line (JSON Lines).\n"
           "            A csv or json record holds: line (the input line, empty or\n"
           "            null for a sheet given as arguments), mode, amount, the five\n"
           "            dividends as given, succeeded (true or false), then the five\n"
           "            outlays, returns and profits and the total outlay as whole\n"
           "            numbers without $ (empty or null when it did not succeed).\n"
           "            csv columns: line,mode,amount,dividend1..dividend5,succeeded,\n"
           "            outlay1..outlay5,return1..return5,profit1..profit5,total_outlay\n"
           "            json keys: line, mode, amount, dividends, succeeded, outlay,\n"
           "            return, profit (arrays of five), total_outlay.\n"
           "            A malformed batch line gives no record; it is reported on\n"
           "            standard error as \"stakecalc-cli: line N: REASON\".\n"
           "  --        ends the options: what follows is MODE AMOUNT DIVIDEND...,\n"
           "            even where it starts with a dash.\n"
           "  -h, --help     shows this text, whatever else is given.\n"
           "  -V, --version  shows the name and the version.\n"
           "\n"
           "Exit status: 0 figures shown (a batch: every line understood), 1 no\n"
           "solution, 2 an argument or a batch line not understood, 3 reading the\n"
           "input or writing the output failed (a message on standard error; none\n"
           "when the reader of the output has gone away).\n"
           "\n"
           "Examples:\n"
           "  stakecalc-cli bet 100 2.5 4.0 6.0\n"
           "  stakecalc-cli --format=csv --batch < sheets.txt > stakes.csv\n";
}

void WriteVersion(std::ostream& out) {
    out << PROGRAM_NAME << ' ' << STAKECALC_VERSION_TEXT << '\n';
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

std::optional<OutputFormat> ParseFormatName(std::string_view text) noexcept {
    if (EqualsIgnoringCase(text, "text")) return OutputFormat::Text;
    if (EqualsIgnoringCase(text, "csv")) return OutputFormat::Csv;
    if (EqualsIgnoringCase(text, "json")) return OutputFormat::Json;
    return std::nullopt;
}

// The sixteen figures in the window's order: outlays, returns, profits of
// rows 1 to 5, then the total outlay.
constexpr const char* FIGURE_GROUPS[] = {"outlay", "return", "profit"};

void WriteCsvHeader(std::ostream& out) {
    out << "line,mode,amount";
    for (int row = 1; row <= RUNNER_COUNT; ++row) out << ",dividend" << row;
    out << ",succeeded";
    for (const char* group : FIGURE_GROUPS) {
        for (int row = 1; row <= RUNNER_COUNT; ++row) out << ',' << group << row;
    }
    out << ",total_outlay\n";
}

// The dividend texts passed the number grammar and the mode is a name of
// ours, so no field needs quoting.
void WriteCsvRecord(std::ostream& out, std::optional<unsigned long long> line,
                    const SheetFields& fields, const StakeResult& result) {
    if (line) out << *line;
    out << ',' << ModeArgument(fields.sheet.mode) << ',' << fields.sheet.amount;
    for (const std::string& dividend : fields.dividendText) out << ',' << dividend;
    out << (result.succeeded ? ",true" : ",false");
    const auto writeFigures = [&](const std::array<std::int32_t, RUNNER_COUNT>& figures) {
        for (const std::int32_t dollars : figures) {
            out << ',';
            if (result.succeeded) out << dollars;
        }
    };
    writeFigures(result.outlay);
    writeFigures(result.returns);
    writeFigures(result.profit);
    out << ',';
    if (result.succeeded) out << result.totalOutlay;
    out << '\n';
}

void WriteJsonString(std::ostream& out, std::string_view text) {
    out << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (byte < 0x20) {
            constexpr const char* hexDigits = "0123456789abcdef";
            out << "\\u00" << hexDigits[byte >> 4] << hexDigits[byte & 0xF];
        } else {
            out << c;
        }
    }
    out << '"';
}

void WriteJsonRecord(std::ostream& out, std::optional<unsigned long long> line,
                     const SheetFields& fields, const StakeResult& result) {
    out << "{\"line\":";
    if (line) {
        out << *line;
    } else {
        out << "null";
    }
    out << ",\"mode\":\"" << ModeArgument(fields.sheet.mode)
        << "\",\"amount\":" << fields.sheet.amount << ",\"dividends\":[";
    for (int row = 0; row < RUNNER_COUNT; ++row) {
        if (row > 0) out << ',';
        WriteJsonString(out, fields.dividendText[row]);
    }
    out << "],\"succeeded\":" << (result.succeeded ? "true" : "false");
    const std::array<const std::array<std::int32_t, RUNNER_COUNT>*, 3> groups{
        &result.outlay, &result.returns, &result.profit};
    for (std::size_t group = 0; group < groups.size(); ++group) {
        out << ",\"" << FIGURE_GROUPS[group] << "\":";
        if (!result.succeeded) {
            out << "null";
            continue;
        }
        out << '[';
        for (int row = 0; row < RUNNER_COUNT; ++row) {
            if (row > 0) out << ',';
            out << (*groups[group])[row];
        }
        out << ']';
    }
    out << ",\"total_outlay\":";
    if (result.succeeded) {
        out << result.totalOutlay;
    } else {
        out << "null";
    }
    out << "}\n";
}

void WriteRecord(std::ostream& out, OutputFormat format, std::optional<unsigned long long> line,
                 const SheetFields& fields, const StakeResult& result) {
    if (format == OutputFormat::Csv) {
        WriteCsvRecord(out, line, fields, result);
    } else {
        WriteJsonRecord(out, line, fields, result);
    }
}

// `cause` is the errno of the failed call. A reader that has gone away is no
// error worth a word.
int WriteFailed(std::ostream& err, int cause, ReaderGoneCheck readerGone) {
    if (cause != EPIPE && (readerGone == nullptr || !readerGone(cause))) {
        err << PROGRAM_NAME << ": write error on standard output";
        if (cause != 0) err << ": " << std::strerror(cause);
        err << '\n';
    }
    return STATUS_IO_FAILED;
}

int ReadFailed(std::ostream& err, int cause) {
    err << PROGRAM_NAME << ": read error on standard input";
    if (cause != 0) err << ": " << std::strerror(cause);
    err << '\n';
    return STATUS_IO_FAILED;
}

// Flushes `out`: `status`, or STATUS_IO_FAILED when a write has failed. errno
// is cleared before each run of writes that is checked, so that a cause left
// by other work (a number's conversion, say) is not taken for the write's.
int Flushed(std::ostream& out, std::ostream& err, int status, ReaderGoneCheck readerGone) {
    out.flush();
    return out ? status : WriteFailed(err, errno, readerGone);
}

// One answer per sheet line of `in`; a malformed line gives an
// "error: line N: ..." line in text, an error on `err` in csv and json, and
// the batch goes on.
int RunBatch(std::istream& in, std::ostream& out, std::ostream& err, OutputFormat format,
             ReaderGoneCheck readerGone) {
    // The answers are flushed when no more input is waiting, not before every
    // read as a stream tied to `in` would be.
    std::ostream* const tied = in.tie(nullptr);
    int status = STATUS_CALCULATED;
    bool writeFailed = false;
    bool readFailed = false;
    int cause = 0;
    std::string line;
    std::vector<std::string_view> fields;
    unsigned long long lineNumber = 0;
    errno = 0;
    if (format == OutputFormat::Csv) WriteCsvHeader(out);
    for (;;) {
        std::streambuf* const input = in.rdbuf();
        if (input == nullptr || input->in_avail() <= 0) out.flush();
        if (!out) {
            writeFailed = true;
            cause = errno;
            break;
        }
        errno = 0;
        if (!std::getline(in, line)) {
            readFailed = in.bad();
            cause = errno;
            break;
        }
        ++lineNumber;
        std::string_view text = line;
        if (lineNumber == 1 && text.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) {
            text.remove_prefix(BYTE_ORDER_MARK.size());
        }
        SplitFields(text, fields);
        if (fields.empty() || fields.front().front() == '#') continue;
        const SheetFields parsed = ParseSheetFields(fields);
        errno = 0;
        if (!parsed.error.empty()) {
            status = STATUS_MALFORMED;
            if (format == OutputFormat::Text) {
                out << "error: line " << lineNumber << ": " << parsed.error << '\n';
            } else {
                err << PROGRAM_NAME << ": line " << lineNumber << ": " << parsed.error << '\n';
            }
        } else if (format == OutputFormat::Text) {
            out << FormatBatchResult(CalculateStakes(parsed.sheet)) << '\n';
        } else {
            WriteRecord(out, format, lineNumber, parsed, CalculateStakes(parsed.sheet));
        }
    }
    in.tie(tied);
    if (writeFailed) return WriteFailed(err, cause, readerGone);
    errno = 0;
    if (Flushed(out, err, status, readerGone) == STATUS_IO_FAILED) return STATUS_IO_FAILED;
    return readFailed ? ReadFailed(err, cause) : status;
}

}  // namespace

std::optional<StakeMode> ParseModeName(std::string_view text) noexcept {
    for (const ModeNames& names : MODE_NAMES) {
        if (EqualsIgnoringCase(text, names.argument)) return names.mode;
    }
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
           std::ostream& err, ReaderGoneCheck readerGone) {
    // --help and --version win over whatever else is given, the first of them
    // given counting; after "--" they are fields.
    for (const std::string& arg : args) {
        if (arg == "--") break;
        const bool help = arg == "--help" || arg == "-h";
        if (help || arg == "--version" || arg == "-V") {
            errno = 0;
            if (help) {
                WriteHelp(out);
            } else {
                WriteVersion(out);
            }
            return Flushed(out, err, STATUS_CALCULATED, readerGone);
        }
    }
    bool batch = false;
    OutputFormat format = OutputFormat::Text;
    std::vector<std::string_view> fields;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        constexpr std::string_view formatOption = "--format";
        if (optionsEnded) {
            fields.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--batch") {
            batch = true;
        } else if (arg.substr(0, formatOption.size()) == formatOption &&
                   (arg.size() == formatOption.size() || arg[formatOption.size()] == '=')) {
            std::string_view name;
            if (arg.size() > formatOption.size()) {
                name = arg.substr(formatOption.size() + 1);
            } else if (i + 1 < args.size()) {
                name = args[++i];
            } else {
                return Malformed(err, "--format needs a FORMAT (text, csv or json)");
            }
            const std::optional<OutputFormat> named = ParseFormatName(name);
            if (!named) {
                return Malformed(
                    err, "unknown format " + Quoted(name) + " (expected text, csv or json)");
            }
            format = *named;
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
        return RunBatch(in, out, err, format, readerGone);
    }
    const SheetFields parsed = ParseSheetFields(fields);
    if (!parsed.error.empty()) return Malformed(err, parsed.error);
    const StakeResult result = CalculateStakes(parsed.sheet);
    const int status = result.succeeded ? STATUS_CALCULATED : STATUS_NO_SOLUTION;
    errno = 0;
    if (format == OutputFormat::Text) {
        if (result.succeeded) {
            WriteSheetTable(out, parsed, result);
        } else {
            out << FAILURE_MESSAGE << '\n';
        }
    } else {
        if (format == OutputFormat::Csv) WriteCsvHeader(out);
        WriteRecord(out, format, std::nullopt, parsed, result);
    }
    return Flushed(out, err, status, readerGone);
}

}  // namespace stakecalc
