// The page's side of the calculator: the window's own form, run over a view
// whose boxes are the page's elements, and the engine and text rules for
// callers that bring their own sheet (the cross-check against the native
// build). Everything the page shows is written by this form.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stakecalc/stake_form.h"
#include "stakecalc/stakes.h"
#include "stakecalc/text_conversion.h"

// The page's script answers these through the module's `page` object.
EM_JS(void, PageSetText, (const char* elementId, const char* text),
      { Module.page.setText(UTF8ToString(elementId), UTF8ToString(text)); });
EM_JS(char*, PageGetText, (const char* elementId), {
    const text = Module.page.getText(UTF8ToString(elementId));
    const size = lengthBytesUTF8(text) + 1;
    const copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
});
EM_JS(void, PageShowMessage, (const char* text), { Module.page.showMessage(UTF8ToString(text)); });

namespace {

using namespace stakecalc;

struct PageBox {
    BoxId box;
    std::string elementId;
};

constexpr int PAGE_BOX_COUNT = 6 * RUNNER_COUNT - 3;  // five columns of five, amount, total

// Element ids named like the window's boxes: tab1, div1, outlay1, ... amount,
// total-outlay.
std::array<PageBox, PAGE_BOX_COUNT> MakePageBoxes() {
    std::array<PageBox, PAGE_BOX_COUNT> boxes;
    std::size_t next = 0;
    const auto addColumn = [&](const std::array<BoxId, RUNNER_COUNT>& column, const char* name) {
        for (int row = 0; row < RUNNER_COUNT; ++row) {
            boxes[next++] = {column[row], name + std::to_string(row + 1)};
        }
    };
    addColumn(TAB_BOXES, "tab");
    addColumn(DIVIDEND_BOXES, "div");
    addColumn(OUTLAY_BOXES, "outlay");
    addColumn(RETURN_BOXES, "return");
    addColumn(PROFIT_BOXES, "profit");
    boxes[next++] = {IDC_AMOUNT, "amount"};
    boxes[next++] = {IDC_TOTAL_OUTLAY, "total-outlay"};
    return boxes;
}

const std::array<PageBox, PAGE_BOX_COUNT>& PageBoxes() {
    static const auto boxes = MakePageBoxes();
    return boxes;
}

const char* ElementId(BoxId box) {
    for (const PageBox& pageBox : PageBoxes()) {
        if (pageBox.box == box) return pageBox.elementId.c_str();
    }
    return "";
}

class PageView final : public StakeFormView {
public:
    void SetBoxText(BoxId box, const std::string& text) override {
        PageSetText(ElementId(box), text.c_str());
        // The page raises no input event for a script's write, so the view
        // hands every write to the form itself, as the window's edit box
        // does; the form takes in only the boxes it reads.
        form.OnTextChanged(box);
    }

    std::string GetBoxText(BoxId box) override {
        char* copy = PageGetText(ElementId(box));
        std::string text(copy);
        std::free(copy);
        return text;
    }

    void ShowMessage(const std::string& text) override { PageShowMessage(text.c_str()); }

    StakeForm form{*this};
};

PageView& Page() {
    static PageView view;
    return view;
}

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

EMSCRIPTEN_KEEPALIVE int stakecalc_box_count() { return PAGE_BOX_COUNT; }

EMSCRIPTEN_KEEPALIVE int stakecalc_box_id(int index) {
    return index >= 0 && index < PAGE_BOX_COUNT ? PageBoxes()[index].box : 0;
}

EMSCRIPTEN_KEEPALIVE const char* stakecalc_box_element_id(int index) {
    return index >= 0 && index < PAGE_BOX_COUNT ? PageBoxes()[index].elementId.c_str() : "";
}

EMSCRIPTEN_KEEPALIVE const char* stakecalc_failure_message() { return FAILURE_MESSAGE; }

EMSCRIPTEN_KEEPALIVE void stakecalc_initialize() { Page().form.Initialize(); }

EMSCRIPTEN_KEEPALIVE void stakecalc_text_changed(int box) { Page().form.OnTextChanged(box); }

// The mode radios' values: "bet", "return", "profit".
EMSCRIPTEN_KEEPALIVE void stakecalc_select_mode(const char* name) {
    const std::string_view text(name);
    if (text == "bet") Page().form.SelectMode(StakeMode::Bet);
    if (text == "return") Page().form.SelectMode(StakeMode::Return);
    if (text == "profit") Page().form.SelectMode(StakeMode::Profit);
}

EMSCRIPTEN_KEEPALIVE void stakecalc_calculate() { Page().form.Calculate(); }

EMSCRIPTEN_KEEPALIVE void stakecalc_reset() { Page().form.Reset(); }

// The engine on a sheet of the caller's: the figures land in a table whose
// address this returns; an unknown mode gives a failure.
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
