#include "period_shift.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "shortcut_switch.h"

namespace stakecalc::detail::bet {

namespace {

// A long run of failures is where the shift pays for itself. An attempt costs
// a period of steps, so one that skips nothing waits that many failures (at
// least this many) before the next; one that pays is tried again at once.
constexpr std::int64_t PERIOD_ATTEMPT_INTERVAL = 32;
// Attempts that skip nothing, more than IDLE_BEFORE_BACKOFF in a row, double
// the wait each, up to 2^LONGEST_BACKOFF times: on near-tied books the shift
// seldom pays once the box runs (`bet 2050384932 0x1.c1acbap+2 0x1.c1acc8p+2
// 0x1.c1acaep+2 0x1.bec08cp+0`: 36,000 of its 91,000 steps went to attempts,
// 3 of which paid). Near-whole books may pay again soon after an idle one
// (`bet 2129328552 0x1.3ffffep+2 0x1.400002p+2 ...`: doubling from the first
// took it from 17 to 27 million instructions), so the first two wait as
// before. An attempt whose skip the rest of the search outpaced IDLE_OUTPACED
// times over counts as one that skips nothing: on four near ties near 6.2 and
// a closing row (period 20) class shifts of 1,280 steps passed some 300 lead
// stakes a step against 62,000 a failure for the rest, each waited only the
// 32 failures of one that skipped something, and they took 248,000 of the
// sheet's 282,000 steps (`bet 1582871643 0x1.8e37e6p+2 0x1.8e37eep+2
// 0x1.8e37dcp+2 0x1.8e37d2p+2 0x1.66680cp+1`: 165 million instructions, 70
// now). At OUTPACED times over, even books of small whole dividends took up
// to 24 % more. Only speed depends on them.
constexpr std::int64_t IDLE_BEFORE_BACKOFF = 2;
constexpr double IDLE_OUTPACED = 32.0;
constexpr std::int64_t LONGEST_BACKOFF = 6;
// An attempt evaluates a period of steps to find the failing rows and a period
// more for each run it tries. It is tried again at once when it passed at
// least this many lead stakes per step it evaluated, or at least as many as
// the rest of the search passed per failure while the shift last waited
// (near-even books of near-whole dividends: the shift a few a step, the
// fraction box fewer); otherwise it waits as one that skips nothing does, and
// the rest of the search is timed over the wait (near-tied books: the shift
// 4 to 22 a step, the box thousands). Every REMEASURE_EVERY-th retry of the
// second kind waits anyway, so that the box, which starts only after
// thousands of failures, is timed too; a retry of the first kind waits every
// REMEASURE_HIGH-th time, and whenever the rest of the search was timed
// OUTPACED times faster (two near ties and a closing row near 1.2: the shift
// about 100 a step, the box thousands). Only speed depends on these.
constexpr std::int64_t LEAST_PAYING_YIELD = 64;
constexpr std::int64_t REMEASURE_EVERY = 8;
constexpr std::int64_t REMEASURE_HIGH = 32;
constexpr double OUTPACED = 4.0;
// Up to this period each class of lead stakes modulo P is shifted on its own
// (the class shift), the highest not yet ruled out first, for up to
// CLASS_SHIFT_STEPS failing steps per class in an attempt. A skip of the
// whole period ends at the first break of any class; a class's own run ends
// only at its own. On even books of small whole dividends each nudged (period
// 8 or 24) that took `bet 1419689860 0x1.ffffeep+1 0x1.80001cp+1
// 0x1.fffffap+2 0x1.7ffff2p+4 0x1.ffffe8p+1` from 108 to 24 million
// instructions. Near-tied books have longer periods, whose classes' runs are
// a few dozen periods each either way; shifting those by class (up to 256)
// took up to 25 times as long. The class shift starts only with the long run
// (LongRunBegun), as the relaxation does, which it would otherwise keep from
// starting: an attempt is one failure however far it goes, and on two near
// ties and a closing row (period 57) it passed some 186 lead stakes a step,
// enough to be tried again at once, where the relaxation ends the sheet soon
// after it starts (`bet 1821515578 0x1.acd0dep+3 0x1.acd0dcp+3
// 0x1.2ce90cp+0`: 5,446,039 steps, 0.3 s, against 34,126). The relaxation
// now counts the shift's steps toward its start as well, but from the 32nd
// failure on the class shift still cost four near ties near 6 and a closing
// row three times the steps (`bet 926302318 ...`, below: 59,137 to 197,815).
// Only speed depends on them.
constexpr std::int64_t LONGEST_CLASS_SHIFT_PERIOD = 64;
constexpr std::int64_t CLASS_SHIFT_STEPS = 32;
// The rest of the search is timed again, with a wait, at the first attempt
// once the long run has begun, when the relaxation and the box have
// started: timed before them only, at a lead stake or two a failure, four near ties near 6
// and a closing row kept up class shifts of 3,777 steps each that passed
// about 700 lead stakes a step, where the box passes thousands a failure
// (`bet 926302318 0x1.8234ccp+2 0x1.8234dap+2 0x1.8234d4p+2 0x1.8234dep+2
// 0x1.7ba97ap+1`: 168,439 steps, 154,691 of them the shift's, and 93
// million instructions; 54,672 and 30 million so, and 19,682 and 19 million
// since the class shift and the box start with the long run). Tied books near 4, whose
// shift paid, took up to a third more (14 to 19 million). Only speed depends
// on it.
// A period whose drops lie further than this from whole dollars breaks too
// soon to pay for its attempts.
constexpr double LARGEST_OFF_WHOLE = 1e-3;
constexpr double LARGEST_SHIFTED_RETURN = 0x1p50;  // keeps returns in binades of p <= 51
// Keeps computed values, within u of the real ones, off a binade's ends.
constexpr double BINADE_EDGE = 0x1p-50;
// An estimate of the periods before a break that does not hold is off by the
// rounding of the drifts it divides by, a small share of it: backing off by
// 1/64 of it usually holds, and halving after that always ends. Only speed
// depends on it.
constexpr std::int64_t ESTIMATE_BACKOFF = 64;

// One candidate period's drops, and the largest distance of a stake drop from
// a whole dollar (measured only until it reaches bestOffWhole).
double MeasurePeriod(const LeadRows& rows, std::int64_t length, double bestOffWhole, Period& period,
                     std::array<double, RUNNER_COUNT>& returnOffWhole) noexcept {
    period.length = length;
    double stakeOffWhole = 0.0;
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
    return stakeOffWhole;
}

}  // namespace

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
        std::array<double, RUNNER_COUNT> returnOffWhole{};
        const double stakeOffWhole =
            MeasurePeriod(rows, length, bestOffWhole, period, returnOffWhole);
        if (stakeOffWhole >= bestOffWhole) continue;
        auto& order = period.byReturnOffWhole;
        for (int i = 0; i < rows.count; ++i) {  // insertion sort of at most five rows
            int at = i;
            for (; at > 0 && returnOffWhole[order[at - 1]] > returnOffWhole[i]; --at) {
                order[at] = order[at - 1];
            }
            order[at] = i;
        }
        const double offWhole = std::max(stakeOffWhole, returnOffWhole[order[0]]);
        if (offWhole < bestOffWhole) {
            best = period;
            bestOffWhole = offWhole;
            if (offWhole == 0.0) break;
        }
    }
    return best;
}

