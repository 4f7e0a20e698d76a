#include "joint_walk.h"

#include <functional>
#include <limits>

#include "shortcut_switch.h"

namespace stakecalc::detail::bet {

namespace {

// The walk lists the candidates of a stretch of lead stakes before the first
// is used, so the stretches start short and double while they hold none (up
// to the longest block the box builds); one that holds more than
// JOINT_LISTED_HITS is halved, and one of at most that many lead stakes
// always fits. Only speed depends on the lengths.
constexpr std::int64_t FIRST_JOINT_STRETCH = 1 << 12;
constexpr std::int64_t LONGEST_JOINT_STRETCH = 1 << 26;
// A stretch listing more than this halves the next one: the search often
// leaves a stretch after its first candidate.
constexpr int JOINT_FEW_HITS = 8;
// Where the two windows share more than this part of the lead stakes the
// row-by-row walk meets one of them within a few moves, faster than listing;
// unless all of the windows together let through less than JOINT_SPARSEST:
// then the rounds between candidates move a few lead stakes each (`bet
// 966773235 0x1.184852p+3 0x1.144b8ap+3 0x1.ba6d3ap+3 0x1.bb29c2p+3
// 0x1.994a04p+0`: four windows of a seventh each, candidates 3,000 lead
// stakes apart, 562,194 rounds, 116 million instructions; 38 million
// jointly). At 2^-9 even books of small whole dividends were walked jointly
// too and took up to 5 % longer. Only speed depends on them.
constexpr double JOINT_DENSEST = 0x1p-6;
constexpr double JOINT_SPARSEST = 0x1p-10;

// Speed only: the stride whose walk takes the fewest solves, about one per
// class whose drift brings it into the first window, g * (width + drift * K /
// g) / D, and one per run inside it, K * drift / D.
std::int64_t CheapestStride(const Strides& records, const ResidueWindow& first,
                            std::int64_t length) noexcept {
    std::int64_t best = 1;
    double bestCost = std::numeric_limits<double>::infinity();
    const double width = static_cast<double>(first.Width());
    const double k = static_cast<double>(length);
    for (int i = 0; i < records.count; ++i) {
        if (records.stride[i] > length) break;
        const double g = static_cast<double>(records.stride[i]);
        const double drift = static_cast<double>(records.drift[i]);
        const double cost = (g * width + 2.0 * k * drift) / static_cast<double>(first.denominator);
        if (cost < bestCost) {
            bestCost = cost;
            best = records.stride[i];
        }
    }
    return best;
}

// Speed only: along the first window's stride another row's residue may jump
// by about D / k a step for a small k (a dividend near a small multiple of the
// first's: 8 beside 4 moves by half of D at stride 4). It comes back inside
// every k-th t at best, and where two rows lie in different classes mod k the
// walk checks nearly every t of a run and finds nothing: `bet 1992955227
// 0x1.fffffap+1 0x1.7fffecp+1 0x1.ffffe8p+2 0x1.800008p+4 0x1.00001cp+2` made
// 325,000 of its 810,000 moves in 24 such blocks. A stride k times longer
// makes that residue drift slowly too. A cycle is k <= LONGEST_CLASS_CYCLE
// moves that come back within 2^-CLASS_CYCLE_BITS of D and a sixteenth of
// the window; looser ones lengthened the strides of off-even books for
// nothing.
constexpr std::int64_t LONGEST_CLASS_CYCLE = 8;
constexpr int CLASS_CYCLE_BITS = 12;

std::int64_t StrideForEveryWindow(const Windows& windows, int count, std::int64_t stride,
                                  std::int64_t length) noexcept {
    std::int64_t g = stride;
    for (int i = 1; i < count; ++i) {
        const std::int64_t d = windows[i].denominator;
        const std::int64_t width = windows[i].Width();
        const std::int64_t move = g % d * windows[i].DownStep() % d;
        if (std::min(move, d - move) <= width) continue;  // it drifts across its window
        const std::int64_t near = std::min(d >> CLASS_CYCLE_BITS, width >> 4);
        std::int64_t moved = move;
        for (std::int64_t k = 2; k <= LONGEST_CLASS_CYCLE; ++k) {
            moved = (moved + move) % d;
            if (std::min(moved, d - moved) <= near) {
                if (g * k <= length) g *= k;
                break;
            }
        }
    }
    return g;
}

// How many more t after this one keep the window's residue inside, as it moves
// by move per t, exactly: forward by move, or back by D - move, while the
// offset from the window's low end stays within its width.
std::int64_t RunAfter(const ResidueWindow& window, std::int64_t residue, std::int64_t move,
                      std::int64_t rest) noexcept {
    if (move == 0) return rest;
    const std::int64_t d = window.denominator;
    const std::int64_t width = window.Width();
    const std::int64_t at = window.OffsetFromLow(residue);  // 0 <= at < width
    if (move < width) return (width - 1 - at) / move;
    if (d - move < width) return at / (d - move);
    return 0;
}

// A superset of the residues x from which (x + t * move) mod D meets the window for some
// 0 <= t <= last: the window widened against the move by last times its size.
ResidueWindow Reach(const ResidueWindow& window, std::int64_t move, std::int64_t last) noexcept {
    ResidueWindow reach = window;
    const std::int64_t d = window.denominator;
    const bool forward = move <= d - move;
    const std::int64_t size = forward ? move : d - move;
    const std::int64_t room = d - window.Width();  // > 0: a full window is never fitted
    // Every residue, a superset, once last * size may reach room (no overflow).
    if (size != 0 && last >= room / size) {
        reach.low = 0;
        reach.high = d - 1;
    } else if (forward) {
        reach.low = ((window.low - last * size) % d + d) % d;
    } else {
        reach.high = (window.high + last * size) % d;
    }
    return reach;
}

// One class of the joint walk: L = top - (j + t * g) for t = 0..last, each
// window's residue along it given. Adds every lead stake inside every window
// to hits; false when they pass most.
struct JointClass {
    std::int64_t top;
    std::int64_t j;
    std::int64_t stride;
    std::int64_t last;
    int most;
};

// Along one class each window's residue moves by a fixed amount per t, the
// same for every class of a stride.
struct ClassResidue {
    std::int64_t start;  // at t = 0
    std::int64_t move;   // g * DownStep mod D
    std::int64_t steppedMoves;

