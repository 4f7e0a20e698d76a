// The page's side of the calculator: the window's own form, run over a view
// whose boxes are the page's elements. Everything the page shows is written
// by this form; the page asks it what it read, to show where that differs
// from what was typed.
#include <emscripten.h>

#include <array>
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

// The mode radios' values.
struct ModeName {
    StakeMode mode;
    const char* name;
};
constexpr std::array<ModeName, 3> MODE_NAMES{{
    {StakeMode::Bet, "bet"},
    {StakeMode::Return, "return"},
    {StakeMode::Profit, "profit"},
}};

bool IsRow(int row) { return row >= 1 && row <= RUNNER_COUNT; }

std::string g_unread;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int stakecalc_box_count() { return PAGE_BOX_COUNT; }

EMSCRIPTEN_KEEPALIVE int stakecalc_box_id(int index) {
    return index >= 0 && index < PAGE_BOX_COUNT ? PageBoxes()[index].box : 0;
}

EMSCRIPTEN_KEEPALIVE const char* stakecalc_box_element_id(int index) {
    return index >= 0 && index < PAGE_BOX_COUNT ? PageBoxes()[index].elementId.c_str() : "";
}

EMSCRIPTEN_KEEPALIVE void stakecalc_initialize() { Page().form.Initialize(); }

EMSCRIPTEN_KEEPALIVE void stakecalc_text_changed(int box) { Page().form.OnTextChanged(box); }

EMSCRIPTEN_KEEPALIVE void stakecalc_select_mode(const char* name) {
    for (const ModeName& mode : MODE_NAMES) {
        if (std::string_view(name) == mode.name) Page().form.SelectMode(mode.mode);
    }
}

// The radio value of the mode in force.
EMSCRIPTEN_KEEPALIVE const char* stakecalc_mode_name() {
    const StakeMode inForce = Page().form.Sheet().mode;
    for (const ModeName& mode : MODE_NAMES) {
        if (mode.mode == inForce) return mode.name;
    }
    return "";
}

EMSCRIPTEN_KEEPALIVE void stakecalc_calculate() { Page().form.Calculate(); }

EMSCRIPTEN_KEEPALIVE void stakecalc_reset() { Page().form.Reset(); }

// What the form read from a box, as Calculate will use it.
EMSCRIPTEN_KEEPALIVE float stakecalc_dividend(int row) {
    return IsRow(row) ? Page().form.Sheet().dividend[row - 1] : 0.0f;
}

EMSCRIPTEN_KEEPALIVE int stakecalc_amount() { return Page().form.Sheet().amount; }

// The end of a dividend box's text that the dividend rule leaves unread.
EMSCRIPTEN_KEEPALIVE const char* stakecalc_dividend_unread(int row) {
    g_unread.clear();
    if (IsRow(row)) {
        const std::string text = Page().GetBoxText(DIVIDEND_BOXES[row - 1]);
        g_unread = text.substr(DividendTextLength(text));
    }
    return g_unread.c_str();
}
}