namespace {

// True when every real within the rounding of [low, high] lies in one binade
// [2^p, 2^(p+1)) with p <= 51. False for a low too small to be normal, which
// only passes the shift over. Called once per lead stake of each run it
// checks, so the binade is read from the bits rather than through frexp.
bool WithinOneBinade(double low, double high) noexcept {
    if (!(low >= 0x1p-1000 && low < 0x1p52)) return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &low, sizeof bits);
    bits &= 0xfff0'0000'0000'0000u;  // sign and exponent: 2^p
    double binade = 0.0;
    std::memcpy(&binade, &bits, sizeof binade);
    return low >= binade * (1.0 + BINADE_EDGE) && high <= 2.0 * binade * (1.0 - BINADE_EDGE);
}

// Whether every return of a stake from lowStake up to highStake, times d,
// lies in one binade with p <= 51 below LARGEST_SHIFTED_RETURN, or the stake
// does not move.
bool ReturnsWithinOneBinade(double lowStake, double highStake, double d) noexcept {
    return lowStake == highStake ||
           (highStake * d < LARGEST_SHIFTED_RETURN && WithinOneBinade(lowStake * d, highStake * d));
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
    CountStep();
    const std::int64_t bottom = top - periods * period.length;
    for (int i = 0; i < rows.count; ++i) {
        const double n = rows.normalised[i];
        if (n == 1.0) continue;  // stakes the lead stake exactly; e = P
        const double high = static_cast<double>(top) / n;
        const double low = static_cast<double>(bottom) / n;
        const std::int64_t drop = TruncateWide(high) - TruncateWide(low);
        if (drop != periods * period.stakeDrop[i]) return false;
        if (drop != 0 && !WithinOneBinade(low, high)) return false;
    }
    const double d = rows.dividend[r];
    const double highStake = static_cast<double>(RowStake(top, rows.normalised[r]));
    const double lowStake = static_cast<double>(RowStake(bottom, rows.normalised[r]));
    const std::int64_t drop = TruncateWide(highStake * d) - TruncateWide(lowStake * d);
    return drop == periods * period.returnDrop[r] && ReturnsWithinOneBinade(lowStake, highStake, d);
}

