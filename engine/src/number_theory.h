// The number theory both fast searches share, each function once, with its
// preconditions stated beside it and checked in debug builds. Internal.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "stakecalc/stakes.h"
#include "step_count.h"

namespace stakecalc::detail {

// The least x >= 0 with l <= (a * x) mod m <= r, or -1 when there is none,
// and how often a * x wraps past m: floor(a * x / m).
struct LeastMultiplier {
    std::int64_t x;
    std::int64_t wraps;
};

// Preconditions: 0 <= a < m, 0 < l <= r < m, a * m < 2^62.
// Proof: write l = q * a + lr (0 <= lr < a). If some multiple of a lies in
// [l, r] the least is ceil(l / a) * a, with no wrap. Otherwise lr > 0 and
// r < (q + 1) * a, so r = q * a + rr with lr <= rr < a; each y = floor(a * x
// / m) allows at most one x, namely ceil((l + m * y) / a), which grows with
// y; so the least x comes from the least y for which [l + m * y, r + m * y]
// holds a multiple of a, that is (m mod a) * y mod a = rho lies in
// [a - rr, a - lr]: the same problem with (m mod a, a) for (a, m), so the
// recursion is Euclid's and ends. With m = mq * a + mr and mr * y = a * y' +
// rho (y' the inner wraps), l + m * y = a * (q + mq * y + y') + lr + rho, and
// 0 < lr + rho <= a, so x = q + mq * y + y' + 1: two divisions a level, where
// working x out from the sum took five. Sizes: every value below the top is
// below a, and x < m.
inline LeastMultiplier LeastMultiplierWithWraps(std::int64_t a, std::int64_t m, std::int64_t l,
                                                std::int64_t r) noexcept {
    assert(0 <= a && a < m && 0 < l && l <= r && r < m);
    assert(a == 0 || m <= (std::int64_t{1} << 62) / a);
    if (a == 0) return {-1, 0};
    const std::int64_t q = l / a;
    const std::int64_t lr = l % a;
    if (lr == 0) return {q, 0};
    if (a * (q + 1) <= r) return {q + 1, 0};
    const std::int64_t mq = m / a;
    const std::int64_t mr = m % a;
    const LeastMultiplier inner = LeastMultiplierWithWraps(mr, a, a - (r - q * a), a - lr);
    if (inner.x < 0) return {-1, 0};
    return {q + mq * inner.x + inner.wraps + 1, inner.x};
}

// Postcondition: the least x >= 0 with l <= (a * x) mod m <= r, or -1 when
// there is none. Preconditions: as LeastMultiplierWithWraps's. Both searches
// walk a row's stake fraction as the residue (L * a) mod m.
inline std::int64_t LeastMultiplierInWindow(std::int64_t a, std::int64_t m, std::int64_t l,
                                            std::int64_t r) noexcept {
    return LeastMultiplierWithWraps(a, m, l, r).x;
}

// x mod d through a double reciprocal of d in place of a division, which
// costs tens of cycles: two for every class and window of the joint walk were
// 4 to 7 % of off-even books' time. Preconditions: 1 <= d, 0 <= x < 2^62 and
// x < 2^32 * d.
// Proof: fl(x) = x (1 + e1), fl(1 / d) = (1 + e2) / d and the product rounds
// by (1 + e3), |e| <= 2^-53, so it lies within 2^-50 * x / d < 2^-18 of x / d:
// it truncates to floor(x / d) or one either side, and one correction each
// way makes the remainder exact.
class Modulus {
public:
    Modulus() noexcept = default;  // only to be assigned: arrays of them stay uncleared
    explicit Modulus(std::int64_t d) noexcept : d_(d), reciprocal_(1.0 / static_cast<double>(d)) {
        assert(d >= 1);
    }

