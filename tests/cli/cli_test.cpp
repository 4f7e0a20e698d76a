#include "stakecalc/cli.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ios>
#include <limits>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stakecalc/stake_form.h"

namespace stakecalc {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun RunWith(const std::vector<std::string>& args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, in, out, err);
    return {status, out.str(), err.str()};
}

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

TEST(CliSheetTable, FailureShowsTheWindowsMessageOnly) {
    const std::vector<std::string> cases[] = {
        {"bet", "100", "2.0", "2.0"},
        {"return", "0", "2.5", "4.0", "6.0"},
        {"profit", "100", "2.5", "1e39"},  // beyond the float range: an infinite dividend
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(Joined(args));
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, STATUS_NO_SOLUTION);
        EXPECT_EQ(run.out, std::string(FAILURE_MESSAGE) + "\n");
        EXPECT_EQ(run.err, "");
    }
}

struct MalformedCase {
    std::vector<std::string> args;
    std::string reason;  // part of the message
};

TEST(CliArguments, MalformedIsAnErrorWithUsage) {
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
        {{"bet", ""}, "amount '' is not"},
        {{"bet", "2147483648"}, "amount '2147483648' lies outside"},
        {{"bet", "-2147483649"}, "amount '-2147483649' lies outside"},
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
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"bet", "100", "-inf"}, "unknown option '-inf'"},
        {{"bet", "100", "-x"}, "unknown option '-x'"},
        {{"--batch", "bet", "100"}, "--batch reads its sheets from standard input"},
        {{"--format=xml", "bet", "100"}, "unknown format 'xml' (expected text, csv or json)"},
        {{"--format=", "bet", "100"}, "unknown format ''"},
        {{"bet", "100", "--format"}, "--format needs a FORMAT"},
        {{"--formats=csv", "bet", "100"}, "unknown option '--formats=csv'"},
        // After "--" nothing is an option, not even --help.
        {{"--", "--help"}, "unknown mode '--help'"},
        {{"--", "bet", "100", "-x"}, "dividend '-x' of row 1 is not a decimal number"},
        {{"--", "bet", "--", "2.5"}, "amount '--' is not"},
        // Fields are quoted short and printable, whatever they hold.
        {{"bet", std::string(100, '7') + "x"},
         "amount '" + std::string(32, '7') + "'... (101 bytes)"},
        {{"bet", "\x1b[2J\x1b[31m"}, "amount '\\x1b[2J\\x1b[31m' is not"},
        {{"bet", std::string("1\0"
                             "2",
                             3)},
         "amount '1\\x002' is not"},
        {{"bet", "100", "2.5\x1a"}, "dividend '2.5\\x1a' of row 1"},
        {{"bet", "it's\\"}, "amount 'it\\'s\\\\' is not"},
        {{"wager\xc3\xa9", "100"}, "unknown mode 'wager\\xc3\\xa9'"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const CliRun run = RunWith(c.args, "bet 100 2.5\n");
        EXPECT_EQ(run.status, STATUS_MALFORMED);
        EXPECT_EQ(run.out, "");
        const std::size_t lineEnd = run.err.find('\n');
        ASSERT_NE(lineEnd, std::string::npos) << run.err;
        const std::string message = run.err.substr(0, lineEnd);
        EXPECT_EQ(message.rfind("stakecalc-cli: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_EQ(run.err.substr(lineEnd + 1).rfind("usage: stakecalc-cli [--format=", 0), 0u)
            << run.err;
    }
}

struct FieldsCase {
    std::vector<std::string_view> fields;
    std::int32_t amount;
    float dividend;  // row 1
};

// The window's value for every text the strict grammar lets through.
TEST(CliArguments, WellFormedFieldsGiveTheWindowsValues) {
    const float infinity = std::numeric_limits<float>::infinity();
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
        {{"bet", "100", "1e39"}, 100, infinity},
        {{"bet", "100", "-1e39"}, 100, -infinity},
    };
    for (const FieldsCase& c : cases) {
        SCOPED_TRACE(std::string(c.fields[1]) + " " + std::string(c.fields[2]));
        const SheetFields parsed = ParseSheetFields(c.fields);
        ASSERT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.sheet.amount, c.amount);
        EXPECT_EQ(parsed.sheet.dividend[0], c.dividend);
        EXPECT_EQ(parsed.dividendText[0], c.fields[2]);
        for (int row = 1; row < RUNNER_COUNT; ++row) EXPECT_EQ(parsed.sheet.dividend[row], 0.0f);
    }
}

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
    EXPECT_EQ(run.status, STATUS_MALFORMED);
    EXPECT_EQ(run.err, "");
}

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

