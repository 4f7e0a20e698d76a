// The calculator window's palette and the colour rules of its edit boxes,
// without the window system: the dialog's colour handler asks FindColorRule and
// applies the answer to the device context.
#pragma once

#include <cstdint>
#include <optional>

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

// Kinds of colour request, numbered as WM_CTLCOLOR's nCtlColor. Only these
// three are answered from the rules.
inline constexpr unsigned COLOR_REQUEST_MSGBOX = 0;
inline constexpr unsigned COLOR_REQUEST_EDIT = 1;
inline constexpr unsigned COLOR_REQUEST_STATIC = 6;

// Null means the request goes to the default handling (and from there to the
// control itself, which is how the colour labels get theirs).
const ColorRule* FindColorRule(int controlId, unsigned ctlColorKind) noexcept;

}  // namespace stakecalc
