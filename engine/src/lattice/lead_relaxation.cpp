/*
 * Narrows the lead stakes worth trying by linear programming, leaving out only those at which some
 * row provably fails to profit. Each stake is written as its exact quotient less a fraction, which
 * makes the profit conditions linear in the lead stake and the fractions. Pairs of quotients that
 * drift apart slowly are tied by a whole number w, and each combination of w values becomes a case
 * with its own system. The simplex proposes cuts and CertifiesEmpty has to confirm them.
 * RelaxationSkip applies this slice by slice from the top down and keeps the latest slice's
 * ranges.
 */
#include "lead_relaxation.h"

#include <algorithm>
#include <cmath>

namespace stakecalc::detail::lattice {

namespace {

// A fraction is the exact quotient less the whole stake. Its range starts at -FRACTION_BELOW, as a
// rounded quotient can reach a whole number that the exact one just misses.
constexpr double HIGHEST_FRACTION = 1.0;

// A relation f_a - f_b = L * drift - w between two fraction variables.
struct Relation {
    int first = 0;
    int second = 0;
    WideRate drift;      // alpha_a - alpha_b
    double scale = 0.0;  // alpha_a + alpha_b
    // w is the difference of the two whole stakes: quotients 7.5 and 5.25 give stakes 7 and 5, so
    // w is 2 and f_a - f_b = 2.25 - 2 = 0.25.
    std::int64_t leastW = 0;
    std::int64_t valueCount = 0;  // w runs over leastW .. leastW + valueCount - 1
};

// A relation with more values than this is not worth its cases.
constexpr std::int64_t MOST_RELATION_VALUES = 8;
// Widens the w range for the rounding of drift times L: 2u * 2 * 2^31 = 2^-21
// at most, some 2^5 times over.
constexpr double W_ROOM = 0x1p-16;

struct Variables {
    int count = 0;
    std::array<int, RUNNER_COUNT> ofRow{};  // -1: n = 1, no fraction
    std::array<WideRate, RUNNER_COUNT> alpha{};
    std::array<int, RUNNER_COUNT> rows{};  // rows sharing the variable
};

// Rows with equal normalised dividends have equal stakes at every lead stake.
Variables MergeTiedRows(const LeadRows& rows) noexcept {
    Variables variables;
    std::array<double, RUNNER_COUNT> normalised{};
    // Normalised dividends 1, 1.5, 1.5 and 2 give ofRow -1, 0, 0, 1 and rows 2, 1.
    for (int i = 0; i < rows.count; ++i) {
        variables.ofRow[i] = -1;
        if (rows.normalised[i] == 1.0) continue;
        for (int v = 0; v < variables.count; ++v) {
            if (normalised[v] == rows.normalised[i]) variables.ofRow[i] = v;
        }
        if (variables.ofRow[i] < 0) {
            const int v = variables.count++;
            normalised[v] = rows.normalised[i];
            variables.alpha[v] = WideReciprocal(rows.normalised[i]);
            variables.ofRow[i] = v;
        }
        ++variables.rows[variables.ofRow[i]];
    }
    return variables;
}

double FractionSpan() noexcept { return HIGHEST_FRACTION + FRACTION_BELOW; }

// A profiting row has R >= T + 1, that is fl(s * d) >= T + 1, and below 2^34
// the doubles lie at most 2^-18 apart, so s * d >= T + 1 - 2^-19 exactly; this
// is twice that.
constexpr double RETURN_ROOM = 0x1p-18;
// Covers the WideRate rounding of a rate over 2^31 lead stakes, relative to
// the sizes of the terms it came from (2^-104 of them, with room).
constexpr double WIDE_ROOM = 0x1p-90;

// Puts s_i = alpha_i * L - f_i into s_i * d_i - T >= 1. L then has the coefficient alpha_i * d_i -
// A, and each fraction counts once for every row sharing it, less d_i if it is the row's own.
// Dividends 3 and 6 with normalised 1 and 2 give A = 1.5, and the second row needs 1.5 * L - 5 * f
// >= 1.
void AddRowConditions(const LeadRows& rows, const Variables& variables, double highestLead,
                      LeadSystem& system) noexcept {
    WideRate rate;  // A
    double rateSize = 0.0;
    for (int i = 0; i < rows.count; ++i) {
        rate = Add(rate, WideReciprocal(rows.normalised[i]));
        rateSize += 1.0 / rows.normalised[i];
    }
    for (int i = 0; i < rows.count; ++i) {
        LeadCondition& condition = system.condition[system.count++];
        const WideRate returnRate =
            TimesFloat(WideReciprocal(rows.normalised[i]), rows.dividend[i]);
        const WideRate perDollar = Add(returnRate, Negated(rate));
        condition.coefficient[0] = perDollar.high;
        condition.leadLow = perDollar.low;
        double fractionSize = 0.0;
        for (int v = 0; v < variables.count; ++v) {
            double coefficient = variables.rows[v];
            if (variables.ofRow[i] == v) coefficient -= rows.dividend[i];  // exact: d is a float
            condition.coefficient[1 + v] = coefficient;
            fractionSize += std::fabs(coefficient);
        }
        condition.least = 1.0 - RETURN_ROOM;
        // Bounds the terms' magnitude for the rounding allowance in CertifiesEmpty, and holds only
        // up to highestLead. The last part uses the rates before subtraction, since perDollar can
        // be near zero while its error is not.
        condition.size = std::fabs(perDollar.high) * highestLead + fractionSize * FractionSpan() +
                         1.0 + (returnRate.high + rateSize) * highestLead * WIDE_ROOM;
    }
}

void AddRelationConditions(const Relation& relation, std::int64_t w, double highestLead,
                           LeadSystem& system) noexcept {
    const double size = std::fabs(relation.drift.high) * highestLead + 2.0 * FractionSpan() +
                        std::fabs(static_cast<double>(w)) + 1.0 +
                        relation.scale * highestLead * WIDE_ROOM;
    // The equality becomes two opposite conditions: f_a - f_b - L * drift >= -w, and the same
    // negated.
    for (double sign : {1.0, -1.0}) {
        LeadCondition& condition = system.condition[system.count++];
        condition.coefficient[0] = -sign * relation.drift.high;
        condition.leadLow = -sign * relation.drift.low;
        condition.coefficient[1 + relation.first] = sign;
        condition.coefficient[1 + relation.second] = -sign;
        condition.least = -sign * static_cast<double>(w);
        condition.size = size;
    }
}

// The relations kept: a forest over the variables, the pairs with the fewest
// values of w first, while the cases stay within MOST_CASES.
struct Relations {
    int count = 0;
    std::array<Relation, RUNNER_COUNT> relation{};
    std::int64_t cases = 1;
};

Relations ChooseRelations(const Variables& variables, double lowestLead,
                          double highestLead) noexcept {
    std::array<Relation, RUNNER_COUNT * RUNNER_COUNT> pairs{};
    int pairCount = 0;
    for (int a = 0; a < variables.count; ++a) {
        for (int b = a + 1; b < variables.count; ++b) {
            Relation relation{a,
                              b,
                              Add(variables.alpha[a], Negated(variables.alpha[b])),
                              variables.alpha[a].high + variables.alpha[b].high,
                              0,
                              0};
            const double ends[] = {lowestLead * relation.drift.high,
                                   highestLead * relation.drift.high};
            // w strays from L * drift by no more than the fraction span. The drift may be
            // negative, so either end of the lead range can give the smaller product.
            const double low = std::min(ends[0], ends[1]) - FractionSpan() - W_ROOM;
            const double high = std::max(ends[0], ends[1]) + FractionSpan() + W_ROOM;
            if (high - low > static_cast<double>(MOST_RELATION_VALUES)) continue;
            relation.leastW = static_cast<std::int64_t>(std::ceil(low));
            // With low -1.3 and high 2.4, leastW is -1 and the count is 4, for w from -1 to 2.
            relation.valueCount = static_cast<std::int64_t>(std::floor(high)) - relation.leastW + 1;
            pairs[pairCount++] = relation;
        }
    }
    std::sort(pairs.begin(), pairs.begin() + pairCount,
              [](const Relation& x, const Relation& y) { return x.valueCount < y.valueCount; });
    std::array<int, RUNNER_COUNT> component{};
    for (int v = 0; v < RUNNER_COUNT; ++v) component[v] = v;
    Relations kept;
    for (int p = 0; p < pairCount; ++p) {
        const Relation& relation = pairs[p];
        const int from = component[relation.first];
        const int to = component[relation.second];
        // A pair already joined through other relations adds nothing, as its difference follows
        // from theirs. Passing over a relation only drops conditions, so the ranges may widen but
        // no profiting lead stake is lost.
        if (from == to || kept.cases * relation.valueCount > MOST_CASES) continue;
        for (int v = 0; v < RUNNER_COUNT; ++v) {
            if (component[v] == from) component[v] = to;
        }
        kept.relation[kept.count++] = relation;
        kept.cases *= relation.valueCount;
    }
    return kept;
}

// The system in the simplex's form: z_0 = (L - lowestLead) / span in [0, 1],
// z_v = f_v + FRACTION_BELOW in [0, FractionSpan()], each condition negated
// into <=, then the box's upper ends.
SmallLp ScaledProgram(const LeadSystem& system, double lowestLead, double span) noexcept {
    SmallLp lp;
    lp.columnCount = 1 + system.fractionCount;
    for (int k = 0; k < system.count; ++k) {
        const LeadCondition& condition = system.condition[k];
        // leadLow is left out here, because the program only suggests a cut and the certificate
        // takes it into account. With coefficient 0.5, least 1, lowestLead 100 and span 50, 0.5 *
        // (100 + 50 * z) >= 1 becomes -25 * z <= 49.
        double bound = -condition.least + condition.coefficient[0] * lowestLead;
        lp.rows[k][0] = -condition.coefficient[0] * span;
        for (int v = 1; v < lp.columnCount; ++v) {
            lp.rows[k][v] = -condition.coefficient[v];
            bound -= condition.coefficient[v] * FRACTION_BELOW;
        }
        lp.bound[k] = bound;
    }
    lp.rowCount = system.count;
    for (int column = 0; column < lp.columnCount; ++column) {
        lp.rows[lp.rowCount][column] = 1.0;
        lp.bound[lp.rowCount++] = column == 0 ? 1.0 : FractionSpan();
    }
    return lp;
}

std::array<double, MOST_CONDITIONS> ConditionMultipliers(const LpAnswer& answer) noexcept {
    std::array<double, MOST_CONDITIONS> multiplier{};
    // Multipliers of the box rows may be copied along, but CertifiesEmpty reads only the first
    // system.count entries and works out the box for itself.
    std::copy(answer.multipliers.begin(), answer.multipliers.begin() + MOST_CONDITIONS,
              multiplier.begin());
    return multiplier;
}

// Lead stakes this far past the program's optimum are left out only when the
// optimum's multipliers certify it; 2^-20 relative is far more than its
// rounding and costs at most 2^11 lead stakes at 2^31.
constexpr double OPTIMUM_ROOM = 0x1p-20;

// The case's range within [lowest, top], or an empty one when the case is
// certified empty. Whatever is not certified stays in.
LeadRange CaseRange(const LeadSystem& system, std::int64_t lowest, std::int64_t top,
                    int& programs) noexcept {
    const double low = static_cast<double>(lowest);
    const double high = static_cast<double>(top);
    const double span = std::max(high - low, 1.0);
    SmallLp lp = ScaledProgram(system, low, span);
    LeadRange range{lowest, top};
    lp.objective[0] = 1.0;
    ++programs;
    const LpAnswer upper = SolveSmallLp(lp);
    if (upper.outcome == LpOutcome::Infeasible) {
        if (CertifiesEmpty(system, ConditionMultipliers(upper), low, high)) return LeadRange{};
        return range;
    }
    if (upper.outcome != LpOutcome::Optimal) return range;
    const double most = low + span * upper.x[0];
    // An optimum of 1000.4 gives above = 1001, and if 1001 .. high is certified empty the range
    // ends at 1000. An optimum near the top puts above past high, and nothing is cut.
    const double above = std::max(low, std::floor(most + 1.0 + most * OPTIMUM_ROOM));
    if (above <= high && CertifiesEmpty(system, ConditionMultipliers(upper), above, high)) {
        range.highest = static_cast<std::int64_t>(above) - 1;
    }
    // The same rows serve for the low end with the objective turned round. An optimum of 500.3
    // gives below = 500, so a certified cut starts the range at 501.
    lp.objective[0] = -1.0;
    ++programs;
    const LpAnswer lower = SolveSmallLp(lp);
    if (lower.outcome != LpOutcome::Optimal) return range;
    const double least = low + span * lower.x[0];
    const double below = std::min(high, std::ceil(least - 1.0 - least * OPTIMUM_ROOM));
    if (below >= low && CertifiesEmpty(system, ConditionMultipliers(lower), low, below)) {
        range.lowest = static_cast<std::int64_t>(below) + 1;
    }
    return range;
}

}  // namespace

// Adds up the conditions weighted by the multipliers. If the largest value the sum can take over
// the box stays below the weighted least, no point meets them all. This holds for whatever
// non-negative multipliers come in, so a poor simplex answer can cost a cut but not a lead stake.
// Example: -0.5 * L >= -10 with multiplier 1 over 30 .. 40 gives at most -15, clear of -10, so the
// range is empty. All-zero multipliers certify nothing.
bool CertifiesEmpty(const LeadSystem& system, const std::array<double, MOST_CONDITIONS>& multiplier,
                    double lowestLead, double highestLead) noexcept {
    std::array<double, MOST_LP_COLUMNS> combined{};
    double leadLow = 0.0;
    double least = 0.0;
    double size = 0.0;
    for (int k = 0; k < system.count; ++k) {
        const double y = multiplier[k];
        // A negative multiplier would reverse its condition; written this way, the test also
        // rejects NaN.
        if (!(y >= 0.0)) return false;
        const LeadCondition& condition = system.condition[k];
        for (int i = 0; i <= system.fractionCount; ++i) combined[i] += y * condition.coefficient[i];
        leadLow += y * condition.leadLow;
        least += y * condition.least;
        size += y * condition.size;
    }
    const double perDollar = combined[0] + leadLow;
    // The sum is linear in each variable, so its maximum lies at an end of each range.
    double most = std::max(perDollar * lowestLead, perDollar * highestLead);
    for (int i = 1; i <= system.fractionCount; ++i) {
        most += std::max(-combined[i] * FRACTION_BELOW, combined[i] * HIGHEST_FRACTION);
    }
    // Non-finite values compare false: no certificate.
    return most + CERTIFICATE_ROOM * size < least;
}

// The true w values of a profiting lead stake match one of the cases, so the ranges together cover
// all such stakes. They may overlap and are in no order.
LeadRanges RelaxLeadStakes(const LeadRows& rows, std::int64_t lowest, std::int64_t top) noexcept {
    LeadRanges ranges;
    if (lowest > top) return ranges;
    const Variables variables = MergeTiedRows(rows);
    const double low = static_cast<double>(lowest);
    const double high = static_cast<double>(top);
    const Relations relations = ChooseRelations(variables, low, high);
    for (std::int64_t c = 0; c < relations.cases; ++c) {
        // Each case needs a fresh system, since conditions are appended and a relation sets only
        // its own two fraction coefficients.
        LeadSystem system;
        system.fractionCount = variables.count;
        AddRowConditions(rows, variables, high, system);
        // Reads c as digits, one per relation: with value counts 3 and 2, c = 5 gives offsets 5 %
        // 3 = 2 and then 1 % 2 = 1.
        std::int64_t rest = c;
        for (int q = 0; q < relations.count; ++q) {
            const Relation& relation = relations.relation[q];
            AddRelationConditions(relation, relation.leastW + rest % relation.valueCount, high,
                                  system);
            rest /= relation.valueCount;
        }
        const LeadRange range = CaseRange(system, lowest, top, ranges.programs);
        if (range.lowest <= range.highest) ranges.range[ranges.count++] = range;
    }
    return ranges;
}

// With ranges 10 .. 20 and 40 .. 50 and lowest 1, from 45 gives 45, from 30 gives 20 and from 5
// gives 0, which is lowest - 1 for none.
std::int64_t HighestRelaxedLead(const LeadRanges& ranges, std::int64_t from,
                                std::int64_t lowest) noexcept {
    std::int64_t best = lowest - 1;
    for (int k = 0; k < ranges.count; ++k) {
        const std::int64_t highest = std::min(from, ranges.range[k].highest);
        if (highest >= std::max(lowest, ranges.range[k].lowest)) best = std::max(best, highest);
    }
    return best;
}

// Picks a slice length over which the near-tied quotients drift apart by at most 1, so that their
// w takes few values. A widest drift of 2^-21 allows 2^21 lead stakes, subject to longestSlice.
// Pairs beyond NEAR_TIE don't shorten the slice. The length is at least 1, without which
// HighestCandidate would not advance.
RelaxationSkip::RelaxationSkip(const LeadRows& rows, std::int64_t longestSlice) noexcept
    : rows_(rows) {
    const Variables variables = MergeTiedRows(rows);
    double widest = 0.0;
    for (int a = 0; a < variables.count; ++a) {
        for (int b = a + 1; b < variables.count; ++b) {
            const double drift = std::fabs(variables.alpha[a].high - variables.alpha[b].high);
            if (drift <= NEAR_TIE) widest = std::max(widest, drift);
        }
    }
    // 1 / widest >= 2^20 > 0; below 2^31 the slice is a whole number.
    const double length = widest > 0.0 ? std::floor(1.0 / widest) : 0x1p31;
    sliceLength_ = std::clamp(static_cast<std::int64_t>(std::min(length, 0x1p31)), std::int64_t{1},
                              std::max(longestSlice, std::int64_t{1}));
}

// Returns the next lead stake to try at or below from; a result below lowest means none is left.
// The result is only a candidate and may still fail to profit, but those passed over are
// certified. Calls with falling from reuse the current slice until they leave it.
std::int64_t RelaxationSkip::HighestCandidate(std::int64_t from, std::int64_t lowest) noexcept {
    while (from >= lowest) {
        if (!(from >= sliceBottom_ && from <= sliceTop_)) {
            // A slice can solve two programs for each case, so one is started only if its full
            // cost still fits. After that from comes back unfiltered.
            if (programs_ > MOST_PROGRAMS - 2 * MOST_CASES) return from;
            sliceTop_ = from;
            sliceBottom_ = std::max(lowest, from - sliceLength_ + 1);
            ranges_ = RelaxLeadStakes(rows_, sliceBottom_, sliceTop_);
            programs_ += ranges_.programs;
        }
        const std::int64_t found = HighestRelaxedLead(ranges_, from, sliceBottom_);
        if (found >= sliceBottom_) return found;
        // The whole slice is ruled out, so the search goes on just below it: after 901 .. 1000
        // comes 900.
        from = sliceBottom_ - 1;
    }
    return from;
}

}  // namespace stakecalc::detail::lattice