TEST(CliHelp, DocumentsEveryFormAndWinsOverOtherArguments) {
    const std::vector<std::string> cases[] = {
        {"--help"}, {"-h"}, {"bet", "12x", "--help"}, {"--bogus", "-h"}, {"--help", "--version"}};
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

TEST(CliVersion, NamesTheProgramAndTheProjectsVersion) {
    const std::vector<std::string> cases[] = {
        {"--version"}, {"-V"}, {"bet", "12x", "-V"}, {"--version", "--help"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(Joined(args));
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, STATUS_CALCULATED);
        EXPECT_EQ(run.out, std::string("stakecalc-cli ") + PROJECT_VERSION + "\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(CliArguments, DoubleDashEndsTheOptions) {
    const CliRun run = RunWith({"bet", "--", "100", "-3", "2.5"});
    EXPECT_EQ(run.status, STATUS_CALCULATED) << run.err;
    EXPECT_NE(run.out.find("  1        -3      $0      $0      $0\n"), std::string::npos)
        << run.out;
}

constexpr const char* CSV_HEADER =
    "line,mode,amount,dividend1,dividend2,dividend3,dividend4,dividend5,succeeded,"
    "outlay1,outlay2,outlay3,outlay4,outlay5,return1,return2,return3,return4,return5,"
    "profit1,profit2,profit3,profit4,profit5,total_outlay\n";

struct FormatCase {
    std::vector<std::string> args;
    int status;
    std::string expected;
};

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
        const bool text = c.args.back() == "--format=text";
        EXPECT_EQ(run.err, text ? ""
                                : "stakecalc-cli: line 4: dividend '2.5x' of row 1 is "
                                  "not a decimal number\n");
    }
}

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

// An output that refuses every write, as a full disk or a closed pipe does.
class RefusingOutput : public std::streambuf {
public:
    explicit RefusingOutput(int error) : m_error(error) {}

protected:
    int_type overflow(int_type) override {
        errno = m_error;
        return traits_type::eof();
    }

private:
    int m_error;
};

struct WriteFailureCase {
    std::vector<std::string> args;
    std::string input;
};

TEST(CliOutput, AWriteErrorIsReportedAndAClosedPipeEndsQuietly) {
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
            RefusingOutput refusing(error);
            std::ostream out(&refusing);
            std::istringstream in(c.input);
            std::ostringstream err;
            EXPECT_EQ(RunCli(c.args, in, out, err), STATUS_IO_FAILED);
            EXPECT_EQ(err.str(), error == EPIPE ? ""
                                                : "stakecalc-cli: write error on standard "
                                                  "output: " +
                                                      std::string(std::strerror(ENOSPC)) + "\n");
        }
    }
}

// Where the runtime gives another errno for a closed pipe (EINVAL on Windows),
// the program's own check tells the run that the reader has gone.
TEST(CliOutput, TheProgramsCheckCanSayTheReaderHasGone) {
    const auto gone = [](int cause) { return cause == EINVAL; };
    for (const int error : {EINVAL, ENOSPC}) {
        SCOPED_TRACE(error);
        RefusingOutput refusing(error);
        std::ostream out(&refusing);
        std::istringstream in("bet 100 2.5\n");
        std::ostringstream err;
        EXPECT_EQ(RunCli({"--batch"}, in, out, err, gone), STATUS_IO_FAILED);
        EXPECT_EQ(err.str().empty(), error == EINVAL) << err.str();
    }
}

TEST(CliOutput, ABatchStopsReadingOnceItsOutputFails) {
    std::string input;
    for (int line = 0; line < 10000; ++line) input += "bet 100 2.5 4.0 6.0\n";
    RefusingOutput refusing(ENOSPC);
    std::ostream out(&refusing);
    std::istringstream in(input);
    std::ostringstream err;
    EXPECT_EQ(RunCli({"--batch"}, in, out, err), STATUS_IO_FAILED);
    EXPECT_LT(in.tellg(), 100);  // the first line, not the ten thousand
}

// Serves `text`, then fails as the C++ runtime's file buffer does when read()
// fails: errno set and an exception, which the stream turns into badbit.
class FailingInput : public std::streambuf {
public:
    FailingInput(std::string text, int error) : m_text(std::move(text)), m_error(error) {}

protected:
    int_type underflow() override {
        if (!m_served) {
            m_served = true;
            setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
            return traits_type::to_int_type(m_text.front());
        }
        errno = m_error;
        throw std::ios_base::failure("read error");
    }

private:
    std::string m_text;
    int m_error;
    bool m_served = false;
};

