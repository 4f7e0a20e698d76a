// The colour pair of a colour label, without the window system. The Win32
// label wraps it: it keeps the brush in step with BkColor() and answers each
// reflected colour request with AnswerRequest().
#pragma once

#include <cstdint>

namespace stakecalc {

// System-colour indices, numbered as GetSysColor's.
inline constexpr int SYSTEM_COLOR_BTNFACE = 15;
inline constexpr int SYSTEM_COLOR_BTNTEXT = 18;

// Given to a setter, stands for the system colour of the moment of the call.
inline constexpr std::uint32_t USE_SYSTEM_COLOR = 0xFFFFFFFF;

class SystemColorSource {
public:
    // A COLORREF (0x00BBGGRR) for a system-colour index.
    virtual std::uint32_t SystemColor(int index) const = 0;

protected:
    ~SystemColorSource() = default;
};

struct LabelColors {
    std::uint32_t text;
    std::uint32_t background;
};

class ColorLabelLogic {
public:
    // Reads both system colours now; later changes of them are not followed.
    // The source must outlive the label.
    explicit ColorLabelLogic(const SystemColorSource& systemColors);

    void SetTextColor(std::uint32_t color);  // USE_SYSTEM_COLOR: button text, now
    void SetBkColor(std::uint32_t color);    // USE_SYSTEM_COLOR: button face, now

    std::uint32_t TextColor() const noexcept { return m_textColor; }
    std::uint32_t BkColor() const noexcept { return m_bkColor; }

    // The answer to a colour request, of whatever kind.
    LabelColors AnswerRequest() const noexcept { return {m_textColor, m_bkColor}; }

private:
    const SystemColorSource& m_systemColors;
    std::uint32_t m_textColor;
    std::uint32_t m_bkColor;
};

}  // namespace stakecalc
