#include "stakecalc/text_conversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace stakecalc {
namespace {

using namespace std::string_literals;

const float INF = std::numeric_limits<float>::infinity();
constexpr float FLT_MAX32 = std::numeric_limits<float>::max();
constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();

// The sign of zero and the last bit are the point of many rows, so floats are
// compared by their bits.
std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A row's text as a trace line: control bytes escaped, long texts shortened.
std::string Shown(std::string_view text) {
    std::string shown = "text \"";
    const std::size_t limit = 60;
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    if (text.size() > limit) shown += "... (" + std::to_string(text.size()) + " chars)";
    return shown + "\"";
}

struct DividendCase {
    std::string text;
    float expected;
};

void ExpectDividends(const std::vector<DividendCase>& cases) {
    for (const DividendCase& c : cases) {
        SCOPED_TRACE(Shown(c.text));
        const float got = ParseDividendText(c.text);
        EXPECT_EQ(Bits(got), Bits(c.expected)) << "got " << got << ", expected " << c.expected;
    }
}

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

const std::size_t MEGABYTE = 1u << 20;

TEST(DividendText, ReadsTheLongestDecimalPrefix) {
    ExpectDividends({
        {"2.5abc", 2.5f},
        {" 3", 3.0f},
        {"", 0.0f},
        {".", 0.0f},
        {"abc", 0.0f},
        {"1e1", 10.0f},
        {"0.0", 0.0f},
        {"00012.50", 12.5f},
        {"+.5", 0.5f},
        {"5.", 5.0f},
        {"-2.25", -2.25f},
        {"1E2", 100.0f},
        {"1e+2", 100.0f},
        {"125e-2", 1.25f},
        {"1.5.5", 1.5f},
        {"1e2.5", 100.0f},
        {"1 2", 1.0f},
        {"1,5", 1.0f},
        // An exponent letter without digits ends the number before it.
        {"1e", 1.0f},
        {"1e+", 1.0f},
        {"1e-", 1.0f},
        {"1e+x", 1.0f},
        {"1d5", 1.0f},
        {"e5", 0.0f},
        {".e5", 0.0f},
        {"-", 0.0f},
        {"+", 0.0f},
        {"- 5", 0.0f},
        {"+-5", 0.0f},
        {"--5", 0.0f},
        // The sign survives a zero.
        {"-0", -0.0f},
        {"-0.000", -0.0f},
        {"+0", 0.0f},
        // Words and other bases only as far as the decimal grammar goes.
        {"0x1A", 0.0f},
        {"0X1p3", 0.0f},
        {"inf", 0.0f},
        {"-infinity", 0.0f},
        {"nan", 0.0f},
        {"NAN(1)", 0.0f},
        // The C locale's white space only; a byte with the high bit set is
        // not space, whatever a Latin-1 locale thinks of 0xA0.
        {"\t\n\v\f\r 7", 7.0f},
        {"\n-4", -4.0f},
        {"\xA0"s + "5", 0.0f},
        {"\x85"s + "5", 0.0f},
        {"\xFF", 0.0f},
        {"3\xB7"s + "5", 3.0f},
        // A NUL inside the text ends the number like any other letter.
        {"2.5\0"s + "9", 2.5f},
        {"\0"s + "5", 0.0f},
        {"1e\0"s + "3", 1.0f},
    });
}

TEST(DividendText, GoesToInfinityOrZeroBeyondTheFloatRange) {
    ExpectDividends({
        {"1e39", INF},
        {"-1e39", -INF},
        {"3.4028235e38", FLT_MAX32},
        {"-3.4028235e38", -FLT_MAX32},
        {"3.4028236e38", INF},
        {"1.7976931348623157e308", INF},
        {"1e309", INF},
        {"-1e309", -INF},
        {"1e999999999999999999", INF},
        {"-1e999999999999999999999999999999", -INF},
        {"1e-46", 0.0f},
        {"-1e-46", -0.0f},
        {"1e-400", 0.0f},
        {"-1e-400", -0.0f},
        {"1e-999999999999999999", 0.0f},
        {"0e999999999999999999", 0.0f},
        {"-0e-999999999999999999", -0.0f},
        {"1.401298464324817e-45", 0x1p-149f},
        {"-1.401298464324817e-45", -0x1p-149f},
        {"1.1754943508222875e-38", 0x1p-126f},
    });
}

// Each decimal below is rounded to a double first and that double to a float,
// as atof and a float store do; where that differs from rounding the decimal
// straight to a float, the comment gives the direct result.
TEST(DividendText, RoundsToADoubleAndThenToTheNearestFloat) {
    ExpectDividends({
        {"0.1", 0x1.99999ap-4f},
        {"-0.1", -0x1.99999ap-4f},
        {"2.3", 0x1.266666p1f},
        // 1 + 2^-24, halfway between 1 and the next float: ties to even.
        {"1.000000059604644775390625", 1.0f},
        // A hair above that halfway point but within half a double's step of
        // it: the double is the halfway point. Directly: 0x1.000002p0.
        {"1.0000000596046447753906250001", 1.0f},
        // Far enough above for the double to lie above the halfway point.
        {"1.000000059604645", 0x1.000002p0f},
        // 1 + 3 * 2^-24, halfway with the even neighbour above.
        {"1.000000178813934326171875", 0x1.000004p0f},
        // A hair below it. Directly: 0x1.000002p0.
        {"1.0000001788139343261718749999", 0x1.000004p0f},
        {"1.000000178813934", 0x1.000002p0f},
        // 2^128 - 2^103, halfway between FLT_MAX and 2^128: to the even
        // infinity. Then a decimal below it whose double is that very value.
        // Directly: FLT_MAX.
        {"340282356779733661637539395458142568448", INF},
        {"3.4028235677973366e38", INF},
        {"3.4028235677973362e38", FLT_MAX32},
        // 2^-150, halfway between 0 and the smallest subnormal: ties to even.
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743"
         "319094181060791015625e-46",
         0.0f},
        // Above it by less than half a double's step. Directly: 0x1p-149.
        {"7.0064923216240854e-46", 0.0f},
        {"7.006492321624087e-46", 0x1p-149f},
        // 3 * 2^-150, halfway between the first and second subnormal.
        {"2.101947696487225606385594374934874196920392912814773657635602425834686624028790902229"
         "957282543182373046875e-45",
         0x1p-148f},
    });
}

