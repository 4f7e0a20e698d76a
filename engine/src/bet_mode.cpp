// Bet mode's search, giving exactly what the plain downward scan gives without
// visiting every lead stake. For a step at lead stake L, per row taking part
// s = trunc(fl(L / n)) and R = trunc(fl(s * d)); T(L) is the sum of the s and
// u = 2^-53. A step is taken when R >= T + 1 on every row. Each shortcut below
// opens with what it claims and why; docs/bet-search.md has the longer
// derivations. Two facts serve them all:
//
// Monotone: correctly rounded division and multiplication by a positive
// constant and truncation never decrease, so every s, every R and T never
// decrease as L grows.
//
// Ceiling: a truncated value is at most the value, so R <= s * d * (1 + u) at
// any stake.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "lattice/lead_relaxation.h"
#include "lead_steps.h"
#include "step_count.h"

namespace stakecalc {

using detail::BetRowFigures;
using detail::BetStep;
using detail::LeadRows;

namespace {

BetStep CountedStep(const LeadRows& rows, std::int64_t leadStake) noexcept {
    detail::CountStep();
    return detail::EvaluateBetStep(rows, leadStake);
}

BetRowFigures CountedRows(const LeadRows& rows, std::int64_t leadStake) noexcept {
    detail::CountStep();
    return detail::EvaluateBetRows(rows, leadStake);
}

std::int64_t CountedTotal(const LeadRows& rows, std::int64_t leadStake) noexcept {
    detail::CountStep();
    return detail::BetTotal(rows, leadStake);
}

// The sum of the five or fewer 1 / d is within 10 roundings (10u relative) of
// B; shrinking by 32u more than covers them and the product's own rounding.
constexpr double INVERSE_SUM_SHRINK = 1.0 - 0x1p-48;
// 8u: more than the one or two roundings (u each) of a quotient and the
// product that moves it, so a bound moved by it still lies on its safe side.
constexpr double QUOTIENT_ROOM = 0x1p-50;

// Total bound. Postcondition: every step whose total lies below the result
// fails; +inf when every step fails.
// Proof: a profiting step has s_r * d_r * (1 + u) >= R_r >= T + 1 on each row
// (ceiling), so summing s_r >= (T + 1) / (d_r * (1 + u)) gives
// T >= (T + 1) * B / (1 + u) with B the sum of 1 / d. T stays below 2^35, so
// (1 + u) * T < T + 1: nothing profits when B >= 1, and otherwise a profiting
// step needs T >= B / (1 + u - B). Below, b <= B (INVERSE_SUM_SHRINK), the
// denominator is at least 1 + u - b (1 - b loses at most u, QUOTIENT_ROOM
// gives it back with room) and the last factor covers the quotient's rounding,
// so the result is at most B / (1 + u - B).
double LeastProfitableTotal(const LeadRows& rows) noexcept {
    double sum = 0.0;
    for (int i = 0; i < rows.count; ++i) sum += 1.0 / rows.dividend[i];
    const double b = sum * INVERSE_SUM_SHRINK;
    if (b >= 1.0) return std::numeric_limits<double>::infinity();
    const double denominator = (1.0 - b) + QUOTIENT_ROOM;
    return b / denominator * (1.0 - QUOTIENT_ROOM);
}

// C: stake per dollar of lead stake, the sum of 1 / n over the rows.
double StakeRate(const LeadRows& rows) noexcept {
    double rate = 0.0;
    for (int i = 0; i < rows.count; ++i) rate += 1.0 / rows.normalised[i];
    return rate;
}

// How far below its share L / n a row's stake can lie: f = L / n - s.
struct FractionLimit {
    double gap = 0.0;    // f <= 1 - gap
    double below = 0.0;  // f >= -below
};

// Half an ulp of any double below 2^31, which every L / n is.
constexpr double HALF_ULP_BELOW_2_31 = 0x1p-23;
// 1 - 2u: fl(fl(1 / M) * GAP_SHRINK) < 1 / M, since (1 + u)^2 * (1 - 2u) < 1.
constexpr double GAP_SHRINK = 1.0 - 0x1p-52;
// Beyond this exponent the gap is too small to matter; taking it as 0 keeps
// every scaling below exact.
constexpr int LARGEST_GAP_EXPONENT = 60;

// A positive finite value as odd * 2^exponent with odd an odd integer.
struct OddForm {
    double odd;
    int exponent;
};

OddForm SplitOdd(double value) noexcept {
    int exponent = 0;
    double odd = std::frexp(value, &exponent);
    while (odd != std::floor(odd)) {
        odd *= 2.0;
        --exponent;
    }
    while (std::fmod(odd, 2.0) == 0.0) {
        odd /= 2.0;
        ++exponent;
    }
    return {odd, exponent};
}

// Postcondition: for every lead stake 1 <= L < 2^31, -below <= f <= 1 - gap.
// Proof: write n = M * 2^e with M odd. L / n is then a multiple of 1 / D with
// D = M * 2^max(e, 0), so its fraction is 0 or in [1 / D, 1 - 1 / D]. Integers
// below 2^53 are doubles and rounding is monotone, so fl(L / n) lies between
// floor(L / n) and ceil(L / n), and so does s. s = ceil(L / n) > L / n only when
// fl(L / n) reaches it, within half an ulp: then -2^-23 <= f <= -1 / D, which
// cannot happen when 1 / D > 2^-23. Otherwise s = floor(L / n) and
// 0 <= f <= 1 - 1 / D. gap is at most 1 / D (GAP_SHRINK).
FractionLimit LimitFraction(double normalised) noexcept {
    if (normalised == 1.0) return {1.0, 0.0};                       // s = L exactly
    if (!(normalised < 0x1p31)) return {0.0, HALF_ULP_BELOW_2_31};  // holds for any fraction
    const auto [odd, exponent] = SplitOdd(normalised);
    const int scale = std::max(exponent, 0);
    if (scale > LARGEST_GAP_EXPONENT) return {0.0, HALF_ULP_BELOW_2_31};
    const double gap = std::ldexp(1.0 / odd * GAP_SHRINK, -scale);  // D = odd * 2^scale
    // 1 / D > 2^-23 exactly when D < 2^23: D is an integer.
    const bool neverRoundsUp = std::ldexp(odd, scale) < 0x1p23;
    return {gap, neverRoundsUp ? 0.0 : HALF_ULP_BELOW_2_31};
}

struct CandidateLeads {
    std::int64_t lowest = 1;
    std::int64_t highest = 0;  // empty when lowest > highest
};

// Each P_r and Q below is within 100u * (largest + C) of its exact value, the
// u of d' included (every 1 / d is below 1 here); this is 512u of the same.
constexpr double PER_DOLLAR_MARGIN = 0x1p-44;
// need adds up at most a dozen terms of size at most 6: each rounding is below
// 6u, all of them below 2^-46.
constexpr double NEED_ROOM = 0x1p-45;

// Fraction bound. Postcondition: every lead stake in [1, top] outside the
// result fails.
// Proof: with s_j = L / n_j - f_j, T = L * C - F exactly (F the sum of the f),
// and R_r >= T + 1 with the ceiling becomes
//   F - d'_r * f_r >= c_r = 1 - L * P_r,  d' = d * (1 + u), P_r = d'_r / n_r - C.
// LimitFraction bounds each f. Pick a row a and split the rows with n != 1
// into U and V. Row a gives F >= c_a - d'_a * below_a, each row j of V gives
// f_j <= (F - c_j) / d'_j and each row of U f_j <= 1 - gap_j. Adding up over the
// rows with n != 1, and using S_V = sum over V of 1 / d'_j < 1 (V never holds
// the lowest dividend's row, and B < 1 + 2^-47 here), leaves L * Q >= need:
//   Q = P_a * (1 - S_V) + sum over V of P_j / d'_j,
//   need = 1 - sum over U of (1 - gap_j) - d'_a * below_a * (1 - S_V).
// A profiting L meets this for every a and U: when need > 0 it needs Q > 0 and
// L >= need / Q, and when need <= 0 and Q < 0, L <= need / Q. With V = {a}
// this is one row against the rest (a row with P <= 0 and small denominators
// elsewhere never profits); with V every row it is the total bound again.
CandidateLeads ProfitableLeadStakes(const LeadRows& rows, std::int64_t top) noexcept {
    constexpr CandidateLeads none{1, 0};
    const double rate = StakeRate(rows);
    std::array<double, RUNNER_COUNT> perDollar{};  // P_r, without the u of d'
    std::array<FractionLimit, RUNNER_COUNT> limit{};
    double largest = 0.0;
    int looseRows = 0;  // bit i: row i has a fraction f
    for (int i = 0; i < rows.count; ++i) {
        const double returnRate = rows.dividend[i] / rows.normalised[i];
        perDollar[i] = returnRate - rate;
        largest = std::max(largest, returnRate);
        limit[i] = LimitFraction(rows.normalised[i]);
        if (rows.normalised[i] != 1.0) looseRows |= 1 << i;
    }
    const double margin = (largest + rate) * PER_DOLLAR_MARGIN;
    // Over every subset: 1 - S_V, the sum of P / d' over V, and the sum of
    // 1 - gap over U, built up by subsets.
    constexpr int SPLITS = 1 << RUNNER_COUNT;
    std::array<double, SPLITS> outsideV{};
    std::array<double, SPLITS> fromV{};
    std::array<double, SPLITS> fractionsU{};
    outsideV[0] = 1.0;
    for (int set = 1; set < SPLITS; ++set) {
        const int rest = set & (set - 1);  // set without its lowest row j
        int j = 0;
        while ((set >> j & 1) == 0) ++j;
        if (j >= rows.count) continue;
        outsideV[set] = outsideV[rest] - 1.0 / rows.dividend[j];
        fromV[set] = fromV[rest] + perDollar[j] / rows.dividend[j];
        fractionsU[set] = fractionsU[rest] + (1.0 - limit[j].gap);
    }
    const double topLead = static_cast<double>(top);
    CandidateLeads range{1, top};
    for (int a = 0; a < rows.count; ++a) {
        // d'_a * below_a * (1 - S_V) <= 2 * d_a * below_a.
        const double own = 2.0 * rows.dividend[a] * limit[a].below;
        for (int split = looseRows;; split = (split - 1) & looseRows) {  // every U
            const int inV = looseRows & ~split;
            const double up = perDollar[a] * outsideV[inV] + fromV[inV] + margin;  // >= Q
            const double need = 1.0 - fractionsU[split] - own - NEED_ROOM;         // <= need
            if (need > 0.0) {
                if (up <= 0.0) return none;
                // L >= need / Q >= need / up; the factor covers the rounding.
                const double lowest = need / up * (1.0 - QUOTIENT_ROOM);
                if (lowest > topLead) return none;
                range.lowest = std::max(range.lowest, static_cast<std::int64_t>(lowest));
            } else if (up < 0.0) {
                // L <= need / Q <= need / up, rounded outward.
                const double highest = need / up * (1.0 + QUOTIENT_ROOM) + 1.0;
                if (highest < topLead) {
                    range.highest = std::min(range.highest, static_cast<std::int64_t>(highest));
                }
            }
            if (split == 0) break;
        }
    }
    return range;
}

// Fraction box: the stakes' fractions any profiting step of a block of lead
// stakes needs, and the lead stakes whose fractions lie in it, found without
// visiting the others. docs/bet-search.md has the longer derivation.

// The box is used only where every dividend lies in [1, 2^16]: then every
// value it handles stays below 2^18 in size (|c| is capped at 2^9).
constexpr double LARGEST_BOXED_DIVIDEND = 0x1p16;
constexpr double LARGEST_BOXED_NEED = 0x1p9;
// A bound takes at most a dozen roundings of values below 2^18, each within
// 2^-35, and a division by d - 1 >= 1/4 (BOXED_DIVIDEND_ABOVE_ONE) that at most
// quadruples them; d' - 1 for d - 1 moves a term by u * d <= 2^-37. All of it
// stays below 2^-28, so widening each bound by 2^-27 keeps it on its safe side.
constexpr double BOX_SLACK = 0x1p-27;
constexpr double BOXED_DIVIDEND_ABOVE_ONE = 0.25;
// A few rounds of tightening reach what more would give; only speed depends on it.
constexpr int BOX_ROUNDS = 24;
// The box waits for a long run of failures: most sheets take one of their
// first steps, and the period shift settles near-even books in fewer steps
// than the box's walk takes (5.0000005/4.9999995/... at 2^31: 0.3 ms against
// 40 ms). Only speed depends on it.
constexpr std::int64_t BOX_FROM = 4096;
// Only speed depends on the block length: short enough that each c moves by
// little across a block, long enough that blocks are few.
constexpr double BOX_NEED_DRIFT = 0x1p-8;
constexpr std::int64_t SHORTEST_BOX_BLOCK = 1 << 10;
constexpr std::int64_t LONGEST_BOX_BLOCK = 1 << 26;
// Below this denominator a row's fraction is followed exactly: D < 2^24 keeps
// every product in LeastMultipleInWindow below 2^49.
constexpr std::int64_t LARGEST_WINDOW_DENOMINATOR = 1 << 24;

// The residues rho = (L * A) mod D that a row's fraction f = rho / D (or
// rho / D - 1 when the stake rounds up) may take: [low, high], wrapping past D
// when low > high.
struct ResidueWindow {
    std::int64_t multiplier = 0;   // A mod D
    std::int64_t denominator = 0;  // D; L / n = L * A / D
    std::int64_t low = 0;
    std::int64_t high = 0;

