// The simplex against vertex enumeration, and its multipliers against the
// duality they claim: the relaxation's certificates are only as good as them.
#include "bet/small_simplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sheets.h"

namespace stakecalc::detail::bet {
namespace {

// Small linear programs, some written by hand and some drawn from a seed, go through SolveSmallLp,
// and its answer is judged in two independent ways. MakeLp turns vectors into the fixed layout of
// SmallLp. For drawn programs BestVertex finds the expected optimum by brute force, solving each
// choice of tight constraints with SolveSquare; the table carries its own expected values.
// MultipliersProve then checks the returned multipliers as a proof in themselves, for optimal and
// infeasible outcomes alike.
constexpr double TOLERANCE = 1e-9;

// The sizes come from rows and objective alone, so each row needs objective.size() entries and
// bound one entry per row. The largest program built here has 10 rows and 4 columns.
SmallLp MakeLp(const std::vector<std::vector<double>>& rows, const std::vector<double>& bound,
               const std::vector<double>& objective) {
    SmallLp lp;
    lp.rowCount = static_cast<int>(rows.size());
    lp.columnCount = static_cast<int>(objective.size());
    for (int i = 0; i < lp.rowCount; ++i) {
        for (int j = 0; j < lp.columnCount; ++j) lp.rows[i][j] = rows[i][j];
        lp.bound[i] = bound[i];
    }
    for (int j = 0; j < lp.columnCount; ++j) lp.objective[j] = objective[j];
    return lp;
}

// Solves the square system by Gaussian elimination; false when singular.
bool SolveSquare(std::vector<std::vector<double>> a, std::vector<double> b,
                 std::vector<double>& x) {
    const int n = static_cast<int>(b.size());
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r) {
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
        }
        // Dependent rows may leave a rounding residue instead of an exact zero, so a tiny pivot
        // counts as singular too.
        if (std::fabs(a[pivot][c]) < 1e-12) return false;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        // Rows above the pivot are cleared as well as those below, which leaves a diagonal system:
        // the final division needs no back substitution.
        for (int r = 0; r < n; ++r) {
            if (r == c) continue;
            const double factor = a[r][c] / a[c][c];
            for (int k = c; k < n; ++k) a[r][k] -= factor * a[c][k];
            b[r] -= factor * b[c];
        }
    }
    x.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[i] = b[i] / a[i][i];
    return true;
}

// The best vertex of {rows . x <= bound, x >= 0}, by trying every choice of
// columnCount tight constraints; false when there is none (the programs here
// are bounded, so then they are infeasible).
bool BestVertex(const SmallLp& lp, double& best) {
    const int n = lp.columnCount;
    // Constraints are numbered with the program's rows first, then one sign constraint per column.
    const int all = lp.rowCount + n;
    const auto row = [&](int k, std::vector<double>& a, double& b) {
        a.assign(static_cast<std::size_t>(n), 0.0);
        if (k < lp.rowCount) {
            for (int j = 0; j < n; ++j) a[j] = lp.rows[k][j];
            b = lp.bound[k];
        } else {
            a[k - lp.rowCount] = -1.0;  // -x_j <= 0
            b = 0.0;
        }
    };
    bool found = false;
    // Each set bit marks a constraint taken as tight. For "box corner" there are 4 constraints,
    // and mask 0011 takes both rows, giving x = (1, 2) and the value 3.
    for (int mask = 0; mask < (1 << all); ++mask) {
        if (__builtin_popcount(static_cast<unsigned>(mask)) != n) continue;
        std::vector<std::vector<double>> a;
        std::vector<double> b;
        for (int k = 0; k < all; ++k) {
            if ((mask >> k & 1) == 0) continue;
            std::vector<double> coefficients;
            double bound = 0.0;
            row(k, coefficients, bound);
            a.push_back(coefficients);
            b.push_back(bound);
        }
        std::vector<double> x;
        // Dependent constraints fix no single point. Skipping them loses no vertex, since a vertex
        // also has n independent tight constraints, which another mask picks.
        if (!SolveSquare(a, b, x)) continue;
        bool feasible = true;
        for (int k = 0; k < all && feasible; ++k) {
            std::vector<double> coefficients;
            double bound = 0.0;
            row(k, coefficients, bound);
            double value = 0.0;
            for (int j = 0; j < n; ++j) value += coefficients[j] * x[j];
            // The slack matters for the chosen constraints themselves, which hold with equality
            // and may come out just over their bound after rounding.
            feasible = value <= bound + TOLERANCE;
        }
        if (!feasible) continue;
        double value = 0.0;
        for (int j = 0; j < n; ++j) value += lp.objective[j] * x[j];
        // The first feasible vertex must be taken whatever its value: the caller starts best at 0,
        // which would otherwise hide a negative optimum.
        if (!found || value > best) best = value;
        found = true;
    }
    return found;
}