using FailingRows = std::array<int, LONGEST_PERIOD>;  // a failing row per lead stake of a period

// How many periods down from the lead stakes top, top - 1, ..., top - count + 1
// every fraction the shift needs stays on one side of a whole dollar, each
// moving by its drop's distance from a whole dollar per period (failingAt(i)
// is the row that fails at top - i). Only an estimate: the shift checks it.
template <typename FailingAt>
std::int64_t EstimatePeriodsBeforeBreak(const LeadRows& rows, const Period& period,
                                        std::int64_t top, std::int64_t count,
                                        FailingAt failingAt) noexcept {
    double periods = 0x1p40;  // beyond any run: at most 2^31 lead stakes are searched
    const auto keep = [&periods](double fraction, double offWhole) {
        if (offWhole > 0.0) periods = std::min(periods, fraction / offWhole);
        if (offWhole < 0.0) periods = std::min(periods, (1.0 - fraction) / -offWhole);
    };
    for (std::int64_t i = 0; i < count; ++i) {
        const double lead = static_cast<double>(top - i);
        for (int j = 0; j < rows.count; ++j) {
            if (rows.normalised[j] == 1.0) continue;
            const double share = lead / rows.normalised[j];
            keep(share - std::floor(share), period.stakeOffWhole[j]);
        }
        const int r = failingAt(i);
        const double returned = std::floor(lead / rows.normalised[r]) * rows.dividend[r];
        keep(returned - std::floor(returned), period.returnOffWhole[r]);
    }
    return static_cast<std::int64_t>(periods);
}

// A row failing at leadStake whose return drops by at least the total (w >=
// E), sought in the order of byReturnOffWhole, with its margin R_r - T (<= 0);
// row -1 when there is none (or the step profits). Evaluates the step.
struct FailingRow {
    int row = -1;
    std::int64_t margin = 0;
};

FailingRow FindFailingRow(const LeadRows& rows, const Period& period,
                          std::int64_t leadStake) noexcept {
    const BetRowFigures figures = CountedRows(rows, leadStake);
    for (int k = 0; k < rows.count; ++k) {
        const int r = period.byReturnOffWhole[static_cast<std::size_t>(k)];
        if (figures.returns[r] <= figures.total && period.returnDrop[r] >= period.totalDrop) {
            return {r, figures.returns[r] - figures.total};
        }
    }
    return {};
}

// FindFailingRow's row for each of the lead stakes top, ..., top - count + 1;
// false when one has none.
bool FindFailingRows(const LeadRows& rows, const Period& period, std::int64_t top,
                     std::int64_t count, int* failing) noexcept {
    for (std::int64_t i = 0; i < count; ++i) {
        const int chosen = FindFailingRow(rows, period, top - i).row;
        if (chosen < 0) return false;
        failing[i] = chosen;
    }
    return true;
}

// The estimate when the shift holds for it, else a count it holds for: the
// estimate less 1/64 of it, then halved until one holds (0 always does).
template <typename Holds>
std::int64_t HoldingCount(std::int64_t estimate, Holds holds) noexcept {
    std::int64_t good = estimate;
    if (good > 0 && !holds(good)) {
        good -= good / ESTIMATE_BACKOFF + 1;
        while (good > 0 && !holds(good)) good /= 2;
    }
    return good;
}

struct Skip {
    std::int64_t below = 0;  // the next lead stake that may profit
    std::int64_t steps = 0;  // what the attempt evaluated, in steps
};

