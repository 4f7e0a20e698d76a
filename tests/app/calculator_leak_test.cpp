// GDI and USER objects: opening and closing the window and pressing
// Calculate leave the process holding what it held before.
#include <gtest/gtest.h>

#include <string>

#include "calculator_session.h"
#include "stakecalc/control_ids.h"

namespace apptest {
namespace {

struct GuiObjects {
    DWORD gdi = 0;
    DWORD user = 0;
};

std::string ToString(const GuiObjects& objects) {
    return "GDI " + std::to_string(objects.gdi) + ", USER " + std::to_string(objects.user);
}

// Wine 8 does not implement GetGuiResources (it answers 0). There, the
// objects are counted by probing every handle slot: Wine takes a handle's low
// 16 bits alone as the object in that slot, whatever its generation. A GDI
// slot is one low word; a USER slot two (0x20 + 2 * slot, and the odd one
// after it). USER objects counted that way are this process's windows and
// the menus.
GuiObjects CountByHandleSlot() {
    GuiObjects objects;
    for (ULONG_PTR slot = 1; slot <= 0xFFFF; ++slot) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(slot)) != 0) ++objects.gdi;
    }
    const DWORD process = GetCurrentProcessId();
    for (ULONG_PTR slot = 0x20; slot <= 0xFFFF; slot += 2) {
        const auto window = reinterpret_cast<HWND>(slot);
        DWORD owner = 0;
        if (IsWindow(window) && GetWindowThreadProcessId(window, &owner) != 0 && owner == process) {
            ++objects.user;
        } else if (IsMenu(reinterpret_cast<HMENU>(slot))) {
            ++objects.user;
        }
    }
    return objects;
}

bool GuiResourcesCounted() { return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) != 0; }

GuiObjects CountGuiObjects() {
    if (!GuiResourcesCounted()) return CountByHandleSlot();
    return {GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
            GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS)};
}

// The count itself, so that an unchanged count means something.
TEST(GuiObjectCount, SeesABrushAMenuAndAWindowComeAndGo) {
    const GuiObjects before = CountGuiObjects();
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const HMENU menu = CreateMenu();
    const HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
    const GuiObjects during = CountGuiObjects();
    DestroyWindow(window);
    DestroyMenu(menu);
    DeleteObject(brush);
    const GuiObjects after = CountGuiObjects();
    EXPECT_GE(during.gdi, before.gdi + 1) << "with a brush: " << ToString(during);
    EXPECT_GE(during.user, before.user + 2) << "with a menu and a window: " << ToString(during);
    EXPECT_EQ(after.user, before.user) << ToString(after);
    RecordProperty("counted_by", GuiResourcesCounted() ? "GetGuiResources" : "handle slots");
}

TEST(CalculatorLeaks, OpeningAndClosingTheWindow200TimesKeepsTheObjectCounts) {
    const auto openPaintAndClose = [] {
        RunCalculator([](HWND calculator) { PumpMessages(calculator); });
    };
    // The first window fills the platform's caches (fonts, menus' bitmaps).
    openPaintAndClose();
    openPaintAndClose();
    const GuiObjects before = CountGuiObjects();
    for (int round = 0; round < 200; ++round) openPaintAndClose();
    const GuiObjects after = CountGuiObjects();
    EXPECT_EQ(after.gdi, before.gdi) << "GDI objects; before " << ToString(before);
    EXPECT_EQ(after.user, before.user) << "USER objects; before " << ToString(before);
}

TEST(CalculatorLeaks, Pressing10000TimesCalculateKeepsTheObjectCounts) {
    RunCalculator([](HWND calculator) {
        EnterExampleSheet(calculator);
        const HWND button = GetDlgItem(calculator, IDC_CALCULATE);
        const int modes[] = {IDC_MODE_BET, IDC_MODE_RETURN, IDC_MODE_PROFIT};
        const auto press = [&](int count) {
            for (int i = 0; i < count; ++i) {
                // Now and then another mode, so that the texts change, and a paint.
                if (i % 500 == 0) {
                    Click(calculator, modes[i / 500 % 3]);
                    PumpMessages(calculator);
                }
                // What the button sends when pressed; BM_CLICK would add the
                // button's own work to every press and a quarter to the time.
                SendMessageA(calculator, WM_COMMAND, MAKEWPARAM(IDC_CALCULATE, BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
            }
            PumpMessages(calculator);
        };
        press(600);
        const GuiObjects before = CountGuiObjects();
        press(10000);
        const GuiObjects after = CountGuiObjects();
        EXPECT_EQ(after.gdi, before.gdi) << "GDI objects; before " << ToString(before);
        EXPECT_EQ(after.user, before.user) << "USER objects; before " << ToString(before);
        // The last mode chosen, at press 9500, was modes[19 % 3]: Return.
        EXPECT_EQ(JoinTexts(ResultTexts(calculator)), RETURN_FIGURES) << "after the last press";
    });
}

}  // namespace
}  // namespace apptest