    bool Holds(std::int64_t residue) const noexcept {
        return low <= high ? residue >= low && residue <= high : residue >= low || residue <= high;
    }

    std::int64_t Residue(std::int64_t leadStake) const noexcept {
        return leadStake % denominator * multiplier % denominator;
    }

    // How many residues the window holds.
    std::int64_t Width() const noexcept {
        return low <= high ? high - low + 1 : high + 1 + denominator - low;
    }

    // rho(L - k) = (rho(L) + k * DownStep()) mod D.
    std::int64_t DownStep() const noexcept { return (denominator - multiplier) % denominator; }

    // The least k >= 0 with (residue + k * step) mod D inside, or -1 when
    // there is none; 0 <= residue, step < D.
    std::int64_t StepsInto(std::int64_t residue, std::int64_t step) const noexcept {
        if (Holds(residue)) return 0;
        detail::CountWalkMove();
        // The window shifted by -residue leaves out 0, so it does not wrap.
        const auto shifted = [&](std::int64_t r) {
            return ((r - residue) % denominator + denominator) % denominator;
        };
        return detail::LeastMultipleInWindow(step, denominator, shifted(low), shifted(high));
    }

    // The least k >= 0 with L - k inside, or -1 when there is none.
    std::int64_t StepsDown(std::int64_t leadStake) const noexcept {
        return StepsInto(Residue(leadStake), DownStep());
    }
};

// The joint walk: the lead stakes of a block inside two rows' windows at once,
// taken along strides g over which the first row's residue drifts slowly.
// Only speed depends on these: strides up to JOINT_LONGEST_STRIDE are tried,
// and a block with more candidates than JOINT_HIT_CAPACITY is left to the
// row-by-row walk. STRIDE_RECORDS exceeds the number of record strides up to
// 2^14 (continued-fraction denominators, growing at least as Fibonacci's).
constexpr std::int64_t JOINT_LONGEST_STRIDE = 1 << 14;
constexpr int JOINT_HIT_CAPACITY = 1024;
// The joint walk lists the candidates of a stretch of lead stakes before the
// first is used, so the stretches start short and double while they hold
// none; one that holds more than JOINT_HIT_CAPACITY is halved, and one of at
// most that many lead stakes always fits. Only speed depends on the length.
constexpr std::int64_t FIRST_JOINT_STRETCH = 1 << 12;
// A stretch listing more than this halves the next one: the search often
// leaves a stretch after its first candidate.
constexpr int JOINT_FEW_HITS = 8;
// Where the two windows share more than this part of the lead stakes the
// row-by-row walk meets one of them within a few moves, faster than listing.
constexpr double JOINT_DENSEST = 0x1p-6;
constexpr int STRIDE_RECORDS = 32;

// The strides g <= JOINT_LONGEST_STRIDE at which the residue's drift
// min(g * step mod D, D - g * step mod D) reaches a new least value.
struct Strides {
    std::array<std::int64_t, STRIDE_RECORDS> stride;  // filled up to count
    std::array<std::int64_t, STRIDE_RECORDS> drift;
    int count = 0;
};

Strides RecordStrides(const ResidueWindow& window) noexcept {
    Strides records;
    const std::int64_t d = window.denominator;
    const std::int64_t step = window.DownStep();
    std::int64_t moved = 0;
    for (std::int64_t g = 1; g <= JOINT_LONGEST_STRIDE && records.count < STRIDE_RECORDS; ++g) {
        moved = (moved + step) % d;
        const std::int64_t drift = std::min(moved, d - moved);
        if (records.count == 0 || drift < records.drift[records.count - 1]) {
            records.stride[records.count] = g;
            records.drift[records.count] = drift;
            ++records.count;
        }
        if (drift == 0) break;
    }
    return records;
}

// Speed only: the stride whose walk takes the fewest solves, about one per
// class whose drift brings it into the first window, g * (width + drift * K /
// g) / D, and one per run inside it, K * drift / D.
std::int64_t CheapestStride(const Strides& records, const ResidueWindow& first,
                            std::int64_t length) noexcept {
    std::int64_t best = 1;
    double bestCost = std::numeric_limits<double>::infinity();
    const double width = static_cast<double>(first.Width());
    const double k = static_cast<double>(length);
    for (int i = 0; i < records.count; ++i) {
        if (records.stride[i] > length) break;
        const double g = static_cast<double>(records.stride[i]);
        const double drift = static_cast<double>(records.drift[i]);
        const double cost = (g * width + 2.0 * k * drift) / static_cast<double>(first.denominator);
        if (cost < bestCost) {
            bestCost = cost;
            best = records.stride[i];
        }
    }
    return best;
}

// How many more t after this one keep the window's residue inside, as it moves
// by move per t; only speed depends on it.
std::int64_t RunAfter(const ResidueWindow& window, std::int64_t residue, std::int64_t move,
                      std::int64_t rest) noexcept {
    if (move == 0) return rest;
    const std::int64_t d = window.denominator;
    const std::int64_t width = window.Width();
    const std::int64_t at = ((residue - window.low) % d + d) % d;  // 0 <= at < width
    if (move < width) return (width - 1 - at) / move;
    if (d - move < width) return at / (d - move);
    return 0;
}

// A superset of the residues x from which (x + t * move) mod D meets the window for some
// 0 <= t <= last: the window widened against the move by last times its size.
ResidueWindow Reach(const ResidueWindow& window, std::int64_t move, std::int64_t last) noexcept {
    ResidueWindow reach = window;
    const std::int64_t d = window.denominator;
    const bool forward = move <= d - move;
    const std::int64_t size = forward ? move : d - move;
    const std::int64_t room = d - window.Width();  // > 0: a full window is never fitted
    // Every residue, a superset, once last * size may reach room (no overflow).
    if (size != 0 && last >= room / size) {
        reach.low = 0;
        reach.high = d - 1;
    } else if (forward) {
        reach.low = ((window.low - last * size) % d + d) % d;
    } else {
        reach.high = (window.high + last * size) % d;
    }
    return reach;
}

// Joint walk. Postcondition: true with hits[0..hitCount), highest first, every
// lead stake of [bottom, top] inside every window of windows[0..count)
// (count >= 2, windows[0] and windows[1] the two walked jointly); false when
// there are more than JOINT_HIT_CAPACITY of them.
// Proof: L = top - (j + t * g) with 0 <= j < g and 0 <= t <= last_j names every
// lead stake of the block once. Along class j each row's residue moves by the
// fixed m = g * DownStep mod D per t, so StepsInto finds the least t' >= t
// inside that row's window, passing only t outside it. A class whose residue
// x_j at t = 0 lies outside Reach never meets the first window: its residue
// at t is x_j + t * m, and with m read as +size or -size, x_j = rho - t * m
// for rho in the window, within Reach. The classes are stepped through with
// StepsInto on Reach (x_j moves by DownStep per j), passing only those. Within
// a class the outer loop passes only t outside the first window and stops at
// every other; from each stop [t, t1] is scanned in full for the second
// window, and t1 (RunAfter) decides only which loop meets which t. Every t
// inside both is checked against every window before it is kept.
bool WalkJointly(const std::array<ResidueWindow, RUNNER_COUNT>& windows, int count,
                 std::int64_t stride, std::int64_t bottom, std::int64_t top,
                 std::array<std::int64_t, JOINT_HIT_CAPACITY>& hits, int& hitCount) noexcept {
    const ResidueWindow& first = windows[0];
    const ResidueWindow& second = windows[1];
    const std::int64_t length = top - bottom;  // the last k
    const std::int64_t d1 = first.denominator;
    const std::int64_t d2 = second.denominator;
    const std::int64_t move1 = stride % d1 * first.DownStep() % d1;
    const std::int64_t move2 = stride % d2 * second.DownStep() % d2;
    const ResidueWindow reach = Reach(first, move1, length / stride);
    const std::int64_t topFirst = first.Residue(top);
    const std::int64_t topSecond = second.Residue(top);
    const std::int64_t classes = std::min(stride, length + 1);
    hitCount = 0;
    for (std::int64_t j = 0; j < classes; ++j) {
        const std::int64_t into =
            reach.StepsInto((topFirst + j % d1 * first.DownStep()) % d1, first.DownStep());
        if (into < 0 || into >= classes - j) break;
        j += into;
        const std::int64_t classFirst = (topFirst + j % d1 * first.DownStep()) % d1;
        const std::int64_t classSecond = (topSecond + j % d2 * second.DownStep()) % d2;
        const std::int64_t last = (length - j) / stride;  // the last t
        for (std::int64_t t = 0; t <= last;) {
            const std::int64_t at = (classFirst + t % d1 * move1) % d1;
            const std::int64_t intoRun = first.StepsInto(at, move1);
            if (intoRun < 0 || intoRun > last - t) break;
            t += intoRun;
            const std::int64_t atRun = (classFirst + t % d1 * move1) % d1;
            const std::int64_t runEnd =
                t + std::min(last - t, RunAfter(first, atRun, move1, last - t));
            for (std::int64_t u = t; u <= runEnd;) {
                const std::int64_t at2 = (classSecond + u % d2 * move2) % d2;
                const std::int64_t into2 = second.StepsInto(at2, move2);
                if (into2 < 0 || into2 > runEnd - u) break;
                u += into2;
                const std::int64_t leadStake = top - (j + u * stride);
                bool inside = true;
                for (int i = 0; i < count && inside; ++i) {
                    inside = windows[i].Holds(windows[i].Residue(leadStake));
                }
                if (inside) {
                    if (hitCount == JOINT_HIT_CAPACITY) return false;
                    hits[hitCount++] = leadStake;
                }
                ++u;
            }
            t = runEnd + 1;
        }
    }
    std::sort(hits.begin(), hits.begin() + hitCount, std::greater<std::int64_t>());
    return true;
}

bool BoxesBook(const LeadRows& rows) noexcept {
    for (int i = 0; i < rows.count; ++i) {
        if (!(rows.dividend[i] >= 1.0 && rows.dividend[i] <= LARGEST_BOXED_DIVIDEND)) return false;
    }
    return rows.count >= 2;
}

// n = D / A with A and D coprime, or D = 0 when D >= LARGEST_WINDOW_DENOMINATOR.
ResidueWindow WindowFraction(double normalised) noexcept {
    ResidueWindow window;
    if (!(normalised < static_cast<double>(LARGEST_WINDOW_DENOMINATOR))) return window;
    const auto [odd, exponent] = SplitOdd(normalised);
    // n = odd * 2^exponent below 2^24: an integer D = n when exponent >= 0,
    // else D = odd and A = 2^-exponent (at most 2^24, since n >= 1).
    const std::int64_t denominator =
        exponent >= 0 ? static_cast<std::int64_t>(normalised) : static_cast<std::int64_t>(odd);
    if (denominator < 2) return window;
    std::int64_t multiplier = 1 % denominator;
    for (int i = exponent; i < 0; ++i) multiplier = multiplier * 2 % denominator;
    window.multiplier = multiplier;
    window.denominator = denominator;
    return window;
}

// Postcondition: every lead stake L in [bottom, top] whose step profits has
// each fraction f_j within the box, lowest_j <= f_j <= highest_j; false when
// no lead stake there profits.
// Proof: as in the fraction bound, row r profits only if
//   sum over j != r of f_j - (d'_r - 1) * f_r >= c_r = 1 - L * P_r,
// and c_r is linear in L, so at least its value at one end of the block (P
// raised by the margin, its error below 2^9 * 3u; past 2^9 it is capped,
// which only loosens it, and a row whose c may be below -2^9 is left out).
// Each row r then gives, for d_r - 1 >= 1/4,
//   f_r <= (sum over j != r of highest_j - c_r) / (d'_r - 1),
// and for every j != r, with the least value of (d'_r - 1) * f_r,
//   f_j >= c_r - sum over i != r, j of highest_i + (d'_r - 1) * lowest_r.
// Each bound holds for every profiting step given the earlier ones, starting
// from LimitFraction's limits; BOX_SLACK covers the roundings. A row with
// lowest > highest leaves no profiting step.
bool BoxFractions(const LeadRows& rows, const std::array<double, RUNNER_COUNT>& perDollarUp,
                  std::int64_t bottom, std::int64_t top, std::array<double, RUNNER_COUNT>& lowest,
                  std::array<double, RUNNER_COUNT>& highest) noexcept {
    std::array<double, RUNNER_COUNT> need{};
    std::array<bool, RUNNER_COUNT> binds{};
    for (int r = 0; r < rows.count; ++r) {
        const double most = std::max(static_cast<double>(top) * perDollarUp[r],
                                     static_cast<double>(bottom) * perDollarUp[r]);
        binds[r] = most < LARGEST_BOXED_NEED;
        need[r] = std::min(1.0 - most, LARGEST_BOXED_NEED) - BOX_SLACK;
    }
    // Stopping as soon as a row's limits cross keeps every limit in use
    // within [-2^-23, 1], which the slack's derivation needs.
    for (int round = 0; round < BOX_ROUNDS; ++round) {
        bool moved = false;
        for (int r = 0; r < rows.count; ++r) {
            if (!binds[r]) continue;
            double others = 0.0;  // the sum of highest over j != r
            for (int j = 0; j < rows.count; ++j) {
                if (j != r) others += highest[j];
            }
            const double excess = rows.dividend[r] - 1.0;  // d - 1 <= d' - 1
            if (excess >= BOXED_DIVIDEND_ABOVE_ONE) {
                // A negative numerator is divided by d - 1: d' - 1 is larger by
                // at most u * d, which the slack covers.
                const double bound = (others - need[r]) / excess + BOX_SLACK;
                if (bound < highest[r]) {
                    highest[r] = bound;
                    moved = true;
                    if (lowest[r] > highest[r]) return false;
                }
            }
            const double own = excess * lowest[r] - BOX_SLACK;  // <= (d' - 1) * f_r
            for (int j = 0; j < rows.count; ++j) {
                if (j == r) continue;
                const double bound = need[r] - (others - highest[j]) + own - BOX_SLACK;
                if (bound > lowest[j]) {
                    lowest[j] = bound;
                    moved = true;
                    if (lowest[j] > highest[j]) return false;
                }
            }
        }
        if (!moved) break;
    }
    return true;
}

// How a row's box limits become a residue window. False when no residue fits.
// Proof: rho is an integer, so rho <= x * D gives rho <= floor(x * D), at most
// trunc(fl(x * D)) + 1 since x * D < 2^24 rounds by less than 2^-29; likewise
// rho >= x * D gives rho >= trunc(fl(x * D)) - 1. A stake rounds up only when
// 1 - rho / D <= 2^-23 (LimitFraction), i.e. rho >= D - (D / 2^23 + 1), and
// then f < 0.
bool FitWindow(ResidueWindow& window, double lowest, double highest, bool mayRoundUp) noexcept {
    const std::int64_t d = window.denominator;
    const std::int64_t roundsUpFrom = d - (d >> 23) - 1;
    const bool negativeFits = mayRoundUp && lowest <= 0.0;
    if (highest < 0.0) {
        window.low = roundsUpFrom;
        window.high = d - 1;
        return negativeFits;
    }
    const std::int64_t high =
        highest >= 1.0
            ? d - 1
            : std::min(d - 1, static_cast<std::int64_t>(highest * static_cast<double>(d)) + 1);
    std::int64_t low = 0;
    if (lowest > 0.0)
        low = std::max<std::int64_t>(
            0, static_cast<std::int64_t>(lowest * static_cast<double>(d)) - 1);
    if (negativeFits) {
        low = roundsUpFrom <= high + 1 ? 0 : roundsUpFrom;  // wraps past D
        window.low = low;
        window.high = low == 0 ? d - 1 : high;
        return true;
    }
    window.low = low;
    window.high = high;
    return low <= high;
}

// The fraction box of the block of lead stakes ending at top, kept while the
// search stays inside that block.
class FractionBoxSkip {
public:
    explicit FractionBoxSkip(const LeadRows& rows) noexcept : rows_(rows) {
        applies_ = BoxesBook(rows);
        if (!applies_) return;
        const double rate = StakeRate(rows);
        double largest = 0.0;
        for (int i = 0; i < rows.count; ++i)
            largest = std::max(largest, rows.dividend[i] / rows.normalised[i]);
        const double margin = (largest + rate) * PER_DOLLAR_MARGIN;
        double steepest = 0.0;
        for (int i = 0; i < rows.count; ++i) {
            perDollarUp_[i] = (rows.dividend[i] / rows.normalised[i] - rate) + margin;
            steepest = std::max(steepest, std::fabs(perDollarUp_[i]));
            const FractionLimit limit = LimitFraction(rows.normalised[i]);
            startLowest_[i] = -limit.below;
            startHighest_[i] = 1.0 - limit.gap;
            mayRoundUp_[i] = limit.below > 0.0;
            window_[i] =
                rows.normalised[i] == 1.0 ? ResidueWindow{} : WindowFraction(rows.normalised[i]);
        }
        const double length = BOX_NEED_DRIFT / steepest;  // +inf when every P is 0
        blockLength_ = length >= static_cast<double>(LONGEST_BOX_BLOCK)
                           ? LONGEST_BOX_BLOCK
                           : std::max(SHORTEST_BOX_BLOCK, static_cast<std::int64_t>(length));
    }

