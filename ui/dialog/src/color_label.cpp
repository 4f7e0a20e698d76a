/*
 * Ties the colour logic to GDI: a setter updates the stored pair and invalidates the window, and
 * the new colours show once the repaint sends a colour request back.
 */
#include "stakecalc/color_label.h"

namespace {

class Win32SystemColors final : public stakecalc::SystemColorSource {
public:
    std::uint32_t SystemColor(int index) const override { return GetSysColor(index); }
};

// Each label keeps a reference to this object, hence its static lifetime.
const Win32SystemColors SYSTEM_COLORS;

}  // namespace

BEGIN_MESSAGE_MAP(CColorLabel, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CColorLabel::CColorLabel() : m_colors(SYSTEM_COLORS) {
    m_bkBrush.Attach(CreateSolidBrush(m_colors.BkColor()));
}

CColorLabel::~CColorLabel() = default;

void CColorLabel::SetLabelTextColor(COLORREF color) {
    m_colors.SetTextColor(color);
    Repaint();
}

void CColorLabel::SetLabelBkColor(COLORREF color) {
    m_colors.SetBkColor(color);
    // The old brush is released first, since the wrapper holds one handle.
    m_bkBrush.DeleteObject();
    m_bkBrush.Attach(CreateSolidBrush(m_colors.BkColor()));
    Repaint();
}

HBRUSH CColorLabel::CtlColor(CDC* pDC, UINT) {
    const stakecalc::LabelColors answer = m_colors.AnswerRequest();
    pDC->SetTextColor(answer.text);
    pDC->SetBkColor(answer.background);
    return m_bkBrush;
}

void CColorLabel::OnDestroy() {
    CStatic::OnDestroy();
    m_bkBrush.DeleteObject();
}

void CColorLabel::Repaint() {
    // InvalidateRect on a null handle would redraw all windows.
    if (m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, TRUE);
}
