// Writes the fuzz target's starting corpus into the directory given: the
// edge-case sheets in every mode, the stress books and the worst-case
// families' books, each at amounts whose scans the target runs.
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz_layout.h"
#include "stress_books.h"
#include "worst_books.h"

namespace {

using namespace stakecalc;
using namespace stakecalc::differential;

int written = 0;

void Write(const std::string& directory, const RunnerSheet& sheet) {
    if (ScanLength(sheet) > LONGEST_FUZZED_SCAN) return;
    const std::vector<std::uint8_t> bytes = EncodeSheet(sheet);
    std::ofstream file(directory + "/seed-" + std::to_string(written++), std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    for (const TableSheet& edge : EDGE_CASE_SHEETS) {
        for (StakeMode mode : ALL_MODES)
            Write(directory, MakeSheet(edge.dividend, edge.amount, mode));
    }
    for (const StressBook& book : StressBooks()) {
        for (std::int32_t amount : {7, 100, 20'000}) {
            for (StakeMode mode : ALL_MODES)
                Write(directory, MakeSheet(book.dividend, amount, mode));
        }
    }
    for (const WorstFamily family : WORST_FAMILIES) {
        for (RunnerSheet sheet : WorstSheets(family, 200, 0xf022)) {
            // Down to amounts the target scans; the books are what matters.
            if (sheet.mode == StakeMode::Bet) sheet.amount = 1 + sheet.amount % 20'000;
            Write(directory, sheet);
        }
    }
    std::printf("%d seeds\n", written);
    return 0;
}
