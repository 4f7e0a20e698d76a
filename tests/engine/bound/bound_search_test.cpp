// Bet mode's search with the relaxation: the scan's figures on the books it
// is for and on the worst families, and the steps it leaves on the books
// where it decides the sheet (counts, not times: limits some way above
// today's count and far below the count without it, both in the comments).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "../differential/differential_support.h"
#include "stakecalc/shortcuts.h"
#include "stakecalc/step_counter.h"
#include "tied_books.h"
#include "worst_books.h"

namespace stakecalc::differential {
namespace {

using BookDraw = std::array<float, RUNNER_COUNT> (*)(SheetSource&);

std::vector<RunnerSheet> Sheets(BookDraw draw, int count, std::int32_t largestAmount,
                                std::uint64_t seed) {
    SheetSource random(seed);
    std::vector<RunnerSheet> sheets;
    for (int i = 0; i < count; ++i) {
        const std::array<float, RUNNER_COUNT> book = draw(random);
        const auto amount = static_cast<std::int32_t>(random.Between(1, largestAmount));
        sheets.push_back(MakeSheet(book, amount, StakeMode::Bet));
    }
    return sheets;
}

TEST(BoundSearch, MatchesTheScanOnTiedBooks) {
    for (const RunnerSheet& sheet : Sheets(TiedBook, 300, 300'000, 41)) {
        EXPECT_TRUE(MatchesScan(sheet));
    }
    for (const RunnerSheet& sheet : Sheets(EvenSmallBook, 300, 300'000, 53)) {
        EXPECT_TRUE(MatchesScan(sheet));
    }
    EXPECT_TRUE(MatchesScan(NearTiedSheet()));
}

// The worst families at amounts a scan finishes quickly: the relaxation must
// not rule out what the other shortcuts would have found.
TEST(BoundSearch, MatchesTheScanOnTheWorstFamilies) {
    const WorstFamily families[] = {WorstFamily::BetOffEven, WorstFamily::BetEvenTwoDecimal,
                                    WorstFamily::BetRowWithoutProfit};
    for (WorstFamily family : families) {
        SCOPED_TRACE(FamilyName(family));
        SheetSource amounts(43);
        for (RunnerSheet sheet : WorstSheets(family, 300, 43)) {
            sheet.amount = static_cast<std::int32_t>(amounts.Between(1, 300'000));
            EXPECT_TRUE(MatchesScan(sheet));
        }
    }
}

struct Counts {
    std::uint64_t steps = 0;
    std::uint64_t walkMoves = 0;
    std::uint64_t boxes = 0;  // blocks the fraction box bounded
};

Counts Count(const std::vector<RunnerSheet>& sheets) {
    Counts counts;
    for (const RunnerSheet& sheet : sheets) {
        ResetEvaluatedSteps();
        ResetWalkMoves();
        ResetBoxesBuilt();
        CalculateStakes(sheet);
        counts.steps += EvaluatedSteps();
        counts.walkMoves += WalkMoves();
        counts.boxes += BoxesBuilt();
    }
    return counts;
}

// One sheet's counts within their limits, named by what the sheet is; the
// boxes are pinned only where they are what the sheet is for.
struct SheetCounts {
    const char* name;
    RunnerSheet sheet;
    Counts most;
};

void ExpectCountsWithin(std::initializer_list<SheetCounts> cases,
                        ShortcutSet shortcuts = ShortcutSet::All()) {
    for (const SheetCounts& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts counts = [&] {
            const ShortcutsInScope scope(shortcuts);
            return Count({c.sheet});
        }();
        EXPECT_LE(counts.steps, c.most.steps);
        EXPECT_LE(counts.walkMoves, c.most.walkMoves);
        if (c.most.boxes != 0) {
            EXPECT_LE(counts.boxes, c.most.boxes);
        }
    }
}

// The same with the class shift off: on even books of small whole dividends
// it leaves the fraction box nothing, and these pin the box's rules there.
void ExpectCountsWithClassShiftOff(std::initializer_list<SheetCounts> cases) {
    ExpectCountsWithin(cases, ShortcutSet::All().Without(Shortcut::BetClassShift));
}

TEST(BoundSearchSteps, TiedBooksEndAfterTheFirstFailures) {
    struct Case {
        const char* name;
        std::vector<RunnerSheet> sheets;
        Counts most;
    };
    const Case cases[] = {
        // Without the relaxation 32,134 steps and 1.1e8 walk moves; today
        // 18,483 and none.
        {"two rows of one normalised dividend", {TiedEvenSheet()}, {25'000, 1'000}},
        // Without it 410,990 steps and 1,426,961 walk moves; today 23,434 and
        // none.
        {"three near-tied rows", {NearTiedSheet()}, {30'000, 1'000}},
        // Found by tests/engine/bound/bound_hunt (near-tied-close, seed 11):
        // rows a unit or two in the last place apart in arithmetic
        // progression, which only a relation with coefficients (1, -2, 1)
        // or a chain of pairs ties together. Without the relaxation
        // 3,630,355 steps and 28,573,620 walk moves; today 30,752 and no walk.
        {"an exact tie and two near ties in progression",
         {MakeSheet(
             {0x1.d7a1eap+2f, 0x1.d7a1dep+2f, 0x1.d7a1f4p+2f, 0x1.d7a1eap+2f, 0x1.17f658p+1f},
             486'819'466, StakeMode::Bet)},
         {40'000, 1'000}},
        // Without it 52,158,497 and 69,992,948; today 20,565 and no walk.
        {"four near ties in progression",
         {MakeSheet({0x1.80c824p+2f, 0x1.80c822p+2f, 0x1.80c81ep+2f, 0x1.80c81cp+2f, 0x1.7e723p+1f},
                    1'000'757'948, StakeMode::Bet)},
         {30'000, 1'000}},
        // Without it 302,199,191 and 7,655,563; today 28,187 and no walk
        // (186,610 while every skip of the period shift counted as paying).
        {"an exact tie and a near tie",
         {MakeSheet({0x1.f11782p+3f, 0x1.f11782p+3f, 0x1.f1178p+3f, 0x1.3d45d4p+0f}, 1'142'245'536,
                    StakeMode::Bet)},
         {40'000, 1'000}},
        // even-small: a row of normalised dividend 8 splits into eight cases
        // and 2 alpha_3 = alpha_5 exactly. Without it 37,399 and 42,722,267; today
        // 22,398 and no walk.
        {"small whole dividends, one ratio exact",
         {MakeSheet({0x1p+2f, 0x1.80000ep+1f, 0x1.ffffe8p+2f, 0x1.7fffep+4f, 0x1.fffffep+1f},
                    1'343'702'005, StakeMode::Bet)},
         {30'000, 1'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Counts counts = Count(c.sheets);
        EXPECT_LE(counts.steps, c.most.steps);
        EXPECT_LE(counts.walkMoves, c.most.walkMoves);
    }
}

// Near-tied books with no answer whose slices hold many short ranges: stepping
// through each one by one cost most of the search, where the box passes them
// by its windows, so the steps one by one stop at MOST_ONE_BY_ONE a sheet.
// Counts before that limit in brackets. Found by bound_hunt (near-tied-close).
TEST(BoundSearchSteps, ShortRangesAreSteppedThroughOnlyOnce) {
    ExpectCountsWithin({
        // (144,088 steps); today 29,148 and 1,608 walk moves.
        {"four near ties near 9.6 and a closing row",
         MakeSheet({0x1.3338ep+3f, 0x1.3338d6p+3f, 0x1.3338e6p+3f, 0x1.3338cep+3f, 0x1.b6d5aap+0f},
                   2'020'173'573, StakeMode::Bet),
         {40'000, 4'000}},
        // (213,357); today 30,203 and none.
        {"three near ties near 14 and a closing row",
         MakeSheet({0x1.bfffeap+3f, 0x1.45d178p+0f, 0x1.bfffe8p+3f, 0x1.c00006p+3f, 0.0f},
                   2'108'508'199, StakeMode::Bet),
         {40'000, 1'000}},
        // (159,277); today 29,553 and 199.
        {"two pairs of near ties near 3 and 6",
         MakeSheet({0x1.7ffffep+1f, 0x1.7fffe8p+1f, 0x1.80002p+2f, 0x1.80001ap+2f}, 2'132'814'682,
                   StakeMode::Bet),
         {40'000, 1'000}},
    });
}

// Books whose relaxed conditions hold over long ranges with no lead stake
// inside, where the fraction box's walk is cut short and the period shift and
// the return jump go on from there (WalkBudget). Found by bound_hunt.
TEST(BoundSearchSteps, LongWalksAreHandedToTheJump) {
    ExpectCountsWithClassShiftOff({
        // even-small, seed 11: without the budget 89,934 steps and 65,258,364
        // walk moves; today 182,482 and 707,830.
        {"small whole dividends, none of them exact",
         MakeSheet({0x1.00000cp+2f, 0x1.7ffffep+1f, 0x1.fffff4p+2f, 0x1.7ffffep+4f, 0x1.fffff6p+1f},
                   1'985'869'695, StakeMode::Bet),
         {300'000, 2'000'000}},
        // near-tied-close: without it 166,572 and 26,843,535; with it
        // 371,107 and 1,929,994; with the tied fractions too, 24,701 and 92.
        {"four near ties far below the top",
         MakeSheet({0x1.345988p+3f, 0x1.345984p+3f, 0x1.34599p+3f, 0x1.345992p+3f, 0x1.b5b0fep+0f},
                   1'407'926'972, StakeMode::Bet),
         {500'000, 4'000'000}},
        // even-small: with the off-even books' budget of 16 rounds, 127,359
        // steps and 650,308 walk moves; today 134,027 and 202,420, since the
        // budget on tied books is 4.
        {"3, 3, 4.5 and 9, each nudged, no step profits",
         MakeSheet({0x1.80001cp+1f, 0x1.7ffff2p+1f, 0x1.1fffeap+2f, 0x1.20000ep+3f}, 2'085'588'891,
                   StakeMode::Bet),
         {160'000, 300'000, 4'000}},
    });
}

// Near ties whose fractions move together, where the box alone lets most
// lead stakes through: the tied fractions leave one interval for one row's
// fraction per block, often none. Found by bound_hunt (near-tied-close).
TEST(BoundSearchSteps, NearTiesAreFollowedThroughOneFraction) {
    ExpectCountsWithin({
        // No step profits: without the tied fractions 22,751,998 steps and
        // 41,033,442 walk moves (4 s); today 22,645 and 71.
        {"four near ties, no step profits",
         MakeSheet({0x1.ac2262p+2f, 0x1.ac226ep+2f, 0x1.ac225ap+2f, 0x1.ac2254p+2f, 0x1.3e5cfp+1f},
                   774'963'885, StakeMode::Bet),
         {35'000, 1'000}},
        // Without them 2,992,939 and 5,401,384; today 21,308 and 78.
        {"four near ties, the answer far below the top",
         MakeSheet({0x1.b6a94ep+2f, 0x1.b6a938p+2f, 0x1.b6a948p+2f, 0x1.b6a944p+2f, 0x1.33646ap+1f},
                   624'453'288, StakeMode::Bet),
         {35'000, 1'000}},
        // Without them 853,173 and 133,646; today 29,377 and 10.
        {"four near ties, a closing row near 1.5",
         MakeSheet({0x1.6a1d6ep+3f, 0x1.6a1d7p+3f, 0x1.6a1d74p+3f, 0x1.6a1d7cp+3f, 0x1.8bf724p+0f},
                   1'284'170'219, StakeMode::Bet),
         {70'000, 1'000}},
        // The drifts reach some 360 at the top: while one rounded product
        // carried them, pairs past 2^8 were left out (474,147 steps and
        // 15,685 walk moves, 43 ms); today 42,183 and 291.
        {"three near ties, drifts far from 0 at the top",
         MakeSheet({0x1.043fbap+2f, 0x1.043facp+2f, 0x1.043fcap+2f, 0x1.e817f4p+1f}, 1'650'966'382,
                   StakeMode::Bet),
         {60'000, 1'000}},
    });
}

// Even books of small whole dividends nudged a few units in the last place
// (bound_hunt even-small): their rows tie through multiples, alpha near 2 or
// 4 times the pivot's. Counts with ties of equal alphas only in brackets.
TEST(BoundSearchSteps, RowsTiedThroughMultiplesAreFollowed) {
    ExpectCountsWithClassShiftOff({
        // (140,292 steps, 893,053 walk moves, 5,026 boxes); today 18,063,
        // 2,364 and 2,917.
        {"4, 3, 8, 24, 4, no step profits",
         MakeSheet({0x1.00000cp+2f, 0x1.7ffffep+1f, 0x1.fffff4p+2f, 0x1.7ffffep+4f, 0x1.fffff6p+1f},
                   1'985'869'695, StakeMode::Bet),
         {40'000, 150'000, 4'000}},
        // (30,868, 87,691, 12,028); today 59,741, 98,583 and 3,051: long
        // boxes that the walk gets through without a candidate are kept, at
        // the cost of moves and steps in the looser blocks after them (32,155,
        // 21,765 and 3,856 while a long box was judged by its share alone).
        {"2, 4, 8, 8, no step profits",
         MakeSheet({0x1.ffffe8p+0f, 0x1.00001p+2f, 0x1.00001cp+3f, 0x1.fffff6p+2f}, 1'911'547'332,
                   StakeMode::Bet),
         {80'000, 150'000, 6'000}},
        // (31,027, 17,722, 5,894); today 21,106, 4,121 and 1,618.
        {"3, 3, 6, 6, no step profits",
         MakeSheet({0x1.80000cp+1f, 0x1.7fffeap+1f, 0x1.80000ap+2f, 0x1.800012p+2f}, 1'831'147'586,
                   StakeMode::Bet),
         {70'000, 12'000, 4'000}},
    });
}

// Near-tied books where the period shift holds for only a few dozen periods,
// passing 4 to 22 lead stakes for each step an attempt evaluates: it waits
// then, and the fraction box, which passes thousands, takes the failures
// between. Found by bound_hunt (near-tied-close, seed 11). The relaxation is
// off: once the shift's steps count toward its start it ends three of these
// sheets within 21,300 steps, before the box's part shows.
TEST(BoundSearchSteps, AThinPeriodShiftGivesWayToTheBox) {
    ExpectCountsWithin(
        {
            // 4 lead stakes a step: 5,036,726 steps while every skip counted
            // as paying (0.5 s); today 27,718.
            {"an exact tie and a near tie, no step profits",
             MakeSheet({0x1.dfd072p+2f, 0x1.dfd072p+2f, 0x1.dfd074p+2f, 0x1.aac6dep+0f},
                       864'227'505, StakeMode::Bet),
             {40'000, 1'000}},
            // 10 a step: 1,517,981 then; today 75,826.
            {"two near ties, no step profits",
             MakeSheet({0x1.cba9dcp+2f, 0x1.cba9dap+2f, 0x1.62cc88p+0f}, 264'578'013,
                       StakeMode::Bet),
             {110'000, 1'000}},
            // 22 a step: 738,096 then; today 81,001.
            {"two near ties, a shorter period",
             MakeSheet({0x1.b8d9e2p+2f, 0x1.b8d9e4p+2f, 0x1.68bd6cp+0f}, 557'070'396,
                       StakeMode::Bet),
             {110'000, 1'000}},
            // About 110 a step, enough to be retried at once: 326,564 steps while
            // such a skip never waited, though the rest passes thousands a
            // failure; today 173,522.
            {"two near ties, a closing row near 1.2",
             MakeSheet({0x1.5a28a4p+3f, 0x1.5a28a2p+3f, 0x1.3a110ep+0f}, 340'286'277,
                       StakeMode::Bet),
             {250'000, 1'000}},
        },
        ShortcutSet::All().Without(Shortcut::BetRelaxation));
}

// Three near ties near 7 and a closing row, no step profits (bound_hunt
// near-tied-close): both the period shift's backoff and the block length
// after a single candidate are for it.
RunnerSheet ThreeNearTiesNear7() {
    return MakeSheet({0x1.c1acbap+2f, 0x1.c1acc8p+2f, 0x1.c1acaep+2f, 0x1.bec08cp+0f},
                     2'050'384'932, StakeMode::Bet);
}

// Near-tied books on which, once the box runs, the period shift's attempts
// almost never skip anything: past two such attempts in a row each doubles
// the wait. A near-whole book whose shift pays again soon after an idle
// attempt keeps its pace.
TEST(BoundSearchSteps, PeriodShiftsThatSkipNothingWaitLonger) {
    ExpectCountsWithClassShiftOff({
        // With a period's wait after each: 90,690 steps when its blocks kept
        // the base length after a candidate, 85,064 since; today 65,676.
        {"three near ties near 7, no step profits", ThreeNearTiesNear7(), {80'000, 60'000, 10'000}},
        // 95,252 then; today 75,015.
        {"four near ties, no step profits",
         MakeSheet({0x1.81b1a8p+3f, 0x1.81b1a4p+3f, 0x1.81b19ep+3f, 0x1.81b19p+3f, 0x1.7f289ep+0f},
                   1'743'054'980, StakeMode::Bet),
         {85'000, 10'000, 3'000}},
        // Doubling from the first idle attempt: 1,648 boxes against 558 (17
        // to 27 million instructions) while the rest was timed by its last
        // wait alone; 2,919 against 1,034 since it is timed over every wait
        // from the retiming on.
        {"five dividends a few units from 5",
         MakeSheet({0x1.3ffffep+2f, 0x1.400002p+2f, 0x1.400006p+2f, 0x1.400002p+2f, 0x1.3ffffcp+2f},
                   2'129'328'552, StakeMode::Bet),
         {20'000, 1'000, 1'500}},
    });
}

// Near-tied books whose candidates lie a block or so apart, each failing by a
// dollar: a block of the base length that gave one candidate kept the base
// length, so every candidate cost a box. It now lets the next block double,
// and on tied books so does a long block that gave a few.
TEST(BoundSearchSteps, ASingleCandidateLetsTheNextBlockDouble) {
    ExpectCountsWithin({
        // 11,661 boxes at the base length; 8,384 while a long block's
        // candidates held the next at the base length; today 5,650.
        {"three near ties near 5, no step profits",
         MakeSheet({0x1.40c872p+2f, 0x1.40c87ap+2f, 0x1.40c884p+2f, 0x1.3ed51ep+1f}, 1'522'878'500,
                   StakeMode::Bet),
         {80'000, 30'000, 7'000}},
        // 9,087 then, 7,500 after; today 4,392.
        {"three near ties near 7, no step profits", ThreeNearTiesNear7(), {80'000, 60'000, 6'000}},
    });
}

// Near ties of equal rows and a closing row, no step profits (bound_hunt
// near-tied-close, seed 73): the period shift passes some 98 lead stakes a
// step, far more than the plain steps before the relaxation, and kept going
// for 200,000 steps before the 4096th failure; the relaxation, which ends
// these sheets, now starts once the steps evaluated reach four times that,
// and so do the fraction box and the class shift (bound_hunt even-mixed:
// a shift that paid passed some 900 lead stakes a step, the box thousands).
TEST(BoundSearchSteps, ThePeriodShiftsStepsStartTheRelaxation) {
    ExpectCountsWithin({
        // 109,624 steps while the box waited for the 4096th failure; today
        // 25,679.
        {"shares near whole parts of one total, period 31",
         MakeSheet({0x1.58p+5f, 0x1.6318bep+0f, 0x1.57ffe4p+5f, 0x1.31c73cp+2f, 0x1.57ffecp+5f},
                   1'875'772'109, StakeMode::Bet),
         {40'000, 1'000}},
        // 121,474 then; today 18,151.
        {"shares near whole parts of one total, no step profits",
         MakeSheet({0x1.794354p+0f, 0x1.13b158p+2f, 0x1.cp+5f, 0x1.2aaa94p+4f, 0x1.c00002p+5f},
                   477'907'640, StakeMode::Bet),
         {40'000, 1'000}},
        // 224,592 steps then; today 16,873.
        {"three near ties near 7, two equal",
         MakeSheet({0x1.d087a2p+2f, 0x1.d087a4p+2f, 0x1.d087a2p+2f, 0x1.b45ac6p+0f}, 1'625'864'345,
                   StakeMode::Bet),
         {30'000, 1'000}},
        // 231,530 then; today 17,134.
        {"two near ties near 8",
         MakeSheet({0x1.f8cccap+2f, 0x1.f8ccccp+2f, 0x1.56f6c4p+0f}, 1'603'163'050, StakeMode::Bet),
         {30'000, 1'000}},
    });
}

// A near-even book of near-whole dividends, where the shift passes only a few
// lead stakes a step but the rest of the search passes fewer: timed against
// them it keeps going. Found by worst_hunt (row P <= 0, seed 7).
TEST(BoundSearchSteps, APeriodShiftThatOutpacesTheRestKeepsGoing) {
    ExpectCountsWithClassShiftOff({
        // Waiting after every thin skip: 16,133 steps, 6,281 walk moves and
        // 7,008 boxes (21 ms); today 20,959, 543 and 633 (4 ms).
        {"five dividends a few units from 5",
         MakeSheet({0x1.3ffffep+2f, 0x1.3ffffep+2f, 0x1.400006p+2f, 0x1.400004p+2f, 0x1.3ffffcp+2f},
                   2'033'038'470, StakeMode::Bet),
         {30'000, 2'000, 1'500}},
    });
}

// Four near-tied rows near 12 / 11 of the lowest dividend, no step profits
// (bound_hunt, 10^7 sheets): over a long block their drifts apart loosen the
// tied fractions' box, and a kept block of 429,088 lead stakes held a
// candidate every 12, each failing by a dollar; past LONG_BLOCK_CANDIDATES
// candidates a long block gives way to the base length.
TEST(BoundSearchSteps, LongBlocksFullOfCandidatesGiveWay) {
    ExpectCountsWithin({
        // Walked to the end: 311,973 steps, 254,269 walk moves and 2,088
        // boxes (43 ms); today 24,808, 20,503 and 2,165 (8 ms).
        {"four rows near 12 / 11, no step profits",
         MakeSheet({0x1.45d3cep+2f, 0x1.45d3b2p+2f, 0x1.45d3aep+2f, 0x1.45d3b8p+2f, 0x1.2aa30cp+2f},
                   1'020'798'962, StakeMode::Bet),
         {40'000, 40'000, 4'000}},
    });
}

// Books found by bound_hunt (10^7 sheets) with no step profits. Even books
// of small whole dividends each nudged give a candidate every few blocks, so
// at the near ties' block length the search built a box per block, from top
// to bottom: books tied through multiples take blocks four times longer.
// Near-tied rows keep the shorter blocks, whose boxes are often empty where
// the longer ones let through a candidate every few hundred lead stakes.
TEST(BoundSearchSteps, BlockLengthFollowsTheKindOfTie) {
    ExpectCountsWithClassShiftOff({
        // At the near ties' length 21,601 steps, 21,156 walk moves and 21,377
        // boxes (124 million instructions); today 15,929, 6,940 and 1,694.
        {"3, 3, 6, 6, no step profits",
         MakeSheet({0x1.800012p+1f, 0x1.7ffff6p+1f, 0x1.8p+2f, 0x1.7ffff8p+2f}, 2'019'188'556,
                   StakeMode::Bet),
         {30'000, 30'000, 8'000}},
        // 24,229, 25,032 and 19,090; today 31,050, 147,150 and 2,592.
        {"3, 3, 6, 6 nudged further, no step profits",
         MakeSheet({0x1.7fffe4p+1f, 0x1.80001ep+1f, 0x1.7ffff2p+2f, 0x1.800012p+2f}, 1'812'665'566,
                   StakeMode::Bet),
         {40'000, 200'000, 8'000}},
        // At the longer length 165,135 steps and 818,822 walk moves (19 ms);
        // today 48,942 and 2,454.
        {"three near ties and 2.99, no step profits",
         MakeSheet({0x1.20a0c2p+2f, 0x1.20a0d4p+2f, 0x1.20a0bap+2f, 0x1.7e5612p+1f}, 1'882'431'473,
                   StakeMode::Bet),
         {80'000, 20'000}},
    });
}

// Found by bound_hunt: windows whose residues come round in short cycles
// (rows near small multiples of one another, shares that are whole parts of
// one small total). Along the first window's stride of 4 the rows near 8 and
// 24 jumped by half their D a step and lay in different halves, so a walk
// along strides checked every t of a run and none held; the window lattice
// lists the few lead stakes inside them all.
TEST(BoundSearchSteps, JointWalksFollowCyclesOfSmallRatios) {
    ExpectCountsWithClassShiftOff({
        // With the first window's stride alone 809,727 walk moves, 325,000 of
        // them in 24 blocks; today 64,884 steps, 66,766 moves, 4,883 boxes.
        {"4, 3, 8, 24, 4, no step profits",
         MakeSheet({0x1.fffffap+1f, 0x1.7fffecp+1f, 0x1.ffffe8p+2f, 0x1.800008p+4f, 0x1.00001cp+2f},
                   1'992'955'227, StakeMode::Bet),
         {120'000, 600'000, 6'000}},
    });
    ExpectCountsWithin({
        // Shares that are whole parts of 54: three rows' residues move by 0.4
        // of D a t along stride 4 through windows of 0.42, in cycles of five.
        // Left at stride 4, as residues crossing their windows, 1,642,619
        // walk moves (162 million instructions); today 30,644 steps and 1,232
        // moves (22 million). Found by bound_hunt (even-mixed, seed 167).
        {"near 2.7, 3.6, 7.7, 5.4 and 27",
         MakeSheet({0x1.599994p+1f, 0x1.ccccc8p+1f, 0x1.edb6f2p+2f, 0x1.5999a6p+2f, 0x1.afffe6p+4f},
                   1'780'166'726, StakeMode::Bet),
         {40'000, 20'000}},
        // Shares near 1/3, 4/27 and 10/27 of the lowest come round in nine
        // moves of stride 3; held to cycles of 8 the walk listed 1,553,494
        // returns of one window outside the next (91.6 million instructions);
        // today 252 walk moves (28.8 million). Found by bound_hunt
        // (even-mixed, seed 191).
        {"near 50/27, 50/4, 50/9 and 50/10",
         MakeSheet({0x1.da12fp+0f, 0x1.8ffffep+3f, 0x1.638e28p+2f, 0x1.40001ep+2f, 0.0f},
                   1'339'571'926, StakeMode::Bet),
         {120'000, 5'000}},
    });
}

// Windows whose product of shares passes the joint walk's test but which hold
// a candidate seldom: their residues line up with cycles of the dividends'
// small ratios, or move together (near ties). A row-by-row walk that has gone
// 32 rounds without a candidate goes on jointly. Found by bound_hunt
// (even-mixed, seeds 167 and 173; near-tied-close, seed 139).
TEST(BoundSearchSteps, LongRowByRowWalksGoOnJointly) {
    ExpectCountsWithin({
        // A window of 0.029 whose residue moves by 13/16 of D a lead stake and
        // three of 0.54, 16 lead stakes a round: 1,693,653 walk moves (336
        // million instructions, 29 ms); today 52,036 steps and 1,644 moves
        // (32 million).
        {"near 59/16, 59/10, 59/15, 59/3 and 59/15",
         MakeSheet({0x1.d8001cp+1f, 0x1.799984p+2f, 0x1.f77768p+1f, 0x1.3aaaap+4f, 0x1.f77782p+1f},
                   1'071'007'018, StakeMode::Bet),
         {90'000, 60'000}},
        // 312,822 walk moves (74 million instructions, 10 ms); today 43,071
        // steps and 1,961 moves (33 million).
        {"near 68/8, 68/20, 68/12, 68/8 and 68/20",
         MakeSheet({0x1.0fffe8p+3f, 0x1.b33354p+1f, 0x1.6aaa8cp+2f, 0x1.100016p+3f, 0x1.b3332cp+1f},
                   1'317'460'658, StakeMode::Bet),
         {60'000, 30'000}},
        // Walked row by row at a widest budget of 4 rounds, 39,017 of 42,786
        // walks stopped, each asking the jump's gallop for nothing: 187,906
        // steps (117 million instructions, 10 to 15 ms); today 33,624 steps
        // and 23,643 walk moves (44 million).
        {"four near ties near 6.3 and a closing row, no step profits",
         MakeSheet({0x1.9246d6p+2f, 0x1.9246c4p+2f, 0x1.9246dap+2f, 0x1.9246cap+2f, 0x1.600394p+1f},
                   928'686'126, StakeMode::Bet),
         {60'000, 60'000}},
    });
}

// Found by worst_hunt (row P <= 0, seed 29): four windows of a seventh each,
// which the row-by-row walk meets within a few moves one by one, but which
// together let through a lead stake in 3,000; walked row by row each round
// moved three lead stakes, and most walks ran out of their budget.
TEST(BoundSearchSteps, SparseWindowsAreWalkedJointly) {
    ExpectCountsWithin({
        // Row by row 158,736 steps and 562,194 walk moves (17 ms); today
        // 17,345 and 3,728 (9 million instructions, 1 ms).
        {"four off-even rows near 8.7 and 13.8, the lead's P < 0",
         MakeSheet({0x1.184852p+3f, 0x1.144b8ap+3f, 0x1.ba6d3ap+3f, 0x1.bb29c2p+3f, 0x1.994a04p+0f},
                   966'773'235, StakeMode::Bet),
         {30'000, 120'000}},
    });
}

// Off-even books found by worst_hunt (off-even and row P <= 0, seed 61),
// walked jointly: a second window that drifts slowly along the first one's
// stride, or windows that move by a little less than their width a lead
// stake, made a walk along strides solve class by class or window by window;
// the window lattice meets only the lines of points its windows hold.
TEST(BoundSearchSteps, JointWalksFollowTheWindowsTogether) {
    ExpectCountsWithin({
        // Each class walked, 595,932 walk moves (110 million instructions);
        // along strides at best 246,210 (37 million); today 2,846 (7
        // million).
        {"off-even rows near 10.8, 8.9, 1.7 and 5.0",
         MakeSheet({0x1.5ae3dap+3f, 0x1.1cf842p+3f, 0x1.aecd1ap+0f, 0x1.3e1056p+2f}, 1'965'912'148,
                   StakeMode::Bet),
         {25'000, 350'000}},
        // Solved window by window, 793,525 walk moves (122 million); along
        // strides at best 156,914 (78 million); today 213,932 lattice lines
        // and solves (74 million).
        {"off-even rows near 3.9, 10.0, 10.2, 8.8 and 2.3, one with P <= 0, no step profits",
         MakeSheet({0x1.f3017cp+1f, 0x1.400efcp+3f, 0x1.46c02p+3f, 0x1.1af3cap+3f, 0x1.27f782p+1f},
                   677'308'200, StakeMode::Bet),
         {50'000, 250'000}},
    });
}

// Off-even books whose two tightest windows let through a thirtieth or so
// together (worst_hunt): walked row by row, every round of every
// candidate solved each window again; the box ties none of their rows, so
// they are walked jointly up to four times the share of tied books.
TEST(BoundSearchSteps, UntiedBooksWalkWiderWindowsJointly) {
    ExpectCountsWithin({
        // Row by row 356,194 walk moves (82 million instructions), with the
        // joint walk off 879,267; today 171,063 (71 million), most of them
        // lattice nodes, each cheaper than a solve.
        {"off-even rows near 14.5, 3.9, 3.0, 4.3 and 9.2, one with P <= 0, no step profits",
         MakeSheet({0x1.ce6c2p+3f, 0x1.f83ab4p+1f, 0x1.7ba4e8p+1f, 0x1.152c6ap+2f, 0x1.25e272p+3f},
                   132'028'373, StakeMode::Bet),
         {60'000, 250'000}},
        // 24,488 steps and 199,370 walk moves (27 million); today 14,286 and
        // 22,336 (9 million).
        {"off-even rows near 4.1, 11.8, 7.1, 3.1 and 4.7",
         MakeSheet({0x1.073ad2p+2f, 0x1.78fe7ap+3f, 0x1.c6764ap+2f, 0x1.90d1dp+1f, 0x1.2e2748p+2f},
                   229'074'605, StakeMode::Bet),
         {20'000, 40'000}},
        // A row three times the lowest (D = 3) beside three rows and a sum
        // window of about a third each: its window held all three residues,
        // and the four others were walked row by row, 62,872 steps and
        // 961,267 walk moves (122 million instructions, 13 to 19 ms); today
        // 17,451 and 133,498 (23 million). Found by worst_hunt (off-even,
        // seed 127).
        {"off-even rows near 14.5, 7.7, 2.7, 8.1 and 3.2, one of them 3 times the lowest",
         MakeSheet({0x1.cead38p+3f, 0x1.ebfdcp+2f, 0x1.5b3adap+1f, 0x1.046c24p+3f, 0x1.9de97cp+1f},
                   157'772'563, StakeMode::Bet),
         {30'000, 200'000}},
    });
}

// Even books of small whole dividends with no answer, where every slice's
// ranges hold nearly all of it: the relaxation stops after two such slices
// rather than at its cap of programs, and no longer steps one lead stake at
// a time through ranges that rule nothing out.
TEST(BoundSearchSteps, ARelaxationThatRulesNothingOutStops) {
    ExpectCountsWithClassShiftOff({
        // At the cap 147,095 steps (84.9 million instructions); today 84,520
        // (56.9 million).
        {"3, 3, 4.5, 9, no step profits",
         MakeSheet({0x1.7ffff2p+1f, 0x1.80001cp+1f, 0x1.1fffe4p+2f, 0x1.20001ap+3f}, 1'383'236'662,
                   StakeMode::Bet),
         {100'000, 200'000}},
    });
}

// Even books of small whole dividends each nudged, with no answer (bound_hunt
// even-small): each class of a short period breaks where its own fractions
// come round, and a shift of the whole period stopped at the first break of
// any; the class shift moves each class on its own, once the relaxation has
// started (bound_hunt near-tied-close), and only while it keeps up with the
// relaxation and the box, timed again once they run and over every wait
// from then on.
TEST(BoundSearchSteps, ShortPeriodsAreShiftedClassByClass) {
    ExpectCountsWithin({
        // Shifting the whole period 134,618 steps, 72,938 walk moves and
        // 1,526 boxes (108 million instructions); today 59,321, 108 and 11.
        {"4, 3, 8, 24, 4, no step profits",
         MakeSheet({0x1.ffffeep+1f, 0x1.80001cp+1f, 0x1.fffffap+2f, 0x1.7ffff2p+4f, 0x1.ffffe8p+1f},
                   1'419'689'860, StakeMode::Bet),
         {80'000, 2'000, 200}},
        // 97,461, 104,370 and 1,524 (101 million); today 61,652, 776 and 43.
        {"4, 3, 8, 24, 4 nudged otherwise, no step profits",
         MakeSheet({0x1.ffffe6p+1f, 0x1.800014p+1f, 0x1.00000cp+3f, 0x1.800014p+4f, 0x1.ffffe8p+1f},
                   2'134'537'965, StakeMode::Bet),
         {80'000, 5'000, 500}},
        // Two near ties and a closing row, period 57, no step profits: while
        // the class shift ran from the first failures 5,446,039 steps, the
        // relaxation never starting; today 34,126 and no walk.
        {"two near ties near 13.4, no step profits",
         MakeSheet({0x1.acd0dep+3f, 0x1.acd0dcp+3f, 0x1.2ce90cp+0f}, 1'821'515'578, StakeMode::Bet),
         {50'000, 1'000}},
        // Four near ties and a closing row, period 59 (bound_hunt, seed 67):
        // with the rest timed before the relaxation and the box started
        // only, class shifts of 3,777 steps each went on, each passing less
        // than the box would: 168,439 steps (93 million instructions); today
        // 54,672 (30 million).
        {"four near ties near 6.03 and a closing row, no step profits",
         MakeSheet({0x1.8234ccp+2f, 0x1.8234dap+2f, 0x1.8234d4p+2f, 0x1.8234dep+2f, 0x1.7ba97ap+1f},
                   926'302'318, StakeMode::Bet),
         {80'000, 2'000}},
        // Four near ties near 12 and a closing row, period 8 (bound_hunt,
        // seed 83): timed by the last wait alone, waits after a class shift's
        // stop measured the rest at 170 lead stakes a failure, and the shift
        // went on: 169,318 steps (84 million instructions); today 34,254 (27
        // million).
        {"four near ties near 12 and a closing row, no step profits",
         MakeSheet({0x1.7ff592p+3f, 0x1.7ff5a8p+3f, 0x1.7ff59cp+3f, 0x1.7ff5bp+3f, 0x1.80053p+0f},
                   1'132'715'428, StakeMode::Bet),
         {60'000, 20'000}},
        // Four near ties near 6.2 and a closing row, period 20 (bound_hunt,
        // seed 97): class shifts outpaced 200 times over by the rest waited
        // only as ones that skip something do: 281,795 steps (165 million
        // instructions); today 57,681 (70 million).
        {"four near ties near 6.2 and a closing row, no step profits",
         MakeSheet({0x1.8e37e6p+2f, 0x1.8e37eep+2f, 0x1.8e37dcp+2f, 0x1.8e37d2p+2f, 0x1.66680cp+1f},
                   1'582'871'643, StakeMode::Bet),
         {90'000, 80'000}},
    });
}

// Shares that are whole parts of one small total, no step profits: the
// class shift's runs end every few hundred periods where a fraction comes
// round, and a class whose row fails by 2 dollars or more is carried past
// those places while its margin covers them. Found by bound_hunt
// (even-mixed, seeds 167 and 173).
TEST(BoundSearchSteps, ClassesAreCarriedPastCrossingsByTheirMargin) {
    ExpectCountsWithin({
        // Each run to the next crossing: 233,231 steps (97.6 million
        // instructions, 11 to 18 ms); today 151,875 (50 million).
        {"near 45/30, 45/11, 45/3 and 45/1",
         MakeSheet({0x1.80001p+0f, 0x1.05d15cp+2f, 0x1.dfffeep+3f, 0x1.67ffe2p+5f, 0.0f},
                   1'560'033'185, StakeMode::Bet),
         {180'000, 10'000}},
        // 195,748 steps (75.9 million instructions); today 100,965 (31
        // million).
        {"near 52/1, 52/5, 52/26 and 52/20",
         MakeSheet({0x1.a0001ap+5f, 0x1.4cccd4p+3f, 0x1.ffffep+0f, 0x1.4ccce6p+1f, 0.0f},
                   1'570'495'665, StakeMode::Bet),
         {130'000, 10'000}},
    });
}

// Books with a row whose P is nil or negative, found by worst_hunt: where
// that row needs the others' fractions to add up to nearly 2, each of them
// may still lie anywhere in most of [0, 1), so the rows' own windows let
// through hundreds of times the lead stakes that can profit; the sum windows
// follow the sum itself, and the coupled ones the sum less k times the row's
// own fraction, which the box may hold near 0.
TEST(BoundSearchSteps, RowsWithoutProfitAreCutBySumWindows) {
    ExpectCountsWithin({
        // With the plain sum windows alone 49,867 steps, 413,025 walk moves
        // and 236 boxes (14 ms); today 19,291, 184,307 and 165 (3 ms): the
        // plain ones let through candidates where the row's fraction sits a
        // little above its floor, each failing by a few hundredths of a
        // dollar. Found by worst_hunt (off-even, seed 19).
        {"five off-even rows, one with P < 0 and its fraction near 0",
         MakeSheet({0x1.af2666p+1f, 0x1.29dad8p+3f, 0x1.7a711ap+1f, 0x1.9e6f22p+3f, 0x1.63140cp+2f},
                   1'923'763'254, StakeMode::Bet),
         {25'000, 250'000, 200}},
        // Without sum windows 136,298 steps, 1,576,034 walk moves and 2,037
        // boxes (85 ms); today 19,721, 127,503 and 528 (8 ms).
        {"five off-even rows, one with P < 0",
         MakeSheet({0x1.d3cc9ap+3f, 0x1.570a98p+3f, 0x1.222ae8p+2f, 0x1.5b1714p+1f, 0x1.010f6ap+2f},
                   1'616'577'212, StakeMode::Bet),
         {30'000, 200'000, 800}},
        // 96,876 steps and 1,109,827 moves then (64 ms); today 20,238 and
        // 205,014 (11 ms).
        {"five off-even rows, the answer far below the top",
         MakeSheet({0x1.bfc8e4p+3f, 0x1.827e7ep+2f, 0x1.970622p+3f, 0x1.bc1d28p+1f, 0x1.43240ep+1f},
                   1'678'279'973, StakeMode::Bet),
         {30'000, 300'000, 800}},
        // 31,434 steps and 289,465 moves then (16 ms); today 15,726 and 54,247.
        {"five off-even rows, a shorter walk",
         MakeSheet({0x1.169f1ap+2f, 0x1.6b041ep+2f, 0x1.958bdcp+3f, 0x1.2840e6p+1f, 0x1.8168bap+3f},
                   275'772'832, StakeMode::Bet),
         {25'000, 80'000, 100}},
        // Three rows, the one with P < 0 setting the other's floor: there the
        // plain window holds what that row's window holds, and the coupled one
        // was fitted only beside it: 92,121 steps and 161,491 walk moves (97
        // million instructions, 10 ms); today 16,321 and 6,063 (8 million).
        // Found by worst_hunt (off-even, seed 131).
        {"three off-even rows, the other's floor set by the row with P < 0",
         MakeSheet({0.0f, 0x1.226ae8p+2f, 0.0f, 0x1.06370ep+3f, 0x1.854cd2p+0f}, 332'777'834,
                   StakeMode::Bet),
         {30'000, 30'000}},
        // Two rows whose alphas lie 2^-10 apart count as near-tied, but drift
        // apart by 58 across each block, so the blocks tie nothing; left
        // without sum windows for it, 180,730 steps, 870,181 walk moves and
        // 2,521 boxes (54 ms); today 21,159, 142,434 and 203 (3 ms). Found by
        // worst_hunt (row P <= 0, seed 107).
        {"five off-even rows, a near tie too loose for the blocks",
         MakeSheet({0x1.e8af5cp+3f, 0x1.44dbfap+3f, 0x1.063f88p+3f, 0x1.9f8a4ep+0f, 0x1.46c672p+3f},
                   1'460'674'714, StakeMode::Bet),
         {40'000, 300'000, 500}},
    });
}

// Books whose blocks are mostly empty boxes, or boxes without a candidate:
// after such a block the box tries one twice as long, so a run of them costs
// a few boxes, not one per block.
TEST(BoundSearchSteps, RunsOfBlocksWithoutCandidatesAreBoundedTogether) {
    ExpectCountsWithClassShiftOff({
        // Off-even, found by worst_hunt: no box empty, no lead stake inside
        // one. At the base length 16,516 boxes and 632,668 walk moves (70
        // ms); today 880 and 159,175 (12 ms).
        {"five off-even rows, no step profits",
         MakeSheet({0x1.a53c6cp+0f, 0x1.9fdbep+2f, 0x1.bf091ap+3f, 0x1.83d0bep+3f, 0x1.7bbb28p+3f},
                   1'532'544'175, StakeMode::Bet),
         {30'000, 300'000, 6'000}},
        // One box per block: 35,368 boxes (37 ms); today 1,022, with 41,983
        // steps and 15,061 walk moves (5 ms).
        {"three near ties, no step profits",
         MakeSheet({0x1.80546p+3f, 0x1.805458p+3f, 0x1.805452p+3f, 0x1.553c6p+0f}, 2'076'574'520,
                   StakeMode::Bet),
         {60'000, 25'000, 4'000}},
        // Tied through 2 (alpha 1 and 1/2): 22,087 boxes when no tied book's
        // block grew unless empty; today 28.
        {"2.5, 2.5, 5, no step profits",
         MakeSheet({0x1.400002p+1f, 0x1.3ffffep+1f, 0x1.400004p+2f}, 2'113'087'366, StakeMode::Bet),
         {15'000, 1'000, 500}},
        // 8,881 boxes then; today 458.
        {"four near ties, no step profits",
         MakeSheet({0x1.ac2262p+2f, 0x1.ac226ep+2f, 0x1.ac225ap+2f, 0x1.ac2254p+2f, 0x1.3e5cfp+1f},
                   774'963'885, StakeMode::Bet),
         {35'000, 1'000, 1'000}},
        // Even, four near-tied rows near 4 (bound_hunt even-small): their
        // windows look wide but lie between the residues' classes. While a
        // long box was judged by its share alone 16,085 boxes; today 10,852
        // steps, 2,720 walk moves and 2,808 boxes.
        {"4, 4, 4, 4, no step profits",
         MakeSheet({0x1.000008p+2f, 0x1.00001p+2f, 0x1.ffffep+1f, 0x1.fffff6p+1f}, 2'010'077'024,
                   StakeMode::Bet),
         {20'000, 10'000, 8'000}},
    });
}

}  // namespace
}  // namespace stakecalc::differential
