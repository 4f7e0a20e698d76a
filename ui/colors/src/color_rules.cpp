#include "stakecalc/color_rules.h"

#include <array>

#include "stakecalc/control_ids.h"

namespace stakecalc {
namespace {

constexpr ColorRule FIGURE_ON_GRAY{PALETTE.gray, PALETTE.white, PaletteBrush::Gray};
// The return figures keep whatever text colour the device context holds.
constexpr ColorRule FIGURE_ON_SILVER{PALETTE.silver, std::nullopt, PaletteBrush::Silver};
constexpr ColorRule INPUT_BOX{PALETTE.white, PALETTE.black, PaletteBrush::White};
constexpr ColorRule TOTAL_ON_MAROON{PALETTE.maroon, PALETTE.white, PaletteBrush::Maroon};

struct RuleRow {
    int controlId;
    const ColorRule* rule;
};

constexpr std::array<RuleRow, 26> COLOR_RULES{{
    {IDC_OUTLAY1, &FIGURE_ON_GRAY},   {IDC_OUTLAY2, &FIGURE_ON_GRAY},
    {IDC_OUTLAY3, &FIGURE_ON_GRAY},   {IDC_OUTLAY4, &FIGURE_ON_GRAY},
    {IDC_OUTLAY5, &FIGURE_ON_GRAY},   {IDC_PROFIT1, &FIGURE_ON_GRAY},
    {IDC_PROFIT2, &FIGURE_ON_GRAY},   {IDC_PROFIT3, &FIGURE_ON_GRAY},
    {IDC_PROFIT4, &FIGURE_ON_GRAY},   {IDC_PROFIT5, &FIGURE_ON_GRAY},
    {IDC_RETURN1, &FIGURE_ON_SILVER}, {IDC_RETURN2, &FIGURE_ON_SILVER},
    {IDC_RETURN3, &FIGURE_ON_SILVER}, {IDC_RETURN4, &FIGURE_ON_SILVER},
    {IDC_RETURN5, &FIGURE_ON_SILVER}, {IDC_TAB1, &INPUT_BOX},
    {IDC_TAB2, &INPUT_BOX},           {IDC_TAB3, &INPUT_BOX},
    {IDC_TAB4, &INPUT_BOX},           {IDC_TAB5, &INPUT_BOX},
    {IDC_DIV1, &INPUT_BOX},           {IDC_DIV2, &INPUT_BOX},
    {IDC_DIV3, &INPUT_BOX},           {IDC_DIV4, &INPUT_BOX},
    {IDC_DIV5, &INPUT_BOX},           {IDC_TOTAL_OUTLAY, &TOTAL_ON_MAROON},
}};

}  // namespace

const ColorRule* FindColorRule(int controlId, unsigned ctlColorKind) noexcept {
    if (ctlColorKind != COLOR_REQUEST_MSGBOX && ctlColorKind != COLOR_REQUEST_EDIT &&
        ctlColorKind != COLOR_REQUEST_STATIC) {
        return nullptr;
    }
    for (const RuleRow& row : COLOR_RULES) {
        if (row.controlId == controlId) return row.rule;
    }
    return nullptr;
}

}  // namespace stakecalc