    std::int64_t Reduce(std::int64_t x) const noexcept {
        assert(x >= 0 && x < (std::int64_t{1} << 62) && x / d_ < (std::int64_t{1} << 32));
        std::int64_t r = x - static_cast<std::int64_t>(static_cast<double>(x) * reciprocal_) * d_;
        if (r < 0) r += d_;
        if (r >= d_) r -= d_;
        assert(r == x % d_);
        return r;
    }

private:
    std::int64_t d_;
    double reciprocal_;
};

// A positive float widened to double as odd * 2^exponent, odd an odd integer
// below 2^24. Precondition: value is positive, finite and a float's value.
struct OddPower {
    std::int64_t odd = 1;
    int exponent = 0;
};

OddPower SplitOdd(double value) noexcept;

// The denominator of the fraction of L / n for a whole L, with n = odd * 2^e:
// odd * 2^max(e, 0). Exact while that stays below 2^63 (e <= 39).
std::int64_t FractionDenominator(const OddPower& n) noexcept;

// A double estimate of a lead stake clamped into [lo, hi]; NaN gives lo.
// Precondition: lo <= hi.
inline std::int64_t ClampEstimate(double estimate, std::int64_t lo, std::int64_t hi) noexcept {
    assert(lo <= hi);
    if (!(estimate > static_cast<double>(lo))) return lo;
    if (estimate >= static_cast<double>(hi)) return hi;
    return static_cast<std::int64_t>(estimate);
}

// Postcondition: the largest x in [lo, hi] where holds(x), or lo - 1 when
// there is none. Precondition: holds is true up to some point and false beyond
// it. The guess only decides how fast the answer is reached: the search
// gallops from it (strides doubling), then halves a bracket.
template <typename Predicate>
std::int64_t LastWhere(const Predicate& holds, std::int64_t lo, std::int64_t hi,
                       std::int64_t guess) noexcept {
    if (lo > hi) return lo - 1;
    guess = std::clamp(guess, lo, hi);
    std::int64_t good;  // holds(good)
    std::int64_t bad;   // !holds(bad)
    if (holds(guess)) {
        good = guess;
        for (std::int64_t stride = 1;; stride *= 2) {
            if (good == hi) return hi;
            const std::int64_t probe = hi - good > stride ? good + stride : hi;
            if (!holds(probe)) {
                bad = probe;
                break;
            }
            good = probe;
        }
    } else {
        bad = guess;
        for (std::int64_t stride = 1;; stride *= 2) {
            if (bad == lo) return lo - 1;
            const std::int64_t probe = bad - lo > stride ? bad - stride : lo;
            if (holds(probe)) {
                good = probe;
                break;
            }
            bad = probe;
        }
    }
    while (bad - good > 1) {
        const std::int64_t middle = good + (bad - good) / 2;
        (holds(middle) ? good : bad) = middle;
    }
    return good;
}

// The place in [from, count), other than except, whose share is the least
// below 2, or -1 when none is: the narrowest of the rows' windows or boxes
// (a share of 2 or more marks a row without one).
template <std::size_t N>
int NarrowestRow(const std::array<double, N>& share, int from, int count,
                 int except = -1) noexcept {
    assert(0 <= from && count <= static_cast<int>(N));
    int narrowest = -1;
    double least = 2.0;
    for (int i = from; i < count; ++i) {
        if (i != except && share[i] < least) {
            least = share[i];
            narrowest = i;
        }
    }
    return narrowest;
}

// Two doubles whose unevaluated sum is a value exactly.
struct DoubleSum {
    double sum = 0.0;
    double error = 0.0;
};

// Knuth's TwoSum, which needs no ordering of |a| and |b|. Precondition: a, b
// and fl(a + b) finite. Postcondition: sum = fl(a + b) and sum + error = a + b
// exactly.
inline DoubleSum TwoSum(double a, double b) noexcept {
    const double sum = a + b;
    assert(std::isfinite(a) && std::isfinite(b) && std::isfinite(sum));
    const double bPart = sum - a;
    const double aPart = sum - bPart;
    return {sum, (a - aPart) + (b - bPart)};
}

struct Halves {
    double high = 0.0;
    double low = 0.0;
};

// Dekker's split. Precondition: |value| <= 2^995, so that value * (2^27 + 1)
// stays finite. Postcondition: high + low = value exactly, each with at most
// 26 significant bits, so that its product with a float (24 bits) is exact.
inline Halves SplitHalves(double value) noexcept {
    assert(std::fabs(value) <= 0x1p995);
    const double scaled = value * 134217729.0;  // 2^27 + 1
    const double high = scaled - (scaled - value);
    return {high, value - high};
}

// Dekker's product. Preconditions: |a|, |b| <= 2^995 and a * b either 0 or
// at least 2^-960 in size, so that nothing overflows or underflows.
// Postcondition: sum = fl(a * b) and sum + error = a * b exactly.
inline DoubleSum TwoProduct(double a, double b) noexcept {
    const double product = a * b;
    assert(product == 0.0 || std::fabs(product) >= 0x1p-960);
    const Halves x = SplitHalves(a);
    const Halves y = SplitHalves(b);
    const double error =
        ((x.high * y.high - product) + x.high * y.low + x.low * y.high) + x.low * y.low;
    return {product, error};
}

// Precondition: n a float's value in [1, 2^34], r = fl(1 / n). Postcondition:
// the result is 1 - n * r exactly.
// Proof: r splits into halves of at most 26 bits, so each product with the
// 24-bit n is exact; 1 - n * rHigh is exact (n * rHigh lies in [1/2, 2]), and
// so is the last difference, whose value is a multiple of 2^-76 below 2^-51.
inline double ReciprocalRemainder(double n, double r) noexcept {
    assert(n >= 1.0 && n <= 0x1p34 && static_cast<double>(static_cast<float>(n)) == n &&
           r == 1.0 / n);
    const Halves halves = SplitHalves(r);
    return (1.0 - n * halves.high) - n * halves.low;
}

// Only speed depends on it: a window a few hundredths wide or wider is mostly
// met within a few moves, each an addition, where StepsInto's solve costs
// two divisions a level (the joint walk's other windows on off-even books,
// 19 to 9 ms on one sheet; the row-by-row walk's windows of a tenth to a half
// on an even book of 3, 3, 4.5 and 9, 25 to 19 ms); narrower windows lose at
// most these additions. It was 32 while a solve took five divisions a level;
// since, 8 took the off-even books 3 to 11 % faster (`bet 1462494800
// 0x1.61039p+3 0x1.f44378p+3 0x1.cb8e6p+0 0x1.dbc0f2p+2 0x1.a01ddp+2` 10.9 to
// 9.8 ms) and no sheet of 61 slower; 4 and 2 cost the even books 3 to 10 %.
inline constexpr std::int64_t WITHIN_STEPPED_MOVES = 8;

// The residues rho = (L * multiplier) mod D that a row's fraction may take:
// [low, high], wrapping past D when low > high. L / n = L * multiplier / D.
struct ResidueWindow {
    std::int64_t multiplier = 0;   // below denominator
    std::int64_t denominator = 0;  // 0 for a row not followed
    std::int64_t low = 0;
    std::int64_t high = 0;

