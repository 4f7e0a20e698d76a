// Sum windows (docs/bet-search.md, "Sum windows"): row r's condition bounds
// the sum of the other rows' fractions, G_r = sum over j != r of f_j, from
// below, and their ceilings bound it from above. Where that leaves G_r a
// short interval (a row whose P is nil or negative near c = 2 needs the
// others' sum near 2, though each of them may lie anywhere in [0, 1)), the
// box follows G_r through the residue of L times the sum of their alphas,
// a window the product of one interval per row cannot say. Beside it, a
// window on H_r = G_r - k * f_r for the whole k = floor(d_r - 1) keeps what
// the row's own fraction asks of the sum.
#pragma once

#include "joint_walk.h"
#include "tied_fractions.h"

namespace stakecalc::detail::bet {

// The sum windows' residues are taken modulo 2^31, the largest modulus whose
// products stay within LeastMultiplierInWindow's 2^62.
inline constexpr std::int64_t SUM_WINDOW_MODULUS = std::int64_t{1} << 31;

class SumWindows {
public:
    // rowWindows: each row's multiplier and denominator. Precondition: every
    // row but those with n = 1 has one, as in every book the box takes (n <=
    // 2^16 = odd * 2^e gives D = n or D = odd, below 2^24).
    SumWindows(const LeadRows& rows, const Windows& rowWindows) noexcept
        : rows_(rows), rowWindows_(rowWindows) {}

    // Postcondition: appends to windows[count..) (and ids) a window, and its
    // coupled one, for each row whose others' sum it bounds to a short
    // interval, each holding
    // (L * multiplier) mod SUM_WINDOW_MODULUS for every lead stake L of [bottom,
    // top] whose step profits and whose fractions lie within [floor,
    // ceiling]; returns the new count. Preconditions: shortfalls hold over the
    // block, every limit lies within [-2^-23, 1], 1 <= bottom <= top < 2^31,
    // top - bottom < 2^26.
    int Fit(std::int64_t bottom, std::int64_t top, const BlockShortfalls& shortfalls,
            const std::array<double, RUNNER_COUNT>& floor,
            const std::array<double, RUNNER_COUNT>& ceiling, Windows& windows, WindowIds& ids,
            int count) const noexcept;

private:
    const LeadRows& rows_;
    const Windows& rowWindows_;
};

}  // namespace stakecalc::detail::bet
