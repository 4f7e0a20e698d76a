// The engine and the text rules for callers that bring their own sheet: the
// cross-check of the WebAssembly build against the native one. A module of the
// tests' own, so the page's module carries none of this.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <string>

#include "stakecalc/stakes.h"
#include "stakecalc/text_conversion.h"

namespace {

using namespace stakecalc;

bool ToMode(int value, StakeMode& mode) {
    switch (value) {
        case static_cast<int>(StakeMode::Bet):
            mode = StakeMode::Bet;
            return true;
        case static_cast<int>(StakeMode::Return):
            mode = StakeMode::Return;
            return true;
        case static_cast<int>(StakeMode::Profit):
            mode = StakeMode::Profit;
            return true;
        default:
            return false;
    }
}

// succeeded (1 or 0), then the sixteen figures in the order the form writes them.
std::array<std::int32_t, 1 + 3 * RUNNER_COUNT + 1> g_figures;

std::string g_money;

}  // namespace

extern "C" {

// The figures land in a table whose address this returns; an unknown mode
// gives a failure.
EMSCRIPTEN_KEEPALIVE const std::int32_t* stakecalc_calculate_sheet(int modeValue,
                                                                   std::int32_t amount, float d1,
                                                                   float d2, float d3, float d4,
                                                                   float d5) {
    RunnerSheet sheet;
    sheet.dividend = {d1, d2, d3, d4, d5};
    sheet.amount = amount;
    g_figures.fill(0);
    if (!ToMode(modeValue, sheet.mode)) return g_figures.data();
    const StakeResult result = CalculateStakes(sheet);
    std::size_t next = 0;
    g_figures[next++] = result.succeeded ? 1 : 0;
    for (const auto* column : {&result.outlay, &result.returns, &result.profit}) {
        for (std::int32_t figure : *column) g_figures[next++] = figure;
    }
    g_figures[next] = result.totalOutlay;
    return g_figures.data();
}

EMSCRIPTEN_KEEPALIVE float stakecalc_parse_dividend(const char* text) {
    return ParseDividendText(text);
}

EMSCRIPTEN_KEEPALIVE std::int32_t stakecalc_parse_amount(const char* text) {
    return ParseAmountText(text);
}

EMSCRIPTEN_KEEPALIVE const char* stakecalc_format_money(std::int32_t dollars) {
    g_money = FormatMoney(dollars);
    return g_money.c_str();
}
}
