// The books where a search has the most to skip or the least room to do it:
// even books, the same a hair either side of even, heavily over- and
// under-round books and lone runners at the ends of the dividend range.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "sheets.h"

namespace stakecalc::differential {

struct StressBook {
    std::string name;
    std::array<float, RUNNER_COUNT> dividend{};
};

inline std::vector<StressBook> StressBooks() {
    const std::vector<StressBook> even = {
        {"2/2", {2.0f, 2.0f}},         {"1.5/3", {1.5f, 3.0f}},       {"2/3/6", {2.0f, 3.0f, 6.0f}},
        {"2/4/4", {2.0f, 4.0f, 4.0f}}, {"3/3/3", {3.0f, 3.0f, 3.0f}},
    };
    std::vector<StressBook> books = even;
    // One ulp on the last runner: the smallest step off even that a float allows.
    for (const StressBook& book : even) {
        for (const auto& [side, toward] :
             {std::pair{"under-round", 1e9f}, std::pair{"over-round", 0.0f}}) {
            StressBook nudged = book;
            nudged.name += std::string(" a hair ") + side;
            float& lastRunner = LastRunner(nudged.dividend);
            lastRunner = std::nextafter(lastRunner, toward);
            books.push_back(nudged);
        }
    }
    books.push_back({"over-round 1.2/1.3/1.5", {1.2f, 1.3f, 1.5f}});
    books.push_back({"over-round 1.01 x5", {1.01f, 1.01f, 1.01f, 1.01f, 1.01f}});
    books.push_back({"over-round 1.9/2.1", {1.9f, 2.1f}});
    books.push_back({"under-round 10/20/50", {10.0f, 20.0f, 50.0f}});
    books.push_back({"under-round 6 x5", {6.0f, 6.0f, 6.0f, 6.0f, 6.0f}});
    books.push_back({"under-round 2.05/2.05", {2.05f, 2.05f}});
    books.push_back({"lone 1.01", {1.01f}});
    books.push_back({"lone 9999.999", {9999.999f}});
    return books;
}

}  // namespace stakecalc::differential