    bool Applies() const noexcept { return applies_; }

    // Fraction box skip. Postcondition: every lead stake in (result, top]
    // fails, and result >= lowest - 1.
    // Proof: BoxFractions holds every profiting step of a block within its
    // box, FitWindow every fraction of the box within its row's residue
    // window. StepsDown moves to the nearest lead stake at or below whose
    // residue lies in that row's window, passing only lead stakes outside it;
    // the walk stops at the first lead stake inside every window or goes on to
    // the next block once it leaves this one.
    std::int64_t HighestCandidate(std::int64_t top, std::int64_t lowest) noexcept {
        std::int64_t leadStake = top;
        while (leadStake >= lowest) {
            if (!(leadStake >= blockBottom_ && leadStake <= blockTop_)) Build(leadStake, lowest);
            const std::int64_t found = empty_ ? blockBottom_ - 1 : WalkDown(leadStake);
            if (found >= blockBottom_) return found;
            leadStake = blockBottom_ - 1;
        }
        return leadStake;
    }

private:
    void Build(std::int64_t top, std::int64_t lowest) noexcept {
        blockTop_ = top;
        blockBottom_ = std::max(lowest, top - blockLength_ + 1);
        std::array<double, RUNNER_COUNT> lowestFraction = startLowest_;
        std::array<double, RUNNER_COUNT> highestFraction = startHighest_;
        empty_ = !BoxFractions(rows_, perDollarUp_, blockBottom_, blockTop_, lowestFraction,
                               highestFraction);
        windowCount_ = 0;
        for (int i = 0; i < rows_.count && !empty_; ++i) {
            if (window_[i].denominator == 0) continue;
            ResidueWindow window = window_[i];
            if (!FitWindow(window, lowestFraction[i], highestFraction[i], mayRoundUp_[i])) {
                empty_ = true;
            } else if (!(window.low == 0 && window.high == window.denominator - 1)) {
                fittedRow_[windowCount_] = i;
                fitted_[windowCount_++] = window;
            }
        }
        jointReady_ = !empty_ && windowCount_ >= 2 && PrepareJointWalk();
    }

