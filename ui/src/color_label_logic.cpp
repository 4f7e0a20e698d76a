/*
 * Holds a label's text and background colours, replacing USE_SYSTEM_COLOR with the actual system
 * colour when it is set.
 */
#include "stakecalc/color_label_logic.h"

namespace stakecalc {

ColorLabelLogic::ColorLabelLogic(const SystemColorSource& systemColors)
    : m_systemColors(systemColors),
      m_colors{systemColors.SystemColor(SYSTEM_COLOR_BTNTEXT),
               systemColors.SystemColor(SYSTEM_COLOR_BTNFACE)} {}

void ColorLabelLogic::SetTextColor(std::uint32_t color) {
    m_colors.text =
        color == USE_SYSTEM_COLOR ? m_systemColors.SystemColor(SYSTEM_COLOR_BTNTEXT) : color;
}

void ColorLabelLogic::SetBkColor(std::uint32_t color) {
    m_colors.background =
        color == USE_SYSTEM_COLOR ? m_systemColors.SystemColor(SYSTEM_COLOR_BTNFACE) : color;
}

// The argument is ignored, and a system colour that changed since it was last looked up is not
// picked up here.
LabelColors ColorLabelLogic::AnswerRequest(unsigned) const noexcept { return m_colors; }

}  // namespace stakecalc
