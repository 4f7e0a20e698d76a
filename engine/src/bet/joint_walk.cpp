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
// too and took up to 5 % longer. Rows the box does not tie cut each other
// about as independent ones do, and listing pays up to four times the share
// there: `bet 132028373 0x1.ce6c2p+3 0x1.f83ab4p+1 0x1.7ba4e8p+1
// 0x1.152c6ap+2 0x1.25e272p+3` (windows of 0.056 and 0.54, a candidate
// every 50 lead stakes) took 356,194 rounds and 82 million instructions row
// by row, 62 million jointly, and `bet 157772563 0x1.cead38p+3
// 0x1.ebfdcp+2 0x1.5b3adap+1 0x1.046c24p+3 0x1.9de97cp+1` (three windows
// of a third and one of D = 3, a candidate every 120 lead stakes) 1,068,223
// rounds and 120 million, 20 million jointly. Even books of small whole
// dividends, tied through multiples, took up to twice as long at twice the
// tied share (`bet 2000400003 0x1.fffffcp+1 0x1.800006p+1 0x1.fffffep+2
// 0x1.80001ep+4 0x1.fffff8p+1`: 23 to 46 million). Only speed depends on
// them.
constexpr double JOINT_DENSEST = 0x1p-4;
constexpr double TIED_JOINT_DENSEST = 0x1p-6;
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
// nothing. A residue that crosses its window in runs of fewer than
// LONGEST_CLASS_CYCLE t may cycle as well: left out, `bet 1780166726
// 0x1.599994p+1 0x1.ccccc8p+1 0x1.edb6f2p+2 0x1.5999a6p+2 0x1.afffe6p+4`
// (dividends near 54/20, 54/15, 54/7, 54/10 and 54/2) moved by 0.4 of D a t
// through windows of 0.42 in cycles of five, and took 1,642,619 walk moves
// and 162 million instructions; 1,581 and 21 million so.
constexpr std::int64_t LONGEST_CLASS_CYCLE = 8;
constexpr int CLASS_CYCLE_BITS = 12;
// Dividends near whole parts of one small total have longer cycles: shares
// near 4/27 and 10/27 beside 1/3 (`bet 1339571926 0x1.da12fp+0 0x1.8ffffep+3
// 0x1.638e28p+2 0x1.40001ep+2 0`) came round in nine moves of stride 3, and
// the walk listed every return of one window outside the other: 91.6 million
// instructions, 28.4 so. Cycles up to LONGEST_NEAR_CLASS_CYCLE count where
// they come back within 2^-NEAR_CLASS_CYCLE_BITS of D, nearer than chance
// brings off-even books (at 2^-12 cycles up to 16 took some of those up to
// 2.6 times as long: `bet 1425977054 0x1.1c3a56p+1 0x1.c4480cp+3 ...` 31.8 to
// 82.6 million), and only while the stride they give stays within
// NEAR_CYCLE_STRIDE: the books they are for have short first strides, and
// sought on every stride the cycles met off-even books by chance (`bet
// 1051725312 0x1.30419p+3 0x1.63aceap+3 0x1.9f6e46p+3 0x1.02cb5p+1
// 0x1.126988p+2` 25.6 to 62.3 million) and cost the others up to 6 %.
constexpr std::int64_t LONGEST_NEAR_CLASS_CYCLE = 32;
constexpr int NEAR_CLASS_CYCLE_BITS = 16;
constexpr std::int64_t NEAR_CYCLE_STRIDE = 64;

