// The shared number theory against brute force: a table per helper with the
// edges of its size conditions, then seeded random cases checked by
// enumeration.
#include "number_theory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace stakecalc::detail {
namespace {

// The least x in [0, m) with l <= a * x mod m <= r, or -1: a * x mod m repeats
// with a period dividing m.
std::int64_t LeastMultiplierByEnumeration(std::int64_t a, std::int64_t m, std::int64_t l,
                                          std::int64_t r, std::int64_t upTo) {
    for (std::int64_t x = 0; x < upTo; ++x) {
        const std::int64_t residue = static_cast<std::int64_t>(static_cast<__int128>(a) * x % m);
        if (residue >= l && residue <= r) return x;
    }
    return -1;
}

TEST(LeastMultiplierInWindow, TableOfEdges) {
    const std::int64_t big = (std::int64_t{1} << 31) + 1;  // a * m just below 2^62 with a = m - 2
    const struct {
        const char* name;
        std::int64_t a, m, l, r;
        std::int64_t expected;
    } cases[] = {
        {"a = 0 never leaves residue 0", 0, 7, 1, 6, -1},
        {"a = m - 1 walks down from m - 1", 6, 7, 3, 3, 4},
        {"a = m - 1, window of width 1", 6, 7, 4, 5, 2},
        {"window of width m - 1 holds every nonzero residue", 3, 7, 1, 6, 1},
        {"one residue, reached late", 3, 7, 2, 2, 3},
        {"common factor leaves odd residues out", 2, 4, 1, 1, -1},
        {"common factor, window of width 1", 4, 6, 2, 3, 2},
        {"first multiple already inside", 5, 100, 10, 12, 2},
        {"a * m near 2^62, the far residue", big - 2, big, big - 2000, big - 2000, 1000},
        {"a * m near 2^62, width 1", big - 2, big, 1, 2, (big - 1) / 2},
        {"a = 1, the last residue of a large m", 1, big, big - 1, big - 1, big - 1},
    };
    for (const auto& c : cases) {
        const LeastMultiplier found = LeastMultiplierWithWraps(c.a, c.m, c.l, c.r);
        EXPECT_EQ(found.x, c.expected) << c.name;
        if (c.expected >= 0) {
            EXPECT_EQ(found.wraps,
                      static_cast<std::int64_t>(static_cast<__int128>(c.a) * c.expected / c.m))
                << c.name;
        }
        if (c.m < 100'000) {
            EXPECT_EQ(c.expected, LeastMultiplierByEnumeration(c.a, c.m, c.l, c.r, c.m)) << c.name;
        } else {
            const auto residue =
                static_cast<std::int64_t>(static_cast<__int128>(c.a) * c.expected % c.m);
            EXPECT_TRUE(residue >= c.l && residue <= c.r) << c.name;
            // Nothing smaller, as far as enumeration reaches.
            const std::int64_t reach = std::min(c.expected, std::int64_t{1} << 20);
            EXPECT_EQ(LeastMultiplierByEnumeration(c.a, c.m, c.l, c.r, reach), -1) << c.name;
        }
    }
}

TEST(LeastMultiplierInWindow, SeededAgainstEnumeration) {
    std::mt19937_64 random(0x5eed'7001);
    for (int i = 0; i < 20'000; ++i) {
        const std::int64_t m = std::uniform_int_distribution<std::int64_t>(2, 3000)(random);
        const std::int64_t a = std::uniform_int_distribution<std::int64_t>(0, m - 1)(random);
        std::int64_t l = std::uniform_int_distribution<std::int64_t>(1, m - 1)(random);
        std::int64_t r = std::uniform_int_distribution<std::int64_t>(1, m - 1)(random);
        if (l > r) std::swap(l, r);
        if (i % 4 == 0) r = l;  // one residue: where the recursion goes deepest
        const LeastMultiplier found = LeastMultiplierWithWraps(a, m, l, r);
        ASSERT_EQ(found.x, LeastMultiplierByEnumeration(a, m, l, r, m))
            << a << " " << m << " " << l << " " << r;
        if (found.x >= 0) {
            ASSERT_EQ(found.wraps, a * found.x / m) << a << " " << m;
        }
    }
}

TEST(Modulus, ReducesAsTheRemainderDoes) {
    const std::int64_t top = (std::int64_t{1} << 31) - 1;
    const std::int64_t q32 = std::int64_t{1} << 32;
    const struct {
        std::int64_t d, x;
    } edges[] = {
        {1, 0},
        {1, q32 - 1},  // the largest quotient allowed
        {3, 3 * q32 - 1},
        {3, 3 * (q32 - 1)},  // a multiple: the estimate may land one above
        {top, 0},
        {top, top - 1},
        {top, top},
        {top, top * top},  // a multiple near 2^62
        {top, top * top - 1},
        {top, top * top + top - 1},
        {std::int64_t{1} << 30, (std::int64_t{1} << 62) - 1},        // the largest x and quotient
        {(std::int64_t{1} << 24) + 1, (std::int64_t{1} << 53) + 1},  // past the exact doubles
    };
    for (const auto& c : edges) {
        EXPECT_EQ(Modulus(c.d).Reduce(c.x), c.x % c.d) << c.d << " " << c.x;
    }
    std::mt19937_64 random(0x5eed'7005);
    for (int i = 0; i < 100'000; ++i) {
        const int bits = std::uniform_int_distribution<int>(1, 31)(random);
        const std::int64_t d =
            std::uniform_int_distribution<std::int64_t>(1, (std::int64_t{1} << bits) - 1)(random);
        const std::int64_t most = std::min((std::int64_t{1} << 62) - 1, q32 * d - 1);
        const std::int64_t quotient =
            std::uniform_int_distribution<std::int64_t>(0, most / d)(random);
        // Multiples and their neighbours, where a truncation one off shows.
        const std::int64_t x = std::clamp<std::int64_t>(
            quotient * d + std::uniform_int_distribution<std::int64_t>(-1, 1)(random), 0, most);
        ASSERT_EQ(Modulus(d).Reduce(x), x % d) << d << " " << x;
    }
}

TEST(LastWhere, TableAndEveryGuess) {
    // holds(x) is x <= edge; the answer is the edge clamped into [lo - 1, hi].
    for (std::int64_t lo : {-3, 0, 1}) {
        for (std::int64_t hi : {lo - 1, lo, lo + 1, lo + 40}) {
            for (std::int64_t edge = lo - 3; edge <= hi + 3; ++edge) {
                for (std::int64_t guess = lo - 5; guess <= hi + 5; ++guess) {
                    int calls = 0;
                    const auto holds = [&](std::int64_t x) {
                        ++calls;
                        EXPECT_TRUE(x >= lo && x <= hi) << "asked outside the range";
                        return x <= edge;
                    };
                    const std::int64_t expected = lo > hi ? lo - 1 : std::clamp(edge, lo - 1, hi);
                    ASSERT_EQ(LastWhere(holds, lo, hi, guess), expected)
                        << lo << " " << hi << " " << edge << " " << guess;
                    EXPECT_LE(calls, 16);  // a gallop and a halving of at most 6 bits each
                }
            }
        }
    }
}

TEST(LastWhere, FarAnswersInFewCalls) {
    const std::int64_t hi = std::int64_t{1} << 40;
    for (std::int64_t edge : {std::int64_t{0}, std::int64_t{12345}, hi - 7, hi}) {
        int calls = 0;
        const auto holds = [&](std::int64_t x) {
            ++calls;
            return x <= edge;
        };
        EXPECT_EQ(LastWhere(holds, 0, hi, 5), edge);
        EXPECT_LE(calls, 2 * 41 + 2) << edge;
    }
}

TEST(ClampEstimate, EveryKindOfDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double estimate;
        std::int64_t expected;
    } cases[] = {
        {std::nan(""), 10}, {-inf, 10},  {inf, 20},  {9.99, 10},  {10.0, 10},
        {10.7, 10},         {19.99, 19}, {20.0, 20}, {1e300, 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampEstimate(c.estimate, 10, 20), c.expected) << c.estimate;
    EXPECT_EQ(ClampEstimate(5.5, 7, 7), 7);
}

TEST(SplitOdd, TableAndSeededFloats) {
    const struct {
        float value;
        std::int64_t odd;
        int exponent;
    } cases[] = {
        {1.0f, 1, 0},
        {0.5f, 1, -1},
        {3.75f, 15, -2},
        {6.0f, 3, 1},
        {0x1p127f, 1, 127},
        {0x1p-149f, 1, -149},
        {0x1.fffffep127f, 0xffffff, 104},
        {0x1.000002p0f, 0x800001, -23},
    };
    for (const auto& c : cases) {
        const OddPower split = SplitOdd(c.value);
        EXPECT_EQ(split.odd, c.odd) << c.value;
        EXPECT_EQ(split.exponent, c.exponent) << c.value;
    }
    std::mt19937 random(0x5eed'7002);
    for (int i = 0; i < 100'000; ++i) {
        const std::uint32_t bits = random() & 0x7f7fffffu;  // positive, finite
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!(value > 0.0f)) continue;
        const OddPower split = SplitOdd(value);
        ASSERT_EQ(split.odd % 2, 1) << value;
        ASSERT_LT(split.odd, std::int64_t{1} << 24) << value;
        ASSERT_EQ(std::ldexp(static_cast<double>(split.odd), split.exponent), value) << value;
    }
}

// x / 2^scale as a whole number, for a double x that is a multiple of 2^scale
// and below 2^(scale + 126) in size.
__int128 Scaled(double x, int scale) {
    if (x == 0.0) return 0;
    int exponent = 0;
    // x = whole * 2^(exponent - 53), whole holding x's 53 bits
    const auto whole = static_cast<std::int64_t>(std::ldexp(std::frexp(x, &exponent), 53));
    const int shift = exponent - 53 - scale;
    if (shift < 0) return whole / (std::int64_t{1} << -shift);  // exact: those bits are 0
    return static_cast<__int128>(whole) * (static_cast<__int128>(1) << shift);
}

// The exponent of the lowest set bit of a nonzero double.
int LowestBit(double x) {
    int exponent = 0;
    auto whole = static_cast<std::int64_t>(std::ldexp(std::frexp(x, &exponent), 53));
    int lowest = exponent - 53;
    for (; whole % 2 == 0; whole /= 2) ++lowest;
    return lowest;
}

TEST(TwoSum, SumAndErrorAddUpToTheExactSum) {
    std::vector<std::pair<double, double>> pairs = {
        {1.0, 0x1p-60},
        {0x1p-60, 1.0},
        {1.0, -1.0 + 0x1p-52},
        {1e16, 1.0},
        {3.0, 4.0},
        {-0x1p52, 0.5},
        {0.1, 0.2},
        {1.0, -1.0},
        {0x1p60, -0x1p-5},
        {2.0 / 3.0, 1.0 / 3.0},
    };
    std::mt19937_64 random(0x5eed'7003);
    auto unit = std::uniform_real_distribution<double>(-1.0, 1.0);
    for (int i = 0; i < 20'000; ++i) {
        const double a = std::ldexp(unit(random), static_cast<int>(random() % 40) - 20);
        pairs.push_back({a, std::ldexp(unit(random), static_cast<int>(random() % 40) - 20)});
    }
    for (const auto& [a, b] : pairs) {
        if (a == 0.0 || b == 0.0) continue;
        const DoubleSum sum = TwoSum(a, b);
        ASSERT_EQ(sum.sum, a + b);
        const int scale = std::min(LowestBit(a), LowestBit(b));
        ASSERT_EQ(Scaled(sum.sum, scale) + Scaled(sum.error, scale),
                  Scaled(a, scale) + Scaled(b, scale))
            << a << " " << b;
    }
}

TEST(SplitHalves, HalvesOfAtMost26BitsAddUpToTheValue) {
    std::vector<double> values = {1.0,     -1.0,       1.0 / 3.0,    0x1.fffffffffffffp0,
                                  0x1p995, -0x1p-1000, 0x1.0000001p0};
    std::mt19937_64 random(0x5eed'7004);
    auto unit = std::uniform_real_distribution<double>(-1.0, 1.0);
    for (int i = 0; i < 20'000; ++i) {
        values.push_back(std::ldexp(unit(random), static_cast<int>(random() % 200) - 100));
    }
    for (const double value : values) {
        if (value == 0.0) continue;
        const Halves halves = SplitHalves(value);
        for (const double half : {halves.high, halves.low}) {
            if (half == 0.0) continue;
            int exponent = 0;
            std::frexp(half, &exponent);
            ASSERT_LE(exponent - LowestBit(half), 26) << value;
        }
        const int scale = LowestBit(value);  // high and low are multiples of it
        ASSERT_EQ(Scaled(halves.high, scale) + Scaled(halves.low, scale), Scaled(value, scale))
            << value;
    }
}

// The product's bits lie at or above the sum of the factors' lowest bits, so
// both parts are whole multiples of it and the check is exact in 128 bits.
TEST(TwoProduct, PartsAddUpToTheExactProduct) {
    std::vector<std::pair<double, double>> pairs = {
        {0x1.fffffffffffffp0, 0x1.fffffffffffffp0},  // all 106 bits of the product set
        {2147483647.0, 0x1.5555555555555p-11},       // a lead stake times a tie's drift
        {-2147483647.0, 0x1.0000000000001p-10},     {1.0 / 3.0, 3.0}, {0x1p995, 0x1p-40},
        {-0x1p500, -0x1.fffffffffffffp-500},        {7.0, 0.0},
    };
    std::mt19937_64 random(0x5eed'7005);
    auto unit = std::uniform_real_distribution<double>(-1.0, 1.0);
    for (int i = 0; i < 20'000; ++i) {
        pairs.emplace_back(std::ldexp(unit(random), static_cast<int>(random() % 200) - 100),
                           std::ldexp(unit(random), static_cast<int>(random() % 200) - 100));
    }
    for (const auto& [a, b] : pairs) {
        const DoubleSum product = TwoProduct(a, b);
        ASSERT_EQ(product.sum, a * b);
        if (a == 0.0 || b == 0.0) {
            ASSERT_EQ(product.error, 0.0);
            continue;
        }
        const int scale = LowestBit(a) + LowestBit(b);
        ASSERT_EQ(Scaled(product.sum, scale) + Scaled(product.error, scale),
                  Scaled(a, LowestBit(a)) * Scaled(b, LowestBit(b)))
            << a << " " << b;
    }
}

TEST(ReciprocalRemainder, IsOneLessNTimesRExactly) {
    std::mt19937_64 random(0x5eed'7104);
    auto share = std::uniform_real_distribution<double>(0.0, 34.0);
    std::vector<double> dividends = {1.0, 3.0, 0x1.fffffep0, 0x1p34, 10.0, 0x1.000002p0};
    for (int i = 0; i < 20'000; ++i) {
        dividends.push_back(static_cast<float>(std::exp2(share(random))));
    }
    for (const double n : dividends) {
        const double r = 1.0 / n;
        // n = N * 2^a and r = R * 2^b with N and R whole: 1 - n * r = (2^s - N * R) * 2^-s.
        int a = 0;
        int b = 0;
        const auto nWhole = static_cast<__int128>(std::ldexp(std::frexp(n, &a), 24));
        const auto rWhole = static_cast<__int128>(std::ldexp(std::frexp(r, &b), 53));
        const int s = -((a - 24) + (b - 53));
        const __int128 exact = (static_cast<__int128>(1) << s) - nWhole * rWhole;
        ASSERT_EQ(std::ldexp(ReciprocalRemainder(n, r), s), static_cast<double>(exact)) << n;
    }
}

TEST(NarrowestRow, LeastShareBelowTwo) {
    const std::array<double, RUNNER_COUNT> share = {0.5, 0.25, 2.0, 0.25, 1.0};
    EXPECT_EQ(NarrowestRow(share, 0, 5), 1);     // the first of a tie
    EXPECT_EQ(NarrowestRow(share, 0, 5, 1), 3);  // the other of the tie
    EXPECT_EQ(NarrowestRow(share, 2, 3), -1);    // only a row without a window
    EXPECT_EQ(NarrowestRow(share, 4, 5), 4);
    EXPECT_EQ(NarrowestRow(share, 0, 0), -1);
    EXPECT_EQ(NarrowestRow(share, 0, 1, 0), -1);
}

// Where the residues come round within the window's width after p moves and
// a window they missed lies far from them, the moves stop at p; else all of
// them are taken one at a time.
TEST(ResidueWindow, SteppedMovesStopWhereTheResiduesComeRound) {
    struct Case {
        std::int64_t denominator;
        std::int64_t step;
        std::int64_t width;
        std::int64_t stepped;
        const char* what;
    };
    const Case cases[] = {
        {8000, 1143, 100, 7, "seven classes drifting by 1"},
        {8000, 1999, 100, 4, "four classes drifting by 4"},
        {8000, 2000, 100, 4, "four classes, no drift"},
        {8000, 1001, 100, WITHIN_STEPPED_MOVES, "eight classes: as many moves as are stepped"},
        {1000, 333, 10, 3, "three classes drifting by 1"},
        {8000, 3, 10, 1, "a slow drift, far to go"},
        {8000, 0, 100, 1, "no move at all"},
        {1000, 30, 600, WITHIN_STEPPED_MOVES, "a drift into a wide window"},
        {8000, 1001, 2000, WITHIN_STEPPED_MOVES, "a window no class can miss for long"},
        {8000, 1234, 10, WITHIN_STEPPED_MOVES, "no cycle within the moves"},
    };
    for (const Case& c : cases) {
        ResidueWindow window;
        window.denominator = c.denominator;
        window.high = c.width - 1;
        EXPECT_EQ(window.SteppedMoves(c.step), c.stepped) << c.what;
    }
}

TEST(ResidueWindow, StepsIntoAndWithinAgainstEnumeration) {
    std::mt19937_64 random(0x5eed'7003);
    for (int i = 0; i < 20'000; ++i) {
        ResidueWindow window;
        window.denominator = std::uniform_int_distribution<std::int64_t>(2, 500)(random);
        auto residueIn = std::uniform_int_distribution<std::int64_t>(0, window.denominator - 1);
        window.multiplier = residueIn(random);
        window.low = residueIn(random);
        window.high = residueIn(random);  // low > high wraps past D
        if (window.Width() == window.denominator) continue;
        const std::int64_t residue = residueIn(random);
        const std::int64_t step = residueIn(random);
        std::int64_t expected = -1;
        for (std::int64_t k = 0; k < window.denominator && expected < 0; ++k) {
            if (window.Holds((residue + k * step) % window.denominator)) expected = k;
        }
        ASSERT_EQ(window.StepsInto(residue, step), expected)
            << window.denominator << " [" << window.low << ", " << window.high << "] " << residue
            << " " << step;
        // Within most: about the answer, and about where the moves taken one
        // at a time give way to the solve.
        const std::int64_t limits[] = {0,
                                       expected - 1,
                                       expected,
                                       WITHIN_STEPPED_MOVES - 1,
                                       WITHIN_STEPPED_MOVES,
                                       WITHIN_STEPPED_MOVES + 1,
                                       window.denominator};
        // And however many moves are taken one at a time before the solve.
        const std::int64_t stepped[] = {0, 1, window.SteppedMoves(step), WITHIN_STEPPED_MOVES};
        for (const std::int64_t most : limits) {
            if (most < 0) continue;
            const std::int64_t within = expected >= 0 && expected <= most ? expected : -1;
            for (const std::int64_t oneByOne : stepped) {
                ASSERT_EQ(window.StepsIntoWithin(residue, step, most, oneByOne), within)
                    << window.denominator << " [" << window.low << ", " << window.high << "] "
                    << residue << " " << step << " within " << most << " stepping " << oneByOne;
            }
        }
    }
}

}  // namespace
}  // namespace stakecalc::detail
