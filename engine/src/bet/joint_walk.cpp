#include "joint_walk.h"

#include <algorithm>
#include <functional>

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

}  // namespace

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
    if (stretch_ == 0) stretch_ = FIRST_JOINT_STRETCH;
    listBottom_ = 1;
    listTop_ = 0;  // nothing listed yet
    latticeLength_ = -1;
    return true;
}

// Proof: each list holds exactly its stretch's lead stakes inside every window
// (WindowLattice::List), so its first member at or below from is the answer
// when there is one; otherwise none lies in [listBottom_, from] and the search
// goes on below. Every stretch ends at the current from, so they cover the block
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
                const std::int64_t length = from - low;
                if (length != latticeLength_) {
                    lattice_ = &lattices_.For(windows, count, length);
                    latticeLength_ = length;
                }
                if (lattice_->List(windows, count, low, from, JOINT_LISTED_HITS, hits_,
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
