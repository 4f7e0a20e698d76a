#include "fraction_box.h"

#include <cmath>

#include "fraction_bound.h"
#include "shortcut_switch.h"

namespace stakecalc::detail::bet {

namespace {

// The box is used only where every dividend lies in [1, 2^16]: then every
// value it handles stays below 2^18 in size (|c| is capped at 2^9).
constexpr double LARGEST_BOXED_DIVIDEND = 0x1p16;
constexpr double LARGEST_BOXED_SHORTFALL = 0x1p9;
// A bound takes at most a dozen roundings of values below 2^18, each within
// 2^-35, and a division by d - 1 >= 1/4 (BOXED_DIVIDEND_ABOVE_ONE) that at most
// quadruples them; d' - 1 for d - 1 moves a term by u * d <= 2^-37. All of it
// stays below 2^-28, so widening each bound by 2^-27 keeps it on its safe side.
constexpr double BOX_SLACK = 0x1p-27;
constexpr double BOXED_DIVIDEND_ABOVE_ONE = 0.25;
// A few rounds of tightening reach what more would give (BOX_ROUNDS: 24 rounds
// in place of 8 change the walk by 0.02 % on the off-even books, and take 20 %
// longer). Where the tied fractions tighten the box as well, 3 rounds took 11
// to 16 % fewer instructions on the slowest tied books (`bet 2050384932
// 0x1.c1acbap+2 0x1.c1acc8p+2 0x1.c1acaep+2 0x1.bec08cp+0`: 113 to 96
// million), where untied books need the 8 (`bet 275772832 0x1.169f1ap+2
// 0x1.6b041ep+2 0x1.958bdcp+3 0x1.2840e6p+1 0x1.8168bap+3`: 12 to 90 million
// at 3). Only speed depends on them.
constexpr int TIED_BOX_ROUNDS = 3;
// Only speed depends on the block length: short enough that each c moves by
// little across a block (BOX_SHORTFALL_DRIFT), long enough that blocks are few.
// Books whose only ties are near ties (TiedFractions, q = 1) keep blocks four
// times shorter (NEAR_TIE_SHORTFALL_DRIFT): at 2^-8 for every book, even books
// of small whole dividends built a box per 16,383 lead stakes (`bet 2019188556
// 0x1.800012p+1 0x1.7ffff6p+1 0x1.8p+2 0x1.7ffff8p+2`: 21,377 boxes, 124
// million instructions; 45 million at 2^-6), while at 2^-6 near-tied rows let
// through a candidate every few hundred lead stakes where the shorter blocks'
// boxes were empty (`bet 1882431473 0x1.20a0c2p+2 0x1.20a0d4p+2 0x1.20a0bap+2
// 0x1.7e5612p+1`: 26 million instructions at 2^-8, 157 at 2^-6).
constexpr double BOX_SHORTFALL_DRIFT = 0x1p-6;
constexpr double NEAR_TIE_SHORTFALL_DRIFT = 0x1p-8;
constexpr std::int64_t SHORTEST_DRIFT_BLOCK = 1 << 10;
constexpr std::int64_t LONGEST_DRIFT_BLOCK = 1 << 26;
// A block twice as long as the last is walked when its windows let through at
// most this many times the share of the base length's; the walk's cost per
// block, not per lead stake, is what long blocks save. Only speed depends on it.
constexpr double LONG_BLOCK_SHARE = 4.0;
// A long box whose windows leave fewer lead stakes than this to expect inside
// is kept whatever its share; a block of the length kept before may let
// through this many times the last box's share (Build). Only speed depends
// on them.
constexpr double FEW_CANDIDATES = 0x1p-10;
constexpr double KEPT_LENGTH_SHARE = 64.0;
constexpr std::int64_t LONGEST_GROWTH_WAIT = 63;
// A long block walked jointly that has given this many candidates gives way
// to the base length (HighestCandidate): on `bet 1020798962 0x1.45d3cep+2
// 0x1.45d3b2p+2 0x1.45d3aep+2 0x1.45d3b8p+2 0x1.2aa30cp+2` a kept block of
// 429,088 lead stakes held a candidate every 12. Only speed depends on it.
constexpr int LONG_BLOCK_CANDIDATES = 64;
// A long box that its share would refuse is kept when the row-by-row walk
// gets through it without a candidate within this many rounds: on even books
// near-tied rows' windows look wide but sit between the residues' classes, and
// one solve shows it (`bet 2010077024 0x1.000008p+2 0x1.00001p+2 0x1.ffffep+1
// 0x1.fffff6p+1`: 16,085 boxes, 2,808 so). A longer trial, or one of the
// joint walk, whose stretch may cover the whole block, doubled the walk's
// moves on off-even and near-tied books. Only speed depends on it.
constexpr std::int64_t EMPTY_TRIAL_ROUNDS = 2;

// Below this denominator a row's fraction is followed exactly: D < 2^24 keeps
// every product in LeastMultiplierInWindow below 2^49.
constexpr std::int64_t LARGEST_WINDOW_DENOMINATOR = 1 << 24;
// Below this denominator a window holds exactly the residues its limits
// allow: one more either side is a third of the row where D = 3 (a dividend
// three times the lowest, as 8.13 beside 2.71), and on `bet 157772563
// 0x1.cead38p+3 0x1.ebfdcp+2 0x1.5b3adap+1 0x1.046c24p+3 0x1.9de97cp+1` that
// row's window held all three residues where its limits allowed one. Above
// it a residue either side moves a window's share by 2^-12 at most; fitted
// exactly there too, rows of equal shares traded places in the joint walk's
// choice, and 23 of 627 sheets took 5 to 41 % more instructions, 28 as much
// less. Only speed depends on it.
constexpr std::int64_t EXACT_FIT_DENOMINATOR = 1 << 12;
constexpr double FIT_ROOM = 0x1p-20;

bool BoxesBook(const LeadRows& rows) noexcept {
    for (int i = 0; i < rows.count; ++i) {
        if (!(rows.dividend[i] >= 1.0 && rows.dividend[i] <= LARGEST_BOXED_DIVIDEND)) return false;
    }
    return rows.count >= 2;
}

// One round of BoxFractions for row r; false when a row's limits cross.
bool TightenByRow(const LeadRows& rows, int r, double shortfall,
                  std::array<double, RUNNER_COUNT>& floor,
                  std::array<double, RUNNER_COUNT>& ceiling, bool& moved) noexcept {
    double others = 0.0;  // the sum of ceiling over j != r
    for (int j = 0; j < rows.count; ++j) {
        if (j != r) others += ceiling[j];
    }
    const double excess = rows.dividend[r] - 1.0;  // d - 1 <= d' - 1
    if (excess >= BOXED_DIVIDEND_ABOVE_ONE) {
        // A negative numerator is divided by d - 1: d' - 1 is larger by at
        // most u * d, which the slack covers.
        const double bound = (others - shortfall) / excess + BOX_SLACK;
        if (bound < ceiling[r]) {
            ceiling[r] = bound;
            moved = true;
            if (floor[r] > ceiling[r]) return false;
        }
    }
    const double own = excess * floor[r] - BOX_SLACK;  // <= (d' - 1) * f_r
    for (int j = 0; j < rows.count; ++j) {
        if (j == r) continue;
        const double bound = shortfall - (others - ceiling[j]) + own - BOX_SLACK;
        if (bound > floor[j]) {
            floor[j] = bound;
            moved = true;
            if (floor[j] > ceiling[j]) return false;
        }
    }
    return true;
}

}  // namespace

ResidueWindow WindowFraction(double normalised) noexcept {
    ResidueWindow window;
    if (normalised == 1.0 || !(normalised < static_cast<double>(LARGEST_WINDOW_DENOMINATOR)))
        return window;
    const OddPower split = SplitOdd(normalised);
    // n = odd * 2^exponent below 2^24: an integer D = n when exponent >= 0,
    // else D = odd and A = 2^-exponent (at most 2^24, since n >= 1).
    const std::int64_t denominator =
        split.exponent >= 0 ? static_cast<std::int64_t>(normalised) : split.odd;
    if (denominator < 2) return window;
    std::int64_t multiplier = 1 % denominator;
    for (int i = split.exponent; i < 0; ++i) multiplier = multiplier * 2 % denominator;
    window.multiplier = multiplier;
    window.denominator = denominator;
    return window;
}

// Proof: rho is an integer, so rho <= x * D gives rho <= floor(x * D), at most
// trunc(fl(x * D)) + 1 since x * D < 2^24 rounds by less than 2^-29; likewise
// rho >= x * D gives rho >= trunc(fl(x * D)) - 1. Below EXACT_FIT_DENOMINATOR
// x * D < 2^12, and fl(x * D) and its sum with FIT_ROOM = 2^-20 each round by
// less than 2^-40, so floor(fl(x * D) + 2^-20) >= floor(x * D) and
// ceil(fl(x * D) - 2^-20) <= ceil(x * D). A stake rounds up only when
// 1 - rho / D <= 2^-23 (LimitFraction), i.e. rho >= D - (D / 2^23 + 1), and
// then f < 0.
bool FitWindow(ResidueWindow& window, double floor, double ceiling, bool mayRoundUp) noexcept {
    const std::int64_t d = window.denominator;
    const std::int64_t roundsUpFrom = d - (d >> 23) - 1;
    const bool negativeFits = mayRoundUp && floor <= 0.0;
    if (ceiling < 0.0) {
        window.low = roundsUpFrom;
        window.high = d - 1;
        return negativeFits;
    }
    const bool exact = d < EXACT_FIT_DENOMINATOR;
    // The highest residue at most x * D and the lowest at least x * D, or
    // one past them.
    const auto atMost = [d, exact](double x) {
        const double residues = x * static_cast<double>(d);
        return exact ? static_cast<std::int64_t>(std::floor(residues + FIT_ROOM))
                     : static_cast<std::int64_t>(residues) + 1;
    };
    const auto atLeast = [d, exact](double x) {
        const double residues = x * static_cast<double>(d);
        return exact ? static_cast<std::int64_t>(std::ceil(residues - FIT_ROOM))
                     : static_cast<std::int64_t>(residues) - 1;
    };
    const std::int64_t high = ceiling >= 1.0 ? d - 1 : std::min(d - 1, atMost(ceiling));
    std::int64_t low = 0;
    if (floor > 0.0) low = std::max<std::int64_t>(0, atLeast(floor));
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

// Proof: as in the fraction bound, row r profits only if
//   sum over j != r of f_j - (d'_r - 1) * f_r >= c_r = 1 - L * P_r,
// and c_r is linear in L, so at least its value at one end of the block (P
// raised by the margin, its error below 2^9 * 3u; past 2^9 it is capped,
// which only loosens it, and a row whose c may be below -2^9 is left out).
// Each row r then gives, for d_r - 1 >= 1/4,
//   f_r <= (sum over j != r of ceiling_j - c_r) / (d'_r - 1),
// and for every j != r, with the least value of (d'_r - 1) * f_r,
//   f_j >= c_r - sum over i != r, j of ceiling_i + (d'_r - 1) * floor_r.
// Each bound holds for every profiting step given the earlier ones, starting
// from LimitFraction's limits; BOX_SLACK covers the roundings. A row with
// floor > ceiling leaves no profiting step.
BlockShortfalls ShortfallsOver(const std::array<double, RUNNER_COUNT>& perDollarUp, int rowCount,
                               std::int64_t bottom, std::int64_t top) noexcept {
    BlockShortfalls shortfalls;
    for (int r = 0; r < rowCount; ++r) {
        const double most = std::max(static_cast<double>(top) * perDollarUp[r],
                                     static_cast<double>(bottom) * perDollarUp[r]);
        shortfalls.binds[r] = most < LARGEST_BOXED_SHORTFALL;
        shortfalls.shortfall[r] = std::min(1.0 - most, LARGEST_BOXED_SHORTFALL) - BOX_SLACK;
    }
    return shortfalls;
}

bool BoxFractions(const LeadRows& rows, const BlockShortfalls& shortfalls,
                  std::array<double, RUNNER_COUNT>& floor,
                  std::array<double, RUNNER_COUNT>& ceiling, int rounds) noexcept {
    // Stopping as soon as a row's limits cross keeps every limit in use
    // within [-2^-23, 1], which the slack's derivation needs.
    for (int round = 0; round < rounds; ++round) {
        bool moved = false;
        for (int r = 0; r < rows.count; ++r) {
            if (shortfalls.binds[r] &&
                !TightenByRow(rows, r, shortfalls.shortfall[r], floor, ceiling, moved))
                return false;
        }
        if (!moved) break;
    }
    return true;
}

std::array<double, RUNNER_COUNT> PerDollarUp(const LeadRows& rows) noexcept {
    const double rate = StakeRate(rows);
    double largest = 0.0;
    for (int i = 0; i < rows.count; ++i)
        largest = std::max(largest, rows.dividend[i] / rows.normalised[i]);
    const double margin = (largest + rate) * PER_DOLLAR_MARGIN;
    std::array<double, RUNNER_COUNT> up{};
    for (int i = 0; i < rows.count; ++i)
        up[i] = (rows.dividend[i] / rows.normalised[i] - rate) + margin;
    return up;
}

FractionBoxWalk::FractionBoxWalk(const LeadRows& rows) noexcept
    : rows_(rows), tiedFractions_(rows), sumWindows_(rows, window_) {
    applies_ = BoxesBook(rows);
    if (!applies_) return;
    perDollarUp_ = PerDollarUp(rows);
    double steepest = 0.0;
    for (int i = 0; i < rows.count; ++i) {
        steepest = std::max(steepest, std::fabs(perDollarUp_[i]));
        const FractionLimit limit = LimitFraction(rows.normalised[i]);
        startFloor_[i] = -limit.below;
        startCeiling_[i] = 1.0 - limit.gap;
        mayRoundUp_[i] = limit.below > 0.0;
        window_[i] = WindowFraction(rows.normalised[i]);
    }
    const bool onlyNearTies = tiedFractions_.Applies() && !tiedFractions_.FollowsMultiples();
    const double drift = onlyNearTies ? NEAR_TIE_SHORTFALL_DRIFT : BOX_SHORTFALL_DRIFT;
    const double length = drift / steepest;  // +inf when every P is 0
    blockLength_ = length >= static_cast<double>(LONGEST_DRIFT_BLOCK)
                       ? LONGEST_DRIFT_BLOCK
                       : std::max(SHORTEST_DRIFT_BLOCK, static_cast<std::int64_t>(length));
}

// Proof: BoxFractions holds every profiting step of a block within its box,
// FitWindow every fraction of the box within its row's residue window.
// WalkDown reaches the first lead stake at or below its start inside every
// window (row by row or jointly), passing only lead stakes outside one; the
// walk goes on to the next block once it leaves this one.
std::int64_t FractionBoxWalk::HighestCandidate(std::int64_t top, std::int64_t least,
                                               std::int64_t moves) noexcept {
    stopped_ = false;
    std::int64_t leadStake = top;
    while (leadStake >= least) {
        if (!(leadStake >= blockBottom_ && leadStake <= blockTop_)) Build(leadStake, least);
        const std::int64_t found = empty_ ? blockBottom_ - 1 : WalkDown(leadStake, moves);
        if (found < blockBottom_) {
            leadStake = blockBottom_ - 1;
            continue;
        }
        // On tied books, whose budget is short, a walk that spent it has
        // found no candidate, and the block may still double: counted as one,
        // it kept every block of `bet 2113087366 0x1.400002p+1 0x1.3ffffep+1
        // 0x1.400004p+2` at the base length (1,553 boxes; 15 so, and 24 with
        // the longer budget). Off-even books stop seldom, and longer blocks
        // there cost up to a third more.
        if (stopped_ && Tied()) return found;
        if (BlockSize() <= blockLength_) {
            // A block of the base length walked jointly that has given one
            // candidate still lets the next double: on near-tied books the
            // candidates lie a block or so apart, each failing by a dollar,
            // and a box per candidate was most of the cost (`bet 1522878500
            // 0x1.40c872p+2 0x1.40c87ap+2 0x1.40c884p+2 0x1.3ed51ep+1`: 108.6
            // to 84.4 million instructions; books of four rows near 4 pay up
            // to 14 %).
            if (joint_) ++blockCandidates_;
            if (!joint_ || blockCandidates_ > 1) blockGaveCandidate_ = true;
            return found;
        }
        blockGaveCandidate_ = true;
        // A long block walked jointly goes on below its candidates while they
        // are few: the joint walk's cost is per stretch more than per
        // candidate, and a box per candidate cost off-even books a third of
        // their time. Past LONG_BLOCK_CANDIDATES the block is looser than its
        // share said (tied rows drifting apart across it), and the base
        // length's box takes over as below.
        if (stopped_) return found;
        if (joint_ && ++blockCandidates_ <= LONG_BLOCK_CANDIDATES) {
            // On tied books such a block still lets the next double: near
            // ties' candidates lie as far apart in it as in one of the base
            // length, and a box per base length was most of their cost (`bet
            // 1522878500 ...`: 8,384 to 5,650 boxes, 87 to 66 million
            // instructions). Off-even books list more returns in longer
            // blocks (`bet 1752690669 0x1.f903bcp+2 0x1.39fa0ap+3
            // 0x1.531534p+3 0x1.93736cp+1 0x1.63d5b8p+1`: 26 to 33 million so).
            blockGaveCandidate_ = !Tied();
            return found;
        }
        // Walked row by row, a long block rules out what lies above its first
        // candidate; below it the tighter box of a block of the base length
        // takes over.
        BuildBlock(found, least, blockLength_);
        leadStake = found;
    }
    return leadStake;
}

// A box rules out what it rules out whatever the block's length (the
// shortfalls are taken at its ends), so after a block with no candidate the
// next is tried twice as long. A long box is kept when it is empty, when its
// windows leave fewer than FEW_CANDIDATES lead stakes to expect, or when they
// let through at most LONG_BLOCK_SHARE times the share of lead stakes of the
// last box of the base length (built for the comparison when there is none
// yet), or when the row-by-row walk gets through it without a candidate in a
// couple of rounds (WalksThroughEmpty); it is left at its first candidate.
// Runs of empty or candidate-free blocks then cost about log k boxes, any
// other block at most three. A long box that is refused (near-tied rows: a
// partner whose drift moves by more than 1 across the block drops out of the
// tied fractions) gives way to the length kept before it when it doubled
// that, else to the base length, and the next doubling waits 1, 3, 7, ... up
// to LONGEST_GROWTH_WAIT blocks, the length staying. Only speed depends on it.
void FractionBoxWalk::Build(std::int64_t top, std::int64_t least) noexcept {
    const std::int64_t last = BlockSize();
    const bool lastKept = blockTop_ != 0 && !empty_;  // a box that was not empty
    const double lastShare = lastKept ? CandidateShare() : 0.0;
    std::int64_t length = blockLength_;
    if (blockTop_ != 0 && (empty_ || !blockGaveCandidate_)) {
        const bool grow = empty_ || growthWait_ == 0;
        if (!grow) --growthWait_;
        length = grow ? std::min(2 * last, LONGEST_DRIFT_BLOCK) : last;
    }
    blockGaveCandidate_ = false;
    BuildBlock(top, least, length);
    if (baseShare_ < 0.0 && !empty_ && length > blockLength_) {
        const double longShare = CandidateShare();
        BuildBlock(top, least, blockLength_);
        if (!empty_ && longShare <= LONG_BLOCK_SHARE * baseShare_) BuildBlock(top, least, length);
        return;
    }
    // A doubling is held to the base length's share; a block of the length
    // kept before, while a doubling waits, to KEPT_LENGTH_SHARE times that
    // box's (shares of near-even books double from block to block, but the
    // windows of a long block can widen a thousandfold from one to the next).
    const bool doubled = lastKept && length > last;
    const double kept = KEPT_LENGTH_SHARE * std::max(baseShare_, lastShare);
    if (Keeps(doubled ? LONG_BLOCK_SHARE * baseShare_ : kept) || WalksThroughEmpty()) {
        if (doubled) growthBackoff_ = 0;
        return;
    }
    if (doubled && last > blockLength_) {
        BuildBlock(top, least, last);
        // The length kept before, at the new top, may be looser too.
        if (!Keeps(kept)) BuildBlock(top, least, blockLength_);
    } else {
        BuildBlock(top, least, blockLength_);
    }
    growthBackoff_ = std::min(2 * growthBackoff_ + 1, LONGEST_GROWTH_WAIT);
    growthWait_ = growthBackoff_;
}

// Whether the row-by-row walk shows within EMPTY_TRIAL_ROUNDS that no lead
// stake of the long block just built lies inside every window. Only speed
// depends on it: the block is walked again as any other (counting it empty
// instead let the next blocks grow past what their boxes hold tightly: `bet
// 2010077024 ...` took 7,526 boxes so, 2,808 now).
bool FractionBoxWalk::WalksThroughEmpty() noexcept {
    if (empty_ || joint_ || BlockSize() <= blockLength_) return false;
    std::int64_t rounds = EMPTY_TRIAL_ROUNDS;
    const bool none = WalkDown(blockTop_, rounds) < blockBottom_ && !stopped_;
    stopped_ = false;
    return none;
}

// Whether the block just built is kept: empty, of the base length, with
// fewer than FEW_CANDIDATES lead stakes to expect, or letting through at most
// the share most.
bool FractionBoxWalk::Keeps(double most) const noexcept {
    const std::int64_t size = BlockSize();
    if (empty_ || size <= blockLength_) return true;
    const double share = CandidateShare();
    return share * static_cast<double>(size) <= FEW_CANDIDATES || share <= most;
}

// The share of lead stakes inside every fitted window, were the windows
// independent: an estimate of the walk's work per lead stake.
double FractionBoxWalk::CandidateShare() const noexcept {
    double share = 1.0;
    for (int i = 0; i < windowCount_; ++i) {
        if (!IsSumWindow(fittedId_[i])) share *= fitted_[i].Share();
    }
    return share;
}

bool FractionBoxWalk::Tied() const noexcept {
    return tiedFractions_.Applies() && Uses(Shortcut::BetTiedFractions);
}

void FractionBoxWalk::BuildBlock(std::int64_t top, std::int64_t least,
                                 std::int64_t length) noexcept {
    CountBox();
    blockCandidates_ = 0;
    roundsSinceCandidate_ = 0;
    blockTop_ = top;
    blockBottom_ = std::max(least, top - length + 1);
    std::array<double, RUNNER_COUNT> floor = startFloor_;
    std::array<double, RUNNER_COUNT> ceiling = startCeiling_;
    const BlockShortfalls shortfalls =
        ShortfallsOver(perDollarUp_, rows_.count, blockBottom_, blockTop_);
    const bool tied = Tied();
    const int rounds = tied ? TIED_BOX_ROUNDS : BOX_ROUNDS;
    empty_ = !BoxFractions(rows_, shortfalls, floor, ceiling, rounds);
    bool tiedRows = false;
    if (!empty_ && tied) {
        empty_ = !tiedFractions_.Tighten(blockBottom_, blockTop_, shortfalls, floor, ceiling,
                                         tiedRows) ||
                 !BoxFractions(rows_, shortfalls, floor, ceiling, rounds);
    }
    windowCount_ = 0;
    for (int i = 0; i < rows_.count && !empty_; ++i) {
        if (window_[i].denominator == 0) continue;
        ResidueWindow window = window_[i];
        if (!FitWindow(window, floor[i], ceiling[i], mayRoundUp_[i])) {
            empty_ = true;
        } else if (!(window.low == 0 && window.high == window.denominator - 1)) {
            fittedId_[windowCount_] = i;
            fitted_[windowCount_++] = window;
        }
    }
    // Rows tied in the block move together: a window on their sum cuts what
    // their own windows cut already, and costs the walk a window. A near tie
    // that drifts apart across the block ties nothing, and the sum windows
    // stay (`bet 1460674714 0x1.e8af5cp+3 0x1.44dbfap+3 0x1.063f88p+3
    // 0x1.9f8a4ep+0 0x1.46c672p+3`, alphas 2^-10 apart in blocks of 62,100:
    // 180,730 steps and 347 million instructions without them, 21,159 and 27
    // million with them).
    if (!empty_ && !tiedRows && Uses(Shortcut::BetSumWindows)) {
        windowCount_ = sumWindows_.Fit(blockBottom_, blockTop_, shortfalls, floor, ceiling, fitted_,
                                       fittedId_, windowCount_);
    }
    joint_ = !empty_ &&
             jointWalk_.Prepare(fitted_, fittedId_, windowCount_,
                                Tied() ? JointWalk::Densest::TIED : JointWalk::Densest::UNTIED);
    for (int i = 0; i < windowCount_ && !joint_; ++i)
        steppedMoves_[i] = fitted_[i].SteppedMoves(fitted_[i].DownStep());
    if (!empty_ && length == blockLength_) baseShare_ = CandidateShare();
}

// Speed only. The joint walk's share test takes windows that let through
// their product as independent ones; windows of dividends near whole parts
// of one small total line up with the residues' cycles and may hold a
// candidate seldom however wide they are. On `bet 1071007018 0x1.d8001cp+1
// 0x1.799984p+2 0x1.f77768p+1 0x1.3aaaap+4 0x1.f77782p+1` (near 59/16,
// 59/10, 59/15, 59/3 and 59/15) a window of 0.029 moving by 13/16 of D a lead
// stake and three of 0.54 were walked row by row, 16 lead stakes a round:
// 1,693,653 walk moves, 336 million instructions; 14,727 and 45 million so.
// At 64 and 256 rounds 47 and 59 million; even books of small whole
// dividends took up to 10 % more at 32 and 12 % at 64.
constexpr std::int64_t ROUNDS_BEFORE_JOINT = 32;

// The highest lead stake in [blockBottom_, from] inside every window, or
// blockBottom_ - 1: each StepsIntoWithin moves to the nearest lead stake at or
// below inside that row's window, until one is inside all of them. A
// row-by-row walk that spends its moves stops where it is (WalkBudget's claim);
// one that has gone ROUNDS_BEFORE_JOINT rounds without a candidate goes on
// jointly from where it is, whatever its windows' shares (both walks pass
// only lead stakes outside a window).
// Each window's residue is carried from the lead stake it was last worked out
// at, rho(L - k) = rho(L) + k * DownStep mod D, one division in place of
// Residue's two: k is below the longest block, 2^26, and DownStep below 2^31
// (SUM_WINDOW_MODULUS), so the product stays below 2^57.
std::int64_t FractionBoxWalk::WalkDown(std::int64_t from, std::int64_t& moves) noexcept {
    if (joint_) {
        const std::int64_t found =
            jointWalk_.Down(fitted_, windowCount_, blockBottom_, from, moves);
        stopped_ = moves < 0;
        return found;
    }
    assert(BlockSize() <= LONGEST_DRIFT_BLOCK);
    std::array<std::int64_t, MOST_WINDOWS> residue;
    std::array<std::int64_t, MOST_WINDOWS> residueAt;
    for (int i = 0; i < windowCount_; ++i) {
        residue[i] = fitted_[i].Residue(from);
        residueAt[i] = from;
    }
    std::int64_t leadStake = from;
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 0; i < windowCount_; ++i) {
            const ResidueWindow& window = fitted_[i];
            if (residueAt[i] != leadStake) {
                residue[i] = (residue[i] + (residueAt[i] - leadStake) * window.DownStep()) %
                             window.denominator;
                residueAt[i] = leadStake;
            }
            const std::int64_t steps = window.StepsIntoWithin(
                residue[i], window.DownStep(), leadStake - blockBottom_, steppedMoves_[i]);
            if (steps < 0) return blockBottom_ - 1;
            if (steps > 0) {
                leadStake -= steps;
                moved = true;
            }
        }
        if (moved && --moves <= 0) {
            stopped_ = true;
            return leadStake;
        }
        if (moved && ++roundsSinceCandidate_ == ROUNDS_BEFORE_JOINT &&
            jointWalk_.Prepare(fitted_, fittedId_, windowCount_, JointWalk::Densest::ANY)) {
            joint_ = true;
            return WalkDown(leadStake, moves);
        }
    }
    roundsSinceCandidate_ = 0;
    return leadStake;
}

std::int64_t FractionBox::Next(const BetSearch& search, const BetFailure& failure) noexcept {
    FractionBoxWalk* walk = walk_.get();
    // The box waits for a long run (LongRunBegun): most sheets take one of
    // their first steps, and the period shift settles near-even books in
    // fewer steps than the box's walk takes (5.0000005/4.9999995/... at 2^31:
    // 0.3 ms against 40 ms).
    if (walk == nullptr && LongRunBegun(failure) && Uses(Shortcut::BetFractionBox)) {
        walk = &walk_.Build(rows_);
        budget_.Build(Uses(Shortcut::BetWalkBudget), walk->Tied());
    }
    if (walk == nullptr || !walk->Applies()) return failure.leadStake;
    WalkBudget& budget = *budget_.get();
    std::int64_t below =
        walk->HighestCandidate(failure.leadStake - 1, search.least, budget.Moves());
    if (walk->Stopped()) {
        below = budget.Stopped(below, returnJump_.Next(search, failure));
    } else {
        budget.Finished();
    }
    return below < failure.leadStake - 1 ? below : failure.leadStake;
}

}  // namespace stakecalc::detail::bet
