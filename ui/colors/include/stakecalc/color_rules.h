// The calculator window's palette, the colours of its columns of boxes and of
// the labels behind them, without the window system: the dialog's colour
// handler asks FindColorRule and applies the answer to the device context.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "stakecalc/box_columns.h"

namespace stakecalc {

// A colour laid out as a COLORREF: 0x00BBGGRR, red in the low byte.
using ColorValue = std::uint32_t;

struct Palette {
    ColorValue maroon;
    ColorValue silver;
    ColorValue gray;
    ColorValue white;
    ColorValue black;
};

inline constexpr Palette PALETTE{0x000080, 0xC0C0C0, 0x808080, 0xFFFFFF, 0x000000};

// The window's four solid brushes, one per palette colour but black.
enum class PaletteBrush { Maroon, Silver, Gray, White };

struct ColorRule {
    ColorValue background;
    std::optional<ColorValue> text;  // none: the device context keeps its text colour
    PaletteBrush brush;
};

inline constexpr ColorRule INPUT_BOX{PALETTE.white, PALETTE.black, PaletteBrush::White};
inline constexpr ColorRule FIGURE_ON_GRAY{PALETTE.gray, PALETTE.white, PaletteBrush::Gray};
// The return figures keep whatever text colour the device context holds.
inline constexpr ColorRule FIGURE_ON_SILVER{PALETTE.silver, std::nullopt, PaletteBrush::Silver};
inline constexpr ColorRule TOTAL_ON_MAROON{PALETTE.maroon, PALETTE.white, PaletteBrush::Maroon};

// A colour label: a static that paints itself in a pair of its own.
struct LabelLook {
    int id;
    ColorValue background;
    ColorValue text;
};

// How one column looks: its boxes' rule, and the label behind them.
struct ColumnLook {
    const BoxColumn* column;
    ColorRule boxes;
    ColorValue panelBackground;
    ColorValue panelText;
};

inline constexpr std::array<ColumnLook, BOX_COLUMNS.size()> COLUMN_LOOKS{{
    {&TAB_COLUMN, INPUT_BOX, PALETTE.gray, PALETTE.white},
    {&DIVIDEND_COLUMN, INPUT_BOX, PALETTE.silver, PALETTE.black},
    {&OUTLAY_COLUMN, FIGURE_ON_GRAY, PALETTE.gray, PALETTE.white},
    {&RETURN_COLUMN, FIGURE_ON_SILVER, PALETTE.silver, PALETTE.black},
    {&PROFIT_COLUMN, FIGURE_ON_GRAY, PALETTE.gray, PALETTE.white},
}};

// The total outlay box sits in the maroon total bar.
inline constexpr ColorRule TOTAL_OUTLAY_RULE = TOTAL_ON_MAROON;

constexpr std::array<LabelLook, 2 + COLUMN_LOOKS.size()> MakeLabelLooks() {
    std::array<LabelLook, 2 + COLUMN_LOOKS.size()> labels{{
        {IDC_TOTAL_LABEL, PALETTE.maroon, PALETTE.white},
        {IDC_HEADER, PALETTE.maroon, PALETTE.white},
    }};
    for (std::size_t i = 0; i < COLUMN_LOOKS.size(); ++i) {
        const ColumnLook& look = COLUMN_LOOKS[i];
        labels[2 + i] = {look.column->panel, look.panelBackground, look.panelText};
    }
    return labels;
}

// The seven colour labels in the order they are set up: the total and header
// bars, then the column panels left to right.
inline constexpr auto LABEL_LOOKS = MakeLabelLooks();

// Kinds of colour request, numbered as WM_CTLCOLOR's nCtlColor. Only these
// three are answered from the rules.
inline constexpr unsigned COLOR_REQUEST_MSGBOX = 0;
inline constexpr unsigned COLOR_REQUEST_EDIT = 1;
inline constexpr unsigned COLOR_REQUEST_STATIC = 6;

// Null means the request goes to the default handling (and from there to the
// control itself, which is how the colour labels get theirs).
const ColorRule* FindColorRule(int controlId, unsigned ctlColorKind) noexcept;

}  // namespace stakecalc
