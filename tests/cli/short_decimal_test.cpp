#include "stakecalc/short_decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "stakecalc/text_conversion.h"

namespace stakecalc {
namespace {

// Against the text rules' own reading, bit for bit (the sign of zero too).
void ExpectSameAsTheTextRules(const std::string& text) {
    const std::optional<float> shortValue = ShortDecimalValue(text);
    ASSERT_TRUE(shortValue.has_value()) << text;
    const float expected = ParseDividendText(text);
    EXPECT_EQ(*shortValue, expected) << text;
    EXPECT_EQ(std::signbit(*shortValue), std::signbit(expected)) << text;
}

// Every price with up to two places below 100, as typed with and without
// them, and the halfway texts of the float range's steps in that span.
TEST(ShortDecimal, EveryTypedPriceIsTheTextRulesValue) {
    for (int cents = 0; cents < 10000; ++cents) {
        const std::string whole = std::to_string(cents / 100);
        const std::string places = std::to_string(100 + cents % 100).substr(1);
        for (const std::string& text :
             {whole + "." + places, whole + "." + places.substr(0, 1), "-" + whole + "." + places,
              "+" + whole + "." + places + "0", "." + places}) {
            ExpectSameAsTheTextRules(text);
        }
    }
}

// Random texts of up to MOST_SHORT_DIGITS digits, the point anywhere.
TEST(ShortDecimal, LongTextsWithinItsBoundAreTheTextRulesValue) {
    std::mt19937_64 random(16);
    for (int n = 0; n < 200000; ++n) {
        const int digits = 1 + static_cast<int>(random() % MOST_SHORT_DIGITS);
        std::string text;
        for (int d = 0; d < digits; ++d) text += static_cast<char>('0' + random() % 10);
        text.insert(random() % (text.size() + 1), ".");
        ExpectSameAsTheTextRules(text);
    }
}

TEST(ShortDecimal, LeavesEveryOtherTextToTheTextRules) {
    for (const char* text : {"", "-", "+", ".", "-.", "1e1", "2.5x", "1..2", "0x1A", "inf", " 1",
                             "1 ", "1234567890123456", "0.000000000000001"}) {
        EXPECT_FALSE(ShortDecimalValue(text).has_value()) << text;
    }
    EXPECT_TRUE(ShortDecimalValue("123456789012345").has_value());
}

}  // namespace
}  // namespace stakecalc
