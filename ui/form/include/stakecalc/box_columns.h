// The window's 27 edit boxes: five columns of one box per runner row, left to
// right as the window shows them, and two boxes of their own. Every other list
// of boxes (the form's writes, the dialog's wrappers and figure font, the
// colour rules, the tests' lists) is made from these.
#pragma once

#include <array>
#include <cstddef>

#include "stakecalc/control_ids.h"
#include "stakecalc/stakes.h"

namespace stakecalc {

// Control id of one of the window's edit boxes.
using BoxId = int;

struct BoxColumn {
    const char* idName;                     // the boxes' id name without the row: "IDC_TAB"
    std::array<BoxId, RUNNER_COUNT> boxes;  // row 1 first
    int panel;                              // the static painted behind the column
};

inline constexpr BoxColumn TAB_COLUMN{
    "IDC_TAB", {IDC_TAB1, IDC_TAB2, IDC_TAB3, IDC_TAB4, IDC_TAB5}, IDC_PANEL_TAB};
inline constexpr BoxColumn DIVIDEND_COLUMN{
    "IDC_DIV", {IDC_DIV1, IDC_DIV2, IDC_DIV3, IDC_DIV4, IDC_DIV5}, IDC_PANEL_DIV};
inline constexpr BoxColumn OUTLAY_COLUMN{
    "IDC_OUTLAY",
    {IDC_OUTLAY1, IDC_OUTLAY2, IDC_OUTLAY3, IDC_OUTLAY4, IDC_OUTLAY5},
    IDC_PANEL_OUTLAY};
inline constexpr BoxColumn RETURN_COLUMN{
    "IDC_RETURN",
    {IDC_RETURN1, IDC_RETURN2, IDC_RETURN3, IDC_RETURN4, IDC_RETURN5},
    IDC_PANEL_RETURN};
inline constexpr BoxColumn PROFIT_COLUMN{
    "IDC_PROFIT",
    {IDC_PROFIT1, IDC_PROFIT2, IDC_PROFIT3, IDC_PROFIT4, IDC_PROFIT5},
    IDC_PANEL_PROFIT};

inline constexpr std::array<const BoxColumn*, 5> BOX_COLUMNS{
    &TAB_COLUMN, &DIVIDEND_COLUMN, &OUTLAY_COLUMN, &RETURN_COLUMN, &PROFIT_COLUMN};

inline constexpr const auto& TAB_BOXES = TAB_COLUMN.boxes;
inline constexpr const auto& DIVIDEND_BOXES = DIVIDEND_COLUMN.boxes;
inline constexpr const auto& OUTLAY_BOXES = OUTLAY_COLUMN.boxes;
inline constexpr const auto& RETURN_BOXES = RETURN_COLUMN.boxes;
inline constexpr const auto& PROFIT_BOXES = PROFIT_COLUMN.boxes;

template <std::size_t Size, std::size_t Total>
constexpr std::size_t AppendBoxes(const std::array<BoxId, Size>& part,
                                  std::array<BoxId, Total>& joined, std::size_t next) {
    for (BoxId box : part) joined[next++] = box;
    return next;
}

// The boxes of `parts`, joined in the order given.
template <std::size_t... Sizes>
constexpr std::array<BoxId, (Sizes + ...)> JoinBoxes(const std::array<BoxId, Sizes>&... parts) {
    std::array<BoxId, (Sizes + ...)> joined{};
    std::size_t next = 0;
    ((next = AppendBoxes(parts, joined, next)), ...);
    return joined;
}

// The sixteen result boxes, in the order the form writes them.
inline constexpr auto RESULT_BOXES =
    JoinBoxes(OUTLAY_BOXES, RETURN_BOXES, PROFIT_BOXES, std::array<BoxId, 1>{IDC_TOTAL_OUTLAY});

// All 27 edit boxes, in the order they are given the figure font.
inline constexpr auto EDIT_BOXES =
    JoinBoxes(OUTLAY_BOXES, RETURN_BOXES, PROFIT_BOXES, DIVIDEND_BOXES, TAB_BOXES,
              std::array<BoxId, 2>{IDC_TOTAL_OUTLAY, IDC_AMOUNT});

}  // namespace stakecalc
