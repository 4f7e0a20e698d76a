// Walk budget: how far the fraction box walks before the return jump is
// asked as well. On even books of small near-whole dividends each
// window lets a third of the lead stakes through and their common points are
// rare, so the box walks some 30 lead stakes a move while one failing step
// lets the return jump skip thousands (bet 1985869695 0x1.00000cp+2 ...:
// 2.4 s walking, 31 ms without the box); on off-even books it is the other
// way round.
//
// Claim: the box may stop its walk after any number of moves at the lead
// stake it has reached, p, and the search may go on from min(p, J), J the
// return jump's answer, without passing a step that profits.
// Proof: each move of the walk passes only lead stakes outside one row's
// window, which fail (the box's claim), so every lead stake in (p, from]
// fails; the return jump's claim covers (J, from]; min(p, J) is the lower
// end of their union. The budget decides only how often the jump is asked:
// halved while the jump reaches lower than the walk, doubled while the walk
// reaches lower or finds its lead stake within the budget. A budget counts
// rounds over the windows of a row-by-row walk and stretches of a joint one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace stakecalc::detail::bet {

class WalkBudget {
public:
    // Only speed depends on these. A walk stopped early hands the next
    // failing step to the period shift and the jump, which settle the even
    // books above; widest budgets of 2^6, 2^10 and 2^16 rounds left that sheet
    // at 0.17, 1.3 and 2.7 s, and 16 costs the off-even books a fifth more
    // steps and no time. On books whose rows are tied (tied_fractions.h, the
    // even books of small whole dividends) the period shift and the jump pay
    // sooner: 4 there took the slowest from 126 to 137 million instructions
    // to 85 to 101 (`bet 2085588891 0x1.80001cp+1 0x1.7ffff2p+1 0x1.1fffeap+2
    // 0x1.20000ep+3` 126.0 to 86.9); the off-even books, which have no ties,
    // lost up to a third at 4.
    static constexpr std::int64_t LEAST = 2;
    static constexpr std::int64_t MOST = 16;
    static constexpr std::int64_t MOST_TIED = 4;
    static constexpr std::int64_t UNLIMITED = std::numeric_limits<std::int64_t>::max();
    // A widest budget that streaks of stops at which the jump does not pass
    // the walk doubled, on books of near ties only, took `bet 928686126
    // 0x1.9246d6p+2 0x1.9246c4p+2 0x1.9246dap+2 0x1.9246cap+2 0x1.600394p+1`
    // from 117 to 84 million instructions; since long row-by-row walks go on
    // jointly (fraction_box.cpp, ROUNDS_BEFORE_JOINT) it takes 37 with them
    // or without, and without them near ties of four rows near 4 take up to
    // a third less (`bet 1826780935 0x1.00001p+2 ...` 22.9 to 15.7).

    // Starts at the widest budget, MOST_TIED on a book whose rows are tied.
    WalkBudget(bool used, bool tied) noexcept
        : most_(tied ? MOST_TIED : MOST), moves_(used ? most_ : UNLIMITED), used_(used) {}

    std::int64_t Moves() const noexcept { return moves_; }

    // After a walk that stopped at walked (budget spent) against the jump's
    // answer jumped; returns the lower of the two.
    std::int64_t Stopped(std::int64_t walked, std::int64_t jumped) noexcept {
        if (jumped < walked) {
            moves_ = std::max(LEAST, moves_ / 2);
            return jumped;
        }
        Widen();
        return walked;
    }
    // After a walk that ended within the budget.
    void Finished() noexcept { Widen(); }

private:
    void Widen() noexcept {
        if (used_) moves_ = std::min(most_, moves_ * 2);
    }

    std::int64_t most_;
    std::int64_t moves_;
    bool used_;
};

}  // namespace stakecalc::detail::bet