    bool Holds(std::int64_t residue) const noexcept {
        return low <= high ? residue >= low && residue <= high : residue >= low || residue <= high;
    }

    // Precondition: leadStake >= 0 and multiplier * denominator < 2^63.
    std::int64_t Residue(std::int64_t leadStake) const noexcept {
        return leadStake % denominator * multiplier % denominator;
    }

    // How many residues the window holds.
    std::int64_t Width() const noexcept {
        return low <= high ? high - low + 1 : high + 1 + denominator - low;
    }

    // The part of the residues the window holds.
    double Share() const noexcept {
        return static_cast<double>(Width()) / static_cast<double>(denominator);
    }

    // rho(L - k) = (rho(L) + k * DownStep()) mod D; D - multiplier, or 0 for a
    // multiplier of 0 (0 <= multiplier < D).
    std::int64_t DownStep() const noexcept {
        return multiplier == 0 ? 0 : denominator - multiplier;
    }

    // How far the residue lies above the window's low end, mod D: inside
    // exactly while below Width(). Precondition: 0 <= residue < D.
    std::int64_t OffsetFromLow(std::int64_t residue) const noexcept {
        return residue >= low ? residue - low : residue - low + denominator;
    }

    // The least k >= 0 with (residue + k * step) mod D inside, or -1 when
    // there is none. Precondition: 0 <= residue, step < D.
    std::int64_t StepsInto(std::int64_t residue, std::int64_t step) const noexcept {
        assert(0 <= residue && residue < denominator && 0 <= step && step < denominator);
        if (Holds(residue)) return 0;
        CountWalkMove();
        return SolvedFrom(residue, step);
    }