    std::int64_t At(std::int64_t t, std::int64_t d) const noexcept {
        return (start + (t < d ? t : t % d) * move) % d;
    }
};

// Along a stride where every other window's residue jumps past its width at
// each t (off-even books, whose other windows are a few hundredths wide), the
// t inside the narrowest of them are listed by its returns, each a few
// additions, where moving to each one at a time costs about D / width
// additions: two thirds of `bet 657295038 0x1.d1ca44p+3 0x1.9b62fap+3
// 0x1.aa5204p+1 0x1.0d45dep+1 0x1.9ab2e8p+3` went to that, 92 million
// instructions before, 71 after. Where one drifts, its solve passes long
// stretches at once, and listing every t inside the lead across them cost
// more (`bet 357183508 0x1.b16612p+3 0x1.313088p+2 ...` 42 to 66 million).
// Only speed depends on the choice.
struct LeadReturns {
    bool listed = false;  // the t inside are listed by windows[1]'s returns
    WindowReturns returns;
    // Each window's residue moves by shift[i][kind] at a return of that kind.
    std::array<std::array<std::int64_t, 3>, MOST_WINDOWS> shift;  // set when listed
};

// Fills lead in place: its shifts past count stay unset, and a copy would
// read them.
void ReturnsAlong(const Windows& windows, int count,
                  const std::array<ClassResidue, MOST_WINDOWS>& along, LeadReturns& lead) noexcept {
    for (int i = 1; i < count; ++i) {
        const std::int64_t d = windows[i].denominator;
        if (std::min(along[i].move, d - along[i].move) < windows[i].Width()) return;
    }
    lead.listed = true;
    lead.returns = windows[1].Returns(along[1].move);
    for (int i = 2; i < count; ++i) {
        const std::int64_t d = windows[i].denominator;
        for (int kind = 0; kind < 3; ++kind)
            lead.shift[i][kind] = lead.returns.moves[kind] % d * along[i].move % d;
    }
}

// InsideTheOthers one window at a time: each StepsIntoWithin passes only u
// outside that window.
std::int64_t InsideEachInTurn(const Windows& windows, int count,
                              const std::array<ClassResidue, MOST_WINDOWS>& along, std::int64_t u,
                              std::int64_t end) noexcept {
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 1; i < count; ++i) {
            const std::int64_t d = windows[i].denominator;
            const std::int64_t into = windows[i].StepsIntoWithin(along[i].At(u, d), along[i].move,
                                                                 end - u, along[i].steppedMoves);
            if (into < 0) return -1;
            if (into > 0) {
                u += into;
                moved = true;
            }
        }
    }
    return u;
}

