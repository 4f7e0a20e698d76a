#include "sum_windows.h"

#include <cmath>

namespace stakecalc::detail::bet {

namespace {

// A sum window is fitted only where it lets through at most this part of the
// residues and at most SUM_WINDOW_CUT of what its rows' own limits allow the
// sum: elsewhere it costs the walk a window and cuts little. Speed only.
constexpr double SUM_WINDOW_WIDEST = 0.5;
constexpr double SUM_WINDOW_CUT = 0.75;
// Every bound on G_r takes at most a dozen roundings of values below 2^18,
// as the box's own (BOX_SLACK there).
constexpr double SUM_SLACK = 0x1p-27;
// The fractions rho_j / D_j and alpha_j mod 1, each below 1, are summed in
// doubles: four roundings of values below 4 stay within 2^-49.
constexpr double PHASE_ERROR = 0x1p-49;

double Fraction(double x) noexcept { return x - std::floor(x); }

// What a sum window follows: its bounds [low, high] on the sum, alpha mod 1
// and frac(top * alpha), each within PHASE_ERROR.
struct SumBounds {
    double low;
    double high;
    double alpha;
    double phase;
};

// The window holding ((L * a) mod M) for every L of the block whose sum lies
// in [low, high], the drift and the phase's error within room.
ResidueWindow PlaceWindow(const SumBounds& sum, std::int64_t top, double room) noexcept {
    const double modulus = static_cast<double>(SUM_WINDOW_MODULUS);
    ResidueWindow window;
    window.multiplier = static_cast<std::int64_t>(std::nearbyint(Fraction(sum.alpha) * modulus)) %
                        SUM_WINDOW_MODULUS;
    window.denominator = SUM_WINDOW_MODULUS;
    const std::int64_t atTop = window.Residue(top);
    const double shift = static_cast<double>(atTop) / modulus - Fraction(sum.phase);
    const double start = Fraction(sum.low - room + shift);
    const std::int64_t first = static_cast<std::int64_t>(start * modulus) - 2;
    const double width = sum.high - sum.low + 2.0 * room;
    const std::int64_t span = static_cast<std::int64_t>(width * modulus) + 4;
    window.low = (first + SUM_WINDOW_MODULUS) % SUM_WINDOW_MODULUS;
    window.high = (window.low + span) % SUM_WINDOW_MODULUS;
    return window;
}

// Whether a window on a sum bounded so is fitted: it must let through at most
// SUM_WINDOW_WIDEST of the residues and SUM_WINDOW_CUT of the range its rows'
// own limits allow the sum.
bool Cuts(const SumBounds& sum, double room, double allowed) noexcept {
    return sum.high - sum.low + 2.0 * room <= SUM_WINDOW_WIDEST &&
           sum.high - sum.low <= SUM_WINDOW_CUT * allowed;
}

}  // namespace

// Proof: row r profits only if G_r - (d'_r - 1) * f_r >= c_r >= shortfall_r
// (BoxFractions), so G_r >= shortfall_r + (d_r - 1) * floor_r less the slack;
// G_r <= the sum of the others' ceilings, and G_r >= the sum of their floors.
// Each f_j = L / n_j - s_j is rho_j / D_j less a whole number (rho_j = (L *
// multiplier_j) mod D_j), so G_r = frac(L * alpha) plus a whole number, alpha
// = sum over j != r of multiplier_j / D_j, and G_r in [low, high], high - low
// < 1, puts frac(L * alpha) in the cyclic interval from frac(low) of width
// high - low. With M = 2^31 and a = round(M * frac(alpha)), |a / M - (alpha mod 1)| <=
// 2^-32 + 2^-49; psi(L) = ((L * a) mod M) / M is frac(L * alpha) + shift
// (mod 1), shift = psi(top) - frac(top * alpha), which moves by (top - L) *
// (a / M - alpha) <= 2^26 * (2^-32 + 2^-49) across the block, and is itself
// taken from the exact rho_j(top) within PHASE_ERROR. The window is widened by
// all of it, and by two residues for the roundings of the bounds.
// The coupled window: with k = floor(d_r - 1) >= 1 (a row followed, so f_r is
// rho_r / D_r less a whole number), H_r = G_r - k * f_r >= shortfall_r +
// (d_r - 1 - k) * floor_r, the coefficient at least 0, and H_r lies between
// the others' floors less k * ceiling_r and their ceilings less k *
// floor_r. H_r is
// frac(L * alpha') plus a whole number for alpha' = alpha - k * multiplier_r
// / D_r, whose part and phase are taken mod D_r exactly (k < 2^16 and D_r <
// 2^24), a fourth term below 1 at most (the others are three at most beside
// the lead row), and the same argument places it.
int SumWindows::Fit(std::int64_t bottom, std::int64_t top, const BlockShortfalls& shortfalls,
                    const std::array<double, RUNNER_COUNT>& floor,
                    const std::array<double, RUNNER_COUNT>& ceiling, Windows& windows,
                    WindowIds& ids, int count) const noexcept {
    assert(1 <= bottom && bottom <= top && top < SUM_WINDOW_MODULUS && top - bottom < (1 << 26));
    const double drift = static_cast<double>(top - bottom + 1) * (0x1p-32 + 0x1p-48);
    const double room = drift + PHASE_ERROR;
    // Each followed row's multiplier_j / D_j and rho_j(top) / D_j, once for
    // every row whose others they join.
    std::array<double, RUNNER_COUNT> rowAlpha{};
    std::array<double, RUNNER_COUNT> rowPhase{};
    for (int j = 0; j < rows_.count; ++j) {
        if (rows_.normalised[j] == 1.0) continue;
        const ResidueWindow& w = rowWindows_[j];
        assert(w.denominator != 0);
        const double d = static_cast<double>(w.denominator);
        rowAlpha[j] = static_cast<double>(w.multiplier) / d;
        rowPhase[j] = static_cast<double>(w.Residue(top)) / d;
    }
    for (int r = 0; r < rows_.count; ++r) {
        if (!shortfalls.binds[r]) continue;
        double lowest = 0.0;  // the others' floors
        double highest = 0.0;
        SumBounds sum{0.0, 0.0, 0.0, 0.0};
        for (int j = 0; j < rows_.count; ++j) {
            if (j == r || rows_.normalised[j] == 1.0) continue;
            lowest += floor[j];
            highest += ceiling[j];
            sum.alpha += rowAlpha[j];
            sum.phase += rowPhase[j];
        }
        const double need = shortfalls.shortfall[r] + (rows_.dividend[r] - 1.0) * floor[r];
        sum.low = std::max(lowest, need) - SUM_SLACK;
        sum.high = highest + SUM_SLACK;
        assert(count + 2 <= MOST_WINDOWS);
        if (Cuts(sum, room, highest - lowest)) {
            windows[count] = PlaceWindow(sum, top, room);
            ids[count++] = SumWindowId(r);
        }
        const double k = std::floor(rows_.dividend[r] - 1.0);
        if (rows_.normalised[r] == 1.0 || k < 1.0) continue;
        // Fitted wherever the row's condition reaches the others' floors, not
        // only beside a plain window: where that condition is what set the
        // floors, the plain window holds what their own windows hold, and
        // only this one cuts (`bet 332777834 0 0x1.226ae8p+2 0 0x1.06370ep+3
        // 0x1.854cd2p+0`: 92,121 steps and 97 million instructions without
        // it, 16,321 and 8 million with it). Below the floors it cut little,
        // and cost the walk a window (`bet 1462494800 ...`: 22 to 46 million).
        if (need < lowest) continue;
        SumBounds coupled = sum;
        coupled.low = std::max(need - k * floor[r], lowest - k * ceiling[r]) - SUM_SLACK;
        coupled.high = highest - k * floor[r] + SUM_SLACK;
        if (!Cuts(coupled, room, highest - lowest + k * (ceiling[r] - floor[r]))) continue;
        // -k * f_r's share: (-k * multiplier_r) and (-k * rho_r(top)) mod D_r.
        const std::int64_t d = rowWindows_[r].denominator;
        const std::int64_t whole = static_cast<std::int64_t>(k) % d;
        const auto times = [&](std::int64_t residue) {
            return static_cast<double>((d - whole * residue % d) % d) / static_cast<double>(d);
        };
        coupled.alpha += times(rowWindows_[r].multiplier);
        coupled.phase += times(rowWindows_[r].Residue(top));
        windows[count] = PlaceWindow(coupled, top, room);
        ids[count++] = CoupledSumWindowId(r);
    }
    return count;
}

}  // namespace stakecalc::detail::bet
