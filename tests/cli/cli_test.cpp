/*
 * Runs the command-line calculator in process: RunCli gets its arguments and a CliSystem whose
 * streams and files are held in memory. The input class serves prepared bytes in chosen read sizes
 * and can finish with an error; the output class keeps the text and the size of each write, or
 * refuses writes. RunWith wraps a whole run into status, output and error text, which table-driven
 * tests compare with literals. Tests about read sizes, failing writes or the timing of answers
 * build the streams themselves, and grammar tests also call ParseSheetFields and ParseModeName
 * directly.
 */
#include "stakecalc/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stakecalc/stake_form.h"

namespace stakecalc {
namespace {

// Serves `text` in reads of at most `chunk` bytes, then the end or, when
// `error` is set, a read error with that errno. Nothing is waiting to be
// read until `waitAfter` reads have been served.
class TextInput final : public ByteInput {
public:
    // The default chunk of 1 MiB leaves the caller's buffer as the usual limit on a read, and
    // error 0 means that the text ends normally.
    explicit TextInput(std::string text, std::size_t chunk = 1 << 20, int error = 0)
        : m_text(std::move(text)), m_chunk(chunk), m_error(error) {}

    // Returns the number of bytes served, 0 at the end, or -1 with `error` set. The error is held
    // back until the whole text has gone out, so a reader meets it only after the bytes before it.
    std::ptrdiff_t Read(char* buffer, std::size_t capacity, int& error) override {
        // Counts each call, including the one that finds the end or fails, so a test can tell how
        // far a batch went on reading.
        ++m_reads;
        if (m_at == m_text.size() && m_error != 0) {
            error = m_error;
            return -1;
        }
        // The smallest of three limits; at the end the third is 0, which is also the end-of-input
        // answer. Ten bytes with a chunk of 7 are served as 7, 3 and 0.
        const std::size_t count = std::min({capacity, m_chunk, m_text.size() - m_at});
        std::memcpy(buffer, m_text.data() + m_at, count);
        m_at += count;
        return static_cast<std::ptrdiff_t>(count);
    }
    bool MightWait() override { return false; }  // a file: everything is there
    int Reads() const { return m_reads; }

private:
    std::string m_text;
    std::size_t m_chunk;
    int m_error;
    std::size_t m_at = 0;
    int m_reads = 0;
};

// Records what is written, in which writes; refuses every write with
// `error` when it is set.
class TextOutput final : public ByteOutput {
public:
    explicit TextOutput(int error = 0) : m_error(error) {}

    // Returns 0 or an errno value. A write is taken whole or refused whole, and a refused one
    // leaves neither text nor size behind.
    int Write(const char* data, std::size_t size) override {
        if (m_error != 0) return m_error;
        m_text.append(data, size);
        m_writes.push_back(size);
        return 0;
    }
    const std::string& Text() const { return m_text; }
    const std::vector<std::size_t>& Writes() const { return m_writes; }

private:
    int m_error;
    std::string m_text;
    std::vector<std::size_t> m_writes;
};

// Standard input, output and error, and files by name.
class TestSystem : public CliSystem {
public:
    // Keeps references only, so both streams must outlive the system; tests declare them before
    // it.
    explicit TestSystem(ByteInput& in, ByteOutput& out) : m_in(in), m_out(out) {}

    ByteInput& StandardInput() override { return m_in; }
    ByteOutput& StandardOutput() override { return m_out; }
    ByteOutput& StandardError() override { return m_err; }
    // Builds a new stream for each call, so a file opened twice is read from its start both times.
    // An unknown name gives null with ENOENT, from which the expected "cannot open" message takes
    // its text.
    std::unique_ptr<ByteInput> Open(const char* path, int& error) override {
        const auto file = files.find(path);
        if (file == files.end()) {
            error = ENOENT;
            return nullptr;
        }
        return std::make_unique<TextInput>(file->second, 7);  // short reads, lines cut
    }
    const std::string& Err() const { return m_err.Text(); }