// InsideTheOthers by windows[1]'s returns: StepsIntoWithin passes only u
// outside it, each return (WindowReturns) only u outside it from one inside
// to the next, and each window's residue moves on with it.
std::int64_t InsideByReturns(const Windows& windows, int count,
                             const std::array<ClassResidue, MOST_WINDOWS>& along,
                             const LeadReturns& lead, std::int64_t u, std::int64_t end) noexcept {
    const ResidueWindow& listing = windows[1];
    const std::int64_t into = listing.StepsIntoWithin(
        along[1].At(u, listing.denominator), along[1].move, end - u, along[1].steppedMoves);
    if (into < 0) return -1;
    u += into;
    std::array<std::int64_t, MOST_WINDOWS> residue;
    for (int i = 1; i < count; ++i) residue[i] = along[i].At(u, windows[i].denominator);
    std::int64_t offset = listing.OffsetFromLow(residue[1]);
    for (;;) {
        bool every = true;
        for (int i = 2; i < count && every; ++i) every = windows[i].Holds(residue[i]);
        if (every) return u;
        const int kind = lead.returns.Next(offset);
        if (lead.returns.moves[kind] > end - u) return -1;
        u += lead.returns.moves[kind];
        offset += lead.returns.shifts[kind];
        for (int i = 2; i < count; ++i) {
            const std::int64_t d = windows[i].denominator;
            residue[i] += lead.shift[i][kind];
            if (residue[i] >= d) residue[i] -= d;
        }
    }
}

// The least u' in [u, end] at which every window but the first holds its
// residue, or -1. Within a run of the first window this is the whole test,
// so a class that lies in two windows for a whole block but outside a third
// costs a few solves rather than one check per lead stake.
std::int64_t InsideTheOthers(const Windows& windows, int count,
                             const std::array<ClassResidue, MOST_WINDOWS>& along,
                             const LeadReturns& lead, std::int64_t u, std::int64_t end) noexcept {
    return lead.listed ? InsideByReturns(windows, count, along, lead, u, end)
                       : InsideEachInTurn(windows, count, along, u, end);
}