// Postcondition: given that lead stake top fails, every lead stake above the
// result up to top fails (the result is top when the shift rules out
// nothing); lead stakes below least are never looked at.
// Proof: each lead stake of the top period fails on some row r with w_r >= E.
// While ShiftsByPeriod holds, the step at L - k * P is the one at L with every
// stake moved by its e, the total by E and row r's return by w_r, so r's
// profit R_r - T changes by E - w_r <= 0 each period: it keeps failing. Once a
// drop differs it differs in every longer run, so whether the shift holds for
// a number of periods changes only once and the last run that holds is a
// search.
Skip SkipByPeriod(const LeadRows& rows, const Period& period, std::int64_t top,
                  std::int64_t least) noexcept {
    const std::int64_t length = period.length;
    const std::int64_t blockBottom = top - length + 1;
    Skip skip{top, 0};
    if (blockBottom - length < least) return skip;
    FailingRows failing;
    skip.steps = length;
    if (!FindFailingRows(rows, period, top, length, failing.data())) return skip;
    const auto shifts = [&](std::int64_t periods) {
        if (periods == 0) return true;
        for (std::int64_t i = 0; i < length; ++i) {
            ++skip.steps;
            if (!ShiftsByPeriod(rows, period, top - i, periods,
                                failing[static_cast<std::size_t>(i)])) {
                return false;
            }
        }
        return true;
    };
    const std::int64_t most = (blockBottom - least) / length;
    // Any number of periods for which the shift holds will do.
    std::int64_t good = std::min(
        most, EstimatePeriodsBeforeBreak(rows, period, top, length, [&failing](std::int64_t i) {
            return failing[static_cast<std::size_t>(i)];
        }));
    good = HoldingCount(good, shifts);
    // Every lead stake from blockBottom - good * P up to top fails.
    if (good > 0) skip.below = blockBottom - good * length - 1;
    return skip;
}

// The most periods, up to most, by which the step at leadStake, failing on
// row r, is shown to keep failing (ShiftsByPeriod); each check is a step.
std::int64_t PeriodsThatFail(const LeadRows& rows, const Period& period, std::int64_t leadStake,
                             int r, std::int64_t most, std::int64_t& steps) noexcept {
    const auto shifts = [&](std::int64_t periods) {
        ++steps;
        return ShiftsByPeriod(rows, period, leadStake, periods, r);
    };
    return HoldingCount(std::min(most, EstimatePeriodsBeforeBreak(rows, period, leadStake, 1,
                                                                  [r](std::int64_t) { return r; })),
                        shifts);
}

}  // namespace

// Postcondition: true only when every lead stake leadStake - j * P, 0 <= j <=
// periods, fails, given the step at leadStake failing on row r by margin =
// R_r - T <= 0.
// Proof: within one binade each stake drops by floor(P / n) or ceil(P / n) a
// period (ShiftsByPeriod), so over j periods row i's stake drops by j * e_i +
// x_i(j), x_i(j) of one sign and growing in size with j: |x_i(j)| <=
// |x_i(periods)|. Within one binade of returns R(s) = floor(s * d + c) for a
// constant c, so row r's return drops by at least floor(D * d_r) > D * d_r - 1
// where its stake drops by D. The total drops by j * E plus the x_i(j). So at
// L - j * P, 1 <= j <= periods,
//   R_r - T < margin + 1 + j * (E - e_r * d_r) + sum over i != r of x_i(j)
//             + x_r(j) * (1 - d_r),
// each x_i(j), i != r, at most max(0, x_i(periods)), the last term at most
// max(0, x_r(periods) * (1 - d_r)) as x_r(j) lies between 0 and
// x_r(periods), and j * (E - e_r * d_r) at most its larger value at j = 1
// and j = periods. Where that bound is at most
// 1, R_r - T <= 0 and the row still fails. The real terms are exact products
// and differences of small integers and floats; MARGIN_ROOM covers the
// rounding of their sum, which can only make the test stricter.
constexpr double MARGIN_ROOM = 0x1p-40;

