// Writes the shared differential sheets as stakecalc-cli batch lines, for the
// check that the WebAssembly build gives the native figures: the stress books
// at a spread of amounts in every mode, then seeded random sheets.
//   sheet_dump COUNT SEED
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sheets.h"
#include "stress_books.h"

namespace {

using namespace stakecalc;
using namespace stakecalc::differential;

const char* ModeName(StakeMode mode) {
    switch (mode) {
        case StakeMode::Bet:
            return "bet";
        case StakeMode::Return:
            return "return";
        case StakeMode::Profit:
            return "profit";
    }
    return "?";
}

// A decimal text that both builds read back as exactly this float; an
// infinity as a number past the float range, which is what a box gets.
std::string DividendText(float dividend) {
    if (std::isinf(dividend)) return dividend > 0 ? "1e39" : "-1e39";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(dividend));
    return text;
}

// A box never holds NaN: no text converts to it.
bool WriteSheet(const RunnerSheet& sheet) {
    for (float dividend : sheet.dividend) {
        if (std::isnan(dividend)) return false;
    }
    std::string line = ModeName(sheet.mode);
    line += ' ' + std::to_string(sheet.amount);
    for (float dividend : sheet.dividend) line += ' ' + DividendText(dividend);
    std::puts(line.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261218;

    const std::int32_t amounts[] = {
        INT32_MIN,     -1,       0, 1, 2, 3, 5, 7, 12, 37, 100, 999, 1000, 65536, 1000000, 99999999,
        INT32_MAX - 1, INT32_MAX};
    for (const StressBook& book : StressBooks()) {
        for (std::int32_t amount : amounts) {
            for (StakeMode mode : ALL_MODES) WriteSheet(MakeSheet(book.dividend, amount, mode));
        }
    }

    SheetSource source(seed);
    for (long written = 0, drawn = 0; written < count; ++drawn) {
        // Mostly amounts up to 2^31 - 1, some small enough for the slow corners.
        if (WriteSheet(source.RandomSheet(drawn % 4 == 0 ? 100000 : INT32_MAX))) ++written;
    }
    return 0;
}