bool WalkClass(const Windows& windows, int count, const JointClass& c,
               const std::array<ClassResidue, MOST_WINDOWS>& along, const LeadReturns& lead,
               JointHits& hits, int& hitCount) noexcept {
    const ResidueWindow& first = windows[0];
    const std::int64_t d1 = first.denominator;
    const std::int64_t move1 = along[0].move;
    for (std::int64_t t = 0; t <= c.last;) {
        const std::int64_t intoRun = first.StepsInto(along[0].At(t, d1), move1);
        if (intoRun < 0 || intoRun > c.last - t) break;
        t += intoRun;
        const std::int64_t runEnd =
            t + std::min(c.last - t, RunAfter(first, along[0].At(t, d1), move1, c.last - t));
        for (std::int64_t u = InsideTheOthers(windows, count, along, lead, t, runEnd); u >= 0;
             u = u < runEnd ? InsideTheOthers(windows, count, along, lead, u + 1, runEnd) : -1) {
            const std::int64_t leadStake = c.top - (c.j + u * c.stride);
            assert(first.Holds(first.Residue(leadStake)));
            if (hitCount == c.most) return false;
            hits[hitCount++] = leadStake;
        }
        t = runEnd + 1;
    }
    return true;
}

}  // namespace

Strides RecordStrides(const ResidueWindow& window) noexcept {
    Strides records;
    const std::int64_t d = window.denominator;
    const std::int64_t step = window.DownStep();
    std::int64_t moved = 0;
    for (std::int64_t g = 1; g <= JOINT_LONGEST_STRIDE && records.count < STRIDE_RECORDS; ++g) {
        moved = (moved + step) % d;
        const std::int64_t drift = std::min(moved, d - moved);
        if (records.count == 0 || drift < records.drift[records.count - 1]) {
            records.stride[records.count] = g;
            records.drift[records.count] = drift;
            ++records.count;
        }
        if (drift == 0) break;
    }
    return records;
}

// Proof: L = top - (j + t * g) with 0 <= j < g and 0 <= t <= last_j names every
// lead stake of the block once. Along class j each row's residue moves by the
// fixed m = g * DownStep mod D per t, so StepsInto finds the least t' >= t
// inside that row's window, passing only t outside it. A class whose residue
// x_j at t = 0 lies outside Reach never meets the first window: its residue
// at t is x_j + t * m, and with m read as +size or -size, x_j = rho - t * m
// for rho in the window, within Reach. The classes are stepped through with
// StepsInto on Reach (x_j moves by DownStep per j), passing only those. Within
// a class the outer loop passes only t outside the first window and stops at
// every other; RunAfter's t1 is exact, the last t before the first window's
// residue leaves it, and within [t, t1] InsideTheOthers passes only t outside
// one of the other windows, so every t it stops at is inside every window.
bool WalkJointly(const Windows& windows, int count, std::int64_t stride, std::int64_t bottom,
                 std::int64_t top, int most, JointHits& hits, int& hitCount) noexcept {
    assert(count >= 2 && bottom <= top && stride >= 1 && most >= 1 && most <= JOINT_HIT_CAPACITY);
    const ResidueWindow& first = windows[0];
    const std::int64_t length = top - bottom;  // the last k
    std::array<ClassResidue, MOST_WINDOWS> along;
    for (int i = 0; i < count; ++i) {
        const std::int64_t d = windows[i].denominator;
        along[i].move = stride % d * windows[i].DownStep() % d;
        along[i].steppedMoves = WITHIN_STEPPED_MOVES;
    }
    LeadReturns lead;
    ReturnsAlong(windows, count, along, lead);
    // The first window is entered by solves only, and a listed stride steps
    // into its listing window alone.
    for (int i = 1; i < (lead.listed ? 2 : count); ++i)
        along[i].steppedMoves = windows[i].SteppedMoves(along[i].move);
    const ResidueWindow reach = Reach(first, along[0].move, length / stride);
    std::array<Modulus, MOST_WINDOWS> modulus;
    std::array<std::int64_t, MOST_WINDOWS> topResidue;
    for (int i = 0; i < count; ++i) {
        modulus[i] = Modulus(windows[i].denominator);
        topResidue[i] = windows[i].Residue(top);
    }
    // j < stride <= 2^14 (JOINT_LONGEST_STRIDE): rho(top - j) by Reduce.
    const auto residueAt = [&](int i, std::int64_t j) {
        return modulus[i].Reduce(topResidue[i] + j * windows[i].DownStep());
    };
    const std::int64_t classes = std::min(stride, length + 1);
    hitCount = 0;
    for (std::int64_t j = 0; j < classes; ++j) {
        const std::int64_t into = reach.StepsInto(residueAt(0, j), first.DownStep());
        if (into < 0 || into >= classes - j) break;
        j += into;
        for (int i = 0; i < count; ++i) along[i].start = residueAt(i, j);
        const JointClass c{top, j, stride, (length - j) / stride, most};
        if (!WalkClass(windows, count, c, along, lead, hits, hitCount)) return false;
    }
    std::sort(hits.begin(), hits.begin() + hitCount, std::greater<std::int64_t>());
    return true;
}

