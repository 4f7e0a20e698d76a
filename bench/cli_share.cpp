// stakecalc-cli with every sheet answered by one fixed result instead of the
// engine: what the command line itself costs (reading, splitting, parsing,
// formatting, writing). scripts/bench.sh cli times it beside the program.
#include "stakecalc/process_system.h"

namespace {

// A Bet sheet's answer, so that every figure has digits to write.
stakecalc::StakeResult FixedAnswer(const stakecalc::RunnerSheet&) {
    stakecalc::StakeResult result;
    result.outlay = {49, 30, 20, 0, 0};
    result.returns = {122, 120, 120, 0, 0};
    result.profit = {23, 21, 21, 0, 0};
    result.totalOutlay = 99;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    stakecalc::ProcessSystem system;
    return stakecalc::RunCli({argv + (argc > 0 ? 1 : 0), argv + argc}, system, FixedAnswer);
}