    // Puts the two tightest windows first and walks them jointly.
    bool PrepareJointWalk() noexcept {
        const auto share = [this](int k) {
            return static_cast<double>(fitted_[k].Width()) /
                   static_cast<double>(fitted_[k].denominator);
        };
        for (int place = 0; place < 2; ++place) {
            int tightest = place;
            for (int k = place + 1; k < windowCount_; ++k) {
                if (share(k) < share(tightest)) tightest = k;
            }
            std::swap(fitted_[place], fitted_[tightest]);
            std::swap(fittedRow_[place], fittedRow_[tightest]);
        }
        if (share(0) * share(1) > JOINT_DENSEST) return false;
        const int row = fittedRow_[0];
        if (!hasStrides_[row]) {
            strides_[row] = RecordStrides(fitted_[0]);
            hasStrides_[row] = true;
        }
        listBottom_ = 1;
        listTop_ = 0;  // nothing listed yet
        return true;
    }

    // Postcondition: as WalkDown, the highest lead stake in [blockBottom_,
    // from] inside every window, or blockBottom_ - 1.
    // Proof: each list holds exactly its stretch's lead stakes inside every
    // window (WalkJointly), so its first member at or below from is the answer
    // when there is one; otherwise none lies in [listBottom_, from] and the
    // search goes on below. Every stretch ends at the current from, so they
    // cover the block without gaps; one of at most JOINT_HIT_CAPACITY lead
    // stakes always lists, so the halving ends, and each holds at least from.
    std::int64_t WalkJointlyDown(std::int64_t from) noexcept {
        while (from >= blockBottom_) {
            if (!(from >= listBottom_ && from <= listTop_)) {
                const Strides& strides = strides_[fittedRow_[0]];
                std::int64_t stretch = stretch_;
                for (;;) {
                    const std::int64_t bottom = std::max(blockBottom_, from - stretch + 1);
                    const std::int64_t stride = CheapestStride(strides, fitted_[0], from - bottom);
                    if (WalkJointly(fitted_, windowCount_, stride, bottom, from, hits_,
                                    hitCount_)) {
                        listBottom_ = bottom;
                        listTop_ = from;
                        break;
                    }
                    stretch = std::max<std::int64_t>(1, stretch / 2);
                }
                stretch_ = hitCount_ == 0               ? std::min(2 * stretch, LONGEST_BOX_BLOCK)
                           : hitCount_ > JOINT_FEW_HITS ? std::max<std::int64_t>(1, stretch / 2)
                                                        : stretch;
            }
            const std::int64_t* begin = hits_.data();
            const std::int64_t* end = begin + hitCount_;
            const std::int64_t* found =
                std::lower_bound(begin, end, from, std::greater<std::int64_t>());
            if (found != end) return *found;
            from = listBottom_ - 1;
        }
        return blockBottom_ - 1;
    }

