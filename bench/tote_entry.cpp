// One engine's entry behind a plain signature, so that two engines whose
// namespaces differ only by a macro can be linked into one benchmark
// (bench/compare-1b1a90e.sh compiles this file once per engine).
#include <cstring>

#include "stakecalc/stakes.h"

extern "C" void TOTE_ENTRY(const void* sheet, void* result) {
    stakecalc::RunnerSheet in;
    std::memcpy(&in, sheet, sizeof in);
    const stakecalc::StakeResult out = stakecalc::CalculateStakes(in);
    std::memcpy(result, &out, sizeof out);
}
