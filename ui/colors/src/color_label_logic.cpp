/*
 * Stores a label's two colours as resolved values: the USE_SYSTEM_COLOR marker is swapped for the
 * current system colour as a setter runs, so an answer needs no lookup.
 */
#include "stakecalc/color_label_logic.h"

namespace stakecalc {

ColorLabelLogic::ColorLabelLogic(const SystemColorSource& systemColors)
    : m_systemColors(systemColors),
      m_textColor(systemColors.SystemColor(SYSTEM_COLOR_BTNTEXT)),
      m_bkColor(systemColors.SystemColor(SYSTEM_COLOR_BTNFACE)) {}

void ColorLabelLogic::SetTextColor(std::uint32_t color) {
    m_textColor =
        color == USE_SYSTEM_COLOR ? m_systemColors.SystemColor(SYSTEM_COLOR_BTNTEXT) : color;
}

void ColorLabelLogic::SetBkColor(std::uint32_t color) {
    m_bkColor =
        color == USE_SYSTEM_COLOR ? m_systemColors.SystemColor(SYSTEM_COLOR_BTNFACE) : color;
}

}  // namespace stakecalc
