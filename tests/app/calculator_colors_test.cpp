// The window's colours and fonts: the answer to every colour request of every
// control, the figure font of the edit boxes, and pixels of the painted window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "calculator_session.h"
#include "stakecalc/color_rules.h"

namespace apptest {
namespace {

// The pixel test's own colours: what the screen is expected to show.
constexpr COLORREF MAROON = RGB(128, 0, 0);
constexpr COLORREF SILVER = RGB(192, 192, 192);
constexpr COLORREF GRAY = RGB(128, 128, 128);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);

// What a colour request leaves in the device context and returns.
struct Answer {
    COLORREF background;
    std::optional<COLORREF> text;  // none: the text colour is not touched
    COLORREF brush;                // colour of the solid brush returned
};

COLORREF ColorOf(stakecalc::PaletteBrush brush) {
    switch (brush) {
        case stakecalc::PaletteBrush::Maroon:
            return stakecalc::PALETTE.maroon;
        case stakecalc::PaletteBrush::Silver:
            return stakecalc::PALETTE.silver;
        case stakecalc::PaletteBrush::Gray:
            return stakecalc::PALETTE.gray;
        case stakecalc::PaletteBrush::White:
            return stakecalc::PALETTE.white;
    }
    // Reached only by a value outside the four enumerators.
    return 0;
}

// The answers come from the tables the window is built from (the ui tests
// pin those to the window's description); this test checks that the window
// gives them to every request of every control.
std::optional<Answer> RuleAnswer(int id, UINT kind) {
    // The rule's text colour may be absent and is passed on that way, so that Describe can expect
    // an untouched device context.
    const stakecalc::ColorRule* rule = stakecalc::FindColorRule(id, kind);
    if (rule == nullptr) return std::nullopt;
    return Answer{rule->background, rule->text, ColorOf(rule->brush)};
}

// The colour labels answer every kind of request themselves.
std::optional<Answer> LabelAnswer(int id) {
    for (const stakecalc::LabelLook& look : stakecalc::LABEL_LOOKS) {
        // The look's background serves twice, as the colour behind the text and as the brush that
        // fills the rest of the label.
        if (look.id == id) return Answer{look.background, look.text, look.background};
    }
    return std::nullopt;
}

// Marker colours set in the device context before each request. If they are still there
// afterwards, the answer did not set that colour.
constexpr COLORREF TEXT_BEFORE = RGB(1, 2, 3);
constexpr COLORREF BACKGROUND_BEFORE = RGB(4, 5, 6);

const char* KindName(UINT message) {
    // In the order of the message numbers, so the offset from WM_CTLCOLORMSGBOX is the index:
    // WM_CTLCOLOREDIT is one above it and finds the second name. The message must lie in the range
    // up to WM_CTLCOLORSTATIC.
    static const char* const names[] = {
        "WM_CTLCOLORMSGBOX", "WM_CTLCOLOREDIT",      "WM_CTLCOLORLISTBOX", "WM_CTLCOLORBTN",
        "WM_CTLCOLORDLG",    "WM_CTLCOLORSCROLLBAR", "WM_CTLCOLORSTATIC"};
    return names[message - WM_CTLCOLORMSGBOX];
}

std::string Hex(COLORREF color) {
    char text[16];
    // A COLORREF keeps red in its lowest byte, so RGB(128, 0, 0) prints as 0x000080 and not as
    // 0x800000.
    std::snprintf(text, sizeof text, "0x%06lX", static_cast<unsigned long>(color));
    return text;
}

// "background, text, brush" as the device context and the brush show them.
std::string Describe(HDC dc, HBRUSH brush) {
    std::string text = "background " + Hex(GetBkColor(dc)) + ", text " + Hex(GetTextColor(dc));
    LOGBRUSH logBrush{};
    // GetObjectA returns the number of bytes it stored, so any value other than the size of a
    // LOGBRUSH means that the handle is not a usable brush.
    if (brush == nullptr || GetObjectA(brush, sizeof logBrush, &logBrush) != sizeof logBrush) {
        return text + ", no brush";
    }
    // lbColor is a plain colour only for a solid brush; for other styles the style number is
    // reported, which cannot match any expected solid brush.
    if (logBrush.lbStyle != BS_SOLID)
        return text + ", brush of style " + std::to_string(logBrush.lbStyle);
    return text + ", solid brush " + Hex(logBrush.lbColor);
}

// Must word its text exactly like the overload above, because the two strings are compared. A rule
// without a text colour is expected to leave TEXT_BEFORE in place.
std::string Describe(const Answer& answer) {
    return "background " + Hex(answer.background) + ", text " +
           Hex(answer.text.value_or(TEXT_BEFORE)) + ", solid brush " + Hex(answer.brush);
}

// Both colours are reset first, so nothing carries over from the previous request on the same
// device context. With platformDefault the message goes straight to DefWindowProcA, past the
// window's own handlers, which gives the answer to expect where no rule applies.
HBRUSH Request(HWND window, UINT message, HDC dc, HWND control, bool platformDefault) {
    SetTextColor(dc, TEXT_BEFORE);
    SetBkColor(dc, BACKGROUND_BEFORE);
    const WPARAM wParam = reinterpret_cast<WPARAM>(dc);
    const LPARAM lParam = reinterpret_cast<LPARAM>(control);
    const LRESULT result = platformDefault ? DefWindowProcA(window, message, wParam, lParam)
                                           : SendMessageA(window, message, wParam, lParam);
    return reinterpret_cast<HBRUSH>(result);
}

std::vector<HWND> Children(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

TEST(CalculatorColors, EveryRequestOfEveryControlGetsTheRuleTheLabelOrTheDefault) {
    RunCalculator([](HWND calculator) {
        // A memory device context is enough: a colour request sets attributes and returns a brush,
        // and nothing is drawn.
        const HDC dc = CreateCompatibleDC(nullptr);
        const std::vector<HWND> children = Children(calculator);
        // Also guards the loop below, which would pass without checking anything if no children
        // were found.
        EXPECT_EQ(children.size(), 44u) << "controls of the template";
        for (HWND child : children) {
            const int id = GetDlgCtrlID(child);
            // The seven colour messages have consecutive numbers, so with 44 controls this makes
            // 308 combinations, including kinds that a control would not normally send.
            for (UINT message = WM_CTLCOLORMSGBOX; message <= WM_CTLCOLORSTATIC; ++message) {
                const UINT kind = message - WM_CTLCOLORMSGBOX;
                const std::optional<Answer> rule = RuleAnswer(id, kind);
                const std::optional<Answer> label = LabelAnswer(id);
                std::string expected;
                // A rule for the control and kind wins over a label look with the same id.
                if (rule) {
                    expected = Describe(*rule);
                } else if (label) {
                    expected = Describe(*label);
                } else {
                    // No rule and no label: the platform's own default colours.
                    const HBRUSH brush = Request(calculator, message, dc, child, true);
                    // The text is built now because the next Request overwrites the colours in
                    // this device context.
                    expected = Describe(dc, brush);
                }
                const HBRUSH brush = Request(calculator, message, dc, child, false);
                EXPECT_EQ(Describe(dc, brush), expected) << IdName(id) << ", " << KindName(message);
                // Nothing is made per request: a second one gets the same brush.
                EXPECT_EQ(Request(calculator, message, dc, child, false), brush)
                    << IdName(id) << ", " << KindName(message);
            }
        }
        DeleteDC(dc);
    });
}

LOGFONTA FontOf(HWND window) {
    LOGFONTA font{};
    const auto handle = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
    // A null handle means the control uses the system font. The structure then stays zeroed, and
    // its empty face name fails the comparisons.
    if (handle != nullptr) GetObjectA(handle, sizeof font, &font);
    return font;
}

TEST(CalculatorFonts, EveryEditBoxShowsBoldItalicArialAndTheRestTheWindowFont) {
    RunCalculator([](HWND calculator) {
        // Handles are compared below, not only font properties: two separate fonts could have
        // equal properties, but only a shared one has the same handle.
        const LRESULT figureFont = SendDlgItemMessageA(calculator, IDC_OUTLAY1, WM_GETFONT, 0, 0);
        for (int id : EDIT_BOXES) {
            const LOGFONTA font = FontOf(GetDlgItem(calculator, id));
            EXPECT_EQ(font.lfWeight, FW_BOLD) << IdName(id);
            EXPECT_EQ(font.lfItalic, 1) << IdName(id);
            EXPECT_STREQ(font.lfFaceName, "Arial") << IdName(id);
            EXPECT_EQ(font.lfHeight, 0) << IdName(id) << ": the font mapper's default height";
            EXPECT_EQ(SendDlgItemMessageA(calculator, id, WM_GETFONT, 0, 0), figureFont)
                << IdName(id) << " shares the one figure font";
        }
        const LOGFONTA windowFont = FontOf(calculator);
        EXPECT_STREQ(windowFont.lfFaceName, "MS Sans Serif");
        EXPECT_NE(windowFont.lfWeight, FW_BOLD);
        EXPECT_EQ(windowFont.lfItalic, 0);
        const LRESULT templateFont = SendMessageA(calculator, WM_GETFONT, 0, 0);
        for (int id : {IDC_CALCULATE, IDC_RESET, IDCANCEL, IDC_MODE_BET, IDC_MODE_RETURN,
                       IDC_MODE_PROFIT, IDC_HEADER, IDC_TOTAL_LABEL}) {
            EXPECT_EQ(SendDlgItemMessageA(calculator, id, WM_GETFONT, 0, 0), templateFont)
                << IdName(id) << " keeps the window's font";
        }
    });
}

// The client area as painted, 32 bits a pixel, top row first.
class Capture {
public:
    explicit Capture(HWND window) {
        // Painted by the message loop, which paints the transparent figure
        // boxes after the panels beneath them. (Under Wine, RDW_UPDATENOW
        // paints them first, and the panels then cover them.)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        // RedrawWindow only marks the area as invalid; the painting happens while these messages
        // are pumped, so it must come before the copy.
        PumpMessages(window);
        RECT client{};
        GetClientRect(window, &client);
        // A client rectangle starts at 0,0, so its right and bottom are the width and height.
        m_width = client.right;
        m_height = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = m_width;
        // A negative height asks for rows from the top down. With a positive one the first row in
        // memory would be the bottom one and At would read the picture upside down.
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits a pixel fills one DWORD and rows need no padding, so At can find a pixel at y
        // * m_width + x.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        const HDC windowDc = GetDC(window);
        const HDC memoryDc = CreateCompatibleDC(windowDc);
        void* bits = nullptr;
        // The pixel memory belongs to the bitmap, so m_bits is valid only until the destructor
        // deletes it.
        m_bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ old = SelectObject(memoryDc, m_bitmap);
        BitBlt(memoryDc, 0, 0, m_width, m_height, windowDc, 0, 0, SRCCOPY);
        // GDI may still hold drawing calls in a batch; they must be finished before the pixel
        // memory is read directly.
        GdiFlush();
        // The bitmap outlives this device context and has to be selected out of it, since a bitmap
        // that is still selected cannot be deleted.
        SelectObject(memoryDc, old);
        DeleteDC(memoryDc);
        ReleaseDC(window, windowDc);
        m_bits = static_cast<const DWORD*>(bits);
    }
    ~Capture() { DeleteObject(m_bitmap); }
    // A copy would delete the same bitmap a second time.
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    COLORREF At(int x, int y) const {
        // Coordinates are not checked, so callers must stay inside Width and Height. The bitmap
        // has red in the high byte and a COLORREF in the low one: pixel 0x00800000 comes back as
        // RGB(128, 0, 0), which is 0x000080.
        const DWORD pixel = m_bits[y * m_width + x];  // 0x00RRGGBB
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    HBITMAP m_bitmap = nullptr;
    const DWORD* m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};

RECT ClientRectOf(HWND window, int id) {
    RECT rect{};
    const HWND control = GetDlgItem(window, id);
    GetWindowRect(control, &rect);
    // The rectangle is converted from screen to client coordinates as two points, its top left and
    // bottom right corners.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The share of the pixels of `region`, outside the `excluded` rectangles,
// that are exactly `color`; text and frames take only a small part.
double Share(const Capture& capture, const RECT& region, COLORREF color,
             const std::vector<RECT>& excluded = {}) {
    int total = 0;
    int matching = 0;
    // The region is clipped to the captured area, which keeps At within its pixels. Right and
    // bottom are exclusive, as PtInRect also treats them.
    for (int y = std::max<LONG>(region.top, 0); y < std::min<LONG>(region.bottom, capture.Height());
         ++y) {
        for (int x = std::max<LONG>(region.left, 0);
             x < std::min<LONG>(region.right, capture.Width()); ++x) {
            const POINT point{x, y};
            bool skip = false;
            for (const RECT& rect : excluded) skip = skip || PtInRect(&rect, point);
            if (skip) continue;
            ++total;
            matching += capture.At(x, y) == color;
        }
    }
    // A region with no pixels left counts as 0, so a missing or fully covered control fails the
    // checks instead of dividing by zero.
    return total == 0 ? 0.0 : static_cast<double>(matching) / total;
}

// The expected colours are this test's own constants, whereas the request test takes its colours
// from PALETTE, so a wrong palette entry shows up here.
TEST(CalculatorColors, PaintedWindowShowsMaroonBarsGrayAndSilverPanelsAndWhiteInputs) {
    RunCalculator([](HWND calculator) {
        // The sheet is filled in and calculated before the capture, because the last part of the
        // test looks for painted figures in the input and result boxes.
        EnterExampleSheet(calculator);
        Click(calculator, IDC_CALCULATE);
        const Capture capture(calculator);
        std::vector<RECT> tabBoxes;
        std::vector<RECT> divBoxes;
        for (int row = 0; row < 5; ++row) {
            tabBoxes.push_back(ClientRectOf(calculator, TAB_BOXES[row]));
            divBoxes.push_back(ClientRectOf(calculator, DIVIDEND_BOXES[row]));
        }
        struct Region {
            const char* name;
            RECT rect;
            COLORREF color;
            std::vector<RECT> excluded;
        };
        // The TAB and dividend panels leave out their input boxes, which are white and would lower
        // the panel's share. The other panels need no exclusion, as the figure boxes on them are
        // transparent.
        std::vector<Region> regions = {
            {"header bar", ClientRectOf(calculator, IDC_HEADER), MAROON, {}},
            {"total bar", ClientRectOf(calculator, IDC_TOTAL_LABEL), MAROON, {}},
            {"TAB panel", ClientRectOf(calculator, IDC_PANEL_TAB), GRAY, tabBoxes},
            {"dividend panel", ClientRectOf(calculator, IDC_PANEL_DIV), SILVER, divBoxes},
            {"outlay panel", ClientRectOf(calculator, IDC_PANEL_OUTLAY), GRAY, {}},
            {"return panel", ClientRectOf(calculator, IDC_PANEL_RETURN), SILVER, {}},
            {"profit panel", ClientRectOf(calculator, IDC_PANEL_PROFIT), GRAY, {}},
        };
        for (int row = 0; row < 5; ++row) {
            RECT inside = divBoxes[row];
            InflateRect(&inside, -2, -2);  // inside the border
            regions.push_back({"dividend box", inside, WHITE, {}});
            inside = tabBoxes[row];
            InflateRect(&inside, -2, -2);
            regions.push_back({"TAB box", inside, WHITE, {}});
        }
        for (const Region& region : regions) {
            // Half the pixels is a low enough bar to leave room for captions, figures and frames:
            // in a region of 100 by 20 pixels, 1000 of the 2000 must match exactly.
            EXPECT_GE(Share(capture, region.rect, region.color, region.excluded), 0.5)
                << region.name << " at (" << region.rect.left << "," << region.rect.top << ")-("
                << region.rect.right << "," << region.rect.bottom << ") should be mostly "
                << Hex(region.color) << "; the pixel in its middle is "
                << Hex(capture.At((region.rect.left + region.rect.right) / 2,
                                  (region.rect.top + region.rect.bottom) / 2));
        }
        // The figures themselves: some pixels of each box in the figure colour.
        const struct {
            int id;
            COLORREF figure;
        } figures[] = {{IDC_DIV1, BLACK},    {IDC_TAB1, BLACK},    {IDC_OUTLAY1, WHITE},
                       {IDC_RETURN1, BLACK}, {IDC_PROFIT1, WHITE}, {IDC_TOTAL_OUTLAY, WHITE}};
        for (const auto& box : figures) {
            // Text covers few pixels, so a single exact match is enough. The figure colour differs
            // from the ground it stands on, such as white on the gray outlay panel or black on the
            // silver return panel, so the background itself cannot supply the match.
            EXPECT_GT(Share(capture, ClientRectOf(calculator, box.id), box.figure), 0.0)
                << IdName(box.id) << " shows no pixel of " << Hex(box.figure) << " for \""
                << ItemText(calculator, box.id) << "\"";
        }
    });
}

}  // namespace
}  // namespace apptest
