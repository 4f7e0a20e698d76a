// CColorLabel: a static control that paints its text and background in a
// colour pair of its own, by answering the colour request that its parent's
// default handling reflects back to it.
#pragma once

#include "framework/controls.h"
#include "framework/gdi.h"
#include "stakecalc/color_label_logic.h"

class CColorLabel : public CStatic {
public:
    CColorLabel();  // system button text on button face, read now
    ~CColorLabel() override;

    // 0xFFFFFFFF stands for the system colour of the moment of the call. Both
    // repaint the whole label, so call them once it is attached to its window.
    void SetLabelTextColor(COLORREF color);
    void SetLabelBkColor(COLORREF color);

protected:
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);  // the reflected colour request
    void OnDestroy();                           // the brush goes with the window

    DECLARE_MESSAGE_MAP()

private:
    void Repaint();

    stakecalc::ColorLabelLogic m_colors;
    CBrush m_bkBrush;  // solid, in m_colors.BkColor(), from construction until WM_DESTROY
};