std::int64_t StrideForEveryWindow(const Windows& windows, int count, std::int64_t stride,
                                  std::int64_t length) noexcept {
    std::int64_t g = stride;
    for (int i = 1; i < count; ++i) {
        const std::int64_t d = windows[i].denominator;
        const std::int64_t width = windows[i].Width();
        const std::int64_t move = g % d * windows[i].DownStep() % d;
        if (std::min(move, d - move) * LONGEST_CLASS_CYCLE <= width) continue;  // long runs
        const std::int64_t near = std::min(d >> CLASS_CYCLE_BITS, width >> 4);
        const std::int64_t nearer = std::min(d >> NEAR_CLASS_CYCLE_BITS, width >> 4);
        std::int64_t moved = move;
        const std::int64_t longest = std::max(
            LONGEST_CLASS_CYCLE, std::min(LONGEST_NEAR_CLASS_CYCLE, NEAR_CYCLE_STRIDE / g));
        for (std::int64_t k = 2; k <= longest; ++k) {
            moved = (moved + move) % d;
            if (std::min(moved, d - moved) <= (k <= LONGEST_CLASS_CYCLE ? near : nearer)) {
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

// A move by m mod D read as +size (forward) or -size, whichever is shorter.
struct Heading {
    bool forward;
    std::int64_t size;
};

Heading HeadingOf(std::int64_t move, std::int64_t d) noexcept {
    const bool forward = move <= d - move;
    return {forward, forward ? move : d - move};
}

// A superset of the residues x from which (x + t * move) mod D meets the window for some
// 0 <= t <= last: the window widened against the move by last times its size.
ResidueWindow Reach(const ResidueWindow& window, std::int64_t move, std::int64_t last) noexcept {
    ResidueWindow reach = window;
    const std::int64_t d = window.denominator;
    const auto [forward, size] = HeadingOf(move, d);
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
    std::int64_t intoFirst;  // the least t inside the first window, or -1
};

// The least t >= 0 at which a residue x moving by move per t lies inside the
// window (StepsInto's). Where the move is shorter than the window, x cannot
// pass over it: from outside it comes to the near end, the distance to it
// over the move rounded up: one division where the solve takes two a level.
class WindowEntry {
public:
    WindowEntry(const ResidueWindow& window, std::int64_t move) noexcept
        : window_(window), move_(move), heading_(HeadingOf(move, window.denominator)) {
        direct_ = heading_.size > 0 && heading_.size < window.Width();
    }

    std::int64_t Into(std::int64_t x) const noexcept {
        if (!direct_) return window_.StepsInto(x, move_);
        const std::int64_t offset = window_.OffsetFromLow(x);
        const std::int64_t width = window_.Width();
        if (offset < width) return 0;
        CountWalkMove();
        // Below the low end by D - offset, or above the high end by
        // offset - width + 1, each move size nearer.
        const std::int64_t distance =
            heading_.forward ? window_.denominator - offset : offset - width + 1;
        return (distance + heading_.size - 1) / heading_.size;
    }

private:
    const ResidueWindow& window_;
    std::int64_t move_;
    Heading heading_;
    bool direct_ = false;
};

// Along one class each window's residue moves by a fixed amount per t, the
// same for every class of a stride.
struct ClassResidue {
    std::int64_t start;  // at t = 0
    std::int64_t move;   // g * DownStep mod D
    std::int64_t steppedMoves;
    Modulus modulus;  // of the window's D

    // Precondition: 0 <= t < 2^31; t is below the longest block, 2^26, and
    // move below D <= 2^31, so Reduce's conditions hold.
    std::int64_t At(std::int64_t t) const noexcept {
        assert(t >= 0 && t < (std::int64_t{1} << 31));
        return modulus.Reduce(start + t * move);
    }
};

// Along a stride where no other window's residue drifts slowly (by less than
// a SLOW_DRIFT-th of its width a t), the t inside the narrowest of them are
// listed by its returns, each a few additions, where moving to each one at a
// time costs about D / width additions: two thirds of `bet 657295038
// 0x1.d1ca44p+3 0x1.9b62fap+3 0x1.aa5204p+1 0x1.0d45dep+1 0x1.9ab2e8p+3`
// went to that, 92 million instructions before, 71 after. Where one drifts
// slowly, its solve passes long stretches at once, and listing every t
// inside the lead across them cost more: listed always, the even books of
// small whole dividends, whose windows drift slowly, took up to 2.6 times as
// many instructions. Off-even books whose windows move by a little less
// than their width a t were kept off the list while SLOW_DRIFT was 1, and
// took a solve per window and round: `bet 677308200 0x1.f3017cp+1
// 0x1.400efcp+3 0x1.46c02p+3 0x1.1af3cap+3 0x1.27f782p+1` 129 million
// instructions at 1, 128 at 4, 81 at 16. Only speed depends on it.
constexpr std::int64_t SLOW_DRIFT = 16;

struct LeadReturns {
    bool listed = false;  // the t inside are listed by windows[1]'s returns
    // Worked out on the first run that lists them: most walks of near-tied
    // books list none.
    bool worked = false;
    WindowReturns returns;
    // windows[2]'s residue moves by shift[kind] at a return of that kind.
    std::array<std::int64_t, 3> shift;  // set when worked out with three windows or more
};

bool ListedAlong(const Windows& windows, int count,
                 const std::array<ClassResidue, MOST_WINDOWS>& along) noexcept {
    for (int i = 1; i < count; ++i) {
        if (HeadingOf(along[i].move, windows[i].denominator).size * SLOW_DRIFT < windows[i].Width())
            return false;
    }
    return true;
}

// Fills lead in place: its shifts may stay unset, and a copy would read them.
void WorkOutReturns(const Windows& windows, int count,
                    const std::array<ClassResidue, MOST_WINDOWS>& along,
                    LeadReturns& lead) noexcept {
    lead.worked = true;
    lead.returns = windows[1].Returns(along[1].move);
    if (count == 2) return;
    const std::int64_t d = windows[2].denominator;
    for (int kind = 0; kind < 3; ++kind)
        lead.shift[kind] = lead.returns.moves[kind] % d * along[2].move % d;
}

// InsideTheOthers one window at a time: each StepsIntoWithin passes only u
// outside that window.
std::int64_t InsideEachInTurn(const Windows& windows, int count,
                              const std::array<ClassResidue, MOST_WINDOWS>& along, std::int64_t u,
                              std::int64_t end) noexcept {
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 1; i < count; ++i) {
            const std::int64_t into = windows[i].StepsIntoWithin(along[i].At(u), along[i].move,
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
// to the next. windows[2]'s residue moves on with each return; the windows
// after it are looked at only where it holds, seldom on the books this is
// for, so their residues are worked out there (`bet 1311724561 0x1.3bbe78p+3
// 0x1.7dafd4p+0 0x1.b9dd0ep+3 0x1.81d11cp+3 0x1.b8ded6p+3`: 191,673 returns,
// 5,860 past windows[2]).
std::int64_t InsideByReturns(const Windows& windows, int count,
                             const std::array<ClassResidue, MOST_WINDOWS>& along, LeadReturns& lead,
                             std::int64_t u, std::int64_t end) noexcept {
    const ResidueWindow& listing = windows[1];
    const std::int64_t into =
        listing.StepsIntoWithin(along[1].At(u), along[1].move, end - u, along[1].steppedMoves);
    if (into < 0) return -1;
    u += into;
    if (count == 2) return u;
    if (!lead.worked) WorkOutReturns(windows, count, along, lead);
    std::int64_t offset = listing.OffsetFromLow(along[1].At(u));
    // windows[2]'s residue carried as its offset from the low end: inside
    // while below the width, one comparison.
    const std::int64_t d = windows[2].denominator;
    const std::int64_t width = windows[2].Width();
    std::int64_t nextOffset = windows[2].OffsetFromLow(along[2].At(u));
    for (;;) {
        if (nextOffset < width) {
            bool every = true;
            for (int i = 3; i < count && every; ++i) every = windows[i].Holds(along[i].At(u));
            if (every) return u;
        }
        CountListedReturn();
        const int kind = lead.returns.Next(offset);
        if (lead.returns.moves[kind] > end - u) return -1;
        u += lead.returns.moves[kind];
        offset += lead.returns.shifts[kind];
        nextOffset += lead.shift[kind];
        if (nextOffset >= d) nextOffset -= d;
    }
}

// The least u' in [u, end] at which every window but the first holds its
// residue, or -1. Within a run of the first window this is the whole test,
// so a class that lies in two windows for a whole block but outside a third
// costs a few solves rather than one check per lead stake.
std::int64_t InsideTheOthers(const Windows& windows, int count,
                             const std::array<ClassResidue, MOST_WINDOWS>& along, LeadReturns& lead,
                             std::int64_t u, std::int64_t end) noexcept {
    return lead.listed ? InsideByReturns(windows, count, along, lead, u, end)
                       : InsideEachInTurn(windows, count, along, u, end);
}

bool WalkClass(const Windows& windows, int count, const JointClass& c,
               const std::array<ClassResidue, MOST_WINDOWS>& along, LeadReturns& lead,
               JointHits& hits, int& hitCount) noexcept {
    const ResidueWindow& first = windows[0];
    const std::int64_t move1 = along[0].move;
    for (std::int64_t t = 0; t <= c.last;) {
        const std::int64_t intoRun = t == 0 ? c.intoFirst : first.StepsInto(along[0].At(t), move1);
        if (intoRun < 0 || intoRun > c.last - t) break;
        t += intoRun;
        const std::int64_t runEnd =
            t + std::min(c.last - t, RunAfter(first, along[0].At(t), move1, c.last - t));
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

// The classes j < classes of a stride whose first window's residue at t = 0
// lies inside Reach, in order, with every window's start on each. The first
// SOLVED_CLASSES after the first are found by a solve each (StepsInto), the
// rest as Reach's returns (WindowReturns) under the move by DownStep from
// class to class, each a few additions, every window's start moving by one
// of three amounts, where each class took a solve and a reduction for every
// window (with WindowEntry, `bet 1311724561 0x1.3bbe78p+3 0x1.7dafd4p+0
// 0x1.b9dd0ep+3 0x1.81d11cp+3 0x1.b8ded6p+3` 74.1 to 67.3 million
// instructions). Only speed depends on SOLVED_CLASSES: most walks of
// near-tied books hold a class or two, and at 0 they took 4 % more.
constexpr int SOLVED_CLASSES = 2;

class ReachedClasses {
public:
    ReachedClasses(const Windows& windows, int count, const ResidueWindow& reach, std::int64_t top,
                   std::int64_t classes) noexcept
        : windows_(windows),
          count_(count),
          reach_(reach),
          classes_(classes),
          every_(reach.Width() == reach.denominator) {
        for (int i = 0; i < count; ++i) {
            topResidue_[i] = windows[i].Residue(top);
            if (every_) shift_[i][0] = windows[i].DownStep();
        }
    }

    // Moves to the next class, the first on the first call, and sets every
    // window's start on it; false when there is none.
    bool Next(std::int64_t& j, std::array<ClassResidue, MOST_WINDOWS>& along) noexcept {
        const std::int64_t step = windows_[0].DownStep();
        if (j_ < 0 || (!every_ && !listed_ && solved_++ < SOLVED_CLASSES)) {
            const std::int64_t from = j_ + 1;
            const std::int64_t into =
                from < classes_ ? reach_.StepsInto(StartAt(along[0], 0, from), step) : -1;
            j_ = into < 0 ? classes_ : from + into;
            for (int i = 0; i < count_ && j_ < classes_; ++i)
                along[i].start = StartAt(along[i], i, j_);
        } else {
            int kind = 0;
            if (!every_) {
                if (!listed_) ListReturns(along[0].start);
                kind = returns_.Next(offset_);
                if (returns_.moves[kind] > 1 && j_ + 1 < classes_) CountWalkMove();
                offset_ += returns_.shifts[kind];
            }
            j_ += every_ ? 1 : returns_.moves[kind];
            for (int i = 0; i < count_; ++i) {
                along[i].start += shift_[i][kind];
                if (along[i].start >= windows_[i].denominator)
                    along[i].start -= windows_[i].denominator;
            }
        }
        j = j_;
        return j_ < classes_;
    }

private:
    // j < classes <= the block's length, below 2^26, and DownStep below 2^31.
    std::int64_t StartAt(const ClassResidue& along, int i, std::int64_t j) const noexcept {
        return along.modulus.Reduce(topResidue_[i] + j * windows_[i].DownStep());
    }

    void ListReturns(std::int64_t firstStart) noexcept {
        listed_ = true;
        returns_ = reach_.Returns(windows_[0].DownStep());
        offset_ = reach_.OffsetFromLow(firstStart);
        for (int i = 0; i < count_; ++i) {
            const std::int64_t d = windows_[i].denominator;
            for (int kind = 0; kind < 3; ++kind)
                shift_[i][kind] = returns_.moves[kind] % d * windows_[i].DownStep() % d;
        }
    }

    const Windows& windows_;
    int count_;
    const ResidueWindow& reach_;
    std::int64_t classes_;
    bool every_;  // Reach holds every residue: every class is walked
    std::int64_t j_ = -1;
    int solved_ = 0;
    bool listed_ = false;
    WindowReturns returns_;
    std::int64_t offset_ = 0;  // of the first window's start from Reach's low end
    std::array<std::int64_t, MOST_WINDOWS> topResidue_;
    std::array<std::array<std::int64_t, 3>, MOST_WINDOWS> shift_;  // filled up to count_
};

// The other windows' reaches, those that leave out a residue: a class whose
// start lies outside one never meets that window, as for the first. Where a
// second window drifts slowly along the stride too, most classes that meet
// the first miss it (`bet 1965912148 0x1.5ae3dap+3 0x1.1cf842p+3
// 0x1.aecd1ap+0 0x1.3e1056p+2`: 237,154 classes walked, 83 to 37 million
// instructions).
class OtherReaches {
public:
    // Only speed depends on when: worked out for every walk, they cost
    // near-tied books, of a class or two a walk, 2 % more.
    void Build(const Windows& windows, int count,
               const std::array<ClassResidue, MOST_WINDOWS>& along, std::int64_t last) noexcept {
        for (int i = 1; i < count; ++i) {
            const ResidueWindow reach = Reach(windows[i], along[i].move, last);
            if (reach.Width() == reach.denominator) continue;
            low_[count_] = reach.low;
            high_[count_] = reach.high;
            window_[count_++] = i;
        }
    }

    bool Meet(const std::array<ClassResidue, MOST_WINDOWS>& along) const noexcept {
        for (int k = 0; k < count_; ++k) {
            const ResidueWindow reach{0, 0, low_[k], high_[k]};
            if (!reach.Holds(along[window_[k]].start)) return false;
        }
        return true;
    }

private:
    // Filled up to count_: left uncleared, as the walks' other arrays are.
    std::array<std::int64_t, MOST_WINDOWS> low_;
    std::array<std::int64_t, MOST_WINDOWS> high_;
    std::array<int, MOST_WINDOWS> window_;
    int count_ = 0;
};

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
// x_j at t = 0 lies outside a window's Reach never meets that window: its
// residue at t is x_j + t * m, and with m read as +size or -size, x_j = rho -
// t * m for rho in the window, within Reach. ReachedClasses passes only
// classes outside the first window's Reach (StepsInto on it, x_j moving by
// DownStep per j, or its returns, which pass only x_j outside it), and
// OtherReaches only those outside another's. Within a class the outer loop
// passes only t outside the first window (WindowEntry: a move shorter than
// the window cannot pass over it, so the first t at or past its near end is
// the first inside) and stops at every other; RunAfter's t1 is exact, the
// last t before the first window's residue leaves it, and within [t, t1]
// InsideTheOthers passes only t outside one of the other windows, so every t
// it stops at is inside every window.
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
        along[i].modulus = Modulus(d);
    }
    LeadReturns lead;
    lead.listed = ListedAlong(windows, count, along);
    // The first window is entered by WindowEntry and solves only, and a
    // listed stride steps into its listing window alone.
    for (int i = 1; i < (lead.listed ? 2 : count); ++i)
        along[i].steppedMoves = windows[i].SteppedMoves(along[i].move);
    const std::int64_t last = length / stride;
    const ResidueWindow reach = Reach(first, along[0].move, last);
    const WindowEntry entry(first, along[0].move);
    OtherReaches others;
    ReachedClasses classes(windows, count, reach, top, std::min(stride, length + 1));
    hitCount = 0;
    int reached = 0;
    for (std::int64_t j = 0; classes.Next(j, along);) {
        if (++reached == SOLVED_CLASSES + 2) others.Build(windows, count, along, last);
        if (!others.Meet(along)) continue;
        const JointClass c{top, j, stride, (length - j) / stride, most, entry.Into(along[0].start)};
        if (!WalkClass(windows, count, c, along, lead, hits, hitCount)) return false;
    }
    std::sort(hits.begin(), hits.begin() + hitCount, std::greater<std::int64_t>());
    return true;
}

bool JointWalk::Prepare(Windows& windows, WindowIds& ids, int count, Densest densest) noexcept {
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
    double pair = share[0] * share[1];
    double together = pair;
    for (int k = 2; k < count; ++k) {
        if (IsSumWindow(ids[k])) pair *= share[k];
        together *= share[k];
    }
    const double most = densest == Densest::TIED ? TIED_JOINT_DENSEST : JOINT_DENSEST;
    if (densest != Densest::ANY && pair > most && together >= JOINT_SPARSEST) return false;
    first_ = ids[0];
    if (!hasStrides_[first_]) {
        strides_[first_] = RecordStrides(windows[0]);
        hasStrides_[first_] = true;
    }
    if (stretch_ == 0) stretch_ = FIRST_JOINT_STRETCH;
    listBottom_ = 1;
    listTop_ = 0;  // nothing listed yet
    strideLength_ = -1;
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
                if (from - low != strideLength_) {
                    strideLength_ = from - low;
                    stride_ = StrideForEveryWindow(
                        windows, count, CheapestStride(strides_[first_], windows[0], strideLength_),
                        strideLength_);
                }
                if (WalkJointly(windows, count, stride_, low, from, JOINT_LISTED_HITS, hits_,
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