// Optimal: y >= 0, y . rows >= objective and y . bound equal to the value.
// Infeasible: y >= 0, y . rows >= 0 and y . bound < 0 (Farkas).
::testing::AssertionResult MultipliersProve(const SmallLp& lp, const LpAnswer& answer) {
    // Why this proves the answer: for a feasible x, objective . x <= y . rows . x <= y . bound, so
    // no point beats a value equal to y . bound. With a zero objective and y . bound < 0 the same
    // chain says 0 < 0, so no feasible x exists. For "empty", y = (1, 1, 1) gives y . rows = (0,
    // 0) and y . bound = -1.
    double yb = 0.0;
    for (int i = 0; i < lp.rowCount; ++i) {
        // No tolerance here: a negative multiplier would turn its row's inequality round.
        if (answer.multipliers[i] < 0.0) return ::testing::AssertionFailure() << "negative y";
        yb += answer.multipliers[i] * lp.bound[i];
    }
    const bool optimal = answer.outcome == LpOutcome::Optimal;
    for (int j = 0; j < lp.columnCount; ++j) {
        double ya = 0.0;
        for (int i = 0; i < lp.rowCount; ++i) ya += answer.multipliers[i] * lp.rows[i][j];
        const double needed = optimal ? lp.objective[j] : 0.0;
        if (ya < needed - TOLERANCE) {
            return ::testing::AssertionFailure() << "column " << j << ": y.A " << ya;
        }
    }
    // The allowance grows with the size of the value: at y . bound = 3 it is 4e-9.
    if (optimal && std::fabs(yb - answer.value) > TOLERANCE * (1.0 + std::fabs(yb))) {
        return ::testing::AssertionFailure() << "y.b " << yb << " value " << answer.value;
    }
    // Written as a negation so that a NaN fails too.
    if (!optimal && !(yb < 0.0)) return ::testing::AssertionFailure() << "y.b " << yb;
    return ::testing::AssertionSuccess();
}

struct LpCase {
    const char* name;
    std::vector<std::vector<double>> rows;
    std::vector<double> bound;
    std::vector<double> objective;
    LpOutcome outcome;
    double value;
};

TEST(SmallSimplex, SolvesTheTable) {
    // "needs phase one" has x_0 >= 1, which rules out the origin as a starting point. In
    // "degenerate vertex" the first three rows and x_1 >= 0 all meet at (1, 0), twice as many
    // tight constraints as columns.
    const LpCase cases[] = {
        {"box corner", {{1, 0}, {0, 1}}, {1, 2}, {1, 1}, LpOutcome::Optimal, 3},
        {"needs phase one", {{-1, 0}, {1, 0}, {0, 1}}, {-1, 3, 1}, {-1, 0}, LpOutcome::Optimal, -1},
        {"empty", {{-1, -1}, {1, 0}, {0, 1}}, {-3, 1, 1}, {1, 0}, LpOutcome::Infeasible, 0},
        {"degenerate vertex",
         {{1, 1}, {1, -1}, {1, 0}, {0, 1}},
         {1, 1, 1, 1},
         {1, 0},
         LpOutcome::Optimal,
         1},
        {"a point",
         {{1, 0}, {-1, 0}, {0, 1}, {0, -1}},
         {2, -2, 0, 0},
         {1, 1},
         LpOutcome::Optimal,
         2},
        {"one column", {{1}, {-1}}, {5, -2}, {-1}, LpOutcome::Optimal, -2},
    };
    for (const LpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SmallLp lp = MakeLp(c.rows, c.bound, c.objective);
        const LpAnswer answer = SolveSmallLp(lp);
        // Stops the test on a mismatch, as the outcome decides which rules the checks below apply.
        ASSERT_EQ(answer.outcome, c.outcome);
        if (c.outcome == LpOutcome::Optimal) {
            EXPECT_NEAR(answer.value, c.value, TOLERANCE);
        }
        EXPECT_TRUE(MultipliersProve(lp, answer));
    }
}

// Boxed programs with small whole coefficients, so that vertex enumeration in
// doubles is exact enough to judge.
TEST(SmallSimplex, MatchesVertexEnumerationOnSeededPrograms) {
    differential::SheetSource random(29);
    int infeasible = 0;
    for (int round = 0; round < 3000; ++round) {
        const int columns = static_cast<int>(random.Between(1, 4));
        const int general = static_cast<int>(random.Between(1, 6));
        std::vector<std::vector<double>> rows;
        std::vector<double> bound;
        std::vector<double> objective;
        for (int i = 0; i < general; ++i) {
            std::vector<double> row;
            for (int j = 0; j < columns; ++j)
                row.push_back(static_cast<double>(random.Between(-5, 5)));
            rows.push_back(row);
            // A negative bound cuts off the origin, and several rows together can leave nothing
            // feasible.
            bound.push_back(static_cast<double>(random.Between(-6, 8)));
        }
        // The box keeps each program bounded, so Optimal and Infeasible are the only outcomes to
        // expect. A bound of 0 pins its variable to zero.
        for (int j = 0; j < columns; ++j) {
            std::vector<double> row(static_cast<std::size_t>(columns), 0.0);
            row[j] = 1.0;
            rows.push_back(row);
            bound.push_back(static_cast<double>(random.Between(0, 4)));
            objective.push_back(static_cast<double>(random.Between(-3, 3)));
        }
        const SmallLp lp = MakeLp(rows, bound, objective);
        SCOPED_TRACE(round);
        double best = 0.0;
        const bool feasible = BestVertex(lp, best);
        const LpAnswer answer = SolveSmallLp(lp);
        ASSERT_EQ(answer.outcome, feasible ? LpOutcome::Optimal : LpOutcome::Infeasible);
        if (feasible) {
            // Looser than TOLERANCE because best carries rounding of its own, from the elimination
            // and from the slack in the feasibility check.
            EXPECT_NEAR(answer.value, best, 1e-7);
        } else {
            ++infeasible;
        }
        EXPECT_TRUE(MultipliersProve(lp, answer));
    }
    EXPECT_GT(infeasible, 100);  // both outcomes are exercised
}

}  // namespace
}  // namespace stakecalc::detail::bet