bool FailsByMargin(const LeadRows& rows, const Period& period, std::int64_t leadStake, int r,
                   std::int64_t margin, std::int64_t periods) noexcept {
    CountStep();
    const std::int64_t bottom = leadStake - periods * period.length;
    std::int64_t whole = margin;  // with each other row's extra drops
    std::int64_t ownExtra = 0;
    for (int i = 0; i < rows.count; ++i) {
        const double n = rows.normalised[i];
        if (n == 1.0) continue;  // stakes the lead stake exactly; e = P
        const double high = static_cast<double>(leadStake) / n;
        const double low = static_cast<double>(bottom) / n;
        if (!WithinOneBinade(low, high)) return false;
        const std::int64_t extra =
            TruncateWide(high) - TruncateWide(low) - periods * period.stakeDrop[i];
        if (i == r) {
            ownExtra = extra;
        } else if (extra > 0) {
            whole += extra;
        }
    }
    const double d = rows.dividend[r];
    const double highStake = static_cast<double>(RowStake(leadStake, rows.normalised[r]));
    const double lowStake = static_cast<double>(RowStake(bottom, rows.normalised[r]));
    if (!ReturnsWithinOneBinade(lowStake, highStake, d)) return false;
    const double perPeriod =
        static_cast<double>(period.totalDrop) - static_cast<double>(period.stakeDrop[r]) * d;
    const double drift = std::max(perPeriod, static_cast<double>(periods) * perPeriod);
    const double own = std::max(0.0, static_cast<double>(ownExtra) * (1.0 - d));
    const double real = drift + own + (std::fabs(drift) + own) * MARGIN_ROOM;
    return static_cast<double>(whole) + real <= 0.0;
}