    // How many moves by step StepsIntoWithin takes one at a time before it
    // solves: WITHIN_STEPPED_MOVES, or the p moves after which the residues
    // come round to within the window's width of where they began, by
    // d = p * step mod D, when the moves after them would take long to meet
    // the window. A window that p moves miss lies between the p residues seen,
    // about D / p apart, which go on by d every p moves: about
    // (D - p * width) / 2d more moves on average (a row near 8 comes round in
    // eight; off-even books' other windows in the joint walk, up to 22 % of
    // their instructions). Only speed depends on it. Precondition:
    // 0 <= step < D <= 2^56.
    std::int64_t SteppedMoves(std::int64_t step) const noexcept {
        assert(0 <= step && step < denominator && denominator <= (std::int64_t{1} << 56));
        const std::int64_t width = Width();
        std::int64_t moved = 0;
        for (std::int64_t p = 1; p < WITHIN_STEPPED_MOVES; ++p) {
            moved += step;
            if (moved >= denominator) moved -= denominator;
            const std::int64_t drift = std::min(moved, denominator - moved);
            if (drift >= width) continue;
            const bool slow = denominator - p * width > 2 * WITHIN_STEPPED_MOVES * drift;
            return slow ? p : WITHIN_STEPPED_MOVES;
        }
        return WITHIN_STEPPED_MOVES;
    }

    // StepsInto's k when it is at most most, else -1; the first stepped moves
    // taken one at a time (SteppedMoves). Precondition: as StepsInto's,
    // most >= 0, stepped >= 0.
    std::int64_t StepsIntoWithin(std::int64_t residue, std::int64_t step, std::int64_t most,
                                 std::int64_t stepped = WITHIN_STEPPED_MOVES) const noexcept {
        assert(0 <= residue && residue < denominator && 0 <= step && step < denominator &&
               most >= 0 && stepped >= 0);
        const std::int64_t width = Width();
        std::int64_t offset = OffsetFromLow(residue);
        if (offset < width) return 0;
        CountWalkMove();
        stepped = std::min(most, stepped);
        for (std::int64_t k = 1; k <= stepped; ++k) {
            offset += step;
            if (offset >= denominator) offset -= denominator;
            if (offset < width) return k;
        }
        if (stepped == most) return -1;
        const std::int64_t reached =
            offset + low < denominator ? offset + low : offset + low - denominator;
        const std::int64_t more = SolvedFrom(reached, step);
        return more < 0 || more > most - stepped ? -1 : stepped + more;
    }

private:
    // StepsInto from a residue outside the window.
    std::int64_t SolvedFrom(std::int64_t residue, std::int64_t step) const noexcept {
        // The window shifted by -residue leaves out 0, so it does not wrap.
        const auto shifted = [&](std::int64_t r) {
            return r >= residue ? r - residue : r - residue + denominator;
        };
        return LeastMultiplierInWindow(step, denominator, shifted(low), shifted(high));
    }
};

}  // namespace stakecalc::detail
