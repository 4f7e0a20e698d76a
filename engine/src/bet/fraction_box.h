// Fraction box (docs/bet-search.md, "Fraction box"): the stakes' fractions
// any profiting step of a block of lead stakes needs, and the lead stakes
// whose fractions lie in it, found without visiting the others.
#pragma once

#include "bet_search.h"
#include "deferred.h"
#include "joint_walk.h"
#include "return_jump.h"
#include "sum_windows.h"
#include "tied_fractions.h"
#include "walk_budget.h"

namespace stakecalc::detail::bet {

// A row's multiplier and denominator: n = D / A with A and D coprime, D below
// 2^24; denominator 0 for n = 1 and where D is larger (not followed).
ResidueWindow WindowFraction(double normalised) noexcept;

// How a row's box limits floor <= f <= ceiling become a residue window of its
// multiplier and denominator (below 2^24): every residue whose fraction, or
// (where the stake may round up) whose fraction less 1, lies within the limits
// is inside. False when no residue fits.
bool FitWindow(ResidueWindow& window, double floor, double ceiling, bool mayRoundUp) noexcept;

// P_r = d'_r / n_r - C raised by PER_DOLLAR_MARGIN, for every row.
std::array<double, RUNNER_COUNT> PerDollarUp(const LeadRows& rows) noexcept;

// The row conditions' lower bounds over the block [bottom, top].
BlockShortfalls ShortfallsOver(const std::array<double, RUNNER_COUNT>& perDollarUp, int rowCount,
                               std::int64_t bottom, std::int64_t top) noexcept;

// Postcondition: every lead stake L of the block [bottom, top] that
// shortfalls are of whose step profits has each fraction f_j within the box,
// floor_j <= f_j <= ceiling_j, given limits that held already (LimitFraction's
// at the start), for a book BoxesBook accepts; false when no lead stake there
// profits. It tightens in at most rounds rounds; only speed depends on how
// many (fraction_box.cpp, TIED_BOX_ROUNDS).
inline constexpr int BOX_ROUNDS = 8;
bool BoxFractions(const LeadRows& rows, const BlockShortfalls& shortfalls,
                  std::array<double, RUNNER_COUNT>& floor,
                  std::array<double, RUNNER_COUNT>& ceiling, int rounds = BOX_ROUNDS) noexcept;

// The box of the block of lead stakes being searched, kept while the search
// stays inside that block.
class FractionBoxWalk {
public:
    explicit FractionBoxWalk(const LeadRows& rows) noexcept;

    bool Applies() const noexcept { return applies_; }

    // Postcondition: every lead stake in (result, top] fails, and result >=
    // least - 1. The walk stops early (Stopped()) once it has spent moves:
    // rounds over the windows, or stretches listed by the joint walk.
    std::int64_t HighestCandidate(std::int64_t top, std::int64_t least,
                                  std::int64_t moves = WalkBudget::UNLIMITED) noexcept;
    bool Stopped() const noexcept { return stopped_; }
    // The book's rows are tied (tied_fractions.h), and that shortcut is used.
    bool Tied() const noexcept;

private:
    void Build(std::int64_t top, std::int64_t least) noexcept;
    void BuildBlock(std::int64_t top, std::int64_t least, std::int64_t length) noexcept;
    std::int64_t BlockSize() const noexcept { return blockTop_ - blockBottom_ + 1; }
    double CandidateShare() const noexcept;
    bool Keeps(double most) const noexcept;
    bool WalksThroughEmpty() noexcept;
    std::int64_t WalkDown(std::int64_t from, std::int64_t& moves) noexcept;

    const LeadRows& rows_;
    bool applies_ = false;
    std::array<double, RUNNER_COUNT> perDollarUp_{};
    std::array<double, RUNNER_COUNT> startFloor_{};  // the fraction limits before any block
    std::array<double, RUNNER_COUNT> startCeiling_{};
    std::array<bool, RUNNER_COUNT> mayRoundUp_{};
    Windows window_{};                 // each row's multiplier and denominator
    std::int64_t blockLength_ = 0;     // over which each shortfall drifts by little
    bool blockGaveCandidate_ = false;  // the walk found a candidate in this block
    double baseShare_ = -1.0;         // CandidateShare of the last non-empty box of the base length
    std::int64_t growthBackoff_ = 0;  // blocks to wait after the next long box is refused
    std::int64_t growthWait_ = 0;     // blocks left to wait before trying a long one
    std::int64_t blockBottom_ = 1;
    std::int64_t blockTop_ = 0;  // no block yet
    bool empty_ = false;
    int windowCount_ = 0;
    Windows fitted_{};
    WindowIds fittedId_{};
    std::array<std::int64_t, MOST_WINDOWS> steppedMoves_{};  // each fitted window's SteppedMoves
    bool joint_ = false;                                     // the block is walked jointly
    int blockCandidates_ = 0;                // candidates the joint walk has given in this block
    std::int64_t roundsSinceCandidate_ = 0;  // of the row-by-row walk in this block
    bool stopped_ = false;
    JointWalk jointWalk_;
    TiedFractions tiedFractions_;
    SumWindows sumWindows_;
};

class FractionBox {
public:
    FractionBox(const LeadRows& rows, const ReturnJump& returnJump) noexcept
        : rows_(rows), returnJump_(returnJump) {}
    std::int64_t Next(const BetSearch& search, const BetFailure& failure) noexcept;

private:
    const LeadRows& rows_;
    const ReturnJump& returnJump_;
    Deferred<WalkBudget> budget_;     // built with the walk
    Deferred<FractionBoxWalk> walk_;  // built on the failure that first needs it
};

}  // namespace stakecalc::detail::bet