TEST(CliBatch, AReadErrorIsReportedAfterTheLinesReadBeforeIt) {
    FailingInput failing("bet 100 2.0 2.0\n", EISDIR);
    std::istream in(&failing);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunCli({"--batch"}, in, out, err), STATUS_IO_FAILED);
    EXPECT_EQ(out.str(), "fail\n");
    EXPECT_EQ(err.str(), "stakecalc-cli: read error on standard input: " +
                             std::string(std::strerror(EISDIR)) + "\n");
}

// An output whose text reaches the reader only when it is flushed.
class FlushCountingOutput : public std::stringbuf {
public:
    const std::string& Delivered() const { return m_delivered; }
    int Flushes() const { return m_flushes; }

protected:
    int sync() override {
        ++m_flushes;
        m_delivered = str();
        return 0;
    }

private:
    std::string m_delivered;
    int m_flushes = 0;
};

// Input from someone who writes a line and waits for its answer: one line per
// read, nothing more waiting, and what has reached them recorded at each read.
class TurnTakingInput : public std::streambuf {
public:
    TurnTakingInput(std::vector<std::string> lines, const FlushCountingOutput& answers)
        : m_lines(std::move(lines)), m_answers(answers) {}

    const std::vector<std::string>& DeliveredAtEachRead() const { return m_seen; }

protected:
    std::streamsize showmanyc() override { return 0; }

    int_type underflow() override {
        m_seen.push_back(m_answers.Delivered());
        if (m_next == m_lines.size()) return traits_type::eof();
        std::string& line = m_lines[m_next++];
        setg(line.data(), line.data(), line.data() + line.size());
        return traits_type::to_int_type(line.front());
    }

private:
    std::vector<std::string> m_lines;
    const FlushCountingOutput& m_answers;
    std::vector<std::string> m_seen;
    std::size_t m_next = 0;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
    return lines;
}

TEST(CliBatch, AnswersEachLineBeforeWaitingForTheNext) {
    const std::vector<std::string> sheets = {"bet 100 2.5 4.0 6.0\n", "# a comment\n",
                                             "bet 100 2.0 2.0\n"};
    // Answers delivered at reads 1 to 4 (the last finds the end): none yet,
    // then one per sheet line read.
    const std::size_t answersBefore[] = {0, 1, 1, 2};
    for (const char* format : {"--format=text", "--format=csv", "--format=json"}) {
        SCOPED_TRACE(format);
        std::string allAtOnce;
        for (const std::string& sheet : sheets) allAtOnce += sheet;
        std::vector<std::string> answers = Lines(RunWith({"--batch", format}, allAtOnce).out);
        std::string header;
        if (std::string_view(format) == "--format=csv") {
            header = answers.front();
            answers.erase(answers.begin());
        }

        FlushCountingOutput output;
        std::ostream out(&output);
        TurnTakingInput turns(sheets, output);
        std::istream in(&turns);
        std::ostringstream err;
        RunCli({"--batch", format}, in, out, err);
        const std::vector<std::string>& delivered = turns.DeliveredAtEachRead();
        ASSERT_EQ(delivered.size(), std::size(answersBefore));
        for (std::size_t read = 0; read < delivered.size(); ++read) {
            std::string expected = header;
            for (std::size_t answer = 0; answer < answersBefore[read]; ++answer) {
                expected += answers[answer];
            }
            EXPECT_EQ(delivered[read], expected) << "at read " << read + 1;
        }
    }
}

TEST(CliBatch, DoesNotFlushLineByLineWhileInputIsWaiting) {
    std::string input;
    for (int line = 0; line < 1000; ++line) input += "return 100 2.5 4.0 6.0\n";
    for (const char* format : {"--format=text", "--format=csv", "--format=json"}) {
        SCOPED_TRACE(format);
        std::istringstream in(input);
        FlushCountingOutput output;
        std::ostream out(&output);
        std::ostringstream err;
        EXPECT_EQ(RunCli({"--batch", format}, in, out, err), STATUS_CALCULATED);
        EXPECT_EQ(output.Delivered(), output.str());
        EXPECT_LE(output.Flushes(), 2);  // once the input has run dry, and at the end
    }
}

}  // namespace
}  // namespace stakecalc