// A double halfway point that is decided only by a digit far to the right:
// 1 + 2^-24 + 2^-53 lies between the doubles 1 + 2^-24 (even, whose float is 1)
// and 1 + 2^-24 + 2^-52 (whose float is the next float up).
TEST(DividendText, DecidesADoubleTieByDigitsFarOut) {
    const std::string halfway = "1.00000005960464488641292746251565404236316680908203125";
    const std::string padded = halfway + Repeat('0', 800 - halfway.size() + 1);
    ASSERT_EQ(padded.size(), 801u);  // 800 digits and the point
    ExpectDividends({
        {halfway, 1.0f},
        {padded, 1.0f},
        {padded + "1", 0x1.000002p0f},
        {padded + Repeat('0', 200) + "1", 0x1.000002p0f},
        {padded + Repeat('0', MEGABYTE) + "1", 0x1.000002p0f},
        {padded + Repeat('0', MEGABYTE) + "x1", 1.0f},
        {"-" + padded + "1", -0x1.000002p0f},
    });
}

TEST(DividendText, CopesWithHugeTexts) {
    ExpectDividends({
        {Repeat('9', 800), INF},
        {Repeat('1', MEGABYTE), INF},
        {"0." + Repeat('1', MEGABYTE), static_cast<float>(1.0 / 9.0)},
        {Repeat('0', MEGABYTE) + "3.5", 3.5f},
        {"1" + Repeat('0', MEGABYTE) + "e-1048576", 1.0f},
        {"0." + Repeat('0', MEGABYTE) + "25e1048577", 2.5f},
        {"0." + Repeat('0', MEGABYTE) + "1e999999999999999999", INF},
        {"0." + Repeat('0', MEGABYTE), 0.0f},
        {"1e" + Repeat('9', MEGABYTE), INF},
        {"1e-" + Repeat('9', MEGABYTE), 0.0f},
        {Repeat(' ', MEGABYTE) + "6", 6.0f},
        {Repeat('-', MEGABYTE), 0.0f},
        // Beyond a double with an exponent of the other sign.
        {"1" + Repeat('0', 400) + "e-50", INF},
        {"0." + Repeat('0', 400) + "1e50", 0.0f},
    });
}

