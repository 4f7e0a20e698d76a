#include "small_simplex.h"

#include <cassert>
#include <cmath>

namespace stakecalc::detail::bet {

namespace {

// Entries this close to zero are taken as zero when choosing a pivot; a wrong
// choice only costs a certificate.
constexpr double PIVOT_EPSILON = 1e-12;

// The tableau of the two-phase method with one artificial column (index
// columnCount, basis label -1): the last two rows are the objective and the
// phase-one objective, the last column the right-hand side.
class Tableau {
public:
    explicit Tableau(const SmallLp& lp) noexcept : m_(lp.rowCount), n_(lp.columnCount) {
        for (int i = 0; i < m_; ++i) {
            for (int j = 0; j < n_; ++j) t_[i][j] = lp.rows[i][j];
            t_[i][n_] = -1.0;
            t_[i][n_ + 1] = lp.bound[i];
            basis_[i] = n_ + i;
        }
        for (int j = 0; j < n_; ++j) {
            free_[j] = j;
            t_[m_][j] = -lp.objective[j];
        }
        free_[n_] = -1;
        t_[m_ + 1][n_] = 1.0;
    }

    LpAnswer Solve() noexcept {
        LpAnswer answer;
        int lowest = 0;
        for (int i = 1; i < m_; ++i) {
            if (t_[i][n_ + 1] < t_[lowest][n_ + 1]) lowest = i;
        }
        if (t_[lowest][n_ + 1] < -PIVOT_EPSILON) {
            Pivot(lowest, n_);
            if (!Run(true)) return answer;
            if (t_[m_ + 1][n_ + 1] < -PIVOT_EPSILON) {
                answer.outcome = LpOutcome::Infeasible;
                Multipliers(m_ + 1, answer);
                return answer;
            }
            for (int i = 0; i < m_; ++i) {
                if (basis_[i] != -1) continue;
                int s = 0;
                for (int j = 1; j <= n_; ++j) {
                    if (t_[i][j] < t_[i][s] || (t_[i][j] == t_[i][s] && free_[j] < free_[s])) s = j;
                }
                if (!(std::fabs(t_[i][s]) > PIVOT_EPSILON)) return answer;
                Pivot(i, s);
            }
        }
        if (!Run(false)) return answer;
        answer.outcome = LpOutcome::Optimal;
        answer.value = t_[m_][n_ + 1];
        for (int i = 0; i < m_; ++i) {
            if (basis_[i] >= 0 && basis_[i] < n_) answer.x[basis_[i]] = t_[i][n_ + 1];
        }
        Multipliers(m_, answer);
        return answer;
    }

private:
    void Pivot(int r, int s) noexcept {
        const double inverse = 1.0 / t_[r][s];
        for (int i = 0; i < m_ + 2; ++i) {
            if (i == r) continue;
            for (int j = 0; j < n_ + 2; ++j) {
                if (j != s) t_[i][j] -= t_[r][j] * t_[i][s] * inverse;
            }
        }
        for (int j = 0; j < n_ + 2; ++j) {
            if (j != s) t_[r][j] *= inverse;
        }
        for (int i = 0; i < m_ + 2; ++i) {
            if (i != r) t_[i][s] *= -inverse;
        }
        t_[r][s] = inverse;
        const int entering = free_[s];
        free_[s] = basis_[r];
        basis_[r] = entering;
    }

    // Bland's rule on the objective row; false when it gave up or the
    // program is unbounded (it never is here: every variable is boxed).
    bool Run(bool phaseOne) noexcept {
        const int x = phaseOne ? m_ + 1 : m_;
        for (int pivots = 0; pivots < MOST_PIVOTS; ++pivots) {
            int s = -1;
            for (int j = 0; j <= n_; ++j) {
                if (!phaseOne && free_[j] == -1) continue;
                if (s == -1 || t_[x][j] < t_[x][s] ||
                    (t_[x][j] == t_[x][s] && free_[j] < free_[s])) {
                    s = j;
                }
            }
            if (t_[x][s] > -PIVOT_EPSILON) return true;
            int r = -1;
            for (int i = 0; i < m_; ++i) {
                if (t_[i][s] < PIVOT_EPSILON) continue;
                if (r == -1) {
                    r = i;
                    continue;
                }
                const double here = t_[i][n_ + 1] / t_[i][s];
                const double best = t_[r][n_ + 1] / t_[r][s];
                if (here < best || (here == best && basis_[i] < basis_[r])) r = i;
            }
            if (r == -1) return false;
            Pivot(r, s);
        }
        return false;
    }

    // A row's slack that is not basic carries its multiplier in the given
    // objective row; a basic slack's multiplier is 0.
    void Multipliers(int objectiveRow, LpAnswer& answer) const noexcept {
        for (int j = 0; j <= n_; ++j) {
            const int label = free_[j];
            if (label >= n_) answer.multipliers[label - n_] = std::fmax(0.0, t_[objectiveRow][j]);
        }
    }

    int m_;
    int n_;
    std::array<std::array<double, MOST_LP_COLUMNS + 2>, MOST_LP_ROWS + 2> t_{};
    std::array<int, MOST_LP_ROWS> basis_{};
    std::array<int, MOST_LP_COLUMNS + 1> free_{};
};

}  // namespace

LpAnswer SolveSmallLp(const SmallLp& lp) noexcept {
    assert(lp.rowCount >= 1 && lp.rowCount <= MOST_LP_ROWS);
    assert(lp.columnCount >= 1 && lp.columnCount <= MOST_LP_COLUMNS);
    // The tableau is some 3 kB; it lives only for the call.
    return Tableau(lp).Solve();
}

}  // namespace stakecalc::detail::bet