    std::map<std::string, std::string> files;

private:
    ByteInput& m_in;
    ByteOutput& m_out;
    // Standard error accepts writes even when the output is a refusing one, so the report of a
    // failed write can be checked.
    TextOutput m_err;
};

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Reads come in large chunks and writes succeed here; a test that needs anything else sets up the
// three objects itself. The texts are copied into the result because the streams end with this
// function.
CliRun RunWith(const std::vector<std::string>& args, const std::string& input = {},
               const std::map<std::string, std::string>& files = {}) {
    TextInput in(input);
    TextOutput out;
    TestSystem system(in, out);
    system.files = files;
    const int status = RunCli(args, system);
    return {status, out.Text(), system.Err()};
}

// Brackets keep empty arguments and spaces visible in a trace: {"bet", ""} becomes [bet][].
std::string Joined(const std::vector<std::string>& args) {
    std::string joined;
    for (const std::string& arg : args) joined += "[" + arg + "]";
    return joined;
}

struct TableCase {
    const char* name;
    std::vector<std::string> args;
    std::string expected;
};

// In the first case the outlays 49 + 30 + 20 make the total 99, row 1 returns 49 * 2.5 = 122.5,
// cut to 122, and its profit is 122 - 99 = 23. Rows with a zero or negative dividend take no part
// but are still printed, with the dividend as typed. In the last case $1999999998 is wider than
// its heading, so the column grows and the headings move with it.
TEST(CliSheetTable, ShowsEveryRowAndTheTotal) {
    const TableCase cases[] = {
        {"bet",
         {"bet", "100", "2.5", "4.0", "6.0"},
         "Bet, amount $100\n"
         "Row  Dividend  Outlay  Return  Profit\n"
         "  1       2.5     $49    $122     $23\n"
         "  2       4.0     $30    $120     $21\n"
         "  3       6.0     $20    $120     $21\n"
         "  4       0.0      $0      $0      $0\n"
         "  5       0.0      $0      $0      $0\n"
         "Total Outlay      $99\n"},
        {"return",
         {"return", "100", "2.5", "4.0", "6.0"},
         "Return, amount $100\n"
         "Row  Dividend  Outlay  Return  Profit\n"
         "  1       2.5     $40    $100     $19\n"
         "  2       4.0     $25    $100     $19\n"
         "  3       6.0     $16     $96     $15\n"
         "  4       0.0      $0      $0      $0\n"
         "  5       0.0      $0      $0      $0\n"
         "Total Outlay      $81\n"},
        {"profit, mode named in capitals",
         {"PROFIT", "100", "2.5", "4.0", "6.0"},
         "Profit, amount $100\n"
         "Row  Dividend  Outlay  Return  Profit\n"
         "  1       2.5    $211    $527     $98\n"
         "  2       4.0    $131    $524     $95\n"
         "  3       6.0     $87    $522     $93\n"
         "  4       0.0      $0      $0      $0\n"
         "  5       0.0      $0      $0      $0\n"
         "Total Outlay     $429\n"},
        {"rows not taking part between those that do",
         {"bet", "100", "2.5", "0", "4.0", "-3.0", "6.0"},
         "Bet, amount $100\n"
         "Row  Dividend  Outlay  Return  Profit\n"
         "  1       2.5     $49    $122     $23\n"
         "  2         0      $0      $0      $0\n"
         "  3       4.0     $30    $120     $21\n"
         "  4      -3.0      $0      $0      $0\n"
         "  5       6.0     $20    $120     $21\n"
         "Total Outlay      $99\n"},
        {"no dividends: nobody takes part, whatever the amount",
         {"return", "-5"},
         "Return, amount $-5\n"
         "Row  Dividend  Outlay  Return  Profit\n"
         "  1       0.0      $0      $0      $0\n"
         "  2       0.0      $0      $0      $0\n"
         "  3       0.0      $0      $0      $0\n"
         "  4       0.0      $0      $0      $0\n"
         "  5       0.0      $0      $0      $0\n"
         "Total Outlay       $0\n"},
        {"long texts and figures, the total too, widen their columns",
         {"return", "2000000000", "3.00000000000", "3"},
         "Return, amount $2000000000\n"
         "Row       Dividend       Outlay       Return      Profit\n"
         "  1  3.00000000000   $666666666  $1999999998  $666666666\n"
         "  2              3   $666666666  $1999999998  $666666666\n"
         "  3            0.0           $0           $0          $0\n"
         "  4            0.0           $0           $0          $0\n"
         "  5            0.0           $0           $0          $0\n"
         "Total Outlay        $1333333332\n"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = RunWith(c.args);
        EXPECT_EQ(run.status, STATUS_CALCULATED);
        EXPECT_EQ(run.out, c.expected);
        EXPECT_EQ(run.err, "");
    }
}

// Two dividends of 2.0 can at best return the whole stake, so there is no profit to find. An
// amount of 0 fails here because rows take part, whereas the table test's -5 without dividends
// succeeds. The message goes to standard output and only the status tells it from a table: a sheet
// without solution is an answer, not a misuse.
TEST(CliSheetTable, FailureShowsTheWindowsMessageOnly) {
    const std::vector<std::string> cases[] = {
        {"bet", "100", "2.0", "2.0"},
        {"return", "0", "2.5", "4.0", "6.0"},
        {"bet", "2147483647", "1000"},               // a return past 32 bits
        {"return", "2147483647", "1e-30", "1e-30"},  // stakes past 64 bits, summed
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(Joined(args));
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, STATUS_NO_SOLUTION);
        EXPECT_EQ(run.out, std::string(FAILURE_MESSAGE) + "\n");
        EXPECT_EQ(run.err, "");
    }
}

// `reason` need only occur somewhere in the message, so a case can check the part that matters to
// it.
struct MalformedCase {
    std::vector<std::string> args;
    std::string reason;  // part of the message
};

TEST(CliArguments, MalformedIsAnErrorWithUsage) {
    // Options may stand among the fields, so "-inf" is refused as option -i, while "-1e39" counts
    // as a number and gets as far as the range check. A field longer than 32 bytes is quoted by
    // its first 32 and its full length: 100 sevens and an x give 32 sevens and "(101 bytes)".
    const MalformedCase cases[] = {
        {{}, "missing MODE"},
        {{"bet"}, "missing AMOUNT"},
        {{"wager", "100"}, "unknown mode 'wager'"},
        {{"-", "100"}, "unknown mode '-'"},
        {{"bet", "12x"}, "amount '12x' is not a whole number"},
        {{"bet", "12.5"}, "amount '12.5' is not a whole number"},
        {{"bet", "$100"}, "amount '$100' is not"},
        {{"bet", " 100"}, "amount ' 100' is not"},
        {{"bet", "+"}, "amount '+' is not"},
        {{"bet", "-"}, "amount '-' is not"},
        {{"bet", "--", "-12-3"}, "amount '-12-3' is not"},
        {{"bet", ""}, "amount '' is not"},
        {{"bet", "2147483648"}, "amount '2147483648' lies outside"},
        {{"bet", "-2147483649"}, "amount '-2147483649' lies outside"},
        {{"bet", "+2147483648"}, "amount '+2147483648' lies outside"},
        {{"bet", "--", "-100000000000000000000000"}, "lies outside"},
        {{"bet", "100000000000000000000000"}, "lies outside"},
        {{"bet", "100", "2.5x"}, "dividend '2.5x' of row 1 is not a decimal number"},
        {{"bet", "100", "2.5", "0x1A"}, "dividend '0x1A' of row 2"},
        {{"bet", "100", "inf"}, "dividend 'inf'"},
        {{"bet", "100", "nan"}, "dividend 'nan'"},
        {{"bet", "100", "."}, "dividend '.'"},
        {{"bet", "100", "1e"}, "dividend '1e'"},
        {{"bet", "100", "1e+"}, "dividend '1e+'"},
        {{"bet", "100", "e5"}, "dividend 'e5'"},
        {{"bet", "100", "2,5"}, "dividend '2,5'"},
        {{"bet", "100", "2.5 "}, "dividend '2.5 '"},
        {{"bet", "100", ""}, "dividend ''"},
        {{"bet", "100", "1", "2", "3", "4", "5", "6"}, "6 dividends given, at most 5"},
        {{"bet", "100", "1e400"}, "dividend '1e400' of row 1 lies outside the float range"},
        {{"bet", "100", "2.5", "-1e39"}, "dividend '-1e39' of row 2 lies outside the float"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"bet", "100", "-inf"}, "unknown option '-i'"},
        {{"bet", "100", "-x"}, "unknown option '-x'"},
        {{"--format=xml", "bet", "100"}, "unknown format 'xml' (expected text, csv or json)"},
        {{"--format=", "bet", "100"}, "unknown format ''"},
        {{"bet", "100", "--format"}, "--format needs a FORMAT"},
        {{"bet", "100", "--form"}, "--format needs a FORMAT"},
        {{"--formats=csv", "bet", "100"}, "unknown option '--formats=csv'"},
        {{"--batch=sheets.txt"}, "--batch takes no value: '--batch=sheets.txt'"},
        {{"--help=all"}, "--help takes no value"},
        // No two of the options begin alike; only an empty name fits several.
        {{"--=csv", "bet", "100"}, "ambiguous option '--=csv'"},
        // After "--" nothing is an option, not even --help.
        {{"--", "--help"}, "unknown mode '--help'"},
        {{"--", "bet", "100", "-x"}, "dividend '-x' of row 1 is not a decimal number"},
        {{"--", "bet", "--", "2.5"}, "amount '--' is not"},
        // Fields are quoted short and printable, whatever they hold.
        {{"bet", std::string(100, '7') + "x"},
         "amount '" + std::string(32, '7') + "'... (101 bytes)"},
        {{"bet", "\x1b[2J\x1b[31m"}, "amount '\\x1b[2J\\x1b[31m' is not"},
        {{"bet", "100", "2.5\x1a"}, "dividend '2.5\\x1a' of row 1"},
        {{"bet", "it's\\"}, "amount 'it\\'s\\\\' is not"},
        {{"wager\xc3\xa9", "100"}, "unknown mode 'wager\\xc3\\xa9'"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        // The sheet on standard input would be answered if a refused command line such as
        // --batch=sheets.txt still started a batch; the empty output shows that it does not.
        const CliRun run = RunWith(c.args, "bet 100 2.5\n");
        EXPECT_EQ(run.status, STATUS_MALFORMED);
        EXPECT_EQ(run.out, "");
        const std::size_t lineEnd = run.err.find('\n');
        // Stops this test when there is no line feed, because the substr calls below rely on a
        // valid position.
        ASSERT_NE(lineEnd, std::string::npos) << run.err;
        const std::string message = run.err.substr(0, lineEnd);
        // rfind with position 0 can match only at the start, so comparing its result with 0 means
        // "begins with".
        EXPECT_EQ(message.rfind("stakecalc-cli: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(run.err.substr(lineEnd + 1).rfind("usage: stakecalc-cli [--format=", 0), 0u)
            << run.err;
    }
}

struct FieldsCase {
    // Views into string literals, which last for the whole program; the parser is handed them
    // without a copy.
    std::vector<std::string_view> fields;
    std::int32_t amount;
    float dividend;  // row 1
};

// The window's value for every text the strict grammar lets through.
TEST(CliArguments, WellFormedFieldsGiveTheWindowsValues) {
    // Length alone must not decide the range: 24 digits with leading zeros are still 100. A
    // dividend too small for a float, such as 1e-50, becomes 0 and is accepted, unlike one that is
    // too large.
    const FieldsCase cases[] = {
        {{"bet", "2147483647", "2.5"}, 2147483647, 2.5f},
        {{"bet", "-2147483648", "2.5"}, std::numeric_limits<std::int32_t>::min(), 2.5f},
        {{"bet", "+100", "+2.5"}, 100, 2.5f},
        {{"bet", "-0", "4"}, 0, 4.0f},
        {{"bet", "000000000000000000000100", "5."}, 100, 5.0f},
        {{"bet", "100", ".5"}, 100, 0.5f},
        {{"bet", "100", "1e1"}, 100, 10.0f},
        {{"bet", "100", "2.5E+0"}, 100, 2.5f},
        {{"bet", "100", "25e-1"}, 100, 2.5f},
        {{"bet", "100", "0.1"}, 100, 0.1f},
        {{"bet", "100", "2.3"}, 100, 2.3f},
        {{"bet", "100", "-3"}, 100, -3.0f},
        {{"bet", "100", "1e-50"}, 100, 0.0f},
    };
    for (const FieldsCase& c : cases) {
        SCOPED_TRACE(std::string(c.fields[1]) + " " + std::string(c.fields[2]));
        const SheetFields parsed = ParseSheetFields(c.fields);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.sheet.amount, c.amount);
        // Compared for equality, not closeness: the parsed value has to be the very float that the
        // literal names, as with 0.1f.
        EXPECT_EQ(parsed.sheet.dividend[0], c.dividend);
        // The text is kept beside the number because tables and records show the dividend as
        // typed, for instance 1e1 and not 10.
        EXPECT_EQ(parsed.dividendText[0], c.fields[2]);
        for (int row = 1; row < RUNNER_COUNT; ++row) EXPECT_EQ(parsed.sheet.dividend[row], 0.0f);
    }
}

// Case does not matter, but the whole name has to match: "bets" is no mode although it begins with
// one.
TEST(CliArguments, ModeNames) {
    EXPECT_EQ(ParseModeName("bet"), StakeMode::Bet);
    EXPECT_EQ(ParseModeName("Return"), StakeMode::Return);
    EXPECT_EQ(ParseModeName("pROFIT"), StakeMode::Profit);
    EXPECT_EQ(ParseModeName("bets"), std::nullopt);
    EXPECT_EQ(ParseModeName(""), std::nullopt);
}

TEST(CliBatch, OneResultLinePerSheetAndMalformedLinesDoNotStopIt) {
    const std::string input =
        "# mode amount dividends\n"
        "bet 100 2.5 4.0 6.0\n"
        "\n"
        "return 100 2.5 4.0 6.0\r\n"
        "  profit   100\t2.5 4.0 6.0\n"
        "bet 100 2.0 2.0\n"
        "return 23 2.3\n"
        "bet 100 2.5x\n"
        "   # an indented comment\n"
        "profit 100 1 2 3 4 5 6\n"
        "   \t \n"
        "Bet 100 2.5 0 4.0 -3.0 6.0\n"
        "return 100 3.0 5.0";  // the last line has no line feed
    // "return 23 2.3" stakes 10 but returns 22, not 23: the float nearest to 2.3 lies slightly
    // below it, so ten times that value falls just short of 23 and is cut to whole dollars. The
    // profit is then 22 - 10 = 12.
    const std::string expected =
        "ok $49 $30 $20 $0 $0 $122 $120 $120 $0 $0 $23 $21 $21 $0 $0 $99\n"
        "ok $40 $25 $16 $0 $0 $100 $100 $96 $0 $0 $19 $19 $15 $0 $0 $81\n"
        "ok $211 $131 $87 $0 $0 $527 $524 $522 $0 $0 $98 $95 $93 $0 $0 $429\n"
        "fail\n"
        "ok $10 $0 $0 $0 $0 $22 $0 $0 $0 $0 $12 $0 $0 $0 $0 $10\n"
        "error: line 8: dividend '2.5x' of row 1 is not a decimal number\n"
        "error: line 10: 6 dividends given, at most 5\n"
        "ok $49 $0 $30 $0 $20 $122 $0 $120 $0 $120 $23 $0 $21 $0 $21 $99\n"
        "ok $33 $20 $0 $0 $0 $99 $100 $0 $0 $0 $46 $47 $0 $0 $0 $53\n";
    const CliRun run = RunWith({"--batch"}, input);
    EXPECT_EQ(run.out, expected);
    // One malformed line is enough for this status, although the sheets around it were answered.
    EXPECT_EQ(run.status, STATUS_MALFORMED);
    // In the text format a line's error takes the place of its answer on standard output, so
    // standard error stays empty.
    EXPECT_EQ(run.err, "");
}

// A single sheet without solution ends with STATUS_NO_SOLUTION, but in a batch "fail" is a normal
// answer and leaves the status alone. A sheet without dividends is solved, with sixteen zeros.
TEST(CliBatch, FailedSheetsAreResultsNotErrors) {
    const CliRun run = RunWith({"--batch"}, "bet 100 2.0 2.0\nreturn 100\n");
    EXPECT_EQ(run.out,
              "fail\n"
              "ok $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0 $0\n");
    EXPECT_EQ(run.status, STATUS_CALCULATED);
}

TEST(CliBatch, EmptyInputGivesNoLines) {
    const CliRun run = RunWith({"--batch"}, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, STATUS_CALCULATED);
}

// Help is given even when a bad amount or an unknown option comes first, so the arguments have to
// be searched for it before an error is reported. Where help and version are both asked for, the
// first one counts, within a group such as -hV too.
TEST(CliHelp, DocumentsEveryFormAndWinsOverOtherArguments) {
    const std::vector<std::string> cases[] = {
        {"--help"}, {"-h"}, {"bet", "12x", "--help"}, {"--bogus", "-h"}, {"--help", "--version"},
        {"-hV"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(Joined(args));
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, STATUS_CALCULATED);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Usage: stakecalc-cli [--format=FORMAT] [--] MODE AMOUNT", 0), 0u);
        for (const char* part :
             {"--batch", "bet", "return", "profit", "error: line N:", "byte-order",
              "--format=FORMAT", "csv", "json", "JSON Lines", "line,mode,amount,dividend1",
              "total_outlay", "--version", "  --  ", "Exit status", "3 reading the",
              "Could not obtain a profit with the amount you gave.\n"
              "    Please Try Again!"}) {
            EXPECT_NE(run.out.find(part), std::string::npos) << part;
        }
    }
}

// The mirror image of the help test: version comes first in the mixed cases and wins. Comparing
// with PROJECT_VERSION keeps the test valid when the number changes.
TEST(CliVersion, NamesTheProgramAndTheProjectsVersion) {
    const std::vector<std::string> cases[] = {
        {"--version"}, {"-V"}, {"bet", "12x", "-V"}, {"--version", "--help"}, {"-Vh"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(Joined(args));
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, STATUS_CALCULATED);
        EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
                  std::string("stakecalc-cli ") + PROJECT_VERSION);
        EXPECT_NE(run.out.find("\nCopyright (c) "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\nLicence: MIT"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// Fields before and after the "--" form one list, so "bet" is still the mode and 100 the amount.
// The -3 becomes row 1's dividend, shown as typed, and takes no part.
TEST(CliArguments, DoubleDashEndsTheOptions) {
    const CliRun run = RunWith({"bet", "--", "100", "-3", "2.5"});
    EXPECT_EQ(run.status, STATUS_CALCULATED) << run.err;
    EXPECT_NE(run.out.find("  1        -3      $0      $0      $0\n"), std::string::npos)
        << run.out;
}

// The columns are line, mode, amount, five dividends, the success flag and sixteen figures, 25
// together. A sheet from the command line has no line number, so its record begins with a comma.
constexpr const char* CSV_HEADER =
    "line,mode,amount,dividend1,dividend2,dividend3,dividend4,dividend5,succeeded,"
    "outlay1,outlay2,outlay3,outlay4,outlay5,return1,return2,return3,return4,return5,"
    "profit1,profit2,profit3,profit4,profit5,total_outlay\n";

struct FormatCase {
    std::vector<std::string> args;
    int status;
    std::string expected;
};

// Mode and amount are written in normal form, PROFIT as profit and -0 as 0, while dividends keep
// their typed text and are therefore strings in JSON. A sheet without solution keeps its inputs
// but has empty figures in CSV and null in JSON, so it cannot be taken for a row of zeros.
TEST(CliFormats, OneSheetAsARecord) {
    const FormatCase cases[] = {
        {{"--format=csv", "bet", "100", "2.5", "4.0", "6.0"},
         STATUS_CALCULATED,
         std::string(CSV_HEADER) +
             ",bet,100,2.5,4.0,6.0,0.0,0.0,true,49,30,20,0,0,122,120,120,0,0,23,21,21,0,0,99\n"},
        {{"PROFIT", "-0", "--format", "CSV"},
         STATUS_CALCULATED,
         std::string(CSV_HEADER) + ",profit,0,0.0,0.0,0.0,0.0,0.0,true,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                                   "0,0,0\n"},
        {{"--format=csv", "bet", "100", "2.0", "2.0"},
         STATUS_NO_SOLUTION,
         std::string(CSV_HEADER) + ",bet,100,2.0,2.0,0.0,0.0,0.0,false,,,,,,,,,,,,,,,,\n"},
        {{"--format=json", "return", "100", "2.5", "1e1"},
         STATUS_CALCULATED,
         "{\"line\":null,\"mode\":\"return\",\"amount\":100,"
         "\"dividends\":[\"2.5\",\"1e1\",\"0.0\",\"0.0\",\"0.0\"],\"succeeded\":true,"
         "\"outlay\":[40,10,0,0,0],\"return\":[100,100,0,0,0],\"profit\":[50,50,0,0,0],"
         "\"total_outlay\":50}\n"},
        {{"--format=json", "bet", "-2147483648", "2.0", "2.0"},
         STATUS_NO_SOLUTION,
         "{\"line\":null,\"mode\":\"bet\",\"amount\":-2147483648,"
         "\"dividends\":[\"2.0\",\"2.0\",\"0.0\",\"0.0\",\"0.0\"],\"succeeded\":false,"
         "\"outlay\":null,\"return\":null,\"profit\":null,\"total_outlay\":null}\n"},
        // The last --format counts; text is today's table.
        {{"--format=json", "--format=text", "bet", "100"},
         STATUS_CALCULATED,
         "Bet, amount $100\n"
         "Row  Dividend  Outlay  Return  Profit\n"
         "  1       0.0      $0      $0      $0\n"
         "  2       0.0      $0      $0      $0\n"
         "  3       0.0      $0      $0      $0\n"
         "  4       0.0      $0      $0      $0\n"
         "  5       0.0      $0      $0      $0\n"
         "Total Outlay       $0\n"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const CliRun run = RunWith(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.expected);
        EXPECT_EQ(run.err, "");
    }
}

// Line 2 succeeds, 3 fails, 4 is malformed; comments and blank lines are
// counted but give nothing.
constexpr const char* MIXED_BATCH =
    "# mode amount dividends\n"
    "bet 100 2.5 4.0 6.0\n"
    "bet 100 2.0 2.0\n"
    "bet 100 2.5x\n"
    "\n"
    "return 23 2.3\n";

TEST(CliFormats, BatchRecordsCarryTheirLineAndErrorsGoToStandardError) {
    const FormatCase cases[] = {
        {{"--batch", "--format=text"},
         STATUS_MALFORMED,
         "ok $49 $30 $20 $0 $0 $122 $120 $120 $0 $0 $23 $21 $21 $0 $0 $99\n"
         "fail\n"
         "error: line 4: dividend '2.5x' of row 1 is not a decimal number\n"
         "ok $10 $0 $0 $0 $0 $22 $0 $0 $0 $0 $12 $0 $0 $0 $0 $10\n"},
        {{"--format=csv", "--batch"},
         STATUS_MALFORMED,
         std::string(CSV_HEADER) +
             "2,bet,100,2.5,4.0,6.0,0.0,0.0,true,49,30,20,0,0,122,120,120,0,0,23,21,21,0,0,99\n"
             "3,bet,100,2.0,2.0,0.0,0.0,0.0,false,,,,,,,,,,,,,,,,\n"
             "6,return,23,2.3,0.0,0.0,0.0,0.0,true,10,0,0,0,0,22,0,0,0,0,12,0,0,0,0,10\n"},
        {{"--batch", "--format", "json"},
         STATUS_MALFORMED,
         "{\"line\":2,\"mode\":\"bet\",\"amount\":100,"
         "\"dividends\":[\"2.5\",\"4.0\",\"6.0\",\"0.0\",\"0.0\"],\"succeeded\":true,"
         "\"outlay\":[49,30,20,0,0],\"return\":[122,120,120,0,0],\"profit\":[23,21,21,0,0],"
         "\"total_outlay\":99}\n"
         "{\"line\":3,\"mode\":\"bet\",\"amount\":100,"
         "\"dividends\":[\"2.0\",\"2.0\",\"0.0\",\"0.0\",\"0.0\"],\"succeeded\":false,"
         "\"outlay\":null,\"return\":null,\"profit\":null,\"total_outlay\":null}\n"
         "{\"line\":6,\"mode\":\"return\",\"amount\":23,"
         "\"dividends\":[\"2.3\",\"0.0\",\"0.0\",\"0.0\",\"0.0\"],\"succeeded\":true,"
         "\"outlay\":[10,0,0,0,0],\"return\":[22,0,0,0,0],\"profit\":[12,0,0,0,0],"
         "\"total_outlay\":10}\n"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const CliRun run = RunWith(c.args, MIXED_BATCH);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.expected);
        // Looks at the last argument only, so the text case in the table has to keep --format=text
        // at its end.
        const bool text = c.args.back() == "--format=text";
        // CSV and JSON send line errors to standard error, which keeps standard output readable as
        // records. The gap in the line numbers, 2, 3 and 6, still shows which line gave none.
        EXPECT_EQ(run.err, text ? ""
                                : "stakecalc-cli: line 4: dividend '2.5x' of row 1 is "
                                  "not a decimal number\n");
    }
}

// Every figure of the answer is FIGURE, so that each format's numbers can be
// checked at the edges of their lengths and of 32 bits.
std::int32_t g_figure = 0;
// Takes the place of the real calculation in RunCli's third argument. Its only parameter is the
// sheet, which it ignores, so the figure comes in through g_figure and must be set before the run.
StakeResult EveryFigure(const RunnerSheet&) {
    StakeResult result;
    result.outlay.fill(g_figure);
    result.returns.fill(g_figure);
    result.profit.fill(g_figure);
    result.totalOutlay = g_figure;
    return result;
}

TEST(CliFormats, FiguresAreWrittenAsTheirDecimalDigits) {
    std::vector<std::int32_t> figures = {std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()};
    // Sixty-four bits are needed because the loop computes values beyond the 32-bit range: at the
    // last power, 9 * power is 9000000000. Each power tests both sides of a change in length: 100
    // gives 99, 100, 101, 200 and 900, each with both signs.
    for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
        for (const std::int64_t near : {power - 1, power, power + 1, 2 * power, 9 * power}) {
            // Values above the 32-bit maximum are dropped before the cast. What remains can also
            // be negated without overflow, since the negative range reaches one further.
            if (near > std::numeric_limits<std::int32_t>::max()) continue;
            figures.push_back(static_cast<std::int32_t>(near));
            figures.push_back(static_cast<std::int32_t>(-near));
        }
    }
    for (const std::int32_t figure : figures) {
        SCOPED_TRACE(figure);
        g_figure = figure;
        const std::string digits = std::to_string(figure);
        std::string text = "ok";
        // The figure also serves as the sheet's amount, so the amount column is tested with the
        // same digits. The record starts with 1 because the sheet is the first line of its batch.
        std::string csv = std::string(CSV_HEADER) + "1,bet," + digits + ",2.5,0.0,0.0,0.0,0.0,true";
        // Five outlays, five returns, five profits and the total.
        for (int n = 0; n < 16; ++n) {
            text += " $" + digits;
            csv += "," + digits;
        }
        const std::string line = "bet " + digits + " 2.5\n";
        for (const auto& [format, expected] :
             {std::pair{"--format=text", text + "\n"}, std::pair{"--format=csv", csv + "\n"}}) {
            // Reading uses up the input and the output only grows, so each format needs new ones.
            TextInput in(line);
            TextOutput out;
            TestSystem system(in, out);
            EXPECT_EQ(RunCli({"--batch", format}, system, EveryFigure), STATUS_CALCULATED);
            EXPECT_EQ(out.Text(), expected);
        }
    }
}

// The CSV header does not depend on there being a sheet. JSON Lines has no header, so a batch of
// comments alone leaves the output empty.
TEST(CliFormats, EmptyBatchGivesTheHeaderAloneInCsv) {
    EXPECT_EQ(RunWith({"--batch", "--format=csv"}, "").out, CSV_HEADER);
    EXPECT_EQ(RunWith({"--batch", "--format=json"}, "# nothing\n").out, "");
}

struct BatchLineCase {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(CliBatch, ByteOrderMarkAndStrayBytes) {
    const std::string ok = "ok $49 $30 $20 $0 $0 $122 $120 $120 $0 $0 $23 $21 $21 $0 $0 $99\n";
    // Some literals are split because a hex escape takes in all the hex digits that follow, and
    // the b and e of "bet" are such digits; likewise \0 followed by 00 would be read as one octal
    // escape. The text with the NUL passes its length, 22, since the constructor would otherwise
    // stop at that byte. Its message shows 1\x0000: the digit 1, the escaped NUL and the two
    // zeros.
    const BatchLineCase cases[] = {
        {"a byte-order mark at the start is skipped",
         "\xEF\xBB\xBF"
         "bet 100 2.5 4.0 6.0\n",
         ok},
        {"before a comment too", "\xEF\xBB\xBF# sheets\nbet 100 2.5 4.0 6.0\n", ok},
        {"only at the start",
         "bet 100 2.5 4.0 6.0\n\xEF\xBB\xBF"
         "bet 100\n",
         ok + "error: line 2: unknown mode '\\xef\\xbb\\xbfbet' (expected bet, return or "
              "profit)\n"},
        {"0x1A is a byte like any other and the batch goes on",
         "bet 100 2.5\x1A 4.0 6.0\nbet 100 2.5 4.0 6.0\n",
         "error: line 1: dividend '2.5\\x1a' of row 1 is not a decimal number\n" + ok},
        {"a NUL byte and escape sequences are shown escaped",
         std::string("bet 1\0"
                     "00\nbet 100 \x1b[2J\n",
                     22),
         "error: line 1: amount '1\\x0000' is not a whole number of dollars\n"
         "error: line 2: dividend '\\x1b[2J' of row 1 is not a decimal number\n"},
        {"a long field is cut short", "bet " + std::string(1000000, '9') + "\n",
         "error: line 1: amount '" + std::string(32, '9') +
             "'... (1000000 bytes) lies outside -2147483648 to 2147483647\n"},
    };
    for (const BatchLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunWith({"--batch"}, c.input).out, c.expected);
    }
}

// A line split at every field space and nowhere else, whatever bytes the
// fields hold and wherever they fall in the batch's reads: each line's
// answer is that of its fields as split one byte at a time.
TEST(CliBatch, SplitsLinesAtFieldSpacesOnly) {
    // The line feed is left out because it ends the line and does not separate fields.
    constexpr std::string_view spaces = " \t\v\f\r";
    // Chosen around the edges of the field spaces: 0x08 and 0x0e lie on either side of tab to
    // carriage return, 0x1f and '!' on either side of the space. Bytes from 0x80 up show up
    // comparisons that go wrong when char is signed. The NUL is added on its own because it would
    // end the literal.
    const std::string fieldBytes =
        std::string("!09.-+eEaz~") + '\0' + "\x01\x08\x0e\x1f\x7f\x80\xff";
    const std::vector<std::string> likely = {"bet", "RETURN", "profit", "100",
                                             "-7",  "2.5",    "12.45"};
    // The fixed seed repeats the same input from run to run, so a reported line number can be
    // looked up again.
    std::mt19937 random(16);
    const auto pick = [&random](std::size_t count) { return random() % count; };
    std::string input;
    std::string expected;
    for (int line = 1; line <= 3000; ++line) {
        // Zero to eight fields, which covers blank lines, missing amounts and, at eight, one
        // dividend more than the five allowed.
        std::vector<std::string> fields(pick(9));
        std::string text(pick(3), spaces[pick(spaces.size())]);
        for (std::string& field : fields) {
            // About two fields in three are plausible words, so that enough lines get past the
            // mode and amount checks to reach the dividends.
            if (pick(3) > 0) {
                field = likely[pick(likely.size())];
            } else {
                for (std::size_t n = 1 + pick(20); n > 0; --n)
                    field += fieldBytes[pick(fieldBytes.size())];
            }
            text += field;
            // At least one space follows each field, so neighbours never run together and a line
            // with fields also ends in spaces.
            for (std::size_t n = 1 + pick(3); n > 0; --n) text += spaces[pick(spaces.size())];
        }
        input += text + "\n";
        // Such a line gives no answer but still uses up its number. Calling front() is valid
        // because each field has at least one byte.
        if (fields.empty() || fields[0].front() == '#') continue;
        // The fields go to the parser already separated, so its verdict does not depend on the
        // splitting that the batch run is tested for.
        const SheetFields parsed =
            ParseSheetFields(std::vector<std::string_view>(fields.begin(), fields.end()));
        expected += parsed.error.empty()
                        ? "answered\n"
                        : "error: line " + std::to_string(line) + ": " + parsed.error + "\n";
    }
    // The first size leaves the reads to the caller's buffer, 7 cuts through most lines and many
    // fields, and 4096 puts the cuts at other places. The answers must not depend on it.
    for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(chunk);
        TextInput in(input, chunk);
        TextOutput out;
        TestSystem system(in, out);
        RunCli({"--batch"}, system);
        std::string answers;
        std::size_t start = 0;
        for (std::size_t end; (end = out.Text().find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string answer = out.Text().substr(start, end + 1 - start);
            // Figures and "fail" are reduced to one word, because only the splitting is tested
            // here; error lines are kept whole, as they quote the fields.
            const bool sheet = answer.rfind("ok ", 0) == 0 || answer == "fail\n";
            answers += sheet ? "answered\n" : answer;
        }
        EXPECT_EQ(answers, expected);
    }
}

// The dividend as the window reads it, or the refusal when that value is
// infinite: the float of the text rounds to infinity above FLT_MAX plus half
// its last step (about 3.40282357e38).
TEST(CliArguments, DividendsPastTheFloatRangeAreRefused) {
    struct RangeCase {
        const char* text;
        std::optional<float> value;  // none: refused
    };
    // 1e39 is too large for a float only, 1e400 for a double as well, and both must be refused
    // with the same message. At the other end 1e-400 rounds to 0, which is an ordinary dividend.
    const RangeCase cases[] = {
        {"1e38", 1e38f},
        {"3.4028235e38", FLT_MAX},  // above FLT_MAX, but nearer it than infinity
        {"-3.4028235e38", -FLT_MAX},
        {"3.4028236e38", std::nullopt},  // past the midpoint: infinity
        {"1e39", std::nullopt},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1e-400", 0.0f},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.text);
        const SheetFields parsed = ParseSheetFields({"profit", "100", c.text});
        if (c.value) {
            EXPECT_EQ(parsed.error, "");
            EXPECT_EQ(parsed.sheet.dividend[0], *c.value);
        } else {
            EXPECT_EQ(parsed.error, std::string("dividend '") + c.text +
                                        "' of row 1 lies outside the float range (about 3.4e38)");
        }
    }
}

struct OptionCase {
    std::vector<std::string> args;
    std::string firstLine;  // of standard output
};

// getopt_long's conventions: unambiguous starts of long options, short ones
// together, options anywhere before "--".
TEST(CliArguments, OptionsAsUnixToolsTakeThem) {
    const std::string json = "{\"line\":null,\"mode\":\"bet\",\"amount\":100,";
    // "--f" is enough for --format because no other option begins with f, and its value may follow
    // an equals sign or be the next argument. A dash followed by a digit, as in -3, is a field
    // even before the "--".
    const OptionCase cases[] = {
        {{"--form=csv", "bet", "100"}, "line,mode,amount,dividend1,dividend2,dividend3,"},
        {{"--f", "json", "bet", "100"}, json},
        {{"bet", "--fo=JSON", "100"}, json},
        {{"--bat"}, "ok $49 $30 $20 $0 $0 $122 $120 $120 $0 $0 $23 $21 $21 $0 $0 $99"},
        {{"--batch", "--fo", "csv"}, "line,mode,amount,dividend1,dividend2,dividend3,"},
        {{"--he"}, "Usage: stakecalc-cli [--format=FORMAT] [--] MODE AMOUNT [DIVIDEND]..."},
        {{"--vers"}, std::string("stakecalc-cli ") + PROJECT_VERSION},
        {{"-hV"}, "Usage: stakecalc-cli [--format=FORMAT] [--] MODE AMOUNT [DIVIDEND]..."},
        {{"-Vh"}, std::string("stakecalc-cli ") + PROJECT_VERSION},
        {{"bet", "100", "-3", "--", "-2.5"}, "Bet, amount $100"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const CliRun run = RunWith(c.args, "bet 100 2.5 4.0 6.0\n");
        EXPECT_EQ(run.status, STATUS_CALCULATED) << run.err;
        // Only the start of the output is compared: it shows which option took effect, and the
        // figures have tests of their own.
        EXPECT_EQ(run.out.rfind(c.firstLine, 0), 0u) << run.out;
    }
}

TEST(CliBatch, ReadsItsFilesInOrderAndStandardInputForADash) {
    // The first file has no line feed at its end, so its last sheet must be ended by the file and
    // not run on into the next input. Each file begins with a byte-order mark, which is skipped at
    // the start of each one and not only of the first.
    const std::map<std::string, std::string> files = {
        {"first.txt", "\xEF\xBB\xBF# race 1\nbet 100 2.5 4.0 6.0\nbet 100 2.0 2.0"},
        {"second.txt", "\xEF\xBB\xBFreturn 23 2.3\nbet 100 2.5x\n"},
    };
    const std::string fromStandardInput = "bet 100 2.0 2.0\n";
    const CliRun run =
        RunWith({"--batch", "first.txt", "-", "second.txt"}, fromStandardInput, files);
    EXPECT_EQ(run.out,
              "ok $49 $30 $20 $0 $0 $122 $120 $120 $0 $0 $23 $21 $21 $0 $0 $99\n"
              "fail\n"
              "fail\n"
              "ok $10 $0 $0 $0 $0 $22 $0 $0 $0 $0 $12 $0 $0 $0 $0 $10\n"
              "error: line 6: dividend '2.5x' of row 1 is not a decimal number\n");
    EXPECT_EQ(run.status, STATUS_MALFORMED);
    EXPECT_EQ(run.err, "");

    // A file that cannot be opened is reported; the others are still read.
    const CliRun missing =
        RunWith({"--format=json", "--batch", "none.txt", "second.txt"}, "", files);
    EXPECT_EQ(missing.status, STATUS_IO_FAILED);
    EXPECT_EQ(missing.out.rfind("{\"line\":1,\"mode\":\"return\"", 0), 0u) << missing.out;
    EXPECT_EQ(missing.err,
              "stakecalc-cli: cannot open 'none.txt': " + std::string(std::strerror(ENOENT)) +
                  "\nstakecalc-cli: line 2: dividend '2.5x' of row 1 is not a "
                  "decimal number\n");
}

struct WriteFailureCase {
    std::vector<std::string> args;
    std::string input;
};

TEST(CliOutput, AWriteErrorIsReportedAndAClosedPipeEndsQuietly) {
    // Each case has to write something, or there would be no failure to report. That is why the
    // batch without input asks for CSV, where the header is still written.
    const WriteFailureCase cases[] = {
        {{"bet", "100", "2.5", "4.0"}, ""},
        {{"bet", "100", "2.0", "2.0"}, ""},
        {{"--format=json", "bet", "100", "2.5"}, ""},
        {{"--batch"}, "bet 100 2.5\n"},
        {{"--batch", "--format=csv"}, ""},
        {{"--help"}, ""},
        {{"--version"}, ""},
    };
    for (const WriteFailureCase& c : cases) {
        for (const int error : {ENOSPC, EPIPE}) {
            SCOPED_TRACE(Joined(c.args) + (error == EPIPE ? " EPIPE" : " ENOSPC"));
            TextInput in(c.input);
            TextOutput refusing(error);
            TestSystem system(in, refusing);
            // A closed pipe gives the same failing status as a full disk; it is only the message
            // that is left out.
            EXPECT_EQ(RunCli(c.args, system), STATUS_IO_FAILED);
            EXPECT_EQ(system.Err(), error == EPIPE ? ""
                                                   : "stakecalc-cli: write error on standard "
                                                     "output: " +
                                                         std::string(std::strerror(ENOSPC)) + "\n");
        }
    }
}

// Where the runtime gives another errno for a closed pipe (EINVAL on Windows),
// the output itself can say that the reader has gone.
TEST(CliOutput, TheOutputCanSayTheReaderHasGone) {
    class GoneOnEinval final : public ByteOutput {
    public:
        explicit GoneOnEinval(int error) : m_error(error) {}
        int Write(const char*, std::size_t) override { return m_error; }
        // Replaces the base class's judgement: here EINVAL means that nobody reads any more, so
        // the run has to ask the output instead of testing for EPIPE itself.
        bool ReaderHasGone(int cause) override { return cause == EINVAL; }

    private:
        int m_error;
    };
    // ENOSPC is the counter-check: this output does not call it a departed reader, so a message
    // must appear.
    for (const int error : {EINVAL, ENOSPC}) {
        SCOPED_TRACE(error);
        TextInput in("bet 100 2.5\n");
        GoneOnEinval out(error);
        TestSystem system(in, out);
        EXPECT_EQ(RunCli({"--batch"}, system), STATUS_IO_FAILED);
        EXPECT_EQ(system.Err().empty(), error == EINVAL) << system.Err();
    }
}

// Input that a person types: a line at a time, and nothing more waiting
// until it is answered. Records what has reached the person at each read.
class TurnTakingInput final : public ByteInput {
public:
    // Holds a reference to the output, which must therefore be created first and outlive this
    // input.
    TurnTakingInput(std::vector<std::string> pieces, const TextOutput& answers)
        : m_pieces(std::move(pieces)), m_answers(answers) {}

    std::ptrdiff_t Read(char* buffer, std::size_t capacity, int&) override {
        // Taken on entry, before any bytes are handed over, so it shows what had really been
        // written when the program came back for more. The read that finds the end is recorded
        // too, which gives one entry more than there are pieces.
        m_seen.push_back(m_answers.Text());
        if (m_next == m_pieces.size()) return 0;
        const std::string& piece = m_pieces[m_next++];
        // A piece has to fit into one read: m_next has already moved on, so bytes beyond the
        // capacity would not be served later.
        const std::size_t count = std::min(capacity, piece.size());
        std::memcpy(buffer, piece.data(), count);
        return static_cast<std::ptrdiff_t>(count);
    }
    // Tells the batch that the next read may block, which is its cue to write out the answers it
    // still holds.
    bool MightWait() override { return true; }
    const std::vector<std::string>& DeliveredAtEachRead() const { return m_seen; }

private:
    std::vector<std::string> m_pieces;
    const TextOutput& m_answers;
    std::vector<std::string> m_seen;
    std::size_t m_next = 0;
};

// Keeps the line feed on each line, so joining the lines gives the text back. The text must end in
// a line feed, because the next start is taken from the position after one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at) + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

TEST(CliBatch, AnswersEveryCompleteLineBeforeWaitingForMore) {
    // A line and the start of the next arrive together; a comment; the rest.
    const std::vector<std::string> pieces = {"bet 100 2.5 4.0 6.0\nbet 10", "0 2.0 2.0\n",
                                             "# a comment\n", "bet 100 2.5x\n"};
    // Answers delivered at reads 1 to 5 (the last finds the end).
    const std::size_t answersBefore[] = {0, 1, 2, 2, 3};
    for (const char* format : {"--format=text", "--format=csv", "--format=json"}) {
        SCOPED_TRACE(format);
        std::string allAtOnce;
        for (const std::string& piece : pieces) allAtOnce += piece;
        // The same bytes served as a file give the reference answers; the second run may differ
        // only in when they are delivered.
        const CliRun whole = RunWith({"--batch", format}, allAtOnce);
        std::vector<std::string> answers = Lines(whole.out);
        std::string header;
        if (std::string_view(format) == "--format=csv") {
            header = answers.front();
            answers.erase(answers.begin());
        }
        // The third answer is an error that these formats send to standard error. An empty entry
        // holds its place, so that answersBefore can be used for all three formats.
        if (std::string_view(format) != "--format=text") answers.push_back("");  // on stderr

        TextOutput out;
        TurnTakingInput turns(pieces, out);
        TestSystem system(turns, out);
        RunCli({"--batch", format}, system);
        const std::vector<std::string>& delivered = turns.DeliveredAtEachRead();
        // Four pieces and the final read make five; the loop below indexes answersBefore with the
        // same number.
        ASSERT_EQ(delivered.size(), std::size(answersBefore));
        for (std::size_t read = 0; read < delivered.size(); ++read) {
            // The header is expected even at the first read, so CSV has to deliver it before any
            // input has been asked for.
            std::string expected = header;
            for (std::size_t answer = 0; answer < answersBefore[read]; ++answer) {
                expected += answers[answer];
            }
            EXPECT_EQ(delivered[read], expected) << "at read " << read + 1;
        }
        EXPECT_EQ(system.Err(), whole.err);
    }
}

// From a file the answers go out in blocks of many lines, whatever the
// reads' sizes, and the batch reads no further once a write has failed.
TEST(CliBatch, WritesInLargeBlocksWhileInputIsWaiting) {
    std::string input;
    for (int line = 0; line < 5000; ++line) input += "return 100 2.5 4.0 6.0\n";
    for (const char* format : {"--format=text", "--format=csv", "--format=json"}) {
        SCOPED_TRACE(format);
        TextInput in(input, 100);
        TextOutput out;
        TestSystem system(in, out);
        EXPECT_EQ(RunCli({"--batch", format}, system), STATUS_CALCULATED);
        ASSERT_GE(out.Writes().size(), 2u);
        // The last write is left out because it carries whatever remained at the end and may be
        // short. Writing the condition as write + 1 avoids subtracting from an unsigned size.
        for (std::size_t write = 0; write + 1 < out.Writes().size(); ++write) {
            EXPECT_GE(out.Writes()[write], 32u * 1024) << "write " << write + 1;
        }

        TextInput unread(input, 100);
        TextOutput refusing(ENOSPC);
        TestSystem failing(unread, refusing);
        EXPECT_EQ(RunCli({"--batch", format}, failing), STATUS_IO_FAILED);
        // The input is 5000 lines of 23 bytes, 115000 bytes or 1150 reads of 100, so the limit is
        // 575. Text answers here are 63 bytes long and fill 32 KiB after about 120 reads, so a
        // batch that stops at its first refused write stays well below it.
        EXPECT_LT(unread.Reads(), static_cast<int>(input.size() / 100 / 2));
    }
}

TEST(CliBatch, AReadErrorIsReportedAfterTheLinesReadBeforeIt) {
    TextInput failing("bet 100 2.0 2.0\nbet", 1 << 20, EISDIR);
    TextOutput out;
    TestSystem system(failing, out);
    EXPECT_EQ(RunCli({"--batch"}, system), STATUS_IO_FAILED);
    // The unfinished "bet" is treated as a last line without line feed and gets its own answer, so
    // nothing read before the error is dropped. The read error then decides the status over the
    // malformed line.
    EXPECT_EQ(out.Text(), "fail\nerror: line 2: missing AMOUNT (whole dollars)\n");
    EXPECT_EQ(system.Err(), "stakecalc-cli: read error on standard input: " +
                                std::string(std::strerror(EISDIR)) + "\n");
}

}  // namespace
}  // namespace stakecalc