// The view's end is the text's end, even where the buffer goes on.
TEST(DividendText, StopsAtTheEndOfTheView) {
    const char buffer[] = "2.5e3";
    EXPECT_EQ(Bits(ParseDividendText(std::string_view(buffer, 4))), Bits(2.5f));
    EXPECT_EQ(Bits(ParseDividendText(std::string_view(buffer, 2))), Bits(2.0f));
    EXPECT_EQ(Bits(ParseDividendText(std::string_view(buffer, 0))), Bits(0.0f));
    EXPECT_EQ(ParseAmountText(std::string_view("123", 2)), 12);
}

struct AmountCase {
    std::string text;
    std::int32_t expected;
};

TEST(AmountText, ReadsSignAndDigitsUpToTheFirstOther) {
    const std::vector<AmountCase> cases = {
        {"12.9", 12},
        {"-40", -40},
        {"", 0},
        {"$100", 0},
        {"+7", 7},
        {" \t42x", 42},
        {"\n\v\f\r-3", -3},
        {"0042", 42},
        {"1e3", 1},
        {"-0", 0},
        {"-", 0},
        {"+-1", 0},
        {"- 1", 0},
        {"   ", 0},
        {"\xA0"s + "5", 0},
        {"4\0"s + "2", 4},
        {"\0"s + "5", 0},
        {"2147483647", INT_MAX32},
        {"-2147483648", INT_MIN32},
        {"2147483648", INT_MAX32},
        {"-2147483649", INT_MIN32},
        {"99999999999999999999", INT_MAX32},
        {"-99999999999999999999", INT_MIN32},
        {Repeat('9', 10000), INT_MAX32},
        {"-" + Repeat('9', 10000), INT_MIN32},
        {Repeat('0', 10000) + "7", 7},
        {"-" + Repeat('0', 10000) + "2147483648", INT_MIN32},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(Shown(c.text));
        EXPECT_EQ(ParseAmountText(c.text), c.expected);
    }
}

// Every text of one byte: a digit reads as itself and anything else as 0,
// high-bit bytes included.
TEST(TextConversion, ReadsEverySingleByte) {
    for (int value = 0; value < 256; ++value) {
        const std::string text(1, static_cast<char>(value));
        SCOPED_TRACE(Shown(text));
        const bool digit = value >= '0' && value <= '9';
        EXPECT_EQ(ParseAmountText(text), digit ? value - '0' : 0);
        EXPECT_EQ(Bits(ParseDividendText(text)),
                  Bits(digit ? static_cast<float>(value - '0') : 0.0f));
    }
}

TEST(MoneyText, IsADollarSignAndTheNumber) {
    const struct {
        std::int32_t dollars;
        const char* expected;
    } cases[] = {
        {0, "$0"},
        {7, "$7"},
        {100, "$100"},
        {1234, "$1234"},
        {-40, "$-40"},
        {INT_MAX32, "$2147483647"},
        {INT_MIN32, "$-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dollars);
        EXPECT_EQ(FormatMoney(c.dollars), c.expected);
    }
}

}  // namespace
}  // namespace stakecalc
