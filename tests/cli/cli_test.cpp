#include "stakecalc/cli.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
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
        EXPECT_EQ(run.err.substr(lineEnd + 1).rfind("usage: stakecalc-cli MODE AMOUNT", 0), 0u)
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
    const std::vector<std::string> cases[] = {{"--help"}, {"-h"}, {"bet", "12x", "--help"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(Joined(args));
        const CliRun run = RunWith(args);
        EXPECT_EQ(run.status, STATUS_CALCULATED);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out.rfind("Usage: stakecalc-cli MODE AMOUNT [DIVIDEND]...\n", 0), 0u);
        for (const char* part : {"--batch", "bet", "return", "profit", "error: line N:",
                                 "Could not obtain a profit with the amount you gave.\n"
                                 "    Please Try Again!"}) {
            EXPECT_NE(run.out.find(part), std::string::npos) << part;
        }
    }
}

}  // namespace
}  // namespace stakecalc
