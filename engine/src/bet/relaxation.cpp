#include "relaxation.h"

#include <algorithm>
#include <cmath>

#include "shortcut_switch.h"

namespace stakecalc::detail::bet {

namespace {

constexpr double HIGHEST_FRACTION = 1.0;

// A relation sum_v a_v f_v = L * drift - w / denominator over the fraction
// variables, for a small integer vector a: w = sum_v a_v s_v is an integer
// (denominator 1). A grid is a row whose L / n is a multiple of 1 / D for a
// small D: f_v = -w / D exactly, w in [1 - D, 0] (D < 2^23: never rounded up).
struct Relation {
    std::array<int, RUNNER_COUNT> a{};
    double denominator = 1.0;
    WideRate drift;      // sum_v a_v alpha_v
    double scale = 0.0;  // sum_v |a_v| alpha_v
    std::int64_t leastW = 0;
    std::int64_t valueCount = 0;  // w runs over leastW .. leastW + valueCount - 1
};

// Relations are looked for among the vectors with entries up to this: ties
// (1, -1) and the ratios 2 and 3 of small whole and half dividends (4 and 8,
// 8 and 24) with their sums.
constexpr int LARGEST_RELATION_ENTRY = 3;
// The relations of fewest values (or least drift) kept to choose from.
constexpr int MOST_RELATION_CANDIDATES = 64;

// A relation with more values than this is not worth its cases.
constexpr std::int64_t MOST_RELATION_VALUES = 8;
// Widens the w range for the rounding of drift times L: 2u * 2 * 2^31 = 2^-21
// at most, some 2^5 times over.
constexpr double W_ROOM = 0x1p-16;

struct Variables {
    int count = 0;
    std::array<int, RUNNER_COUNT> ofRow{};  // -1: n = 1, no fraction
    std::array<WideRate, RUNNER_COUNT> alpha{};
    std::array<double, RUNNER_COUNT> normalised{};
    std::array<int, RUNNER_COUNT> rows{};  // rows sharing the variable
};

// Rows with equal normalised dividends have equal stakes at every lead stake.
Variables MergeTiedRows(const LeadRows& rows) noexcept {
    Variables variables;
    for (int i = 0; i < rows.count; ++i) {
        variables.ofRow[i] = -1;
        if (rows.normalised[i] == 1.0) continue;
        for (int v = 0; v < variables.count; ++v) {
            if (variables.normalised[v] == rows.normalised[i]) variables.ofRow[i] = v;
        }
        if (variables.ofRow[i] < 0) {
            const int v = variables.count++;
            variables.alpha[v] = WideReciprocal(rows.normalised[i]);
            variables.normalised[v] = rows.normalised[i];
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

void AddRowConditions(const LeadRows& rows, const Variables& variables, double highestLead,
                      LeadSystem& system) noexcept {
    WideRate rate;  // A
    for (int i = 0; i < rows.count; ++i) rate = Add(rate, WideReciprocal(rows.normalised[i]));
    const double rateSize = StakeRate(rows);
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
        condition.size = std::fabs(perDollar.high) * highestLead + fractionSize * FractionSpan() +
                         1.0 + (returnRate.high + rateSize) * highestLead * WIDE_ROOM;
    }
}

void AddRelationConditions(const Relation& relation, int fractionCount, std::int64_t w,
                           double highestLead, LeadSystem& system) noexcept {
    double weight = 0.0;
    for (int v = 0; v < fractionCount; ++v) weight += std::abs(relation.a[v]);
    const double size = std::fabs(relation.drift.high) * highestLead + weight * FractionSpan() +
                        std::fabs(static_cast<double>(w)) + 1.0 +
                        relation.scale * highestLead * WIDE_ROOM;
    for (double sign : {1.0, -1.0}) {
        LeadCondition& condition = system.condition[system.count++];
        condition.coefficient[0] = -sign * relation.drift.high;
        condition.leadLow = -sign * relation.drift.low;
        for (int v = 0; v < fractionCount; ++v) condition.coefficient[1 + v] = sign * relation.a[v];
        condition.least = -sign * static_cast<double>(w) / relation.denominator;
        condition.size = size;
    }
}

// Every vector a with entries in [-LARGEST_RELATION_ENTRY,
// LARGEST_RELATION_ENTRY], its first nonzero entry positive, in turn.
template <typename Visit>
void ForEachRelationVector(int fractionCount, const Visit& visit) noexcept {
    constexpr int SPAN = 2 * LARGEST_RELATION_ENTRY + 1;
    int all = 1;
    for (int v = 0; v < fractionCount; ++v) all *= SPAN;
    for (int code = 0; code < all; ++code) {
        std::array<int, RUNNER_COUNT> a{};
        int rest = code;
        int first = 0;
        for (int v = 0; v < fractionCount; ++v) {
            a[v] = rest % SPAN - LARGEST_RELATION_ENTRY;
            rest /= SPAN;
            if (first == 0) first = a[v];
        }
        if (first > 0) visit(a);
    }
}

// Keeps the MOST_RELATION_CANDIDATES least items seen so far, unordered.
template <typename Item, typename Less>
void KeepFewest(std::array<Item, MOST_RELATION_CANDIDATES>& kept, int& count, const Item& item,
                const Less& less) noexcept {
    if (count < MOST_RELATION_CANDIDATES) {
        kept[count++] = item;
        return;
    }
    int largest = 0;
    for (int k = 1; k < count; ++k) {
        if (less(kept[largest], kept[k])) largest = k;
    }
    if (less(item, kept[largest])) kept[largest] = item;
}

WideRate Drift(const Variables& variables, const std::array<int, RUNNER_COUNT>& a) noexcept {
    WideRate drift;
    for (int v = 0; v < variables.count; ++v) {
        if (a[v] != 0) drift = Add(drift, TimesFloat(variables.alpha[v], a[v]));
    }
    return drift;
}

// Linear independence of small integer vectors, by elimination on the
// chosen ones (doubles are exact enough for entries up to 3 in 4 places).
class Independence {
public:
    bool AddIfIndependent(const std::array<int, RUNNER_COUNT>& a) noexcept {
        std::array<double, RUNNER_COUNT> row{};
        for (int v = 0; v < RUNNER_COUNT; ++v) row[v] = a[v];
        for (int k = 0; k < count_; ++k) {
            const double factor = row[pivot_[k]] / basis_[k][pivot_[k]];
            for (int v = 0; v < RUNNER_COUNT; ++v) row[v] -= factor * basis_[k][v];
        }
        int pivot = -1;
        for (int v = 0; v < RUNNER_COUNT; ++v) {
            if (std::fabs(row[v]) > 1e-6 &&
                (pivot < 0 || std::fabs(row[v]) > std::fabs(row[pivot])))
                pivot = v;
        }
        if (pivot < 0) return false;
        basis_[count_] = row;
        pivot_[count_++] = pivot;
        return true;
    }

private:
    int count_ = 0;
    std::array<std::array<double, RUNNER_COUNT>, RUNNER_COUNT> basis_{};
    std::array<int, RUNNER_COUNT> pivot_{};
};

// WideReciprocal holds up to 2^34; a book with a row beyond it is kept whole.
// (Such a row's stake and return are 0 below 2^31, so every step fails on it
// and the return jump ends the search within its first two failures, long
// before the relaxation is asked.)
constexpr double LARGEST_RELAXED_NORMALISED = 0x1p34;

bool RatesHold(const LeadRows& rows) noexcept {
    for (int i = 0; i < rows.count; ++i) {
        if (!(rows.normalised[i] <= LARGEST_RELAXED_NORMALISED)) return false;
    }
    return true;
}

// The relations kept: independent ones, those with the fewest values of w
// first, while the cases stay within MOST_CASES.
struct Relations {
    int count = 0;
    std::array<Relation, RUNNER_COUNT> relation{};
    std::int64_t cases = 1;
};

// Rows whose fractions take at most this many values are split into cases.
constexpr double MOST_GRID_VALUES = 8.0;

// D when L / n is a multiple of 1 / D for every L, D at most MOST_GRID_VALUES,
// else 0: n = D / 2^k (n is a float at least 1), so D = n * 2^k for k <= 3.
double GridDenominator(double n) noexcept {
    for (double scale = 1.0; scale <= MOST_GRID_VALUES; scale *= 2.0) {
        const double whole = n * scale;
        if (whole <= MOST_GRID_VALUES && whole == std::floor(whole)) return whole;
    }
    return 0.0;
}

Relations ChooseRelations(const Variables& variables, double lowestLead,
                          double highestLead) noexcept {
    std::array<Relation, MOST_RELATION_CANDIDATES> found{};
    int foundCount = 0;
    // Only a drift this small over the range can leave few values of w.
    const double widest =
        static_cast<double>(MOST_RELATION_VALUES) / std::max(highestLead - lowestLead, 1.0);
    ForEachRelationVector(variables.count, [&](const std::array<int, RUNNER_COUNT>& a) {
        double rough = 0.0;
        for (int v = 0; v < variables.count; ++v) rough += a[v] * variables.alpha[v].high;
        if (!(std::fabs(rough) <= widest)) return;
        Relation relation;
        relation.a = a;
        relation.drift = Drift(variables, a);
        double below = 0.0;  // the least and largest sum of a_v f_v
        double above = 0.0;
        for (int v = 0; v < variables.count; ++v) {
            relation.scale += std::abs(a[v]) * variables.alpha[v].high;
            below += a[v] > 0 ? -a[v] * FRACTION_BELOW : a[v] * HIGHEST_FRACTION;
            above += a[v] > 0 ? a[v] * HIGHEST_FRACTION : -a[v] * FRACTION_BELOW;
        }
        const double ends[] = {lowestLead * relation.drift.high, highestLead * relation.drift.high};
        const double low = std::min(ends[0], ends[1]) - above - W_ROOM;
        const double high = std::max(ends[0], ends[1]) - below + W_ROOM;
        if (high - low > static_cast<double>(MOST_RELATION_VALUES)) return;
        relation.leastW = static_cast<std::int64_t>(std::ceil(low));
        relation.valueCount = static_cast<std::int64_t>(std::floor(high)) - relation.leastW + 1;
        KeepFewest(found, foundCount, relation, [](const Relation& x, const Relation& y) {
            return x.valueCount < y.valueCount;
        });
    });
    std::sort(found.begin(), found.begin() + foundCount,
              [](const Relation& x, const Relation& y) { return x.valueCount < y.valueCount; });
    Independence independence;
    Relations kept;
    for (int v = 0; v < variables.count; ++v) {
        const double grid = GridDenominator(variables.normalised[v]);
        if (grid < 2.0 || kept.cases * static_cast<std::int64_t>(grid) > MOST_CASES) continue;
        Relation relation;
        relation.a[v] = 1;
        relation.denominator = grid;
        relation.valueCount = static_cast<std::int64_t>(grid);
        relation.leastW = 1 - relation.valueCount;
        independence.AddIfIndependent(relation.a);
        kept.relation[kept.count++] = relation;
        kept.cases *= relation.valueCount;
    }
    for (int k = 0; k < foundCount; ++k) {
        const Relation& relation = found[k];
        if (kept.cases * relation.valueCount > MOST_CASES) continue;
        if (!independence.AddIfIndependent(relation.a)) continue;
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
        if (CertifiesEmpty(system, ConditionMultipliers(upper), low, high)) return NO_LEADS;
        return range;
    }
    if (upper.outcome != LpOutcome::Optimal) return range;
    const double most = low + span * upper.x[0];
    const double above = std::max(low, std::floor(most + 1.0 + most * OPTIMUM_ROOM));
    if (above <= high && CertifiesEmpty(system, ConditionMultipliers(upper), above, high)) {
        range.highest = static_cast<std::int64_t>(above) - 1;
    }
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

bool CertifiesEmpty(const LeadSystem& system, const std::array<double, MOST_CONDITIONS>& multiplier,
                    double lowestLead, double highestLead) noexcept {
    std::array<double, MOST_LP_COLUMNS> combined{};
    double leadLow = 0.0;
    double least = 0.0;
    double size = 0.0;
    for (int k = 0; k < system.count; ++k) {
        const double y = multiplier[k];
        if (!(y >= 0.0)) return false;
        const LeadCondition& condition = system.condition[k];
        for (int i = 0; i <= system.fractionCount; ++i) combined[i] += y * condition.coefficient[i];
        leadLow += y * condition.leadLow;
        least += y * condition.least;
        size += y * condition.size;
    }
    const double perDollar = combined[0] + leadLow;
    double most = std::max(perDollar * lowestLead, perDollar * highestLead);
    for (int i = 1; i <= system.fractionCount; ++i) {
        most += std::max(-combined[i] * FRACTION_BELOW, combined[i] * HIGHEST_FRACTION);
    }
    // Non-finite values compare false: no certificate.
    return most + CERTIFICATE_ROOM * size < least;
}

LeadRanges RelaxLeadStakes(const LeadRows& rows, std::int64_t lowest, std::int64_t top) noexcept {
    LeadRanges ranges;
    if (lowest > top) return ranges;
    if (!RatesHold(rows)) {
        ranges.range[ranges.count++] = {lowest, top};
        return ranges;
    }
    const Variables variables = MergeTiedRows(rows);
    const double low = static_cast<double>(lowest);
    const double high = static_cast<double>(top);
    const Relations relations = ChooseRelations(variables, low, high);
    for (std::int64_t c = 0; c < relations.cases; ++c) {
        LeadSystem system;
        system.fractionCount = variables.count;
        AddRowConditions(rows, variables, high, system);
        std::int64_t rest = c;
        for (int q = 0; q < relations.count; ++q) {
            const Relation& relation = relations.relation[q];
            AddRelationConditions(relation, variables.count,
                                  relation.leastW + rest % relation.valueCount, high, system);
            rest /= relation.valueCount;
        }
        const LeadRange range = CaseRange(system, lowest, top, ranges.programs);
        if (range.lowest <= range.highest) ranges.range[ranges.count++] = range;
    }
    return ranges;
}

std::int64_t HighestRelaxedLead(const LeadRanges& ranges, std::int64_t from,
                                std::int64_t lowest) noexcept {
    std::int64_t best = lowest - 1;
    for (int k = 0; k < ranges.count; ++k) {
        const std::int64_t highest = std::min(from, ranges.range[k].highest);
        if (highest >= std::max(lowest, ranges.range[k].lowest)) best = std::max(best, highest);
    }
    return best;
}

RelaxationSkip::RelaxationSkip(const LeadRows& rows, std::int64_t longestSlice) noexcept
    : rows_(rows), longestSlice_(std::max(longestSlice, std::int64_t{1})) {}

// The first call pays for the search of relations: most sheets never make one.
std::int64_t RelaxationSkip::SliceLength() const noexcept {
    if (!RatesHold(rows_)) return longestSlice_;  // one slice, kept whole
    const Variables variables = MergeTiedRows(rows_);
    // The slices serve the most independent relations of least drift.
    std::array<std::pair<double, std::array<int, RUNNER_COUNT>>, MOST_RELATION_CANDIDATES> ties{};
    int tieCount = 0;
    ForEachRelationVector(variables.count, [&](const std::array<int, RUNNER_COUNT>& a) {
        double drift = 0.0;
        for (int v = 0; v < variables.count; ++v) drift += a[v] * variables.alpha[v].high;
        if (std::fabs(drift) <= NEAR_TIE) {
            KeepFewest(ties, tieCount, std::make_pair(std::fabs(drift), a),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
        }
    });
    std::sort(ties.begin(), ties.begin() + tieCount,
              [](const auto& x, const auto& y) { return x.first < y.first; });
    Independence independence;
    double widest = 0.0;
    for (int k = 0; k < tieCount; ++k) {
        if (independence.AddIfIndependent(ties[k].second)) widest = ties[k].first;
    }
    // 1 / widest >= 2^20 > 0; below 2^31 the slice is a whole number.
    const double length = widest > 0.0 ? std::floor(1.0 / widest) : 0x1p31;
    return std::clamp(static_cast<std::int64_t>(std::min(length, 0x1p31)), std::int64_t{1},
                      longestSlice_);
}

namespace {

// How many lead stakes the ranges hold, each once.
std::int64_t HeldLeadStakes(const LeadRanges& ranges) noexcept {
    std::array<LeadRange, MOST_CASES> sorted;
    std::copy(ranges.range.begin(), ranges.range.begin() + ranges.count, sorted.begin());
    std::sort(sorted.begin(), sorted.begin() + ranges.count,
              [](const LeadRange& a, const LeadRange& b) { return a.lowest < b.lowest; });
    std::int64_t held = 0;
    std::int64_t reached = 0;  // every lead stake is at least 1
    for (int k = 0; k < ranges.count; ++k) {
        const std::int64_t low = std::max(sorted[k].lowest, reached + 1);
        if (sorted[k].highest >= low) held += sorted[k].highest - low + 1;
        reached = std::max(reached, sorted[k].highest);
    }
    return held;
}

}  // namespace

std::int64_t RelaxationSkip::HighestCandidate(std::int64_t from, std::int64_t lowest) noexcept {
    if (sliceLength_ == 0) sliceLength_ = SliceLength();
    while (from >= lowest) {
        if (!(from >= sliceBottom_ && from <= sliceTop_)) {
            if (programs_ > MOST_PROGRAMS - 2 * MOST_CASES || idleSlices_ >= IDLE_SLICES) {
                oneByOne_ = false;
                return from;
            }
            sliceTop_ = from;
            sliceBottom_ = std::max(lowest, from - sliceLength_ + 1);
            ranges_ = RelaxLeadStakes(rows_, sliceBottom_, sliceTop_);
            programs_ += ranges_.programs;
            const std::int64_t size = sliceTop_ - sliceBottom_ + 1;
            const bool idle = size - size / IDLE_SLICE_SHARE <= HeldLeadStakes(ranges_);
            idleSlices_ = idle ? idleSlices_ + 1 : 0;
        }
        const std::int64_t found = HighestRelaxedLead(ranges_, from, sliceBottom_);
        if (found >= sliceBottom_) {
            std::int64_t bottom = found;
            for (int k = 0; k < ranges_.count; ++k) {
                const LeadRange& range = ranges_.range[k];
                if (range.lowest <= found && found <= range.highest) {
                    bottom = std::min(bottom, range.lowest);
                }
            }
            oneByOne_ = found - bottom < ONE_BY_ONE && oneByOneCount_ < MOST_ONE_BY_ONE;
            if (oneByOne_) ++oneByOneCount_;
            return found;
        }
        from = sliceBottom_ - 1;
    }
    return from;
}

std::int64_t Relaxation::Next(const BetSearch& search, const BetFailure& failure) noexcept {
    RelaxationSkip* skip = skip_.get();
    if (skip == nullptr && LongRunBegun(failure) && Uses(Shortcut::BetRelaxation)) {
        skip = &skip_.Build(rows_);
    }
    if (skip == nullptr) return failure.leadStake;
    const std::int64_t from = failure.leadStake - 1;
    const std::int64_t below = skip->HighestCandidate(from, search.least);
    return below < from || skip->StepsOneByOne() ? below : failure.leadStake;
}

}  // namespace stakecalc::detail::bet