    // The highest lead stake in [blockBottom_, from] inside every window, or
    // blockBottom_ - 1.
    std::int64_t WalkDown(std::int64_t from) noexcept {
        if (jointReady_) return WalkJointlyDown(from);
        std::int64_t leadStake = from;
        for (bool moved = true; moved;) {
            moved = false;
            for (int i = 0; i < windowCount_; ++i) {
                const std::int64_t steps = fitted_[i].StepsDown(leadStake);
                if (steps < 0 || leadStake - steps < blockBottom_) return blockBottom_ - 1;
                if (steps > 0) {
                    leadStake -= steps;
                    moved = true;
                }
            }
        }
        return leadStake;
    }

    const LeadRows& rows_;
    bool applies_ = false;
    std::array<double, RUNNER_COUNT> perDollarUp_{};
    std::array<double, RUNNER_COUNT> startLowest_{};
    std::array<double, RUNNER_COUNT> startHighest_{};
    std::array<bool, RUNNER_COUNT> mayRoundUp_{};
    std::array<ResidueWindow, RUNNER_COUNT> window_{};
    std::int64_t blockLength_ = SHORTEST_BOX_BLOCK;
    std::int64_t blockBottom_ = 1;
    std::int64_t blockTop_ = 0;  // no block yet
    bool empty_ = false;
    int windowCount_ = 0;
    std::array<ResidueWindow, RUNNER_COUNT> fitted_{};
    std::array<int, RUNNER_COUNT> fittedRow_{};
    std::array<Strides, RUNNER_COUNT> strides_;  // computed on a row's first joint walk
    std::array<bool, RUNNER_COUNT> hasStrides_{};
    bool jointReady_ = false;  // the block is walked jointly
    std::int64_t listBottom_ = 1;
    std::int64_t listTop_ = 0;  // hits_ lists [listBottom_, listTop_]
    std::int64_t stretch_ = FIRST_JOINT_STRETCH;
    int hitCount_ = 0;
    std::array<std::int64_t, JOINT_HIT_CAPACITY> hits_;  // filled up to hitCount_
};

// The longest period the shift tries. It evaluates a whole period of steps
// before it skips, so it is tried only once per that many failures.
constexpr std::int64_t LONGEST_PERIOD = 4096;
constexpr std::int64_t PERIOD_ATTEMPT_INTERVAL = 32;
// A period whose drops lie further than this from whole dollars breaks too
// soon to pay for its attempts.
constexpr double LARGEST_OFF_WHOLE = 1e-3;
constexpr double LARGEST_SHIFTED_RETURN = 0x1p50;  // keeps returns in binades of p <= 51

struct Period {
    std::int64_t length = 0;  // 0 when the book has no period worth shifting by
    std::array<std::int64_t, RUNNER_COUNT> stakeDrop{};
    std::array<std::int64_t, RUNNER_COUNT> returnDrop{};  // -1 where too large to shift
    std::int64_t totalDrop = 0;
    std::array<double, RUNNER_COUNT> stakeOffWhole{};   // P / n - e, about
    std::array<double, RUNNER_COUNT> returnOffWhole{};  // e * d - w, about
    // The rows by how near their return drop lies to a whole dollar: a failing
    // row is sought in this order, since its shift breaks least often.
    std::array<int, RUNNER_COUNT> byReturnOffWhole{};
};

// The period up to LONGEST_PERIOD whose drops lie nearest to whole dollars
// (the shortest of the nearest), so that the shifts break as seldom as
// possible; an exact one for the small denominators of round books (3.75 and
// 6.25 need 15 and 25). Every stake drop counts, but only the best return
// drop, since only one failing row's return needs to shift. Only speed depends
// on the choice.
Period FindPeriod(const LeadRows& rows) noexcept {
    Period best;
    double bestOffWhole = LARGEST_OFF_WHOLE;
    for (std::int64_t length = 1; length <= LONGEST_PERIOD; ++length) {
        Period period;
        period.length = length;
        double stakeOffWhole = 0.0;  // the largest distance of a stake drop from a whole dollar
        std::array<double, RUNNER_COUNT> returnOffWhole{};
        for (int i = 0; i < rows.count && stakeOffWhole < bestOffWhole; ++i) {
            const double stakeDrop = static_cast<double>(length) / rows.normalised[i];
            const double e = std::nearbyint(stakeDrop);
            const double returnDrop = e * rows.dividend[i];
            const double w = std::nearbyint(returnDrop);
            stakeOffWhole = std::max(stakeOffWhole, std::fabs(stakeDrop - e));
            returnOffWhole[i] = std::fabs(returnDrop - w);
            period.stakeOffWhole[i] = stakeDrop - e;
            period.returnOffWhole[i] = returnDrop - w;
            period.stakeDrop[i] = static_cast<std::int64_t>(e);
            period.returnDrop[i] = w < LARGEST_SHIFTED_RETURN ? static_cast<std::int64_t>(w) : -1;
            period.totalDrop += period.stakeDrop[i];
        }
        if (stakeOffWhole >= bestOffWhole) continue;
        auto& order = period.byReturnOffWhole;
        for (int i = 0; i < rows.count; ++i) {  // insertion sort of at most five rows
            int at = i;
            for (; at > 0 && returnOffWhole[order[at - 1]] > returnOffWhole[i]; --at) {
                order[at] = order[at - 1];
            }
            order[at] = i;
        }
        const double offWhole = std::max(stakeOffWhole, returnOffWhole[period.byReturnOffWhole[0]]);
        if (offWhole < bestOffWhole) {
            best = period;
            bestOffWhole = offWhole;
            if (offWhole == 0.0) break;
        }
    }
    return best;
}

// Keeps computed values, within u of the real ones, off a binade's ends.
constexpr double BINADE_EDGE = 0x1p-50;

// True when every real within the rounding of [low, high] lies in one binade
// [2^p, 2^(p+1)) with p <= 51.
bool WithinOneBinade(double low, double high) noexcept {
    if (!(low > 0.0)) return false;
    int exponent = 0;
    std::frexp(low, &exponent);  // low in [2^(exponent - 1), 2^exponent)
    return exponent - 1 <= 51 && low >= std::ldexp(1.0 + BINADE_EDGE, exponent - 1) &&
           high <= std::ldexp(1.0 - BINADE_EDGE, exponent);
}

// Postcondition: true only when, from lead stake top down to
// top - periods * P, every row's stake drops by exactly its e each period and
// row r's return by exactly its w.
// Proof: in a binade [2^p, 2^(p+1)) with p <= 51 the doubles are at most 1/2
// apart and each integer is one with an even last digit, so a real v there has
// trunc(fl(v)) = floor(v + 2^(p-53)). Within one binade a stake therefore
// drops by floor(P / n) or ceil(P / n) from L to L - P, and a return by
// floor(e * d) or ceil(e * d) from stake s to s - e: each drop is one of two
// neighbours, e (or w) one of them, and every drop is >= 0 (monotone). If the
// drops add up to periods * e, every one of them is e.
bool ShiftsByPeriod(const LeadRows& rows, const Period& period, std::int64_t top,
                    std::int64_t periods, int r) noexcept {
    detail::CountStep();
    const std::int64_t bottom = top - periods * period.length;
    for (int i = 0; i < rows.count; ++i) {
        const double n = rows.normalised[i];
        if (n == 1.0) continue;  // stakes the lead stake exactly; e = P
        const double high = static_cast<double>(top) / n;
        const double low = static_cast<double>(bottom) / n;
        const std::int64_t drop = detail::TruncateWide(high) - detail::TruncateWide(low);
        if (drop != periods * period.stakeDrop[i]) return false;
        if (drop != 0 && !WithinOneBinade(low, high)) return false;
    }
    const double d = rows.dividend[r];
    const double highStake = static_cast<double>(detail::RowStake(top, rows.normalised[r]));
    const double lowStake = static_cast<double>(detail::RowStake(bottom, rows.normalised[r]));
    const double high = highStake * d;
    const double low = lowStake * d;
    const std::int64_t drop = detail::TruncateWide(high) - detail::TruncateWide(low);
    if (drop != periods * period.returnDrop[r]) return false;
    return drop == 0 || (high < LARGEST_SHIFTED_RETURN && WithinOneBinade(low, high));
}

// How many periods down from the block at top every fraction the shift needs
// stays on one side of a whole dollar, each moving by its drop's distance from
// a whole dollar per period. Only an estimate: the shift checks it.
std::int64_t EstimatePeriodsBeforeBreak(const LeadRows& rows, const Period& period,
                                        std::int64_t top,
                                        const std::array<int, LONGEST_PERIOD>& failing) noexcept {
    double periods = 0x1p40;  // beyond any run: at most 2^31 lead stakes are searched
    const auto keep = [&periods](double fraction, double offWhole) {
        if (offWhole > 0.0) periods = std::min(periods, fraction / offWhole);
        if (offWhole < 0.0) periods = std::min(periods, (1.0 - fraction) / -offWhole);
    };
    for (std::int64_t i = 0; i < period.length; ++i) {
        const double lead = static_cast<double>(top - i);
        for (int j = 0; j < rows.count; ++j) {
            if (rows.normalised[j] == 1.0) continue;
            const double share = lead / rows.normalised[j];
            keep(share - std::floor(share), period.stakeOffWhole[j]);
        }
        const int r = failing[static_cast<std::size_t>(i)];
        const double returned = std::floor(lead / rows.normalised[r]) * rows.dividend[r];
        keep(returned - std::floor(returned), period.returnOffWhole[r]);
    }
    return static_cast<std::int64_t>(periods);
}

// Period shift. Postcondition: given that lead stake top fails, every lead
// stake above the result up to top fails (the result is top when the shift
// rules out nothing); lead stakes below lowest are never looked at.
// Proof: each lead stake of the top period fails on some row r with w_r >= E.
// While ShiftsByPeriod holds, the step at L - k * P is the one at L with every
// stake moved by its e, the total by E and row r's return by w_r, so r's
// profit R_r - T changes by E - w_r <= 0 each period: it keeps failing. Once a
// drop differs it differs in every longer run, so whether the shift holds for
// a number of periods changes only once and the last run that holds is a
// search.
std::int64_t SkipByPeriod(const LeadRows& rows, const Period& period, std::int64_t top,
                          std::int64_t lowest) noexcept {
    const std::int64_t length = period.length;
    const std::int64_t blockBottom = top - length + 1;
    if (blockBottom - length < lowest) return top;
    std::array<int, LONGEST_PERIOD> failing{};  // a failing row with w >= E per lead stake
    for (std::int64_t i = 0; i < length; ++i) {
        const BetRowFigures figures = CountedRows(rows, top - i);
        int chosen = -1;
        for (int k = 0; k < rows.count && chosen < 0; ++k) {
            const int r = period.byReturnOffWhole[static_cast<std::size_t>(k)];
            if (figures.returns[r] <= figures.total && period.returnDrop[r] >= period.totalDrop) {
                chosen = r;
            }
        }
        if (chosen < 0) return top;
        failing[static_cast<std::size_t>(i)] = chosen;
    }
    const auto shifts = [&](std::int64_t periods) {
        if (periods == 0) return true;
        for (std::int64_t i = 0; i < length; ++i) {
            if (!ShiftsByPeriod(rows, period, top - i, periods,
                                failing[static_cast<std::size_t>(i)])) {
                return false;
            }
        }
        return true;
    };
    const std::int64_t most = (blockBottom - lowest) / length;
    // Any number of periods for which the shift holds will do. The estimate
    // usually holds; when it does not, a little less or halving finds one.
    std::int64_t good = std::min(most, EstimatePeriodsBeforeBreak(rows, period, top, failing));
    if (good > 0 && !shifts(good)) {
        good -= good / 64 + 1;
        while (good > 0 && !shifts(good)) good /= 2;
    }
    // Every lead stake from blockBottom - good * P up to top fails.
    return good == 0 ? top : blockBottom - good * length - 1;
}

}  // namespace

void CalculateBetStakes(const RunnerSheet& sheet, const StakeBasis&, StakeResult& result) noexcept {
    if (!detail::StartMode(sheet, result)) return;
    const float lowest = FindLowestDividend(sheet);
    const auto normalised = NormaliseDividends(sheet, lowest);
    const LeadRows rows = detail::CollectLeadRows(sheet, normalised);
    const std::int64_t amount = sheet.amount;
    result.succeeded = false;

    // Every step the scan accepts has T <= amount, so a need above it fails all.
    const double need = LeastProfitableTotal(rows);
    if (static_cast<double>(amount) < need) return;

    const auto total = [&rows](std::int64_t leadStake) { return CountedTotal(rows, leadStake); };
    const double rate = StakeRate(rows);
    const auto guessFor = [rate](std::int64_t limit, std::int64_t lo, std::int64_t hi) {
        return detail::LeadEstimate((static_cast<double>(limit) + 0.5) / rate, lo, hi);
    };

    // Monotone: the lead stakes from 1 up whose total is at most the amount
    // form one run, so the scan's first step within the amount is its top.
    const std::int64_t top =
        detail::LargestLeadWithTotalAtMost(total, amount, 1, amount, guessFor(amount, 1, amount));
    if (top < 1) return;
    std::int64_t leadStake = top;
    CandidateLeads range{1, top};
    Period period;
    std::int64_t failures = 0;
    std::int64_t nextAttempt = PERIOD_ATTEMPT_INTERVAL;
    FractionBoxSkip boxSkip(rows);
    detail::lattice::RelaxationSkip relaxation(rows);
    while (leadStake >= range.lowest) {
        const BetStep step = CountedStep(rows, leadStake);
        // Monotone: every lower lead stake has a total at most this one.
        if (static_cast<double>(step.total) < need) return;
        if (step.lowestReturn > step.total) {
            detail::CompleteFromStep(sheet, normalised, leadStake, result);
            return;
        }
        ++failures;
        if (failures == 1) {  // most sheets take their top; the bounds wait for a failure
            range = ProfitableLeadStakes(rows, top);
            if (range.highest < leadStake) {
                leadStake = range.highest;
                continue;
            }
        }
        // The relaxation (docs/search-bound.md): outside its ranges every step fails.
        if (failures >= BOX_FROM) {
            const std::int64_t below = relaxation.HighestCandidate(leadStake - 1, range.lowest);
            if (below < leadStake - 1 || relaxation.StepsOneByOne()) {
                leadStake = below;
                continue;
            }
        }
        // A long run of failures is where the period shift pays for itself. An
        // attempt costs a period of steps, so one that skips nothing waits that
        // many failures before the next; one that skips is tried again at once.
        if (failures == PERIOD_ATTEMPT_INTERVAL) period = FindPeriod(rows);
        if (period.length != 0 && failures >= nextAttempt) {
            const std::int64_t below = SkipByPeriod(rows, period, leadStake, range.lowest);
            const bool skipped = below < leadStake;
            nextAttempt =
                failures + (skipped ? 1 : std::max(PERIOD_ATTEMPT_INTERVAL, period.length));
            if (skipped) {
                leadStake = below;
                continue;
            }
        }
        if (failures >= BOX_FROM && boxSkip.Applies()) {
            const std::int64_t below = boxSkip.HighestCandidate(leadStake - 1, range.lowest);
            if (below < leadStake - 1) {
                leadStake = below;
                continue;
            }
        }
        // Monotone: below this lead stake the row with the lowest return
        // returns at most lowestReturn, so it profits only where
        // T <= lowestReturn - 1; every lead stake between fails on that row.
        const std::int64_t limit = step.lowestReturn - 1;
        leadStake = detail::LargestLeadWithTotalAtMost(total, limit, 1, leadStake - 1,
                                                       guessFor(limit, 1, leadStake - 1));
    }
}

}  // namespace stakecalc