namespace {

// Speed only. A class's run ends where any row's fraction comes round; where
// its row fails by a few dollars the next crossings cannot make it profit,
// and FailsByMargin carries the class past them, the count doubled while it
// holds. On books whose shares are whole parts of one small total, with no
// answer, the classes' runs are a few hundred periods between crossings:
// `bet 1560033185 0x1.80001p+0 0x1.05d15cp+2 0x1.dfffeep+3 0x1.67ffe2p+5 0`
// (near 45/30, 45/11, 45/3, 45/1) took 233,231 steps and 97.6 million
// instructions, now 51.4; `bet 1570495665 0x1.a0001ap+5 0x1.4cccd4p+3
// 0x1.ffffep+0 0x1.4ccce6p+1 0` 75.9 to 31.8; even books of small whole
// dividends up to two fifths less. Tried on rows failing by 1, the attempts
// seldom held and near ties of four rows near 4 took up to half as much
// again; from 2 such books take up to 38 % more (`bet 2029868363
// 0x1.00001cp+2 0x1p+2 0x1.ffffep+1 0x1.ffffeep+1` 18.1 to 25.0 million).
constexpr std::int64_t LEAST_SHORTFALL_CARRIED = 2;

// Postcondition: as SkipByPeriod's, for a period of at most
// LONGEST_CLASS_SHIFT_PERIOD.
// Proof: SkipByPeriod's argument holds for each lead stake on its own: a step
// at L failing on a row r with w_r >= E keeps failing at L - k * P for every
// k up to a count for which ShiftsByPeriod holds, and for every k up to one
// for which FailsByMargin holds. So each class modulo P keeps
// the highest of its lead stakes not yet shown to fail, every lead stake of
// the class above it (up to top) failing; it starts at the class's lead stake
// in the top period. The highest of them is evaluated: if it fails on such a
// row, its class moves below the periods shown. The result is the highest
// lead stake of any class not shown to fail, so every one above it fails, and
// no lead stake below least is evaluated (each count is at most
// (L - least) / P).
Skip ShiftClassesByPeriod(const LeadRows& rows, const Period& period, std::int64_t top,
                          std::int64_t least) noexcept {
    const std::int64_t length = period.length;
    assert(length <= LONGEST_CLASS_SHIFT_PERIOD && top <= std::numeric_limits<std::int32_t>::max());
    Skip skip{top, 0};
    if (top - 2 * length + 1 < least) return skip;
    // Per class, the highest lead stake not yet shown to fail.
    std::array<std::int32_t, LONGEST_CLASS_SHIFT_PERIOD> highest{};
    for (std::int64_t i = 0; i < length; ++i) {
        highest[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(top - i);
    }
    for (std::int64_t event = 0; event < CLASS_SHIFT_STEPS * length; ++event) {
        const auto c = std::max_element(highest.begin(), highest.begin() + length);
        const std::int64_t leadStake = *c;
        if (leadStake < least) break;
        ++skip.steps;
        const FailingRow failing = FindFailingRow(rows, period, leadStake);
        if (failing.row < 0) break;
        const std::int64_t most = (leadStake - least) / length;
        std::int64_t good = PeriodsThatFail(rows, period, leadStake, failing.row, most, skip.steps);
        const bool carried = failing.margin <= -LEAST_SHORTFALL_CARRIED;
        for (std::int64_t k = 2 * good + 2; carried && k <= most; k *= 2) {
            ++skip.steps;
            if (!FailsByMargin(rows, period, leadStake, failing.row, failing.margin, k)) break;
            good = k;
        }
        *c = static_cast<std::int32_t>(std::max(leadStake - (good + 1) * length, least - 1));
    }
    skip.below = *std::max_element(highest.begin(), highest.begin() + length);
    return skip;
}

}  // namespace

std::int64_t PeriodShift::Next(const BetSearch& search, const BetFailure& failure) noexcept {
    if (!Uses(Shortcut::BetPeriodShift)) return failure.leadStake;
    if (!sought_) {
        if (failure.count < PERIOD_ATTEMPT_INTERVAL) return failure.leadStake;
        period_ = FindPeriod(search.rows);
        sought_ = true;
        nextAttempt_ = failure.count;
    }
    if (period_.length == 0 || failure.count < nextAttempt_) return failure.leadStake;
    // The rest of the search was last timed before the relaxation and the box
    // started; it is timed again once they run.
    if (!retimed_ && LongRunBegun(failure) && !waiting_) {
        Wait(failure, failure.leadStake);
        retimed_ = true;
        return failure.leadStake;
    }
    if (waiting_) {  // a wait lasts at least PERIOD_ATTEMPT_INTERVAL failures
        // Before the retiming the pace is the last wait's; from it on, that
        // of every wait since. The waits that follow a class shift's stop
        // can be slow ones: on four near ties near 12 and a closing row
        // (period 8) some measured 170 lead stakes a failure where the others
        // measured about 80,000, and each such let the shift go on for eight
        // more attempts of 512 steps (`bet 1132715428 0x1.7ff592p+3
        // 0x1.7ff5a8p+3 0x1.7ff59cp+3 0x1.7ff5bp+3 0x1.80053p+0`: 169,318
        // steps, 84 million instructions; now 34,254 and 27). Even books of
        // small whole dividends, whose shift pays, take up to 11 % more.
        waitedLeads_ += waitFrom_ - failure.leadStake;
        waitedFailures_ += failure.count - waitCount_;
        waiting_ = false;
    }
    const Skip skip =
        period_.length <= LONGEST_CLASS_SHIFT_PERIOD && LongRunBegun(failure) &&
                Uses(Shortcut::BetClassShift)
            ? ShiftClassesByPeriod(search.rows, period_, failure.leadStake, search.least)
            : SkipByPeriod(search.rows, period_, failure.leadStake, search.least);
    spent_ += skip.steps;
    const std::int64_t passed = failure.leadStake - skip.below;
    // An attempt that passed something evaluated at least a period.
    const double pace =
        passed > 0 ? static_cast<double>(passed) / static_cast<double>(skip.steps) : 0.0;
    idleAttempts_ = passed > 0 && !Outpaces(IDLE_OUTPACED, pace) ? 0 : idleAttempts_ + 1;
    if (Pays(passed, skip.steps, pace)) {
        nextAttempt_ = failure.count + 1;
    } else {
        Wait(failure, skip.below);
    }
    return skip.below;
}

bool PeriodShift::Pays(std::int64_t passed, std::int64_t steps, double pace) noexcept {
    if (passed <= 0) return false;
    if (passed >= LEAST_PAYING_YIELD * steps) {
        return !Outpaces(OUTPACED, pace) && ++highRetries_ % REMEASURE_HIGH != 0;
    }
    const double others = OthersPace();
    return others > 0.0 && pace >= others && ++pacedRetries_ % REMEASURE_EVERY != 0;
}

double PeriodShift::OthersPace() const noexcept {
    return waitedFailures_ == 0
               ? 0.0
               : static_cast<double>(waitedLeads_) / static_cast<double>(waitedFailures_);
}

void PeriodShift::Wait(const BetFailure& failure, std::int64_t from) noexcept {
    const std::int64_t backoff =
        std::clamp<std::int64_t>(idleAttempts_ - IDLE_BEFORE_BACKOFF, 0, LONGEST_BACKOFF);
    nextAttempt_ = failure.count + (std::max(PERIOD_ATTEMPT_INTERVAL, period_.length) << backoff);
    waiting_ = true;
    waitFrom_ = from;
    waitCount_ = failure.count;
    // Until the retiming the rest's pace is the last wait's alone; from its
    // wait on, every wait's adds up.
    if (!retimed_) waitedLeads_ = waitedFailures_ = 0;
}

}  // namespace stakecalc::detail::bet