bool JointWalk::Prepare(Windows& windows, WindowIds& ids, int count) noexcept {
    if (count < 2 || !Uses(Shortcut::BetJointWalk)) return false;
    std::array<double, MOST_WINDOWS> share{};
    for (int k = 0; k < count; ++k) share[k] = windows[k].Share();
    for (int place = 0; place < 2; ++place) {
        const int tightest = NarrowestRow(share, place, count);
        std::swap(windows[place], windows[tightest]);
        std::swap(ids[place], ids[tightest]);
        std::swap(share[place], share[tightest]);
    }
    // A sum window thins out what the rows' windows let through without
    // making the row-by-row walk's moves fewer, so it counts as well.
    double densest = share[0] * share[1];
    double together = densest;
    for (int k = 2; k < count; ++k) {
        if (IsSumWindow(ids[k])) densest *= share[k];
        together *= share[k];
    }
    if (densest > JOINT_DENSEST && together >= JOINT_SPARSEST) return false;
    first_ = ids[0];
    if (!hasStrides_[first_]) {
        strides_[first_] = RecordStrides(windows[0]);
        hasStrides_[first_] = true;
    }
    if (stretch_ == 0) stretch_ = FIRST_JOINT_STRETCH;
    listBottom_ = 1;
    listTop_ = 0;  // nothing listed yet
    return true;
}

// Proof: each list holds exactly its stretch's lead stakes inside every window
// (WalkJointly), so its first member at or below from is the answer when there
// is one; otherwise none lies in [listBottom_, from] and the search goes on
// below. Every stretch ends at the current from, so they cover the block
// without gaps; one of at most JOINT_LISTED_HITS lead stakes always lists, so
// the halving ends, and each holds at least from.
std::int64_t JointWalk::Down(const Windows& windows, int count, std::int64_t bottom,
                             std::int64_t from, std::int64_t& stretches) noexcept {
    while (from >= bottom) {
        if (!(from >= listBottom_ && from <= listTop_)) {
            if (stretches-- <= 0) return from;
            std::int64_t stretch = stretch_;
            for (;;) {
                const std::int64_t low = std::max(bottom, from - stretch + 1);
                const std::int64_t stride = StrideForEveryWindow(
                    windows, count, CheapestStride(strides_[first_], windows[0], from - low),
                    from - low);
                if (WalkJointly(windows, count, stride, low, from, JOINT_LISTED_HITS, hits_,
                                hitCount_)) {
                    listBottom_ = low;
                    listTop_ = from;
                    break;
                }
                stretch = std::max<std::int64_t>(1, stretch / 2);
            }
            stretch_ = hitCount_ == 0               ? std::min(2 * stretch, LONGEST_JOINT_STRETCH)
                       : hitCount_ > JOINT_FEW_HITS ? std::max<std::int64_t>(1, stretch / 2)
                                                    : stretch;
        }
        const std::int64_t* begin = hits_.data();
        const std::int64_t* end = begin + hitCount_;
        const std::int64_t* found =
            std::lower_bound(begin, end, from, std::greater<std::int64_t>());
        if (found != end) return *found;
        from = listBottom_ - 1;
    }
    return bottom - 1;
}

}  // namespace stakecalc::detail::bet
